#include "AppShell.h"
#include "Exceptions.h"
#include "Application.h"
#include "Locations.h"
#include "Settings.h"
#include "StationRecords.h"
#include "TerminationSignals.h"
#include "UniMain.h"
#include "WidgetGeometryLog.h"
#include "uCommThread.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <memory>

namespace {

struct TCommandLine {
    QString Settings;  // --settings: this iap.ini alone, read and written
    QString Port;      // --port: opened at start
};

// Exits after --help or --version, and with a message on anything unknown.
TCommandLine ProcessCommandLine(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Bench and factory set-up console for a load-cell weighing module on a serial line."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QCoreApplication::translate("main", "读写此设置文件，而不是 iap.ini。"),
        QStringLiteral("FILE"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QCoreApplication::translate("main", "启动时打开此串口。"),
                                  QStringLiteral("PORT"));
    parser.addOption(settings);
    parser.addOption(port);
    parser.process(app);
    return {parser.value(settings), parser.value(port)};
}

bool AsksForHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

// The station's records in its own file, pushed to the shared database that
// the iap.ini this run reads names. None without a home folder.
std::unique_ptr<TStationRecords> CreateStationRecords(const QString& settingsFile)
{
    const QString path = RecordsPath();
    if (path.isEmpty()) {
        qWarning("No data folder for the calibration records: none are kept.");
        return {};
    }
    // A settings file too large to read is the window's to report; the
    // records stay on the station meanwhile.
    TStartupSettings settings;
    try {
        const QString iniPath = settingsFile.isEmpty() ? ProgramSettingsFile().ReadPath : settingsFile;
        settings = ReadSettingsFile(iniPath);
    } catch (const Exception&) {
    }
    auto records = std::make_unique<TStationRecords>(path, settings.RecordsDatabase);
    records->SetLineDatabase(settings.RecordsLine);
    return records;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-scales"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SCALES_VERSION));
    // Help and version answer on a terminal without a display.
    if (AsksForHelpOrVersion(argc, argv)) {
        QCoreApplication plain(argc, argv);
        ProcessCommandLine(plain);
    }
    // The window changes a few small rectangles some ten times a second. Through
    // shared memory each drawing first waits a round trip for the display to
    // finish reading the last; over the socket those rectangles cost less
    // than the wait, and the display keeps the window for its exposures.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    TApplication app(argc, argv);
    const TCommandLine commandLine = ProcessCommandLine(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvane-scales"));
    QuitOnTerminationSignals();
    InstallWidgetGeometryLog(app);

    std::unique_ptr<IShell> shell;
    Guarded([&] { shell = CreateAppShell(commandLine.Settings); });
    // Beside the link object: made before the window, freed after it.
    std::unique_ptr<TStationRecords> records;
    Guarded([&] { records = CreateStationRecords(commandLine.Settings); });
    int result = 0;
    {
        TFormEnv env;
        env.Records = records.get();
        TfrmMain window(shell.get(), std::move(env));
        window.show();
        if (!commandLine.Port.isEmpty())
            Guarded([&] { window.OpenPort(commandLine.Port); });
        result = app.exec();
    }
    // The link object outlives the window and goes while the application
    // object, which its port and timers need, is still there.
    CommThread.reset();
    records.reset();
    return result;
}
