// scales-cli: the weighing module's commands and readings from a shell, on
// the console's protocol and link layers. See `scales-cli --help` and
// scales-cli(1).
#include "CliLanguage.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliRun.h"
#include "CliText.h"
#include "ExitStatus.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scales-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SCALES_VERSION));
    // The language is loaded before parsing, so every TCliText message below comes after it.
    LoadCliLanguage();

    TCliOptions options;
    try {
        options = ParseCommandLine(QCoreApplication::arguments());
    } catch (const ECliFailure& e) {
        PrintError(e.Message());
        PrintErr(TCliText::tr("Try 'scales-cli --help'."));
        return int(e.Status());
    }
    try {
        // Help and version are answered before RunCli, so nothing is opened for them.
        if (options.bHelp) {
            PrintOutBytes(HelpText().toUtf8());
            return int(TExitStatus::Done);
        }
        if (options.bVersion) {
            PrintOut(VersionText());
            return int(TExitStatus::Done);
        }
        return RunCli(options);
    } catch (const ECliFailure& e) {
        PrintError(e.Message());
        return int(e.Status());
    } catch (const Exception& e) {
        PrintError(e.Message());
        return int(TExitStatus::Usage);
    } catch (const std::exception& e) {
        PrintError(QString::fromLocal8Bit(e.what()));
        return int(TExitStatus::Usage);
    }
}
