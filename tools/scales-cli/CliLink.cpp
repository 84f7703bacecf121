#include "CliLink.h"

#include "CliOutput.h"
#include "CliText.h"
#include "CommandTable.h"
#include "ExitStatus.h"
#include "TrafficRendering.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// A console program plays no desktop sound when the reading turns stable.
class TSilence : public IInfoSound {
public:
    void Play() override {}
};

QString Latin1(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

}  // namespace

TCliLink::TCliLink(bool bVerbose)
    : FVerbose(bVerbose), FLink(std::make_unique<TCommThread>(this, std::make_unique<TSilence>()))
{
}

TCliLink::~TCliLink()
{
    FLink->StopComm();
    FLink->Terminate();
}

void TCliLink::Open(const QString& portName, std::int32_t baudRate)
{
    try {
        FLink->StartComm(portName, baudRate);
    } catch (const ECommsError& e) {
        // The window's two fixed lines say "does not exist or is in use"
        // before the cause; a script is told the cause alone.
        if (e.Cause().isEmpty())
            throw ECliFailure(TExitStatus::OpenFailed, e.Message());
        throw ECliFailure(TExitStatus::OpenFailed, TCliText::tr("cannot open the port %1: %2").arg(portName, e.Cause()));
    }
}

void TCliLink::Send(const std::uint8_t* data, std::uint16_t size)
{
    if (FVerbose)
        PrintErr(QStringLiteral("> ") + Latin1(scales::SendBufferLine(data, size)));
    FLink->WriteCommData(data, size);
}

// The window's wait: blocks on events, as a received chunk and the timer
// both wake it; the last acknowledgement since the write counts.
TAnswer TCliLink::SendAndWait(const scales::CommandFrame& frame)
{
    if (FLost)
        return TAnswer::Lost;
    QTimer timer;
    timer.setSingleShot(true);
    // A wait must never end early: coarse timers may fire up to 5 % ahead.
    timer.setTimerType(Qt::PreciseTimer);
    Send(frame.data(), scales::FrameSize);
    timer.start(AckTimeoutMs);
    while (timer.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const std::int32_t respond = FLink->Respond();
        if (respond == scales::rspOK)
            return TAnswer::OK;
        if (respond == scales::rspError)
            return TAnswer::ER;
        if (FLost)
            return TAnswer::Lost;
    }
    return TAnswer::None;
}

std::optional<scales::TReading> TCliLink::FreshReading(int ms)
{
    std::optional<scales::TReading> got;
    QEventLoop loop;
    const std::uint64_t listener = FLink->AddReadingListener([&](const scales::TReading& r, auto) {
        if (!got) {
            got = r;
            loop.quit();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const scales::CommandFrame readWeight = scales::CommandFrameFor(scales::TModuleCommand::ReadWeight);
    Send(readWeight.data(), scales::FrameSize);
    deadline.start(ms);
    if (!FLost)
        loop.exec();
    FLink->RemoveReadingListener(listener);
    return got;
}

void TCliLink::ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex)
{
    for (const std::string& line : scales::ChunkLogLines(buffer, len, bHex))
        PrintErr(QStringLiteral("< ") + Latin1(line));
}

void TCliLink::LineChanged(const TLineEvent& event)
{
    // The link would wait for the port's return; a command line gives up.
    if (event.State != TLineState::Lost || FLost)
        return;
    FLost = true;
    if (OnLost)
        OnLost();
}

QString AnswerText(TAnswer answer)
{
    switch (answer) {
    case TAnswer::OK:
        return QStringLiteral("OK");
    case TAnswer::ER:
        return QStringLiteral("ER");
    case TAnswer::None:
        return QStringLiteral("none");
    case TAnswer::Lost:
        break;
    }
    return QStringLiteral("lost");
}

QString AnswerFailure(TAnswer answer)
{
    switch (answer) {
    case TAnswer::OK:
        return {};
    case TAnswer::ER:
        return TCliText::tr("the module answered \"ER\"");
    case TAnswer::None:
        return TCliText::tr("no answer within %1 ms").arg(TCliLink::AckTimeoutMs);
    case TAnswer::Lost:
        break;
    }
    return TCliText::tr("the port was lost");
}

int AnswerExitStatus(TAnswer answer)
{
    switch (answer) {
    case TAnswer::OK:
        return int(TExitStatus::Done);
    case TAnswer::ER:
        return int(TExitStatus::ErrorAnswer);
    case TAnswer::None:
        return int(TExitStatus::NoAnswer);
    case TAnswer::Lost:
        break;
    }
    return int(TExitStatus::PortLost);
}
