// The widget geometry log that scripts/screenshot finds the controls by:
// with its logging rule, each named control of a shown window at its place
// on the screen, and nothing of Qt's own or unnamed widgets.
#include "TestRunner.h"
#include "WidgetGeometryLog.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QtTest>

namespace {

// Collected lines stay in this static list for the whole process; nothing here clears it.
QStringList& Logged()
{
    static QStringList lines;
    return lines;
}

// Keeps only messages of the exact category "scales.widgets"; all others are dropped, not passed
// on.
void Collect(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (qstrcmp(context.category, "scales.widgets") == 0)
        Logged() << message;
}

}  // namespace

class TestWidgetLog : public QObject {
    Q_OBJECT
private slots:
    void controlsAtTheirPlaces();
};

void TestWidgetLog::controlsAtTheirPlaces()
{
    // Turns on info output of the category so its lines reach the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("scales.widgets.info=true"));
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    InstallWidgetGeometryLog(*qApp);

    QWidget window;
    window.setObjectName("frmTest");
    window.resize(300, 200);
    window.move(40, 30);
    auto* button = new QPushButton("OK", &window);
    button->setObjectName("btnTest");
    button->setGeometry(10, 20, 60, 25);
    // An unnamed label and a hidden named one must produce no line.
    new QLabel("unnamed", &window);
    auto* hidden = new QLabel("hidden", &window);
    hidden->setObjectName("lblHidden");
    hidden->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The window manager may not honour move(40, 30), so the expected x and y come from the
    // button's actual screen position.
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    const QString line = QStringLiteral("frmTest btnTest %1 %2 60 25").arg(at.x()).arg(at.y());
    // Retried until the line appears, because it may be logged after the window shows; on failure,
    // every collected line is printed.
    QTRY_VERIFY2(Logged().contains(line), qPrintable(Logged().join('\n')));
    for (const QString& l : Logged()) {
        const QStringList f = l.split(' ');
        // Each line has six space-separated fields: the window, the control, then x, y, width and
        // height.
        QVERIFY2(f.size() == 6 && f[0] == "frmTest", qPrintable(l));
        QVERIFY2(f[1] == "frmTest" || f[1] == "btnTest", qPrintable(l));
    }

    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
}

SCALES_TEST_CLASS("widgetlog", TestWidgetLog);

#include "tst_widgetlog.moc"
