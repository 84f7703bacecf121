// The keyboard beyond the controls themselves: the window's shortcuts from
// every window of the program, and a focus frame that shows which control
// has the keyboard without moving any.
#include "FocusFrame.h"
#include "TestRunner.h"
#include "UniRecords.h"
#include "UniTrend.h"
#include "UniWizard.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QtTest>

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void shortcutsFromEveryWindow_data();
    void shortcutsFromEveryWindow();
    void focusFrameShown();

private:
    TErrorLog FErrors;
};

namespace {

// Makes `w` the active window with the keyboard focus, as a click would.
bool Activate(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

}  // namespace

void TestKeyboard::shortcutsFromEveryWindow_data()
{
    // The window that has the keyboard, and the shortcut pressed there.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("opens");
    for (const char* from : {"main", "wizard", "trend", "records"}) {
        QTest::addRow("Ctrl+Shift+R from %s", from) << from << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R) << "records";
        QTest::addRow("Ctrl+T from %s", from) << from << QKeySequence(Qt::CTRL | Qt::Key_T) << "trend";
        QTest::addRow("Ctrl+K from %s", from) << from << QKeySequence(Qt::CTRL | Qt::Key_K) << "wizard";
    }
}

void TestKeyboard::shortcutsFromEveryWindow()
{
    QFETCH(QString, from);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, opens);
    FErrors = {};
    FErrors.Install();
    TWindowFixture f;
    TfrmMain* w = f.Create();
    w->show();
    QWidget* source = w;
    if (from == "wizard") {
        w->Wizard().Open();
        source = w->Wizard().Window();
    } else if (from == "trend") {
        w->Trend().Open();
        source = w->Trend().Window();
    } else if (from == "records") {
        w->Records().Open();
        source = w->Records().Window();
    }
    QVERIFY(Activate(source));
    const auto shown = [&]() -> QWidget* {
        if (opens == "wizard")
            return w->Wizard().Window();
        if (opens == "trend")
            return w->Trend().Window();
        return w->Records().Window();
    };
    // The one just opened is hidden again, so that the key has to show it.
    if (shown() && shown() != source)
        shown()->hide();

    // On a button: a text box keeps some keys for itself (Ctrl+K deletes
    // to the end of the line).
    QWidget* focus = source;
    for (QAbstractButton* b : source->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && b->isEnabled() && b->window() == source) {
            focus = b;
            break;
        }
    }
    focus->setFocus(Qt::TabFocusReason);
    QTest::keySequence(focus, keys);
    QVERIFY(shown());
    QTRY_VERIFY(shown()->isVisible());
    QVERIFY2(FErrors.Messages.isEmpty(), qPrintable(FErrors.Messages.join('\n')));
}

void TestKeyboard::focusFrameShown()
{
    TWindowFixture f;
    TfrmMain* w = f.Create();
    QVERIFY(Activate(w));
    auto* frame = w->findChild<TFocusFrame*>();
    QVERIFY(frame);
    // Controls a closed port leaves enabled: a button, the port box with its line edit, another box.
    for (const char* name : {"btnStartCom", "ComboPort", "cbbEvalue", "ComboBaudRate"}) {
        auto* control = Child<QWidget>(*w, name);
        const QRect before = control->geometry();
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY2(frame->Target() == control, name);
        // Around the control, beside it in the same parent, over its edge only.
        QVERIFY(frame->isVisible());
        QVERIFY(frame->parentWidget() == control->parentWidget());
        QCOMPARE(frame->geometry(),
                 before.adjusted(-TFocusFrame::Outset, -TFocusFrame::Outset, TFocusFrame::Outset, TFocusFrame::Outset));
        QCOMPARE(control->geometry(), before);
        QVERIFY(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(frame->focusPolicy(), Qt::NoFocus);
        // Drawn: the frame's edge in the highlight colour over the control's edge.
        const QImage shot = w->grab().toImage();
        const QPoint edge = frame->mapTo(w, QPoint(frame->width() / 2, 0));
        QCOMPARE(shot.pixelColor(edge * shot.devicePixelRatio()).rgb(),
                 frame->palette().color(QPalette::Active, QPalette::Highlight).rgb());
    }
    // Another window's control is not framed on this one.
    w->Trend().Open();
    QVERIFY(Activate(w->Trend().Window()));
    w->Trend().Window()->setFocus();
    QTRY_VERIFY(!frame->Target());
}

SCALES_TEST_CLASS("keyboard", TestKeyboard);

#include "tst_keyboard.moc"
