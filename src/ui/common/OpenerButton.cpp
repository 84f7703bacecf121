/*
 * Binds an action with an application-wide shortcut to a flat, text-only tool button, and names
 * both from one name so they can be found by object name.
 */
#include "OpenerButton.h"

#include <QAction>
#include <QKeySequence>
#include <QToolButton>
#include <QWidget>

void SetUpOpenerButton(QWidget* window, QAction* action, QToolButton* button, const QString& name,
                       const QKeySequence& keys)
{
    action->setObjectName(QStringLiteral("act") + name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);  // from every window of the program
    window->addAction(action);

    button->setObjectName(QStringLiteral("btn") + name);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
}
