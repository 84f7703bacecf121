// TfrmMain's start-up and shutdown: the creation order, the settings read at
// start and written at the end, and the link object the window made.
#include "UniMain.h"

#include "Exceptions.h"
#include "ui_UniMain.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>

namespace {

using namespace scales;

// The information sound; where the desktop cannot play it, the display's
// bell, rung on the GUI thread since the monitor thread plays the sound.
std::unique_ptr<IInfoSound> DesktopSound()
{
    return CreateInfoSound([] {
        QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
    });
}

// The item whose text matches, in any case, or -1.
int FindItem(const QComboBox* box, const QString& text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace

// Creation order: executable folder, status bar, port list, settings,
// language module, link object; the calibration lock starts closed. A failing
// step is shown and the next one runs, so the link object exists once the
// window is open.
void TfrmMain::FormCreate()
{
    Guarded([this] { FExePath = QCoreApplication::applicationDirPath() + QLatin1Char('/'); });
    Guarded([this] { FormResize(); });
    Guarded([this] { RefreshPortList(); });
    Guarded([this] { ReadStartupSettings(); });
    Guarded([this] {
        // The locale read from LANGUAGE, so that the setting means what it says.
        if (FShell && FShell->LoadLanguageModule(FLanguage))
            FShell->ReloadAllForms();
    });
    try {
        CommThread = std::make_unique<TCommThread>(this, FEnv.SoundFactory ? FEnv.SoundFactory() : DesktopSound());
        FFreshListener = CommThread->AddReadingListener([this](const TReading&, auto) { FLine->ReadingArrived(); });
    } catch (const Exception& e) {
        FLinkFailure = e.Message();
        HandleCurrentException();
    } catch (const std::exception& e) {
        FLinkFailure = QString::fromLocal8Bit(e.what());
        HandleCurrentException();
    } catch (...) {
        HandleCurrentException();
    }
}

void TfrmMain::ReadStartupSettings()
{
    const TStartupSettings settings = FShell ? FShell->ReadSettings(FExePath + QStringLiteral("iap.ini"))
                                             : TStartupSettings{};
    const int port = FindItem(ui->ComboPort, settings.Com);
    ui->ComboPort->setCurrentIndex(port);
    if (port < 0)
        ui->ComboPort->setEditText(QString());
    ui->ComboBaudRate->setCurrentIndex(FindItem(ui->ComboBaudRate, settings.BaudRate));
    FLanguage = settings.Language;
    FCommands->SetCalPassword(settings.CalPassword);
}

// Save the port choice, then stop the monitor before the controls go away;
// the second step runs whatever the first did.
void TfrmMain::FormDestroy()
{
    disconnect(FIdleUpdate);
    FCommands->StopTimer();
    Guarded([this] {
        if (FShell)
            FShell->WriteCommSettings(FExePath + QStringLiteral("iap.ini"), ui->ComboPort->currentText(),
                                      ui->ComboBaudRate->currentText());
    });
    Guarded([this] {
        if (CommThread) {
            CommThread->RemoveReadingListener(FFreshListener);
            CommThread->Terminate();
        }
    });
}

TCommThread& TfrmMain::Link() const
{
    if (!CommThread)
        throw Exception(FLinkFailure);
    return *CommThread;
}
