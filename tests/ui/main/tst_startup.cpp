// Start-up and shutdown of the main window: the selections the settings
// give, the order of creation against the shell, the port list it fills
// and refreshes, what destruction saves and stops, and a link object that
// cannot be made.
#include "Child.h"
#include "TestRunner.h"
#include "WindowFixture.h"
#include "WindowRules.h"

#include <QtTest>

namespace {

// A calibration password setting as iap.ini holds it.
const QString Password = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");

}  // namespace

// Each data-driven slot reads the table its _data slot builds, and init and cleanup give every row
// a fresh error log and window fixture, so no state passes between rows.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startupSelection_data();
    void startupSelection();
    void startupOrder_data();
    void startupOrder();
    void destroySavesThenStopsMonitor_data();
    void destroySavesThenStopsMonitor();
    void linkFailureShownAsRaised();

    void refreshPortList_data();
    void refreshPortList();
    void refreshedSelection_data();
    void refreshedSelection();
    void dropDownReplacesTypedText();

private:
    // Collects the messages the installed exception handler reports. It is reset before each row,
    // so an empty list or an exact list can be compared.
    TErrorLog FErrors;
    // A new fixture for each row. Its window exists only after a test calls Create or assigns
    // Window itself.
    std::unique_ptr<TWindowFixture> F;
};

// The log is cleared before it is installed, so messages from an earlier row cannot appear in this
// row's comparisons.
void TestStartup::init()
{
    FErrors = {};
    FErrors.Install();
    F = std::make_unique<TWindowFixture>();
}

// The fixture and its window are destroyed while the handler from init is still in place. The
// handler is removed only after that.
void TestStartup::cleanup()
{
    F.reset();
    SetExceptionHandler(nullptr);
}

// Part of creation: the selections that the settings give.
void TestStartup::startupSelection_data()
{
    QTest::addColumn<bool>("withShell");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("com");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("baudIndex");
    QTest::addColumn<QString>("baudText");

    const QStringList ports{"COM1", "COM3", "COM33"};
    // Without a shell no settings are read. No port is selected (-1) even though three are listed,
    // and the baud box falls back to index 2, which is 9600.
    QTest::newRow("no settings file") << false << ports << "" << "" << -1 << "" << 2 << "9600";
    // A stored name matches a listed port whatever its case. com3 selects index 1, and the box
    // shows the listed spelling COM3.
    QTest::newRow("COM=com3 with COM3 listed") << true << ports << "com3" << "9600" << 1 << "COM3" << 2 << "9600";
    // COM33 selects index 2 rather than COM3 at index 1. 115200 is index 6 of the baud list.
    QTest::newRow("COM=COM33") << true << ports << "COM33" << "115200" << 2 << "COM33" << 6 << "115200";
    // Only a whole-name match selects. COM starts every listed name yet selects none.
    QTest::newRow("COM is a prefix only") << true << ports << "COM" << "9600" << -1 << "" << 2 << "9600";
    // A saved name that is not in the list leaves the box at -1 with empty text. The saved text is
    // not put back as edit text.
    QTest::newRow("typed name saved, not listed") << true << ports << "/dev/pts/7" << "9600" << -1 << "" << 2
                                                  << "9600";
    // With no ports the port box stays unselected, while the baud setting 1200 is found at index
    // 0.
    QTest::newRow("no ports") << true << QStringList{} << "COM1" << "1200" << -1 << "" << 0 << "1200";
    // A rate missing from the list, such as 14400, leaves the baud box empty at -1. It is not
    // added as an item.
    QTest::newRow("BAUDRATE=14400") << true << ports << "COM1" << "14400" << 0 << "COM1" << -1 << "";
    QTest::newRow("BAUDRATE= empty") << true << ports << "COM1" << "" << 0 << "COM1" << -1 << "";
    // A leading space prevents a match, just as an empty value does.
    QTest::newRow("BAUDRATE with a space") << true << ports << "COM1" << " 9600" << 0 << "COM1" << -1 << "";
}

void TestStartup::startupSelection()
{
    QFETCH(bool, withShell);
    QFETCH(QStringList, ports);
    QFETCH(QString, com);
    QFETCH(QString, baud);
    QFETCH(int, portIndex);
    QFETCH(QString, portText);
    QFETCH(int, baudIndex);
    QFETCH(QString, baudText);

    TRecordingShell& shell = F->Shell;
    shell.Settings.Com = com;
    shell.Settings.BaudRate = baud;
    F->Ports = NamedPorts(ports);
    // Passing nullptr creates the window without a shell, which is the no-settings-file row.
    F->Create(withShell ? &shell : nullptr);
    QCOMPARE(F->Combo("ComboPort")->currentIndex(), portIndex);
    QCOMPARE(F->Combo("ComboPort")->currentText(), portText);
    QCOMPARE(F->Combo("ComboBaudRate")->currentIndex(), baudIndex);
    QCOMPARE(F->Combo("ComboBaudRate")->currentText(), baudText);
    // None of these cases reports an error, unmatched names and rates included.
    QVERIFY(FErrors.Messages.isEmpty());

    // An empty baud box cannot open: the conversion error names the text.
    if (baudIndex < 0) {
        F->Window->show();
        F->Button("btnStartCom")->click();
        // The message quotes the empty baud text. The port stays closed, and the global link
        // object reports no active line.
        QCOMPARE(FErrors.Messages, QStringList{"'' is not a valid integer value"});
        QVERIFY(!F->Window->ComOpened());
        QVERIFY(!CommThread->ComActive());
    }
}

// The order of creation as the window sees it, against the fake shell: the
// port list filled and its first item selected before the settings are
// read, the language module loaded with the read selections made, the link
// object created after it and there once the window is open; a failing step
// is shown and the creation goes on. Shutdown asks the shell for nothing
// but the write of the two values.
void TestStartup::startupOrder_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("com");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("readError");  // ReadSettings throws it
    QTest::addColumn<QString>("loadError");  // LoadLanguageModule throws it
    QTest::addColumn<bool>("moduleFound");
    QTest::addColumn<QStringList>("afterRead");  // the calls after ReadSettings
    QTest::addColumn<QString>("portShown");
    QTest::addColumn<QString>("baudShown");

    const QStringList two{"COM1", "COM2"};
    // A recorded call is the call name, the language for a load, then the snapshot: port index,
    // baud index and whether the link object exists. COM2 is port index 1 and 38400 is baud index
    // 4.
    const QString load = "LoadLanguageModule 2052 port=1 baud=4 link=no";
    const QString reload = "ReloadAllForms port=1 baud=4 link=no";
    // When a module is found, the forms are reloaded after the load with the same selections.
    QTest::newRow("module found: reload")
        << two << "COM2" << "38400" << "" << "" << true << QStringList{load, reload} << "COM2" << "38400";
    QTest::newRow("no module") << two << "COM2" << "38400" << "" << "" << false << QStringList{load} << "COM2"
                               << "38400";
    // A failed read leaves the defaults. Language is 1033, port index is 0 (the first item chosen
    // while filling) and baud index is 2 (9600). The load still follows.
    QTest::newRow("settings unreadable: the defaults")
        << two << "COM2" << "38400" << "read failed" << "" << true
        << QStringList{"LoadLanguageModule 1033 port=0 baud=2 link=no", "ReloadAllForms port=0 baud=2 link=no"}
        << "COM1" << "9600";
    // A failed load is reported, and no reload follows even though the fake has a module.
    QTest::newRow("module unreadable: shown, creation goes on")
        << two << "COM2" << "38400" << "" << "bad module" << true << QStringList{load} << "COM2" << "38400";

    // A lower-case name for a listed port.
    const QStringList three{"COM1", "COM3", "COM33"};
    // com3 resolves to index 1 of three ports, and 19200 to baud index 3.
    const QString load3 = "LoadLanguageModule 2052 port=1 baud=3 link=no";
    QTest::newRow("com3, no module") << three << "com3" << "19200" << "" << "" << false << QStringList{load3}
                                     << "COM3" << "19200";
    QTest::newRow("com3, module found: reload")
        << three << "com3" << "19200" << "" << "" << true
        << QStringList{load3, "ReloadAllForms port=1 baud=3 link=no"} << "COM3" << "19200";
    // A load error with no module also records only the load. The error text must appear in
    // FErrors word for word.
    QTest::newRow("com3, broken module: shown, creation goes on")
        << three << "com3" << "19200" << "" << "Unable to read /x/quorvane-scales.ENU" << false
        << QStringList{load3} << "COM3" << "19200";
}

void TestStartup::startupOrder()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, com);
    QFETCH(QString, baud);
    QFETCH(QString, readError);
    QFETCH(QString, loadError);
    QFETCH(bool, moduleFound);
    QFETCH(QStringList, afterRead);
    QFETCH(QString, portShown);
    QFETCH(QString, baudShown);
    // The window passes iap.ini beside the executable, and this path appears in both the read and
    // the write call.
    const QString ini = QCoreApplication::applicationDirPath() + "/iap.ini";

    TRecordingShell& shell = F->Shell;
    shell.Settings.Com = com;
    shell.Settings.BaudRate = baud;
    shell.Settings.Language = 2052;  // the start-up locale is the one read
    // CalPassword returns this value only when the read succeeded.
    shell.Settings.CalPassword = Password;
    // An empty error text means the call does not throw. The expected error list below is built
    // the same way.
    shell.ReadError = readError;
    shell.LoadError = loadError;
    shell.ModuleFound = moduleFound;
    F->Ports = NamedPorts(ports);
    // What the window looked like when it asked.
    shell.Snapshot = [](const QString& call) {
        // Other calls, such as the write at shutdown, carry no snapshot.
        if (call != "ReadSettings" && call != "LoadLanguageModule" && call != "ReloadAllForms")
            return QString();
        // CommThread is the global link pointer. Every expected entry shows "no", which proves the
        // link is made only after these calls.
        const QString link = QStringLiteral("link=%1").arg(CommThread ? "yes" : "no");
        const QComboBox* port = Child<QComboBox>(*frmMain, "ComboPort");
        // For the read, the item count and selection show that the list was filled and its first
        // item chosen before any setting was applied.
        if (call == "ReadSettings")
            return QStringLiteral("ports=%1 selected=%2 ").arg(port->count()).arg(port->currentIndex()) + link;
        return QStringLiteral("port=%1 baud=%2 ")
                   .arg(port->currentIndex())
                   .arg(Child<QComboBox>(*frmMain, "ComboBaudRate")->currentIndex()) +
               link;
    };

    TfrmMain* w = F->Create(&shell);
    // With two ports this is "ReadSettings <ini> ports=2 selected=0 link=no", followed by the
    // row's later calls.
    const QStringList read{QStringLiteral("ReadSettings %1 ports=%2 selected=0 link=no").arg(ini).arg(ports.size())};
    QCOMPARE(shell.Calls, read + afterRead);
    QStringList errors;
    // Errors are expected in call order: the read failure, then the load failure.
    for (const QString& e : {readError, loadError})
        if (!e.isEmpty())
            errors << e;
    QCOMPARE(FErrors.Messages, errors);
    QVERIFY(CommThread);  // the link object exists whatever failed
    QCOMPARE(F->Combo("ComboPort")->currentText(), portShown);
    QCOMPARE(F->Combo("ComboBaudRate")->currentText(), baudShown);
    // A new window is never authorised, whatever the settings say.
    QVERIFY(!w->IsAuthorised());
    QCOMPARE(w->ExePath(), QCoreApplication::applicationDirPath() + "/");
    // After a failed read the password stays empty and the language stays 1033, rather than the
    // 2052 the fake holds.
    QCOMPARE(w->CalPassword(), readError.isEmpty() ? Password : QString());
    QCOMPARE(w->Language(), readError.isEmpty() ? 2052u : 1033u);

    // Cleared so that only the calls made at shutdown are compared.
    shell.Calls.clear();
    // The typed text is what gets saved, even though it matches no listed item.
    F->Combo("ComboPort")->setEditText("/dev/pts/4");
    F->DestroyWindow();
    // Exactly one call: the write of the typed port and the shown baud text. Nothing is read or
    // loaded again.
    QCOMPARE(shell.Calls, QStringList{QStringLiteral("WriteCommSettings %1 /dev/pts/4 %2").arg(ini, baudShown)});
}

// Saving comes first and may fail; stopping the monitor happens regardless,
// before the controls go away.
void TestStartup::destroySavesThenStopsMonitor_data()
{
    QTest::addColumn<bool>("writeFails");
    QTest::newRow("write succeeds") << false;
    QTest::newRow("write fails") << true;
}

void TestStartup::destroySavesThenStopsMonitor()
{
    QFETCH(bool, writeFails);
    TRecordingShell& shell = F->Shell;
    // Makes the fake's write throw. Destruction must still go on to stop the monitor.
    shell.ThrowOnWrite = writeFails;
    F->Ports = NamedPorts({"COM1"});
    F->Create(&shell);
    F->Combo("ComboPort")->setEditText("/dev/ttyTyped");
    // Baud index 3 is 19200, which the write below must carry.
    F->Combo("ComboBaudRate")->setCurrentIndex(3);
    Idle(300);  // the monitor has shown its first weight

    // A running monitor beeps when the reading turns stable.
    CommThread->InjectReading({0, 0, true});
    // Waits for the one beep the stable reading causes.
    QVERIFY(IdleUntil([&] { return *F->Beeps == 1; }));
    // Makes the reading unstable again, so the stable reading after destruction is a new change
    // that would beep if the monitor still ran.
    CommThread->InjectReading({0, 0, false});
    Idle(300);

    F->DestroyWindow();
    // The write is attempted once in both rows. A failure surfaces as a message naming the path.
    QCOMPARE(shell.Writes.size(), size_t(1));
    QCOMPARE(shell.Writes[0].Path, QCoreApplication::applicationDirPath() + "/iap.ini");
    QCOMPARE(shell.Writes[0].Com, QStringLiteral("/dev/ttyTyped"));
    QCOMPARE(shell.Writes[0].BaudRate, QStringLiteral("19200"));
    QCOMPARE(FErrors.Messages,
             writeFails ? QStringList{"Unable to write to " + QCoreApplication::applicationDirPath() + "/iap.ini"}
                        : QStringList{});

    // Stopped: a stable reading goes unnoticed.
    CommThread->InjectReading({0, 0, true});
    // Long enough for a running monitor to beep. The count must stay at one.
    Idle(400);
    QCOMPARE(int(*F->Beeps), 1);
}

// A link object that cannot be made is reported as raised, and again, with
// the same message, by each action that needs it.
void TestStartup::linkFailureShownAsRaised()
{
    // Non-ASCII text checks that the message is passed on unchanged.
    const QString why = QString::fromUtf8("无法创建链接 \u00E9");
    // The environment is built by hand instead of through Create, so that the sound factory can
    // throw during construction.
    TFormEnv env;
    env.PortSource = [] { return std::vector<TPortEntry>{}; };
    // This throwing factory is what makes the link object's creation fail.
    env.SoundFactory = [why]() -> std::unique_ptr<IInfoSound> { throw Exception(why); };
    env.Dialogs = std::make_unique<TRecordingDialogs>();
    F->Window = std::make_unique<TfrmMain>(nullptr, std::move(env));
    // Construction completes without a link object and reports the message once.
    QVERIFY(!CommThread);
    QCOMPARE(FErrors.Messages, QStringList{why});
    F->Window->show();
    F->Button("btnStartCom")->click();
    // Clicking start reports the same text a second time.
    QCOMPARE(FErrors.Messages, (QStringList{why, why}));
}

void TestStartup::refreshPortList_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("selected");  // before the refresh
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("expected");

    QTest::newRow("no ports") << QStringList{} << -1 << QStringList{} << -1;
    // From no selection, a newly filled list selects index 0.
    QTest::newRow("first refresh selects the first") << QStringList{} << -1 << QStringList{"COM1", "COM2", "COM3"}
                                                      << 0;
    // The selection is kept by position, not by name: index 1 now shows COM4, which replaced COM2.
    QTest::newRow("position kept") << QStringList{"COM1", "COM2", "COM3"} << 1 << QStringList{"COM1", "COM4", "COM3"}
                                   << 1;
    // A position past the new end falls back to the first item, not the last.
    QTest::newRow("fourth of four, two left") << QStringList{"COM1", "COM2", "COM3", "COM4"} << 3
                                              << QStringList{"COM1", "COM2"} << 0;
    QTest::newRow("all gone") << QStringList{"COM1"} << 0 << QStringList{} << -1;
    // Items keep the order and the repeats the source gives.
    QTest::newRow("duplicates kept, unsorted") << QStringList{} << -1 << QStringList{"COM9", "COM2", "COM9"} << 0;
}

void TestStartup::refreshPortList()
{
    QFETCH(QStringList, before);
    QFETCH(int, selected);
    QFETCH(QStringList, after);
    QFETCH(int, expected);

    F->Ports = NamedPorts(before);
    // Created without a shell, so no settings influence the selection.
    TfrmMain* w = F->Create();
    QComboBox* box = F->Combo("ComboPort");
    // Fills the list from before, so that the selection set next refers to listed items.
    w->RefreshPortList();
    box->setCurrentIndex(selected);

    F->Ports = NamedPorts(after);
    w->RefreshPortList();
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
        const QString tip = box->itemData(i, Qt::ToolTipRole).toString();
        // Each tooltip must contain /dev/tty plus the name and "adapter " plus the name, for
        // example /dev/ttyCOM1 and adapter COM1.
        QVERIFY2(tip.contains("/dev/tty" + after[i]) && tip.contains("adapter " + after[i]), qPrintable(tip));
    }
    QCOMPARE(items, after);
    QCOMPARE(box->currentIndex(), expected);
    // An unselected box shows empty text.
    QCOMPARE(box->currentText(), expected < 0 ? QString() : after[expected]);
}

void TestStartup::refreshedSelection_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selection");
    QTest::newRow("no ports") << -1 << 0 << -1;
    QTest::newRow("first refresh, three ports") << -1 << 3 << 0;
    QTest::newRow("fourth of four, now two") << 3 << 2 << 0;
    QTest::newRow("kept by position") << 1 << 3 << 1;
    QTest::newRow("last still there") << 3 << 4 << 3;
    QTest::newRow("selected, now none") << 0 << 0 << -1;
    // Previous index 2 with two items is one past the end and becomes 0, while 3 with four items
    // stays at 3.
    QTest::newRow("just out of range") << 2 << 2 << 0;
}

void TestStartup::refreshedSelection()
{
    QFETCH(int, previous);
    QFETCH(int, count);
    QFETCH(int, selection);
    // The same cases as the list refresh, checked on the helper alone.
    QCOMPARE(RefreshedSelection(previous, count), selection);
}

// Each drop-down rebuilds the list; the typed text gives way to the selection.
void TestStartup::dropDownReplacesTypedText()
{
    F->Ports = NamedPorts({"COM1", "COM2"});
    F->Create();
    F->Window->show();
    // Waits until the window is exposed before popups are opened on it.
    QVERIFY(QTest::qWaitForWindowExposed(F->Window.get()));
    QComboBox* box = F->Combo("ComboPort");
    box->setCurrentIndex(1);
    // The typed text replaces the shown text while index 1 stays current.
    box->setEditText("/dev/pts/3");

    F->Ports = NamedPorts({"COM1", "COM2", "COM5"});
    // Opening the list rebuilds it from the new source. It now has three items, and the kept index
    // 1 shows COM2 in place of the typed path.
    box->showPopup();
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->currentText(), QStringLiteral("COM2"));
    box->hidePopup();

    box->setEditText("typed");
    // With an empty source, the next drop-down empties the list, and the typed text goes with it.
    F->Ports = {};
    box->showPopup();
    QCOMPARE(box->count(), 0);
    QCOMPARE(box->currentText(), QString());
}

SCALES_TEST_CLASS("startup", TestStartup);

#include "tst_startup.moc"
