#include "WidgetGeometryLog.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcWidgets, "scales.widgets", QtWarningMsg)
Q_LOGGING_CATEGORY(lcState, "scales.state", QtWarningMsg)

// Watches the application's events for top-level windows that appear or
// change place, and logs once things have settled.
class TWidgetGeometryLog final : public QObject {
public:
    explicit TWidgetGeometryLog(QObject* parent) : QObject(parent)
    {
        // Layouts and label fitting run after the window's own events.
        FSettle.setSingleShot(true);
        FSettle.setInterval(100);
        connect(&FSettle, &QTimer::timeout, this, &TWidgetGeometryLog::LogAll);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && lcState().isInfoEnabled())
            if (const auto* label = qobject_cast<const QLabel*>(watched))
                LogText(*label);
        if (!lcWidgets().isInfoEnabled())
            return false;
        if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            FSettle.start();
        return false;
    }

private:
    // What a named label shows, once for each new text.
    void LogText(const QLabel& label)
    {
        const QString name = label.objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            return;
        QString& last = FTexts[&label];
        if (last == label.text())
            return;
        last = label.text();
        qCInfo(lcState, "%s %s %s", qPrintable(label.window()->objectName()), qPrintable(name), qPrintable(last));
    }

    static void Log(const QWidget& window, const QWidget& w)
    {
        const QPoint at = w.mapToGlobal(QPoint(0, 0));
        qCInfo(lcWidgets, "%s %s %d %d %d %d", qPrintable(window.objectName()), qPrintable(w.objectName()), at.x(),
               at.y(), w.width(), w.height());
    }

    void LogAll()
    {
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->objectName().isEmpty())
                continue;
            Log(*window, *window);
            for (const QWidget* w : window->findChildren<QWidget*>()) {
                const QString name = w->objectName();
                if (w->isVisible() && !name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                    Log(*window, *w);
            }
        }
    }

    QTimer FSettle;
    // Keyed by address only, never dereferenced: a label gone and another at
    // its address at worst logs its text once more.
    QHash<const QLabel*, QString> FTexts;
};

}  // namespace

void InstallWidgetGeometryLog(QApplication& app)
{
    if (lcWidgets().isInfoEnabled() || lcState().isInfoEnabled())
        app.installEventFilter(new TWidgetGeometryLog(&app));
}
