// The user's language from the environment, where iap.ini names none: the
// rule both the console and scales-cli follow, and the built console
// started in one environment or another.
#include "EventLoop.h"
#include "LocaleNames.h"
#include "TestRunner.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The order matches the values column in environment_data, so values[i] is written to
// Variables[i]; earlier entries take precedence over later ones.
const char* const Variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

}  // namespace

// Checks how a locale name or the environment maps to a numeric language id, and that the built
// console loads the matching language module and shows its port caption.
class TestUserLanguage : public QObject {
    Q_OBJECT
private slots:
    void localeIds_data();
    void localeIds();
    void environment_data();
    void environment();
    void consoleSpeaksIt_data();
    void consoleSpeaksIt();
};

// Codeset, modifier and region separator are ignored. A bare language or an unlisted region falls
// to that language's first id, for example de_BE to 1031. C and POSIX count as English 1033, while
// unknown and empty names give 0.
void TestUserLanguage::localeIds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("id");
    QTest::newRow("en_US.UTF-8") << "en_US.UTF-8" << 1033u;
    QTest::newRow("en alone") << "en" << 1033u;
    QTest::newRow("en_GB") << "en_GB" << 2057u;
    QTest::newRow("en-GB") << "en-GB" << 2057u;
    QTest::newRow("zh_CN.UTF-8") << "zh_CN.UTF-8" << 2052u;
    QTest::newRow("zh alone") << "zh" << 2052u;
    QTest::newRow("zh_TW") << "zh_TW.Big5" << 1028u;
    QTest::newRow("de_DE@euro") << "de_DE@euro" << 1031u;
    QTest::newRow("de_BE: the language's first") << "de_BE" << 1031u;
    QTest::newRow("C") << "C" << 1033u;
    QTest::newRow("C.UTF-8") << "C.UTF-8" << 1033u;
    QTest::newRow("POSIX") << "POSIX" << 1033u;
    QTest::newRow("unknown") << "xx_YY" << 0u;
    QTest::newRow("empty") << "" << 0u;
}

void TestUserLanguage::localeIds()
{
    QFETCH(QString, name);
    QTEST(uint(LocaleIdForName(name)), "id");
}

void TestUserLanguage::environment_data()
{
    // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; empty: unset.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<uint>("id");
    // With nothing set, and also for an unknown name (row "unknown"), EnvironmentLocaleId gives
    // 1033, not the 0 that LocaleIdForName returns.
    QTest::newRow("none") << QStringList{"", "", "", ""} << 1033u;
    QTest::newRow("LANG") << QStringList{"", "", "", "zh_CN.UTF-8"} << 2052u;
    QTest::newRow("LC_MESSAGES over LANG") << QStringList{"", "", "de_DE.UTF-8", "zh_CN.UTF-8"} << 1031u;
    QTest::newRow("LC_ALL over both") << QStringList{"", "en_GB.UTF-8", "de_DE.UTF-8", "zh_CN.UTF-8"} << 2057u;
    // LANGUAGE wins even over LC_ALL.
    QTest::newRow("LANGUAGE first") << QStringList{"en", "zh_CN.UTF-8", "", "zh_CN.UTF-8"} << 1033u;
    // LANGUAGE is a colon-separated list, and only its first entry, zh_CN, decides.
    QTest::newRow("LANGUAGE's first entry") << QStringList{"zh_CN:en", "", "", "C.UTF-8"} << 2052u;
    QTest::newRow("C") << QStringList{"", "", "", "C.UTF-8"} << 1033u;
    QTest::newRow("unknown") << QStringList{"", "", "", "xx_YY.UTF-8"} << 1033u;
}

void TestUserLanguage::environment()
{
    QFETCH(QStringList, values);
    // qgetenv gives a null array for an unset variable, which lets the restore tell unset from
    // set-but-empty.
    QHash<QByteArray, QByteArray> saved;
    for (const char* v : Variables)
        saved.insert(v, qgetenv(v));
    // The guard also runs when QTEST fails and returns early, so later rows and tests see the
    // process's own environment again.
    const auto restore = qScopeGuard([&] {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            it.value().isNull() ? qunsetenv(it.key()) : qputenv(it.key(), it.value());
    });
    // Four is the length of Variables and of each values list.
    for (int i = 0; i < 4; ++i)
        values[i].isEmpty() ? qunsetenv(Variables[i]) : qputenv(Variables[i], values[i].toUtf8());
    QTEST(uint(EnvironmentLocaleId()), "id");
}

void TestUserLanguage::consoleSpeaksIt_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("module");  // the file loaded, under the build; empty: none
    QTest::addColumn<QString>("portLabel");
    // A path relative to the build directory, completed in consoleSpeaksIt before comparing.
    const QString english = "share/quorvane-scales/quorvane-scales.ENU";
    QTest::newRow("LANGUAGE=en") << QStringList{"LANGUAGE=en", "LANG=zh_CN.UTF-8"} << QByteArray() << english << "Port:";
    QTest::newRow("LANG=en_US") << QStringList{"LANG=en_US.UTF-8"} << QByteArray() << english << "Port:";
    // No module is loaded here; the console's built-in labels are the Chinese ones.
    QTest::newRow("Chinese") << QStringList{"LANG=zh_CN.UTF-8"} << QByteArray() << QString() << "串口:";
    QTest::newRow("German: English, not the built-in Chinese")
        << QStringList{"LC_ALL=de_DE.UTF-8"} << QByteArray() << english << "Port:";
    // A LANGUAGE id in iap.ini overrides LANGUAGE=en from the environment.
    QTest::newRow("iap.ini names one") << QStringList{"LANGUAGE=en"} << QByteArray("[PARA]\nLANGUAGE=2052\n")
                                       << QString() << "串口:";
}

void TestUserLanguage::consoleSpeaksIt()
{
    QFETCH(QStringList, environment);
    QFETCH(QByteArray, settings);
    QFETCH(QString, module);
    QFETCH(QString, portLabel);
    QTemporaryDir home;
    // --settings always names this path, even in rows that write no file.
    const QString ini = home.filePath("iap.ini");
    if (!settings.isEmpty()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(settings) == settings.size());
    }
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "scales.files.info=true\nscales.state.info=true");
    for (const QString& e : environment)
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    QProcess console;
    console.setProcessEnvironment(env);
    // Merged so the logging categories, enabled above, reach readAll whichever channel they use.
    console.setProcessChannelMode(QProcess::MergedChannels);
    console.start(QStringLiteral(SCALES_BUILD_DIR "/bin/quorvane-scales"), {"--settings", ini});
    QVERIFY(console.waitForStarted());
    QByteArray out;
    // Label1 is the port box's caption, drawn once the window is up.
    const QByteArray shown = "scales.state: frmMain Label1 ";
    // readAll drains what has arrived, so output is accumulated in out before each search.
    QVERIFY2(IdleUntil([&] {
                 out += console.readAll();
                 return out.contains(shown);
             }, 30000),
             out.constData());
    // The caption line is all that is waited for; whatever is printed before exit is read after
    // waitForFinished.
    console.terminate();
    QVERIFY(console.waitForFinished(30000));
    out += console.readAll();

    const QRegularExpression loaded("language module \"([^\"]+)\"");
    const auto m = loaded.match(QString::fromUtf8(out));
    // The logged module path, or empty when none is logged, must equal the expected file under
    // SCALES_BUILD_DIR.
    QCOMPARE(m.hasMatch() ? m.captured(1) : QString(),
             module.isEmpty() ? QString() : QStringLiteral(SCALES_BUILD_DIR "/") + module);
    // Requiring the line break makes the caption match exactly rather than as a prefix.
    QVERIFY2(out.contains(shown + portLabel.toUtf8() + '\n'), out.constData());
}

SCALES_TEST_CLASS("userlanguage", TestUserLanguage);

#include "tst_userlanguage.moc"
