/*
 * Connects the main window to a trend window that is created on first open; a shortcut action and
 * a panel button open it. The communication thread's readings go to that window once it exists.
 * Before that, readings that arrive while listening are buffered in FEarly and replayed on open,
 * and series breaks go into the buffer too. Port state and the division value are held here and
 * passed on when the window is made.
 */
#include "TrendHost.h"

#include "Exceptions.h"
#include "OpenerButton.h"
#include "PanelLayout.h"
#include "TextToInt.h"
#include "UniTrend.h"
#include "uCommThread.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

TTrendHost::TTrendHost(QWidget* window, QLabel* panel, const QComboBox* divisionBox,
                       std::unique_ptr<IDialogs> dialogs)
    : FMainWindow(window),
      FAction(new QAction(window)),
      FButton(new QToolButton(panel)),
      FDivisionBox(divisionBox),
      FDialogs(std::move(dialogs))
{
    SetUpOpenerButton(window, FAction, FButton, QStringLiteral("Trend"), QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(FAction, &QAction::triggered, this, [this] { Guarded([this] { Open(); }); });

    // Inside the panel, which keeps its width: nothing else on the window moves.
    FButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    PanelLayout(panel)->addWidget(FButton);

    // The division value shown follows edits to the box.
    connect(divisionBox, &QComboBox::currentTextChanged, this, [this] { Guarded([this] { ShowDivisionValue(); }); });
    Retranslate();
}

TTrendHost::~TTrendHost()
{
    // The listener's callback captures this, so it is removed before this object goes.
    if (FListener && CommThread)
        CommThread->RemoveReadingListener(FListener);
}

void TTrendHost::Open()
{
    if (!FWindow) {
        TTrendEnv env;
        // The dialogs move into the window, which is made only once; FDialogs is empty afterwards.
        env.Dialogs = std::move(FDialogs);
        FWindow = std::make_unique<TfrmTrend>(std::move(env), FMainWindow);
        FWindow->SetPortOpen(FPortOpen);
        ShowDivisionValue();
        // Buffered readings are replayed in order and dropped; from then on the listener sends new
        // readings straight to the window.
        for (std::size_t i = 0; i < FEarly.Size(); ++i)
            FWindow->AddReading(FEarly[i].Reading, FEarly[i].Time);
        FEarly.Clear();
        Listen();
    }
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
}

void TTrendHost::SetPortOpen(bool bOpen)
{
    // Only a change from closed to open clears the buffer; repeated opens keep it.
    if (bOpen && !FPortOpen)
        FEarly.Clear();  // a new series, as the window starts one
    FPortOpen = bOpen;
    if (bOpen)
        Listen();
    if (FWindow)
        FWindow->SetPortOpen(bOpen);
}

void TTrendHost::Listen()
{
    // At most one listener is registered, and none without a communication thread.
    if (FListener || !CommThread)
        return;
    FListener = CommThread->AddReadingListener(
        [this](const scales::TReading& reading, std::chrono::system_clock::time_point received) {
            if (FWindow)
                FWindow->AddReading(reading, received);
            else
                FEarly.Append(reading, received);
        });
}

void TTrendHost::BreakSeries()
{
    if (FWindow)
        FWindow->BreakSeries();
    else
        FEarly.Break();
}

void TTrendHost::SetAckedDivision(std::optional<std::int32_t> value)
{
    FAckedDivision = value;
    ShowDivisionValue();
}

// The box's text when it is a whole number above zero, as the division
// value command takes it.
void TTrendHost::ShowDivisionValue()
{
    if (!FWindow)
        return;
    // A positive acknowledged value wins over the box and is passed flagged true. Otherwise the
    // box counts only when it parses to a positive integer: "0" or "abc" gives no value.
    if (FAckedDivision && *FAckedDivision > 0)
        return FWindow->SetDivisionValue(double(*FAckedDivision), true);
    const std::optional<std::int32_t> value = TryStrToInt(FDivisionBox->currentText());
    FWindow->SetDivisionValue(value && *value > 0 ? std::optional<double>(*value) : std::nullopt);
}

void TTrendHost::Retranslate()
{
    FAction->setText(tr("曲线"));
    // The tooltip shows the action's shortcut in the platform's own notation.
    FAction->setToolTip(tr("重量曲线 (%1)").arg(FAction->shortcut().toString(QKeySequence::NativeText)));
}
