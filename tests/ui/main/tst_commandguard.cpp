// The window's own guards around its commands: which failure an "ERROR!"
// was, the missing password, and the questions before a calibration on a
// platform that is not at rest or with a test weight beyond the capacity.
#include "AnsweringModule.h"
#include "PtyModule.h"
#include "TestRunner.h"
#include "WeightRecord.h"
#include "WindowFixture.h"
#include "WizardFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

// init gives every test and every data row a fresh window fixture, error log and clock, and
// cleanup destroys the fixture.
class TestCommandGuard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void failureNamed_data();
    void failureNamed();
    void noteClearedByNextCommand();
    void wizardAcknowledgementShown();
    void noPasswordSet();
    void calibrationQuestions_data();
    void calibrationQuestions();
    void passwordBeforeQuestion();
    void testWeightAboveCapacity_data();
    void testWeightAboveCapacity();
    void sentFramesInTheLog();

private:
    // Returns null when a port was asked for but did not open. An empty path leaves the window
    // shown with its port closed.
    TfrmMain* Open(const QString& path);
    // Reads the first status bar panel, which carries the failure notes and the line text checked
    // below.
    QString Status() const { return Child<QLabel>(*F->Window, "StatusPanel0")->text(); }

    TErrorLog FErrors;
    // Fake steady clock fed to the fixture and advanced by hand. It starts one hour past the
    // clock's zero.
    std::chrono::steady_clock::time_point FNow = std::chrono::steady_clock::time_point{} + 1h;
    std::unique_ptr<TWindowFixture> F;
};

// The clock and the error log are reset before every row so no state carries over. The fixture's
// clock reads FNow through `this` at each call, so later changes to FNow take effect.
void TestCommandGuard::init()
{
    FErrors = {};
    FErrors.Install();
    FNow = std::chrono::steady_clock::time_point{} + 1h;
    F = std::make_unique<TWindowFixture>();
    F->Clock = [this] { return FNow; };
}

// The window fixture is destroyed before the exception handler is cleared.
void TestCommandGuard::cleanup()
{
    F.reset();
    SetExceptionHandler(nullptr);
}

TfrmMain* TestCommandGuard::Open(const QString& path)
{
    TfrmMain* w = F->Create();
    w->show();
    if (path.isEmpty())
        return w;
    F->Combo("ComboPort")->setEditText(path);
    F->Button("btnStartCom")->click();
    // The 20 ms idle lets the port open before ComOpened is read.
    Idle(20);
    return w->ComOpened() ? w : nullptr;
}

// One command, four ways to fail: one "ERROR!" box, and the status bar says which.
void TestCommandGuard::failureNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::newRow("module answers ER") << "er" << QStringLiteral("模块应答 ER");
    QTest::newRow("no answer in 5 s") << "silent" << QStringLiteral("5 秒内无应答");
    QTest::newRow("port not open") << "closed" << QStringLiteral("串口未打开");
    QTest::newRow("port lost") << "lost" << QStringLiteral("串口已断开");
}

// The "closed" row opens no port at all. The "silent" row sends nothing, so only the 5 s wait ends
// the reset.
void TestCommandGuard::failureNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, status);
    TPtyModule pty;
    QVERIFY(pty.IsValid());
    TfrmMain* w = Open(kind == "closed" ? QString() : pty.SlavePath());
    QVERIFY(w);
    Idle(20);
    // The reset click blocks while it waits for an answer. The 200 ms timers fire inside that
    // wait, and they either answer ER or close both ends of the pty.
    if (kind == "er")
        QTimer::singleShot(200, this, [&] { pty.Send("ER"); });
    if (kind == "lost") {
        QTimer::singleShot(200, this, [&] {
            pty.CloseMaster();
            pty.CloseSlave();
        });
    }
    QString statusAtBox;
    // The status is captured when the box appears, which proves it was set before the box rather
    // than after.
    F->Dialogs->OnMessage = [&](const QString&) { statusAtBox = Status(); };
    F->Button("btnReset")->click();
    QCOMPARE(F->Dialogs->Messages, QStringList{"ERROR!"});
    QCOMPARE(statusAtBox, status);
    QCOMPARE(Status(), status);
    // None of these failures may reach the error log.
    QVERIFY(FErrors.Messages.isEmpty());
}

// The note stays until the next command, which clears it when it succeeds.
void TestCommandGuard::noteClearedByNextCommand()
{
    TAnsweringModule module;
    module.Answer = [](const QByteArray&) { return QByteArray("ER"); };
    QVERIFY(Open(module.Path()));
    F->Button("btnTare")->click();
    QCOMPARE(Status(), QStringLiteral("模块应答 ER"));
    // The note survives idle time, so only a later command replaces it.
    Idle(50);
    QCOMPARE(Status(), QStringLiteral("模块应答 ER"));
    module.Answer = [](const QByteArray&) { return QByteArray("OK"); };
    F->Button("btnTare")->click();
    // The line's own text again: the port, named in full.
    QCOMPARE(Status(), QStringLiteral("串口已打开：") + module.Path());
    // The successful tare adds no box, so exactly one error box remains.
    QCOMPARE(F->Dialogs->Messages, QStringList{"ERROR!"});
}

// The wizard's commands go through the same wait, and the panel tells of
// the last acknowledgement: an earlier ER gives way once they are answered OK.
void TestCommandGuard::wizardAcknowledgementShown()
{
    TWizardFixture x;
    TAnsweringModule module;
    module.Answer = [](const QByteArray&) { return QByteArray("ER"); };
    x.OpenPort(module.Path());
    // The window first shows the line's own news and only then the failed tare's note.
    Idle(50);  // the line's news told first
    const auto status = [&] { return Child<QLabel>(*x.F.Window, "StatusPanel0")->text(); };
    x.F.Button("btnTare")->click();
    QCOMPARE(status(), QStringLiteral("模块应答 ER"));
    // Frames already received are counted, so the wait below is for the wizard's own new frames.
    const qsizetype sent = module.Received.size();

    module.Answer = [](const QByteArray&) { return QByteArray("OK"); };
    x.F.Window->Unlock();
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    QVERIFY(IdleUntil([&] { return module.Received.size() > sent; }));
    QVERIFY(IdleUntil([&] { return status() != QStringLiteral("模块应答 ER"); }));
    QCOMPARE(status(), QStringLiteral("串口已打开：") + module.Path());
}

// No password configured: the same box, and the status bar says how to set one.
void TestCommandGuard::noPasswordSet()
{
    TAnsweringModule module;
    TfrmMain* w = Open(module.Path());
    QVERIFY(w);
    // With no password configured, any typed password is refused, the status names the
    // scales-passwd tool, and nothing is sent.
    w->SetCalPassword(QString());
    F->Dialogs->Passwords = {QStringLiteral("anything")};
    F->Button("btnStudyZero")->click();
    QCOMPARE(F->Dialogs->Messages, QStringList{"密码错误"});
    QVERIFY2(Status().contains("scales-passwd"), qPrintable(Status()));
    QVERIFY(module.Received.isEmpty());

    // A password that is set but mistyped says nothing more.
    w->SetCalPassword("abc123");
    F->Dialogs->Passwords = {QStringLiteral("abc")};
    F->Button("btnStudyZero")->click();
    QCOMPARE(F->Dialogs->Messages, (QStringList{"密码错误", "密码错误"}));
    // A mistyped but configured password restores the port's line text instead of the hint.
    QCOMPARE(Status(), QStringLiteral("串口已打开：") + module.Path());
}

void TestCommandGuard::calibrationQuestions_data()
{
    QTest::addColumn<QString>("button");
    // Status 0 marks a row whose reading is sent stable but then aged by the fake clock.
    QTest::addColumn<char>("status");  // of the last reading; 0: a stale one
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");  // empty: none asked
    QTest::addColumn<QByteArray>("sent");

    const QByteArray zero("01260000000027");
    const QByteArray span("0127983a000084");
    const QString unstable = QStringLiteral("秤台不稳定（U），仍要校准吗？");
    const QString over = QStringLiteral("超出量程（O），仍要校准吗？");
    const QString stale = QStringLiteral("没有新的重量数据，仍要校准吗？");
    // Two buttons times seven rows gives fourteen rows. The expected hex frame is kept only for
    // rows that send.
    for (const auto& [button, frame] : {std::pair{"btnStudyZero", zero}, std::pair{"btnStudyFull", span}}) {
        // The init-captures copy the structured bindings into the lambda, since the bindings
        // themselves cannot be captured directly.
        const auto row = [&, button = button, frame = frame](const char* what, char status, bool yes,
                                                             const QString& question, bool sends) {
            QTest::addRow("%s, %s", button, what) << button << status << yes << question
                                                  << (sends ? frame : QByteArray());
        };
        row("stable", 'S', false, {}, true);
        row("unstable, yes", 'U', true, unstable, true);
        row("unstable, no", 'U', false, unstable, false);
        row("over range, yes", 'O', true, over, true);
        row("over range, no", 'O', false, over, false);
        row("stale, yes", 0, true, stale, true);
        row("stale, no", 0, false, stale, false);
    }
}

void TestCommandGuard::calibrationQuestions()
{
    QFETCH(QString, button);
    QFETCH(char, status);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QByteArray, sent);

    TAnsweringModule module;
    TfrmMain* w = Open(module.Path());
    QVERIFY(w);
    w->Unlock();
    // A stale row still sends an 'S' record. Moving the clock 1000 ms afterwards is what makes
    // that same reading count as stale.
    module.Send(WeightRecord(status ? status : 'S', 1234));
    // The wait until the label shows 1234 ensures the reading was taken before the button is
    // pressed.
    QVERIFY(IdleUntil([&] { return Child<QLabel>(*F->Window, "lblWeight")->text().endsWith("1234"); }));
    if (!status)
        FNow += 1000ms;  // a second old is no longer fresh
    F->Dialogs->bYes = yes;
    F->Button(qPrintable(button))->click();
    Idle(50);

    QCOMPARE(F->Dialogs->Questions, question.isEmpty() ? QStringList{} : QStringList{question});
    // All bytes the module received are compared, so a refused row must have written nothing at
    // all.
    QCOMPARE(module.Received.toHex(), sent);
    QVERIFY(F->Dialogs->Messages.isEmpty());
}

// The password is asked first; a wrong one ends it before any question.
void TestCommandGuard::passwordBeforeQuestion()
{
    TAnsweringModule module;
    TfrmMain* w = Open(module.Path());
    QVERIFY(w);
    w->SetCalPassword("abc123");
    // The dialog recorder hands out these passwords in order, one per prompt, so the first click
    // gets the wrong one and the second the right one.
    F->Dialogs->Passwords = {QStringLiteral("wrong"), QStringLiteral("abc123")};
    F->Dialogs->bYes = true;
    F->Button("btnStudyZero")->click();
    QVERIFY(F->Dialogs->Questions.isEmpty());
    QVERIFY(module.Received.isEmpty());
    F->Button("btnStudyZero")->click();
    // The two clicks together leave two captions in the recorder.
    QCOMPARE(F->Dialogs->Captions.size(), 2);
    // No reading was ever sent, so the only question asked is the stale-data one.
    QCOMPARE(F->Dialogs->Questions, QStringList{QStringLiteral("没有新的重量数据，仍要校准吗？")});
    Idle(50);
    QCOMPARE(module.Received.toHex(), QByteArray("01260000000027"));
}

// The test weight is compared with the capacity box, 30000, unless a capacity was acknowledged,
// and then with that one. A weight equal to the capacity asks nothing.
void TestCommandGuard::testWeightAboveCapacity_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("ackedCapacity");  // empty: none sent
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("sends");

    QTest::newRow("at the box's capacity") << "30000" << "" << false << "" << true;
    QTest::newRow("above the box's, no") << "50000" << "" << false << "砝码重量 50000 大于最大秤量 30000，仍要校准吗？"
                                         << false;
    QTest::newRow("above the box's, yes") << "50000" << "" << true << "砝码重量 50000 大于最大秤量 30000，仍要校准吗？"
                                          << true;
    // 2147483647 is the largest 32-bit int. It still parses and must still be questioned.
    QTest::newRow("largest integer") << "2147483647" << "" << false
                                     << "砝码重量 2147483647 大于最大秤量 30000，仍要校准吗？" << false;
    // The module's capacity, not the box's, once one was acknowledged.
    QTest::newRow("above the acknowledged") << "15000" << "10000" << false
                                            << "砝码重量 15000 大于最大秤量 10000，仍要校准吗？" << false;
    QTest::newRow("within the acknowledged, above the box's") << "40000" << "60000" << false << "" << true;
}

void TestCommandGuard::testWeightAboveCapacity()
{
    QFETCH(QString, weight);
    QFETCH(QString, ackedCapacity);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(bool, sends);

    TAnsweringModule module;
    TfrmMain* w = Open(module.Path());
    QVERIFY(w);
    w->Unlock();
    if (!ackedCapacity.isEmpty()) {
        // The acknowledged capacity is sent through the max weight button, and then the box is set
        // back to 30000. The question must therefore quote the module's value, not the box's.
        F->Combo("cbbMaxWeight")->setEditText(ackedCapacity);
        F->Button("btnMaxWeight")->click();
        F->Combo("cbbMaxWeight")->setEditText("30000");
        Idle(20);
    }
    // Earlier frames are cleared, so only the span frame is compared.
    module.Received.clear();
    // A stable zero reading keeps the rest and stale questions out of the way.
    module.Send(WeightRecord('S', 0));
    QVERIFY(IdleUntil([&] { return Child<QLabel>(*F->Window, "lblWeight")->text() == "S0"; }));
    F->Combo("cbbFullkg")->setEditText(weight);
    F->Dialogs->bYes = yes;
    F->Button("btnStudyFull")->click();
    Idle(50);

    QCOMPARE(F->Dialogs->Questions, question.isEmpty() ? QStringList{} : QStringList{question});
    // The expected frame is built with the same builder, a 32-bit parameter, from the same weight
    // text. Its first 7 bytes are compared with what the module received.
    const auto frame = scales::BuildFrame(scales::cmdCalibrateSpan, scales::TParamWidth::Bits32,
                                                QString(weight).toInt());
    QCOMPARE(module.Received.toHex(),
             sends ? QByteArray(reinterpret_cast<const char*>(frame.data()), 7).toHex() : QByteArray());
}

// The frames the window writes reach the log once the menu item asks for
// them, the command's answer after its frame.
void TestCommandGuard::sentFramesInTheLog()
{
    TAnsweringModule module;
    TfrmMain* w = Open(module.Path());
    QVERIFY(w);
    // Debug output is on, yet before the menu item is triggered no arrow-marked sent frame may
    // appear in the log.
    Child<QWidget>(*F->Window, "chkDebug")->setProperty("checked", true);
    F->Button("btnTare")->click();
    Idle(20);
    QVERIFY(!w->Log().Text().contains(QStringLiteral("\u2192")));

    auto* show = Child<QAction>(*F->Window, "actShowSent");
    QVERIFY(show && show->isCheckable() && !show->isChecked());
    show->trigger();
    F->Button("btnZero")->click();
    Idle(20);
    F->Button("btnDjGetWeight")->click();
    // Each sent frame appears on its own line after an arrow, with the answer's bytes on the next
    // line. The wait is for the weight request's pair.
    QVERIFY(IdleUntil([&] { return w->Log().Text().endsWith(QStringLiteral("\u2192 05 11\n4F 4B ")); }));
    const QString text = w->Log().Text();
    // The zero command's frame and its answer must come just before the weight request's.
    QVERIFY2(text.endsWith(QStringLiteral("\u2192 01 22 00 00 00 00 23\n4F 4B \n\u2192 05 11\n4F 4B ")), qPrintable(text));
}

SCALES_TEST_CLASS("commandguard", TestCommandGuard);

#include "tst_commandguard.moc"
