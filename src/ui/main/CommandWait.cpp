#include "CommandWait.h"

#include "CalPassword.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "TextToInt.h"
#include "TrafficRendering.h"
#include "uCommThread.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <optional>
#include <string>

using namespace scales;

namespace {

QWidget* Control(QWidget* form, const char* name)
{
    auto* w = form->findChild<QWidget*>(QLatin1String(name));
    Q_ASSERT_X(w, "TCommandWait", name);
    return w;
}

struct TWaitDepth {
    explicit TWaitDepth(int& depth) : FDepth(depth) { ++FDepth; }
    ~TWaitDepth() { --FDepth; }
    int& FDepth;
};

}  // namespace

TCommandWait::TCommandWait(QWidget* form, QLineEdit* sendBox, IDialogs& dialogs, TLinkAccess link)
    : FStudyFull(Control(form, "btnStudyFull")), FSendBox(sendBox), FDialogs(dialogs), FLink(std::move(link))
{
    for (const char* name : CommandControls)
        FCommandControls.push_back(Control(form, name));

    // A wait must never end early: coarse timers may fire up to 5 % ahead.
    FTimer1.setTimerType(Qt::PreciseTimer);
    FTimer1.setInterval(1000);
    FTimer1.start();
    QObject::connect(&FTimer1, &QTimer::timeout, &FTimer1, [this] { Guarded([this] { Timer1Timer(); }); });
}

void TCommandWait::EnableCommands(bool bOpen)
{
    for (QWidget* w : FCommandControls)
        w->setEnabled(bOpen);
    FStudyFull->setEnabled(bOpen && FAuthorised);
}

void TCommandWait::ShowSendBuffer(const std::uint8_t* data, std::uint16_t n)
{
    const std::string line = SendBufferLine(data, n);
    FSendBox->setText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
}

void TCommandWait::Send(const CommandFrame& frame)
{
    if (Waiting())
        return;  // the frame would clear the waiting command's acknowledgement
    ShowSendBuffer(frame.data(), FrameSize);
    FLink().WriteCommData(frame.data(), FrameSize);
}

void TCommandWait::SendAndWait(const CommandFrame& frame)
{
    if (Waiting())
        return;
    Send(frame);
    EnableCommands(false);
    if (!WaitResult(AckTimeoutMs))
        ShowMessage(tr("ERROR!"));
}

void TCommandWait::SendPositive(const QComboBox* box, const QString& message, std::uint8_t code, TParamWidth width,
                                const QString& tooLarge)
{
    const std::int32_t value = StrToInt(box->currentText());
    if (value <= 0) {
        ShowMessage(message);
        return;
    }
    // A 16-bit parameter would go out cut to its low bits.
    if (width == TParamWidth::Bits16 && value > 0xFFFF) {
        ShowMessage(tooLarge);
        return;
    }
    SendAndWait(BuildFrame(code, width, value));
}

bool TCommandWait::Authorise()
{
    if (FAuthorised)
        return true;
    const std::optional<QString> typed = FDialogs.InputPassword(tr("请输入标定密码"));
    if (!typed)
        return false;
    if (!CalPasswordMatches(FCalPassword, *typed)) {
        ShowMessage(tr("密码错误"));
        return false;
    }
    FAuthorised = true;
    return true;
}

void TCommandWait::StartTimer(int AMs)
{
    FTimer1.stop();
    FTimer1.setInterval(AMs);
    FTimer1.start();
}

// Blocks on events rather than spinning: a received chunk and the timer are
// both events, so either wakes the loop. A wait started inside this one
// restarts the shared timer, and this one goes on with it.
bool TCommandWait::WaitResult(int AMs)
{
    StartTimer(AMs);
    const TWaitDepth depth(FWaitDepth);
    while (FTimer1.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const TCommThread& link = FLink();
        const std::int32_t respond = link.Respond();
        if (respond == rspOK)
            return true;
        if (respond == rspError)
            return false;
        // The frame went with the device; no answer can come.
        if (link.LineState() == TLineState::Lost)
            return false;
    }
    return false;
}

void TCommandWait::Timer1Timer()
{
    FTimer1.stop();
}

void TCommandWait::ShowMessage(const QString& text)
{
    FDialogs.ShowMessage(text);
}
