/*
 * Brings the records window into the main window: an action with Ctrl+Shift+R and a status-bar
 * button open it, and a status label follows the keeper's upload status. The records window is
 * made on the first open and kept, so later opens only show and raise it. Retranslate renews the
 * action's texts, the status and the open window's texts.
 */
#include "RecordsHost.h"

#include "ERecordStoreError.h"
#include "Exceptions.h"
#include "OpenerButton.h"
#include "PanelLayout.h"
#include "StatusPanel.h"
#include "UniRecords.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

TRecordsHost::TRecordsHost(QWidget* window, QLabel* panel, TStationRecords* keeper,
                           std::shared_ptr<IDialogs> dialogs)
    : FMainWindow(window),
      FKeeper(keeper),
      FDialogs(std::move(dialogs)),
      FAction(new QAction(window)),
      FButton(new QToolButton(panel)),
      FStatus(new QLabel(panel))
{
    SetUpOpenerButton(window, FAction, FButton, QStringLiteral("Records"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(FAction, &QAction::triggered, this, [this] { Guarded([this] { Open(); }); });

    FStatus->setObjectName(QStringLiteral("lblUploadStatus"));
    // At the right end of the panel, which keeps its width: the status bar's
    // layout, and with it the window's, stays as the form has it.
    QBoxLayout* layout = PanelLayout(panel);
    layout->addStretch(1);
    layout->addWidget(FStatus);
    layout->addWidget(FButton);

    if (FKeeper) {
        connect(FKeeper, &TStationRecords::UploadStatusChanged, this,
                [this](const TUploadStatus& status) { Guarded([&] { ShowStatus(status); }); });
        // Shown once here, since the connection above only catches later changes.
        ShowStatus(FKeeper->UploadStatus());
    }
    Retranslate();
}

// The records window goes before the keeper it reads, which main() frees
// after the main window.
TRecordsHost::~TRecordsHost() = default;

void TRecordsHost::Open()
{
    if (!FWindow)
    {
        TRecordSources sources;
        // Without a keeper the window gets no line store, no public key and no key problem.
        sources.Line = FKeeper ? FKeeper->LineStore() : nullptr;
        if (FKeeper) {
            try {
                // A key that cannot be read does not stop the window: the error's message is
                // handed over in place of the key.
                sources.PublicKey = FKeeper->PublicKeyHex();
            } catch (const ERecordStoreError& e) {
                sources.PublicKeyProblem = e.Message();
            }
        }
        // Made on the first open only; later opens reuse the same window with the sources read
        // then.
        FWindow = std::make_unique<TfrmRecords>(FKeeper, FDialogs, FMainWindow, sources);
    }
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
}

QString TRecordsHost::StatusText() const
{
    return FStatus->text();
}

void TRecordsHost::ShowStatus(const TUploadStatus& status)
{
    const QString text = UploadStatusToolTip(status);
    SetStatusText(FStatus, text);
    // An empty text hides the label, so nothing shows in the status bar while no records wait.
    FStatus->setVisible(!text.isEmpty());
}

void TRecordsHost::Retranslate()
{
    FAction->setText(tr("记录"));
    FAction->setToolTip(tr("校准记录 (Ctrl+Shift+R)"));
    // The status text is rebuilt along with the action's texts.
    if (FKeeper)
        ShowStatus(FKeeper->UploadStatus());
    if (FWindow)
        FWindow->Retranslate();
}
