#include "ReloadAllForms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace Reinit {

void ReloadAllForms()
{
    // Installing a translation only posts LanguageChange, to each window and
    // to its platform window, which hands it on; sending it here re-applies
    // the texts before the caller goes on, and the posted copies are dropped.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QCoreApplication::removePostedEvents(w, QEvent::LanguageChange);
        if (QWindow* platformWindow = w->windowHandle())
            QCoreApplication::removePostedEvents(platformWindow, QEvent::LanguageChange);
        QEvent ev(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &ev);
    }
}

}  // namespace Reinit
