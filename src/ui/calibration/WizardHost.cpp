/*
 * Gives the main window its way into the calibration wizard. The constructor sets up an action
 * with Ctrl+K and a tool button in the status panel, and watches the main window for Close. Open
 * makes the wizard once, hands it the defaults and the stored line state, and registers a listener
 * that forwards each reading to it; later calls only show and raise the same window. LineChanged
 * keeps the line state for a window made later, and the destructor removes the listener.
 */
#include "WizardHost.h"

#include "Exceptions.h"
#include "Locations.h"
#include "OpenerButton.h"
#include "PanelLayout.h"
#include "UniWizard.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

TWizardHost::TWizardHost(QWidget* window, QLabel* panel, ICalibrationStation& station,
                         std::shared_ptr<IDialogs> dialogs, std::function<QStringList()> defaults)
    : FMainWindow(window),
      FAction(new QAction(window)),
      FButton(new QToolButton(panel)),
      FStation(station),
      FDialogs(std::move(dialogs)),
      FDefaults(std::move(defaults))
{
    SetUpOpenerButton(window, FAction, FButton, QStringLiteral("Wizard"), QKeySequence(Qt::CTRL | Qt::Key_K));
    window->installEventFilter(this);
    connect(FAction, &QAction::triggered, this, [this] { Guarded([this] { Open(); }); });

    // Beside the trend button, inside the same panel: nothing else moves.
    PanelLayout(panel)->addWidget(FButton);
    Retranslate();
}

TWizardHost::~TWizardHost()
{
    // The destructor body runs before FWindow is destroyed, so the listener holding the wizard's
    // raw pointer is removed first.
    if (FListener)
        FStation.RemoveReadingListener(FListener);
}

std::filesystem::path TWizardHost::ProfilesFolder()
{
    return std::filesystem::path(::ProfilesFolder().toStdString());
}

void TWizardHost::Open()
{
    if (!FWindow) {
        // The wizard is made on the first Open only and then kept, so later calls reuse the same
        // window.
        FWindow = std::make_unique<TfrmWizard>(FStation, FDialogs, ProfilesFolder(), FMainWindow);
        if (FDefaults) {
            const QStringList d = FDefaults();
            // Defaults apply only with exactly three texts, in this order: division value,
            // capacity, test weight. Any other count leaves the wizard's own defaults.
            if (d.size() == 3)
                FWindow->SetDefaults(d[0], d[1], d[2]);
        }
        FWindow->LineChanged(FLine);
        TfrmWizard* wizard = FWindow.get();
        FListener = FStation.AddReadingListener(
            [wizard](const scales::TReading& reading, std::chrono::system_clock::time_point received) {
                Guarded([&] { wizard->Reading(reading, received); });
            });
    }
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
}

bool TWizardHost::eventFilter(QObject* watched, QEvent* event)
{
    // The main window's Close reaches the wizard first. The event then goes on as usual, so the
    // main window still closes.
    if (watched == FMainWindow && event->type() == QEvent::Close && FWindow)
        Guarded([this] { FWindow->close(); });
    return QObject::eventFilter(watched, event);
}

void TWizardHost::LineChanged(TLineState state)
{
    FLine = state;
    if (FWindow)
        FWindow->LineChanged(state);
}

void TWizardHost::Retranslate()
{
    FAction->setText(tr("校准"));
    // The tooltip names the shortcut in the platform's own notation.
    FAction->setToolTip(tr("校准向导 (%1)").arg(FAction->shortcut().toString(QKeySequence::NativeText)));
}
