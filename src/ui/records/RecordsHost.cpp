#include "RecordsHost.h"

#include "Exceptions.h"
#include "UniRecords.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

TRecordsHost::TRecordsHost(QWidget* window, QStatusBar* bar, TRecordKeeper* keeper)
    : FMainWindow(window),
      FKeeper(keeper),
      FAction(new QAction(window)),
      FButton(new QToolButton(bar)),
      FStatus(new QLabel(bar))
{
    FAction->setObjectName(QStringLiteral("actRecords"));
    FAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    window->addAction(FAction);
    connect(FAction, &QAction::triggered, this, [this] { Guarded([this] { Open(); }); });

    FButton->setObjectName(QStringLiteral("btnRecords"));
    FButton->setDefaultAction(FAction);
    FButton->setAutoRaise(true);
    FButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FStatus->setObjectName(QStringLiteral("lblUploadStatus"));
    // A long server message must not widen the window.
    FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addPermanentWidget(FStatus, 1);
    bar->addPermanentWidget(FButton);

    if (FKeeper) {
        connect(FKeeper, &TRecordKeeper::UploadStatusChanged, this,
                [this](const TUploadStatus& status) { Guarded([&] { ShowStatus(status); }); });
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
        FWindow = std::make_unique<TfrmRecords>(FKeeper, FMainWindow);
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
    const QString text = UploadStatusText(status);
    FStatus->setText(text);
    FStatus->setToolTip(text);
    FStatus->setVisible(!text.isEmpty());
}

void TRecordsHost::Retranslate()
{
    FAction->setText(tr("记录"));
    FAction->setToolTip(tr("校准记录 (Ctrl+Shift+R)"));
    if (FKeeper)
        ShowStatus(FKeeper->UploadStatus());
    if (FWindow)
        FWindow->Retranslate();
}
