// The command actions driven through the real window against a module on a
// pseudo-terminal: enable rules, frames, send box, messages, the wait and the
// calibration lock.
#include "AnsweringModule.h"
#include "Child.h"
#include "TestRunner.h"
#include "WindowFixture.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <sodium.h>

#include <time.h>

namespace {

// A marker for the "typed" column of passwordLock_data. When it is seen, no password is queued for
// the stubbed dialog, and that row expects no message and no unlock.
const QString Cancel = QStringLiteral("<cancel>");
// The send box's design text. It is expected wherever no 7-byte frame was shown: refused commands,
// the two-byte legacy request and a password that keeps the lock.
const QString Initial = QStringLiteral("发送的数据");

// Controls outside both sets: always enabled.
const char* const OutsideSets[] = {"btnStartCom", "btnReset",     "BtnJJWeight",   "ComboPort",   "ComboBaudRate",
                                   "cbbEvalue",   "cbbMaxWeight", "cbbFullkg",     "cbbProtocol", "cbbCommonSpec",
                                   "cbbFilterLevel", "chkDebug",  "chkRecHex",     "edtSendBuffer", "Memo1"};

// Returns the CPU time used so far by the whole process, in milliseconds; waitBlocksAndStaysLive
// subtracts two readings taken around a blocking click. For example, 2 s and 250000000 ns give
// 2000 + 250 = 2250 ms.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace

// Each test gets a fresh error log, answering module and window fixture from init. Tests that talk
// to the module set FModule->Answer before opening the port, so every request gets the reply the
// row chose.
class TestCommands : public QObject {
    Q_OBJECT
private slots:
    // Runs in a fixed order: the log is cleared and installed before anything can report into it,
    // and the module must be valid before the window is built, since the window may be pointed at
    // its path.
    void init();
    // The window goes before the module whose port it may still hold open. Clearing the
    // process-wide exception handler keeps errors raised after the test out of this test's log.
    void cleanup();

    void enableRules();
    void openFailure();
    void handlers_data();
    void handlers();
    void resetWithPortClosed();
    void waitBlocksAndStaysLive();
    void nestedCommandRefused_data();
    void nestedCommandRefused();
    void closePortDuringWait();
    void passwordLock_data();
    void passwordLock();
    void passwordAskedOnce();
    void realBoxes();

private:
    // Returns null if the window never gets exposed or the port did not open, so every caller
    // QVERIFYs the result before using it. realDialogs passes through to the fixture; with it set,
    // F->Dialogs may be absent, hence the check before bYes.
    TfrmMain* CreateAndOpen(bool realDialogs = false);
    // The port button's text, which the idle-time action update sets, so it lags a click until the
    // next Idle.
    QString Caption() const { return F->Button("btnStartCom")->text(); }
    bool Enabled(const char* name) const { return Child<QWidget>(*F->Window, name)->isEnabled(); }
    QString SendBox() const { return Child<QLineEdit>(*F->Window, "edtSendBuffer")->text(); }

    // Collects what reaches the installed exception handler. Tests compare it apart from
    // F->Dialogs->Messages, because some failures are raised as errors and others are shown in a
    // box.
    TErrorLog FErrors;
    std::unique_ptr<TAnsweringModule> FModule;
    std::unique_ptr<TWindowFixture> F;
};

void TestCommands::init()
{
    FErrors = {};
    FErrors.Install();
    FModule = std::make_unique<TAnsweringModule>();
    QVERIFY(FModule->IsValid());
    F = std::make_unique<TWindowFixture>();
}

void TestCommands::cleanup()
{
    F.reset();
    FModule.reset();
    SetExceptionHandler(nullptr);
}

// Opens the module's port as a typed name, the way an operator would.
TfrmMain* TestCommands::CreateAndOpen(bool realDialogs)
{
    TfrmMain* w = F->Create(nullptr, realDialogs);
    // Calibration without a fresh stable reading asks first; here it goes on.
    if (F->Dialogs)
        F->Dialogs->bYes = true;
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return nullptr;
    F->Combo("ComboPort")->setEditText(FModule->Path());
    F->Button("btnStartCom")->click();
    // Lets the idle-time update run, so the enable state matches the open port before the caller
    // presses anything.
    Idle(20);
    return w->ComOpened() ? w : nullptr;
}

// Walks the window through closed, open, unlocked, closed and reopened. The last stage shows that
// closing the port does not drop the calibration unlock, since btnStudyFull comes back enabled
// without a new password.
void TestCommands::enableRules()
{
    TfrmMain* w = F->Create();
    QCOMPARE(Caption(), QStringLiteral("actCom"));  // until the first idle-time update
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    Idle(20);

    // A failing QVERIFY2 inside the lambda returns only from the lambda, and the message names
    // both the stage and the control that broke.
    const auto check = [&](bool open, bool studyFull, const char* stage) {
        QCOMPARE(Caption(), open ? QStringLiteral("关闭串口") : QStringLiteral("打开串口"));
        for (const char* name : CommandControls)
            QVERIFY2(Enabled(name) == open, qPrintable(QString(stage) + ": " + name));
        QVERIFY2(Enabled("btnStudyFull") == studyFull, stage);
        for (const char* name : OutsideSets)
            QVERIFY2(Enabled(name), qPrintable(QString(stage) + ": " + name));
    };
    check(false, false, "start");

    // Closed: the buttons outside the sets still work.
    F->Button("BtnJJWeight")->click();
    // The read-weight button still builds and shows its frame with the port closed, which is why
    // it sits among the controls outside both sets.
    QCOMPARE(SendBox(), QStringLiteral("01 36 00 00 00 00 37 "));

    F->Combo("ComboPort")->setEditText(FModule->Path());
    // Index 6 of ComboBaudRate is "115200", the last of its seven items, which is checked two
    // lines below.
    F->Combo("ComboBaudRate")->setCurrentIndex(6);
    F->Button("btnStartCom")->click();
    QVERIFY(FErrors.Messages.isEmpty());
    QVERIFY(w->ComOpened());
    QCOMPARE(w->PortName(), FModule->Path());  // a typed name is used as typed
    QCOMPARE(w->BaudRate(), 115200);
    Idle(20);
    check(true, false, "open");

    // The password is set and its dialog answer queued before the click, because the click blocks
    // inside the stubbed dialog and asks at once.
    w->SetCalPassword("abc123");
    F->Dialogs->Passwords = {QStringLiteral("abc123")};
    F->Button("btnStudyZero")->click();
    QVERIFY(w->IsAuthorised());
    Idle(20);
    check(true, true, "unlocked");

    F->Button("btnStartCom")->click();
    QVERIFY(!w->ComOpened());
    // Closing through the button also stops the communication thread's port, not only the window's
    // flag.
    QVERIFY(!CommThread->ComActive());
    Idle(20);
    check(false, false, "closed");

    // Reopening uses the path still typed in ComboPort; no password is asked again.
    F->Button("btnStartCom")->click();
    Idle(20);
    check(true, true, "reopened");
    QVERIFY(FErrors.Messages.isEmpty());
    QVERIFY(F->Dialogs->Messages.isEmpty());
}

// A missing device is reported through the error log, not a dialog, as three CR LF separated
// lines, and the caption still offers to open after the next update.
void TestCommands::openFailure()
{
    TfrmMain* w = F->Create();
    w->show();
    F->Combo("ComboPort")->setEditText("/dev/no-such-port");
    F->Button("btnStartCom")->click();
    QCOMPARE(FErrors.Messages, QStringList{QString::fromUtf8("打开串口出错\r\n此串口不存在或被占用\r\n设备不存在")});
    QVERIFY(!w->ComOpened());
    Idle(20);
    QCOMPARE(Caption(), QStringLiteral("打开串口"));
}

// boxIndex -2 leaves the box's index as designed (-1 is a real index: no selection), and a null
// boxText leaves its edit text alone, while an empty string would set it. The row lambda derives
// sendBox from sent.
void TestCommands::handlers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("boxIndex");     // -2: as designed
    QTest::addColumn<QString>("boxText");  // null: as designed
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("sent");  // hex; empty: nothing reaches the line
    QTest::addColumn<QString>("sendBox");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("boxAfter");  // null: not checked

    const QString none;
    const QStringList no;
    const QStringList error{"ERROR!"};
    const auto row = [&](const char* name, const char* button, const char* box, int index, const QString& text,
                         const QByteArray& answer, const char* sent, const QStringList& messages,
                         const QStringList& errors = {}, const QString& boxAfter = {}) {
        // fromHex skips the spaces that group each row's hex into command, parameter and last
        // byte.
        const QByteArray bytes = QByteArray::fromHex(sent);
        // Only a 7-byte frame reaches the send box: "01220000000023" is expected as "01 22 00 00
        // 00 00 23 ", including the trailing space the window writes. Anything else expects the
        // design text.
        const QString shown = bytes.size() == 7 ? QString::fromLatin1(bytes.toHex(' ').toUpper() + ' ') : Initial;
        QTest::newRow(name) << button << box << index << text << answer << bytes << shown << messages << errors
                            << boxAfter;
    };

    // Commands without a parameter: an "ER" answer, or none within the wait, ends in the single
    // "ERROR!" box.
    row("zero, OK", "btnZero", "", -2, none, "OK", "01220000000023", no);
    row("zero, ER", "btnZero", "", -2, none, "ER", "01220000000023", error);
    row("zero, no answer: ERROR! after 5000 ms", "btnZero", "", -2, none, "", "01220000000023", error);
    row("tare", "btnTare", "", -2, none, "OK", "01230000000022", no);
    row("reset", "btnReset", "", -2, none, "OK", "01340000000035", no);
    row("debug", "btnDebug", "", -2, none, "OK", "01320000000033", no);

    // The rows show the parameter going out low byte first: the designed division of 10 gives 0A
    // 00 00 00.
    row("division, as designed", "btnEvalue", "", -2, none, "OK", "0124 0A000000 2F", no);
    // 16 bits on the line: a larger value is refused, never cut.
    row("division 65535, the largest", "btnEvalue", "cbbEvalue", -2, "65535", "OK", "0124 FFFF0000 25", no);
    // 65536 is one above the 16-bit limit, so a message box refuses it and nothing is written to
    // the port.
    row("division 65536 refused", "btnEvalue", "cbbEvalue", -2, "65536", "OK", "", {"分度值不能大于65535"});
    row("division 70000 refused", "btnEvalue", "cbbEvalue", -2, "70000", "OK", "", {"分度值不能大于65535"});
    row("division 0", "btnEvalue", "cbbEvalue", -2, "0", "OK", "", {"分度值不能为小于等于零"});
    row("division -5", "btnEvalue", "cbbEvalue", -2, "-5", "OK", "", {"分度值不能为小于等于零"});
    // Text that is not an integer is refused through the error log instead of a message box. A
    // trailing space counts as not an integer.
    row("division abc", "btnEvalue", "cbbEvalue", -2, "abc", "OK", "", no, {"'abc' is not a valid integer value"});
    row("division with a trailing space", "btnEvalue", "cbbEvalue", -2, "10 ", "OK", "", no,
        {"'10 ' is not a valid integer value"});
    // Index 1 of cbbEvalue is "2", so the parameter is 02 00 00 00; the "ER" answer still ends in
    // "ERROR!".
    row("division ER", "btnEvalue", "cbbEvalue", 1, none, "ER", "0124 02000000 27", error);

    // The designed capacity of 30000 is 0x7530, so it goes out as 30 75 00 00.
    row("capacity, as designed", "btnMaxWeight", "", -2, none, "OK", "0125 30750000 61", no);
    row("capacity 60000", "btnMaxWeight", "cbbMaxWeight", -2, "60000", "OK", "0125 60EA0000 AE", no);
    // "$EA60" is read as hex and gives the same frame as 60000 (0xEA60 → 60 EA 00 00).
    row("capacity $EA60", "btnMaxWeight", "cbbMaxWeight", -2, "$EA60", "OK", "0125 60EA0000 AE", no);
    // A value missing from the list is sent as typed: 12345 = 0x3039 → 39 30 00 00.
    row("capacity not in the list", "btnMaxWeight", "cbbMaxWeight", -2, "12345", "OK", "0125 39300000 2D", no);
    row("capacity 0", "btnMaxWeight", "cbbMaxWeight", -2, "0", "OK", "", {"最大秤量不能小于等于0！"});

    // The designed span of 15000 is 0x3A98 → 98 3A 00 00. The button is usable here only because
    // handlers unlocks first.
    row("span, as designed", "btnStudyFull", "", -2, none, "OK", "0127 983A0000 84", no);
    row("span -1", "btnStudyFull", "cbbFullkg", -2, "-1", "OK", "", {"砝码重量不能小于等于0！！！"});
    row("zero calibration, unlocked", "btnStudyZero", "", -2, none, "OK", "01260000000027", no);

    // The preset's parameter is the selected item's position: designed index 0 gives 00.
    row("preset, as designed", "btnCommonSpec", "", -2, none, "OK", "0129 00000000 28", no);
    row("preset 1", "btnCommonSpec", "cbbCommonSpec", 1, none, "OK", "0129 01000000 29", no);
    row("preset none", "btnCommonSpec", "cbbCommonSpec", -1, none, "OK", "", {"未选择分度值与最大秤量!"});
    // Typed over a selected item: the item the box no longer shows is not
    // sent; the one whose text it shows is.
    row("preset typed over the selection", "btnCommonSpec", "cbbCommonSpec", 1, "15/30kg", "OK", "",
        {"未选择分度值与最大秤量!"});
    // Item 1's exact text typed while index 0 is selected: the item whose text is shown wins, so
    // 01 goes out.
    row("preset typed as the other item", "btnCommonSpec", "cbbCommonSpec", 0, "15/30kg 5/10g", "OK",
        "0129 01000000 29", no);

    // The protocol's list position is its parameter: 15 → 0F and 16 → 10.
    row("protocol 15", "btnProtocol", "cbbProtocol", 15, none, "OK", "0131 0F000000 3F", no);
    row("protocol 16", "btnProtocol", "cbbProtocol", 16, none, "OK", "0131 10000000 20", no);
    row("protocol none", "btnProtocol", "cbbProtocol", -1, none, "OK", "", {"请选择通信协议"});
    // "3" alone matches no item's full text, so it is refused like an empty selection.
    row("protocol typed over the selection", "btnProtocol", "cbbProtocol", 15, "3", "OK", "", {"请选择通信协议"});
    // "3  DJ_INT" is item 3's whole text, so 03 goes out even though index 15 was selected.
    row("protocol completed to another item", "btnProtocol", "cbbProtocol", 15, "3  DJ_INT", "OK",
        "0131 03000000 33", no);

    // With no level selected, or text that names none, position 1 is sent, and the box afterwards
    // shows "1".
    row("filter, nothing selected: position 1", "btnFilterLevel", "cbbFilterLevel", -2, none, "OK",
        "0135 01000000 35", no, no, "1");
    row("filter, typed text ignored", "btnFilterLevel", "cbbFilterLevel", -1, "3", "OK", "0135 01000000 35", no, no,
        "1");
    row("filter 6", "btnFilterLevel", "cbbFilterLevel", 6, none, "OK", "0135 06000000 32", no, no, "6");
    // A typed level that exists wins over the selection: "3" over 6 sends 03. "12" names no level,
    // so position 1 is sent and then shown.
    row("filter typed over level 6: the level shown", "btnFilterLevel", "cbbFilterLevel", 6, "3", "OK",
        "0135 03000000 37", no, no, "3");
    row("filter typed over level 6, no such level: position 1", "btnFilterLevel", "cbbFilterLevel", 6, "12", "OK",
        "0135 01000000 35", no, no, "1");
    row("filter typed over level 1, no such level: 1 shown again", "btnFilterLevel", "cbbFilterLevel", 1, "x",
        "OK", "0135 01000000 35", no, no, "1");

    // Reading the weight is not waited on: an "ER" answer or silence shows no box.
    row("read weight, ER ignored", "BtnJJWeight", "", -2, none, "ER", "01360000000037", no);
    row("read weight, no answer", "BtnJJWeight", "", -2, none, "", "01360000000037", no);
    // The legacy button writes a two-byte request (05 11) and leaves the send box at its design
    // text.
    row("legacy read weight: two bytes, send box untouched", "btnDjGetWeight", "", -2, none, "ER", "0511", no);
}

// Every request gets the row's fixed answer. The window is opened and unlocked, the row's box is
// set, the button is clicked, and the enable state is sampled during the wait and again after it.
void TestCommands::handlers()
{
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(int, boxIndex);
    QFETCH(QString, boxText);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, sent);
    QFETCH(QString, sendBox);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, errors);
    QFETCH(QString, boxAfter);

    FModule->Answer = [answer](const QByteArray&) { return answer; };
    TfrmMain* w = CreateAndOpen();
    QVERIFY(w);
    w->Unlock();  // the lock has its own test
    Idle(20);
    if (!box.isEmpty()) {
        QComboBox* c = F->Combo(qPrintable(box));
        // -2 and not -1 means "leave as designed", because -1 is a value the rows really set (no
        // selection).
        if (boxIndex != -2)
            c->setCurrentIndex(boxIndex);
        if (!boxText.isNull())
            c->setEditText(boxText);
    }
    // Makes sure the click below really runs the handler, instead of being dropped by a disabled
    // button.
    QVERIFY(F->Button(qPrintable(button))->isEnabled());

    F->Button(qPrintable(button))->click();
    // Only a 7-byte frame from a button other than BtnJJWeight enters the wait. Refused rows, the
    // legacy two-byte request and read weight leave the buttons enabled.
    const bool waited = sent.size() == 7 && button != "BtnJJWeight";
    // A waiting command leaves the buttons to the next idle-time update.
    QCOMPARE(Enabled("btnTare"), !waited);
    // Gives the idle-time update time to run after the command has finished, so the buttons are
    // enabled again.
    Idle(50);
    QVERIFY(Enabled("btnTare"));

    // Compared as hex, so a failure prints readable bytes; an empty sent value means nothing
    // reached the module.
    QCOMPARE(FModule->Received.toHex(), sent.toHex());
    QCOMPARE(SendBox(), sendBox);
    QCOMPARE(F->Dialogs->Messages, messages);
    QCOMPARE(FErrors.Messages, errors);
    // Only the filter rows set boxAfter; it checks what the box shows once the handler has run.
    if (!boxAfter.isNull())
        QCOMPARE(F->Combo(qPrintable(box))->currentText(), boxAfter);
}

// The frame shows, nothing goes out, and the wait runs out.
void TestCommands::resetWithPortClosed()
{
    TfrmMain* w = F->Create();
    w->show();
    Idle(20);
    // btnReset is among the controls outside both sets, so it can be pressed with the port closed.
    F->Button("btnReset")->click();
    QCOMPARE(SendBox(), QStringLiteral("01 34 00 00 00 00 35 "));
    // With no port, no answer can arrive, so the wait runs its full length and ends in "ERROR!".
    QCOMPARE(F->Dialogs->Messages, QStringList{"ERROR!"});
    QVERIFY(FModule->Received.isEmpty());
    QVERIFY(FErrors.Messages.isEmpty());
}

// The wait blocks on events: it takes the full time, costs next to no CPU,
// and the window keeps showing weight and log meanwhile.
void TestCommands::waitBlocksAndStaysLive()
{
    // The module stays silent, so the zero command waits out its full time.
    FModule->Answer = [](const QByteArray&) { return QByteArray(); };
    TfrmMain* w = CreateAndOpen();
    QVERIFY(w);
    Idle(300);  // the monitor's first cycle

    // At 500 ms, during the blocking click, the module sends an unsolicited weight record. At 1500
    // ms the label, the log and six controls' enable states are sampled while the wait still runs.
    QTimer::singleShot(500, this, [&] { FModule->Send("WS+00123400"); });
    QStringList during;
    QTimer::singleShot(1500, this, [&] {
        during << Child<QLabel>(*F->Window, "lblWeight")->text();
        during << w->Log().Text().trimmed();
        for (const char* name : {"btnZero", "btnTare", "btnStudyZero", "btnReset", "BtnJJWeight", "btnStartCom"})
            during << QStringLiteral("%1=%2").arg(name).arg(Enabled(name));
    });

    QElapsedTimer wall;
    const double cpu0 = ProcessCpuMs();
    wall.start();
    // Returns only when the wait is over. Both single-shot timers fire inside it, which shows the
    // window's event loop runs meanwhile.
    F->Button("btnZero")->click();
    const double elapsed = double(wall.elapsed());
    const double cpu = ProcessCpuMs() - cpu0;

    qInfo("wait of %.0f ms used %.1f ms of CPU (%.2f %% of one core)", elapsed, cpu, 100.0 * cpu / elapsed);
    QCOMPARE(F->Dialogs->Messages, QStringList{"ERROR!"});
    // The wait must last its 5000 ms, less a 10 ms margin.
    QVERIFY2(elapsed >= 4990, qPrintable(QString::number(elapsed)));
    // CPU under 5 % of the wall time: a 5000 ms wait may use at most 250 ms of CPU.
    QVERIFY2(cpu < 0.05 * elapsed, qPrintable(QString::number(cpu)));
    // The record reached the label as "S1234" and the log in hex, with a double space after the
    // eighth byte. Zero, tare and studyZero are disabled during the wait, while reset, read weight
    // and the port button stay enabled.
    QCOMPARE(during, (QStringList{"S1234", "57 53 2B 30 30 31 32 33  34 30 30", "btnZero=0", "btnTare=0",
                                  "btnStudyZero=0", "btnReset=1", "BtnJJWeight=1", "btnStartCom=1"}));
}

// While a command waits, every other command press is ignored: nothing is
// sent that could clear its acknowledgement or answer "OK" in its place.
void TestCommands::nestedCommandRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("answer");  // to the waiting command, after the press
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("reset, then ER for zero") << "btnReset" << QByteArray("ER") << QStringList{"ERROR!"};
    QTest::newRow("reset, then OK for zero") << "btnReset" << QByteArray("OK") << QStringList{};
    QTest::newRow("read weight, then ER") << "BtnJJWeight" << QByteArray("ER") << QStringList{"ERROR!"};
    QTest::newRow("legacy read weight, then ER") << "btnDjGetWeight" << QByteArray("ER") << QStringList{"ERROR!"};
}

void TestCommands::nestedCommandRefused()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, messages);
    // The module would acknowledge the second command at once.
    FModule->Answer = [](const QByteArray& request) {
        // Byte 1 of a request is its command. The zero command gets no reply, and any other
        // request would be acknowledged at once, so a second command that slipped out would show
        // up as an "OK".
        return request.at(1) == char(scales::cmdZero) ? QByteArray() : QByteArray("OK");
    };
    TfrmMain* w = CreateAndOpen();
    QVERIFY(w);
    Idle(20);

    bool pressedDuringWait = false;
    // At 200 ms, inside the zero command's wait, the flag takes Timer1's state and the row's
    // button is pressed.
    QTimer::singleShot(200, this, [&] {
        pressedDuringWait = w->Timer1().isActive();
        F->Button(qPrintable(button))->click();
    });
    // At 400 ms the module sends the row's answer, which the waiting zero command takes: "ER"
    // gives "ERROR!", "OK" gives no box.
    QTimer::singleShot(400, this, [&] { FModule->Send(answer); });
    F->Button("btnZero")->click();

    QVERIFY(pressedDuringWait);
    // Only the zero request arrived, and the send box still shows its frame, so the refused press
    // neither sent nor displayed anything.
    QCOMPARE(FModule->Requests.size(), 1);
    QCOMPARE(FModule->Requests[0].toHex(), QByteArray("01220000000023"));
    QCOMPARE(SendBox(), QStringLiteral("01 22 00 00 00 00 23 "));
    QCOMPARE(F->Dialogs->Messages, messages);

    // Once the wait is over the same press goes out.
    F->Button(qPrintable(button))->click();
    Idle(50);
    // The press after the wait is the second request the module sees.
    QCOMPARE(FModule->Requests.size(), 2);
}

// Closing the port during a wait: the update runs first and enables the
// buttons, the port closes, and the wait runs out with "ERROR!".
void TestCommands::closePortDuringWait()
{
    FModule->Answer = [](const QByteArray&) { return QByteArray(); };
    TfrmMain* w = CreateAndOpen();
    QVERIFY(w);
    Idle(20);

    QStringList during;
    // At 300 ms, during the zero command's wait, the port button is pressed to close the port.
    QTimer::singleShot(300, this, [&] { F->Button("btnStartCom")->click(); });
    QTimer::singleShot(600, this, [&] {
        during << QStringLiteral("open=%1 zero=%2 tare=%3 caption=%4")
                      .arg(w->ComOpened())
                      .arg(Enabled("btnZero"))
                      .arg(Enabled("btnTare"))
                      .arg(Caption());
        during << QStringLiteral("messages=%1").arg(F->Dialogs->Messages.size());
    });
    F->Button("btnZero")->click();

    // Sampled at 600 ms: the port is shut and zero and tare are enabled. The caption still offers
    // to close and no box has appeared, because the wait has not ended yet.
    QCOMPARE(during, (QStringList{"open=0 zero=1 tare=1 caption=关闭串口", "messages=0"}));
    QCOMPARE(F->Dialogs->Messages, QStringList{"ERROR!"});
    QVERIFY(!CommThread->ComActive());
    // After the wait ends, one idle-time update brings the caption and btnZero in line with the
    // closed port.
    Idle(20);
    QCOMPARE(Caption(), QStringLiteral("打开串口"));
    QVERIFY(!Enabled("btnZero"));
}

void TestCommands::passwordLock_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("typed");  // Cancel: the dialog is cancelled
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("unlocked");

    // sodium_init returns 0, or 1 when already initialised, and -1 on failure, so any value ≥ 0 is
    // accepted.
    QVERIFY(sodium_init() >= 0);
    char digest[crypto_pwhash_STRBYTES];
    // Builds a libsodium password-hash string for "abc123" with the interactive limits. The buffer
    // of crypto_pwhash_STRBYTES holds the NUL-terminated result.
    QVERIFY(crypto_pwhash_str(digest, "abc123", 6, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0);
    // The encoded hash string is ASCII, so reading it as Latin-1 loses nothing.
    const QString hashed = QString::fromLatin1(digest);
    const QStringList wrong{"密码错误"};

    QTest::newRow("cancel") << "abc123" << Cancel << QStringList{} << false;
    QTest::newRow("wrong") << "abc123" << "abc" << wrong << false;
    // The comparison is case-sensitive: "ABC123" does not match "abc123".
    QTest::newRow("case counts") << "abc123" << "ABC123" << wrong << false;
    QTest::newRow("right, plain setting") << "abc123" << "abc123" << QStringList{} << true;
    QTest::newRow("right, Argon2id setting") << hashed << "abc123" << QStringList{} << true;
    QTest::newRow("wrong, Argon2id setting") << hashed << "abc1234" << wrong << false;
    // With a hashed setting, the typed text is verified against the hash, so typing the hash
    // string itself is wrong.
    QTest::newRow("digest typed in") << hashed << hashed << wrong << false;
    // An empty setting refuses even an empty password.
    QTest::newRow("empty setting matches nothing") << "" << "" << wrong << false;
}

void TestCommands::passwordLock()
{
    QFETCH(QString, setting);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(bool, unlocked);

    TfrmMain* w = CreateAndOpen();
    QVERIFY(w);
    w->SetCalPassword(setting);
    // For the Cancel row nothing is queued, which the column comment treats as the dialog being
    // cancelled.
    if (typed != Cancel)
        F->Dialogs->Passwords = {typed};
    Idle(20);
    F->Button("btnStudyZero")->click();

    // One press asks exactly once, with this caption, whatever the outcome.
    QCOMPARE(F->Dialogs->Captions, QStringList{"请输入标定密码"});
    QCOMPARE(F->Dialogs->Messages, messages);
    QCOMPARE(w->IsAuthorised(), unlocked);
    Idle(50);
    // On unlock the zero calibration goes out; it is not stopped by the no-fresh-reading question,
    // because CreateAndOpen set bYes.
    QCOMPARE(FModule->Received.toHex(), unlocked ? QByteArray("01260000000027") : QByteArray());
    QCOMPARE(SendBox(), unlocked ? QStringLiteral("01 26 00 00 00 00 27 ") : Initial);
    // btnStudyFull's enable state follows the unlock after the update.
    QCOMPARE(Enabled("btnStudyFull"), unlocked);
}

void TestCommands::passwordAskedOnce()
{
    TfrmMain* w = CreateAndOpen();
    QVERIFY(w);
    w->SetCalPassword("abc123");
    // Two dialog answers are queued, first wrong and then right.
    F->Dialogs->Passwords = {QStringLiteral("nope"), QStringLiteral("abc123")};
    Idle(20);
    // Three presses: the first asks and fails, the second asks and unlocks, the third needs no
    // dialog. Hence 2 captions, one "密码错误" box and 2 requests, from the second and third presses.
    for (int i = 0; i < 3; ++i) {
        F->Button("btnStudyZero")->click();
        Idle(20);
    }
    QCOMPARE(F->Dialogs->Captions.size(), 2);
    QCOMPARE(F->Dialogs->Messages, QStringList{"密码错误"});
    QCOMPARE(FModule->Requests.size(), 2);
}

// The real boxes, answered the way an operator would.
void TestCommands::realBoxes()
{
    // The module answers "ER" to everything, so the one calibration that reaches it ends in
    // "ERROR!".
    FModule->Answer = [](const QByteArray&) { return QByteArray("ER"); };
    TfrmMain* w = CreateAndOpen(true);
    QVERIFY(w);
    w->SetCalPassword("abc123");
    Idle(20);

    // Each step answers the next modal box; what the boxes showed is noted.
    QList<std::function<void(QWidget*)>> steps;
    QStringList seen;
    // Polls every 20 ms. Modal boxes run their own event loop inside click(), so this timer still
    // fires and answers the box that is open.
    QTimer driver;
    driver.setInterval(20);
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Does nothing while no modal is up, the queue is empty or the box is not yet visible, so
        // a step never acts on a box that is still opening or already gone.
        if (!modal || steps.isEmpty() || !modal->isVisible())
            return;
        steps.takeFirst()(modal);
    });
    // Queues a step that checks the modal is a QInputDialog and records its title, label, password
    // echo, maximum length, empty start, OK as default and Cancel present. It then presses Escape,
    // or types the text and presses Return.
    const auto answerPassword = [&](const QString& text, bool escape) {
        steps << [&seen, text, escape](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            if (!dialog) {
                seen << "expected the password dialog";
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>();
            auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            seen << QStringLiteral("input title=%1 label=%2 echo=%3 max=%4 empty=%5 okDefault=%6 cancel=%7")
                        .arg(dialog->windowTitle(), dialog->labelText())
                        .arg(edit->echoMode() == QLineEdit::Password)
                        .arg(edit->maxLength())
                        .arg(edit->text().isEmpty())
                        .arg(ok->isDefault())
                        .arg(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel) != nullptr);
            if (escape) {
                QTest::keyClick(edit, Qt::Key_Escape);
                return;
            }
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        };
    };
    // Queues a step that records the message box's text, title, whether it has an icon and its
    // button count, then presses OK.
    const auto answerMessage = [&] {
        steps << [&seen](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                seen << "expected a message box";
                return;
            }
            seen << QStringLiteral("message text=%1 title=%2 icon=%3 buttons=%4")
                        .arg(box->text(), box->windowTitle())
                        .arg(box->icon() == QMessageBox::NoIcon ? "none" : "some")
                        .arg(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        };
    };
    // Queues a step that records the question and whether No is its default, then answers Yes.
    const auto answerQuestion = [&] {
        steps << [&seen](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                seen << "expected a question";
                return;
            }
            seen << QStringLiteral("question text=%1 defaultNo=%2")
                        .arg(box->text())
                        .arg(box->defaultButton() == box->button(QMessageBox::No));
            box->button(QMessageBox::Yes)->click();
        };
    };
    driver.start();

    // Steps go into the queue before each click, because the click blocks until its boxes close.
    // The first press is a wrong password and its message; the second is cancelled with Escape;
    // the third has the right password, the question and then "ERROR!".
    answerPassword("wrong", false);
    answerMessage();
    F->Button("btnStudyZero")->click();
    answerPassword(QString(), true);
    F->Button("btnStudyZero")->click();
    answerPassword("abc123", false);
    answerQuestion();
    answerMessage();
    F->Button("btnStudyZero")->click();
    driver.stop();

    const QString input = "input title=请输入标定密码 label= echo=1 max=255 empty=1 okDefault=1 cancel=1";
    QCOMPARE(seen, (QStringList{input, "message text=密码错误 title= icon=none buttons=1", input, input,
                                "question text=没有新的重量数据，仍要校准吗？ defaultNo=1",
                                "message text=ERROR! title= icon=none buttons=1"}));
    // Every queued step found its box.
    QVERIFY(steps.isEmpty());
    QVERIFY(w->IsAuthorised());
    // Only the third press reached the module.
    QCOMPARE(FModule->Requests.size(), 1);
}

SCALES_TEST_CLASS("commands", TestCommands);

#include "tst_commands.moc"
