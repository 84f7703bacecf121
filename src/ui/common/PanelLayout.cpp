/*
 * Returns the panel's existing box layout, or makes a margin-free horizontal one the first time.
 */
#include "PanelLayout.h"

#include <QHBoxLayout>
#include <QWidget>

QBoxLayout* PanelLayout(QWidget* panel)
{
    if (auto* layout = qobject_cast<QBoxLayout*>(panel->layout()))
        return layout;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}
