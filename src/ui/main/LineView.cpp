#include "LineView.h"

#include "Exceptions.h"
#include "LineText.h"

#include <QCoreApplication>
#include <QLabel>

TLineView::TLineView(QLabel* statusPanel, QLabel* weightLabel, TClock clock)
    : FPanel(statusPanel), FWeight(weightLabel), FClock(std::move(clock)), FDesignPalette(weightLabel->palette())
{
    if (!FClock)
        FClock = [] { return std::chrono::steady_clock::now(); };
    FReturnTimer.setSingleShot(true);
    connect(&FReturnTimer, &QTimer::timeout, this, [this] {
        Guarded([this] {
            FReturnShown = false;
            FPanel->setText(StatusText());
        });
    });
    FFreshTimer.setSingleShot(true);
    connect(&FFreshTimer, &QTimer::timeout, this, [this] { Guarded([this] { CheckFresh(); }); });
}

void TLineView::Show(const TLineEvent& event)
{
    const TLineState before = FEvent.State;
    FEvent = event;
    FReturnShown = event.State == TLineState::Open && event.bReturned;
    if (FReturnShown)
        FReturnTimer.start(ReturnShownMs);
    else
        FReturnTimer.stop();
    FPanel->setText(StatusText());
    ApplyLook();
    if (event.State != before)
        emit StateChanged(event.State);
}

void TLineView::Retranslate()
{
    FPanel->setText(StatusText());
}

// A return stays in the panel a while only.
QString TLineView::StatusText() const
{
    if (FEvent.State == TLineState::Open && !FReturnShown)
        // The port box shows a long typed path by its end only.
        return QCoreApplication::translate("TfrmMain", "串口已打开：") + FEvent.PortName;
    return LineStateText(FEvent);
}

void TLineView::ReadingArrived()
{
    FLastReading = FClock();
    FAnyReading = true;
    SetStale(false);
    if (!FFreshTimer.isActive())
        FFreshTimer.start(StaleAfter);
}

void TLineView::CheckFresh()
{
    if (!FAnyReading)
        return SetStale(true);
    const auto age = FClock() - FLastReading;
    if (age >= StaleAfter) {
        SetStale(true);
        return;
    }
    // Records came meanwhile: look again when the last one grows old.
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(StaleAfter - age);
    FFreshTimer.start(std::max<int>(1, int(rest.count())));
}

void TLineView::SetStale(bool bStale)
{
    FStale = bStale;
    ApplyLook();
}

// The grey of a disabled label, so an old reading on an open port looks
// like a closed port's; closed, the label is disabled anyway.
void TLineView::ApplyLook()
{
    const bool grey = FStale && FEvent.State == TLineState::Open;
    if (grey == FGrey && FLookSet)
        return;  // records may come a thousand a second
    FLookSet = true;
    FGrey = grey;
    QPalette p = FDesignPalette;
    if (grey) {
        const QColor disabled = p.color(QPalette::Disabled, QPalette::WindowText);
        p.setColor(QPalette::Active, QPalette::WindowText, disabled);
        p.setColor(QPalette::Inactive, QPalette::WindowText, disabled);
    }
    FWeight->setPalette(p);
}
