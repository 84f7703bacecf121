// Language modules: which file is taken for a locale, what a broken one
// does, that one module at most is installed, and the in-place reload.
#include "Watchdog.h"

#include "AppShell.h"
#include "Exceptions.h"
#include "ExpectThrow.h"
#include "LocaleNames.h"
#include "Reinit.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The folder of prebuilt test modules, taken from a build definition; the tests copy first.qm and
// second.qm from it under the names the loader looks for.
const QString TestModules = QStringLiteral(SCALES_TEST_MODULES);

// Both look the texts up in the TfrmMain context; when no installed module has them, the texts
// come back unchanged, and that unchanged text is what the rows call "built-in".
QString Tare() { return QCoreApplication::translate("TfrmMain", "去皮"); }
QString Zero() { return QCoreApplication::translate("TfrmMain", "置零"); }

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& data)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// A window that takes its texts from the translation, as uic's retranslateUi
// does, and counts how often it did.
class TProbeWindow : public QWidget {
public:
    // Retranslate runs once for the first text, and Applied is then reset, so the count covers
    // language changes only.
    TProbeWindow()
    {
        Caption = new QLabel(this);
        Typed = new QLineEdit(this);
        Retranslate();
        Applied = 0;
    }
    QLabel* Caption;
    QLineEdit* Typed;
    int Applied = 0;

protected:
    // A LanguageChange event retranslates the texts, the way uic forms react to it.
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::LanguageChange)
            Retranslate();
        QWidget::changeEvent(e);
    }

private:
    void Retranslate()
    {
        Caption->setText(Tare());
        ++Applied;
    }
};

}  // namespace

class TestReinit : public QObject {
    Q_OBJECT

private slots:
    // The installed module is global to the application, so it is freed after each test function
    // to keep it from changing the next test's texts.
    void cleanup();
    void candidates_data();
    void candidates();
    void abbreviations_data();
    void abbreviations();
    void lookUp_data();
    void lookUp();
    void cannotRead_data();
    void cannotRead();
    void malformed_data();
    void malformed();
    void switchKeepsOneModule();
    void reloadAppliesNow();
    void englishModule();
    void englishSourceComplete_data();
    void englishSourceComplete();
};

void TestReinit::cleanup()
{
    Reinit::FreeLanguageModule();
}

// The rows give the rule: the text after the last dot in the file name, not in a folder, is
// replaced by the abbreviation and then by its first two letters. For example, "/a/scales.v2.exe"
// with "FRA" gives "/a/scales.v2.FRA" and then "/a/scales.v2.FR". A leading dot is no extension
// and a trailing dot is replaced. A two-letter abbreviation yields one file and an empty one
// yields none.
void TestReinit::candidates_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("abbreviation");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("Linux: no extension, \".\" added")
        << "/opt/qs/quorvane-scales" << "ENU" << QStringList{"/opt/qs/quorvane-scales.ENU", "/opt/qs/quorvane-scales.EN"};
    QTest::newRow("extension replaced") << "C:/Scales/quorvane-scales.exe" << "DEU"
                                        << QStringList{"C:/Scales/quorvane-scales.DEU", "C:/Scales/quorvane-scales.DE"};
    QTest::newRow("dotted folder, no extension")
        << "/opt/qs-1.2/bin/quorvane-scales" << "ENU"
        << QStringList{"/opt/qs-1.2/bin/quorvane-scales.ENU", "/opt/qs-1.2/bin/quorvane-scales.EN"};
    QTest::newRow("dotted folder with extension") << "/opt/v1.2/scales.bin" << "CHS"
                                                  << QStringList{"/opt/v1.2/scales.CHS", "/opt/v1.2/scales.CH"};
    QTest::newRow("only the last dot counts") << "/a/scales.v2.exe" << "FRA" << QStringList{"/a/scales.v2.FRA", "/a/scales.v2.FR"};
    QTest::newRow("hidden file name is no extension") << "/a/.scales" << "ENU" << QStringList{"/a/.scales.ENU", "/a/.scales.EN"};
    QTest::newRow("trailing dot") << "/a/scales." << "ENU" << QStringList{"/a/scales.ENU", "/a/scales.EN"};
    QTest::newRow("two-letter abbreviation: one file") << "/a/scales" << "EN" << QStringList{"/a/scales.EN"};
    QTest::newRow("no abbreviation: no file") << "/a/scales" << "" << QStringList{};
}

void TestReinit::candidates()
{
    QFETCH(QString, exe);
    QFETCH(QString, abbreviation);
    QTEST(Reinit::LanguageModuleCandidates(exe, abbreviation), "files");
}

// Ids that are not in the table, among them 0 and all bits set, give an empty abbreviation; each
// row is named by its id.
void TestReinit::abbreviations_data()
{
    QTest::addColumn<uint>("locale");
    QTest::addColumn<QString>("abbreviation");
    const std::pair<uint, const char*> rows[] = {
        {1033, "ENU"}, {2057, "ENG"}, {2052, "CHS"}, {1028, "CHT"}, {1031, "DEU"}, {1036, "FRA"}, {1041, "JPN"},
        {1042, "KOR"}, {1049, "RUS"}, {3082, "ESN"}, {1025, "ARA"}, {11273, "ENT"},
        {0, ""}, {1024, ""}, {1047, ""}, {11274, ""}, {0xFFFFFFFF, ""},
    };
    for (const auto& [id, name] : rows)
        QTest::addRow("%u", id) << id << name;
}

void TestReinit::abbreviations()
{
    QFETCH(uint, locale);
    QTEST(LocaleAbbreviation(locale), "abbreviation");
}

// Each "name=module" entry copies that module under that relative name. The rows give the order:
// the full abbreviation beside the executable, then the two-letter one, then a share/ folder that
// sits beside the executable's folder, named after the executable. That is why an executable
// called "scales" finds nothing there.
void TestReinit::lookUp_data()
{
    // Files (name -> module) put into a temporary folder; the executable's
    // path inside it; the locale; which module comes out.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<uint>("locale");
    QTest::addColumn<QString>("tare");

    const QString built = "去皮";
    QTest::newRow("ENU") << QStringList{"quorvane-scales.ENU=first"} << "quorvane-scales" << 1033u << "Tare (first)";
    QTest::newRow("only EN") << QStringList{"quorvane-scales.EN=first"} << "quorvane-scales" << 1033u << "Tare (first)";
    QTest::newRow("ENU before EN") << QStringList{"quorvane-scales.ENU=first", "quorvane-scales.EN=second"}
                                   << "quorvane-scales" << 1033u << "Tare (first)";
    QTest::newRow("none") << QStringList{"other.ENU=first"} << "quorvane-scales" << 1033u << built;
    QTest::newRow("another locale's module") << QStringList{"quorvane-scales.DEU=first"} << "quorvane-scales" << 1033u << built;
    QTest::newRow("unknown locale") << QStringList{"quorvane-scales.ENU=first"} << "quorvane-scales" << 9999u << built;
    QTest::newRow("CHS for 2052") << QStringList{"quorvane-scales.CHS=second"} << "quorvane-scales" << 2052u << "Tare (second)";
    QTest::newRow("dotted folder, not cut there")
        << QStringList{"v1.2/quorvane-scales.ENU=first", "v1.ENU=second"} << "v1.2/quorvane-scales" << 1033u << "Tare (first)";
    QTest::newRow("extension replaced") << QStringList{"scales.ENU=first", "scales.exe.ENU=second"} << "scales.exe" << 1033u
                                        << "Tare (first)";
    QTest::newRow("installed data folder")
        << QStringList{"share/quorvane-scales/quorvane-scales.ENU=first"} << "bin/quorvane-scales" << 1033u
        << "Tare (first)";
    QTest::newRow("installed two-letter module")
        << QStringList{"share/quorvane-scales/quorvane-scales.EN=first"} << "bin/quorvane-scales" << 1033u
        << "Tare (first)";
    QTest::newRow("beside the executable before installed")
        << QStringList{"bin/quorvane-scales.EN=second", "share/quorvane-scales/quorvane-scales.ENU=first"}
        << "bin/quorvane-scales" << 1033u << "Tare (second)";
    QTest::newRow("installed under the executable's name")
        << QStringList{"share/quorvane-scales/quorvane-scales.ENU=first"} << "bin/scales" << 1033u << built;
}

void TestReinit::lookUp()
{
    QFETCH(QStringList, files);
    QFETCH(QString, exe);
    QFETCH(uint, locale);
    QTemporaryDir dir;
    for (const QString& f : files) {
        const QStringList nameModule = f.split('=');
        Put(dir.filePath(nameModule[0]), ReadAll(TestModules + "/" + nameModule[1] + ".qm"));
    }

    QTranslator* module = Reinit::LoadLanguageModule(locale, dir.filePath(exe));
    QTEST(Tare(), "tare");
    // A module is returned exactly when the text changed, which ties the return value to what is
    // actually installed.
    QCOMPARE(module != nullptr, Tare() != "去皮");
    // The returned translator is the one recorded as current, and the record is null when nothing
    // loaded.
    QCOMPARE(Reinit::CurrentLanguageModule(), module);
}

void TestReinit::cannotRead_data()
{
    // The full-name module beside the executable exists but cannot be read
    // (root reads any file, so these are files nobody can read); what is
    // there besides; which texts come out.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("tare");

    const QStringList en{"bin/quorvane-scales.EN=second"};
    const QStringList installed{"share/quorvane-scales/quorvane-scales.ENU=first"};
    for (const char* kind : {"folder", "fifo", "read error"}) {
        QTest::addRow("%s, two-letter module", kind) << kind << en << "Tare (second)";
        QTest::addRow("%s, installed module", kind) << kind << installed << "Tare (first)";
        QTest::addRow("%s alone: built-in texts", kind) << kind << QStringList{} << "去皮";
    }
}

// Each kind leaves a path that exists but gives no data; the other module files are then put
// beside it or in the installed folder.
void TestReinit::cannotRead()
{
    // Counts as a module that failed to load: the next one is tried, and
    // nothing is reported.
    QFETCH(QString, kind);
    QFETCH(QStringList, others);
    QTemporaryDir dir;
    const QString unreadable = dir.filePath("bin/quorvane-scales.ENU");
    QVERIFY(QDir().mkpath(dir.filePath("bin")));
    if (kind == "folder")
        QVERIFY(QDir().mkdir(unreadable));
    else if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(unreadable).constData(), 0644), 0);
    else
        QVERIFY(QFile::link("/proc/self/mem", unreadable));  // opens, then fails on read
    for (const QString& f : others) {
        const QStringList nameModule = f.split('=');
        Put(dir.filePath(nameModule[0]), ReadAll(TestModules + "/" + nameModule[1] + ".qm"));
    }

    QTranslator* module = nullptr;
    // ThrownMessage gives "<no exception>" when the call throws nothing, so an unreadable file
    // must not be reported at all.
    QCOMPARE(ThrownMessage<Exception>([&] {
                 const TWatchdog watchdog("loading " + kind.toStdString());  // a FIFO must not block
                 module = Reinit::LoadLanguageModule(1033, dir.filePath("bin/quorvane-scales"));
             }),
             QStringLiteral("<no exception>"));
    QTEST(Tare(), "tare");
    // A translator comes back only when one of the other modules was there to take the unreadable
    // one's place.
    QCOMPARE(module != nullptr, !others.isEmpty());
}

void TestReinit::malformed_data()
{
    // A module that was read but is no sound translation; with or without
    // the two-letter module beside it.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("twoLetter");
    // The first test module is the base for the "cut short" and "bent" rows below.
    const QByteArray qm = ReadAll(TestModules + "/first.qm");
    QVERIFY(qm.size() > 40);
    // One hash entry and a record whose source text claims 0x7FFFFFF0 bytes:
    // Qt takes it and then reads far past the data on the first look-up.
    const QByteArray badLength = QByteArray::fromHex(
        "3cb86418caef9c95cd211cbf60a1bddd42000000080eeaa14e000000006900000005067ffffff0");
    // The same in a real module: the length of the record that holds "去皮".
    QByteArray bent = qm;
    const qsizetype text = bent.indexOf("去皮");
    // The byte five places before the text must match what the edit assumes. If the module's
    // layout differs, the test stops here instead of bending two unrelated bytes.
    QVERIFY(text > 4 && bent[text - 5] == 6);
    bent[text - 4] = '\x7f';
    bent[text - 3] = '\xff';

    const std::pair<const char*, QByteArray> rows[] = {
        {"not a module", "[COMMUNICATION]\nCOM=COM1\n"},
        {"empty file", QByteArray()},
        {"cut short", qm.left(qm.size() - 9)},
        {"record length past the data", badLength},
        {"a real module with two bytes changed", bent},
    };
    // Each broken content is tried once with the two-letter module beside it and once alone.
    for (const auto& [name, content] : rows) {
        QTest::addRow("%s, then EN", name) << content << true;
        QTest::addRow("%s, alone", name) << content << false;
    }
}

// Unlike cannotRead, a file that was read but could not be taken as a module throws, with a
// message that names the broken file.
void TestReinit::malformed()
{
    // The error names the file, and the two-letter module, else the
    // built-in texts, take its place; looking texts up never crashes.
    QFETCH(QByteArray, content);
    QFETCH(bool, twoLetter);
    QTemporaryDir dir;
    const QString broken = dir.filePath("quorvane-scales.ENU");
    Put(broken, content);
    if (twoLetter)
        Put(dir.filePath("quorvane-scales.EN"), ReadAll(TestModules + "/second.qm"));

    try {
        Reinit::LoadLanguageModule(1033, dir.filePath("quorvane-scales"));
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.Message(), QStringLiteral("Unable to read %1").arg(broken));
    }
    // The two-letter module is still installed after the exception, so the throw does not stop the
    // search.
    QCOMPARE(Reinit::CurrentLanguageModule() != nullptr, twoLetter);
    QCOMPARE(Tare(), twoLetter ? QStringLiteral("Tare (second)") : QStringLiteral("去皮"));
    // second.qm has no entry for this text (as switchKeepsOneModule shows), so it stays built-in
    // in both rows, and the look-up itself must not fail on the broken data.
    QCOMPARE(Zero(), QStringLiteral("置零"));
}

// The QPointer objects turn null when their translator is deleted. They show that loading a second
// module deletes the first one, and that FreeLanguageModule deletes the current one.
void TestReinit::switchKeepsOneModule()
{
    QTemporaryDir one, two;
    Put(one.filePath("scales.ENU"), ReadAll(TestModules + "/first.qm"));
    Put(two.filePath("scales.ENU"), ReadAll(TestModules + "/second.qm"));

    QPointer<QTranslator> first = Reinit::LoadLanguageModule(1033, one.filePath("scales"));
    QVERIFY(first);
    QCOMPARE(Tare(), QStringLiteral("Tare (first)"));
    QCOMPARE(Zero(), QStringLiteral("Zero (first)"));

    QPointer<QTranslator> second = Reinit::LoadLanguageModule(1033, two.filePath("scales"));
    QVERIFY(second);
    QCOMPARE(Tare(), QStringLiteral("Tare (second)"));
    // "second" lacks this text: the built-in one shows, not the first module's.
    QCOMPARE(Zero(), QStringLiteral("置零"));
    QVERIFY(!first);  // freed
    QCOMPARE(Reinit::CurrentLanguageModule(), second.data());

    Reinit::FreeLanguageModule();
    QVERIFY(!second);
    QCOMPARE(Tare(), QStringLiteral("去皮"));
}

// Loading a module only posts a LanguageChange event; ReloadAllForms applies the change at once.
// The window keeps its line edit: setSelection(1, 2) on "COM9" selected "OM", and that selection
// is still there afterwards.
void TestReinit::reloadAppliesNow()
{
    TProbeWindow w;
    w.Typed->setText("COM9");
    w.Typed->setSelection(1, 2);
    w.show();
    QTemporaryDir dir;
    Put(dir.filePath("scales.ENU"), ReadAll(TestModules + "/first.qm"));

    QVERIFY(Reinit::LoadLanguageModule(1033, dir.filePath("scales")));
    QCOMPARE(w.Caption->text(), QStringLiteral("去皮"));  // Qt only posted the change
    TAppShell().ReloadAllForms();
    QCOMPARE(w.Caption->text(), QStringLiteral("Tare (first)"));
    QCOMPARE(w.Applied, 1);
    QCoreApplication::processEvents();
    // After the events are processed the count is still 1, so the window did not retranslate a
    // second time for the same change.
    QCOMPARE(w.Applied, 1);  // the posted copy was dropped
    QCOMPARE(w.Typed->text(), QStringLiteral("COM9"));
    QCOMPARE(w.Typed->selectedText(), QStringLiteral("OM"));
}

// The executable path points into the build folder, where the language module target leaves the
// .ENU file; that file is looked up as the program itself would look it up.
void TestReinit::englishModule()
{
    // The module the build makes, found the way the program finds it.
    const QString exe = QStringLiteral(SCALES_LANG_BUILD_DIR "/quorvane-scales");
    QVERIFY2(QFileInfo::exists(exe + ".ENU"), "build the language_modules target");
    QVERIFY(Reinit::LoadLanguageModule(1033, exe));
    QCOMPARE(QCoreApplication::translate("TComm", "此串口已经打开"), QStringLiteral("This port is already open"));
    // The placeholder survives translation, so arg still fills it in: the result is "Unable to
    // write to /x/iap.ini".
    QCOMPARE(QCoreApplication::translate("Settings", "Unable to write to %1").arg("/x/iap.ini"),
             QStringLiteral("Unable to write to /x/iap.ini"));
}

void TestReinit::englishSourceComplete_data()
{
    // The source as kept, and a copy brought up to date with the code by
    // lupdate: a text added to the code without its translation shows up as
    // unfinished there.
    QTest::addColumn<bool>("refresh");
    QTest::newRow("as kept") << false;
    QTest::newRow("against the code") << true;
}

// With refresh set, a copy of the source file is first brought up to date from src and
// tools/scales-cli. The alias makes texts marked with SCALES_TR_NOOP count as well, -no-obsolete
// drops texts that left the code, and the run may take up to 120 s.
void TestReinit::englishSourceComplete()
{
    // Every text has a finished translation without Chinese characters, and
    // placeholders and line breaks match.
    QFETCH(bool, refresh);
    QString path = QStringLiteral(SCALES_LANG_SOURCE_DIR "/quorvane-scales_en.ts");
    QTemporaryDir dir;
    if (refresh) {
        const QString copy = dir.filePath("quorvane-scales_en.ts");
        QVERIFY(QFile::copy(path, copy));
        QProcess lupdate;
        lupdate.setWorkingDirectory(QStringLiteral(SCALES_SOURCE_DIR));
        lupdate.start(QStringLiteral(SCALES_LUPDATE),
                      {"-silent", "-no-obsolete", "-locations", "none", "-tr-function-alias",
                       "QT_TRANSLATE_NOOP+=SCALES_TR_NOOP", "src", "tools/scales-cli", "-ts", copy});
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitCode(), 0);
        path = copy;
    }
    QFile ts(path);
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    const QRegularExpression han("\\p{Han}");
    int messages = 0;
    QString source;
    // The XML is read one element at a time: each <source> is kept for the <translation> that
    // follows it.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"source") {
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == u"translation") {
            ++messages;
            // A translation that is unfinished or vanished carries a type attribute, so only a
            // translation without one counts as finished.
            const bool finished = xml.attributes().value("type").isEmpty();
            // A text with a count (%n) has one form for each plural.
            QStringList forms;
            QString text;
            // Reads up to the end of this translation, collecting any numerusform texts, or else
            // the plain text.
            while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"translation") && !xml.atEnd()) {
                if (xml.isStartElement() && xml.name() == u"numerusform")
                    forms << xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else if (xml.isCharacters())
                    text += xml.text();
            }
            if (forms.isEmpty())
                forms << text;
            for (const QString& form : forms) {
                QVERIFY2(finished && !form.isEmpty(), qPrintable("unfinished: " + source));
                QVERIFY2(!han.match(form).hasMatch(), qPrintable("Chinese left: " + form));
                // Placeholders and line breaks must match in number; for example, "Unable to write
                // to %1" needs exactly one %1 in each translated form.
                QCOMPARE(form.count("%1"), source.count("%1"));
                QCOMPARE(form.count("%n"), source.count("%n"));
                QCOMPARE(form.count('\n'), source.count('\n'));
            }
        }
    }
    QVERIFY(!xml.hasError());
    QVERIFY(messages > 0);
}

SCALES_TEST_CLASS("reinit", TestReinit);

#include "tst_reinit.moc"
