/*
 * Sends command frames to the module through the link object and waits for the acknowledgement in
 * a nested event loop. The loop ends when the link reports OK or ER, when the line is lost, or
 * when the timer times out. Send, SendAndWait and SendForResult all refuse to send while a wait
 * runs, and FWaitDepth tracks that. Acknowledged division and capacity values are remembered, the
 * reason for a failure is kept for the status panel, and Authorise opens the calibration password
 * lock once per run.
 */
#include "CommandWait.h"

#include "CalPassword.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "TextToInt.h"
#include "TrafficRendering.h"
#include "uCommThread.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <optional>
#include <string>

using namespace scales;

namespace {

// Looks up a named child of the form; a missing name trips the assert in debug builds and
// otherwise yields null.
QWidget* Control(QWidget* form, const char* name)
{
    auto* w = form->findChild<QWidget*>(QLatin1String(name));
    Q_ASSERT_X(w, "TCommandWait", name);
    return w;
}

// Counts a running wait for as long as the scope lives, so Waiting() stays true through a nested
// loop and drops back on every return path.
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
    // Full-span calibration needs both an open port and the open password lock.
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
    ShowNote(TNote::None);
    Send(frame);
    EnableCommands(false);
    // On failure the remembered division and capacity are left as they were.
    if (!WaitResult(AckTimeoutMs)) {
        ShowNote(TNote::Failure);
        ShowMessage(tr("ERROR!"));
        return;
    }
    // Bytes 2 to 5 of the frame hold the value, low byte first; for example 10 27 00 00 gives
    // 0x2710, which is 10000.
    const std::int32_t value = std::int32_t(std::uint32_t(frame[2]) | std::uint32_t(frame[3]) << 8 |
                                            std::uint32_t(frame[4]) << 16 | std::uint32_t(frame[5]) << 24);
    if (frame[1] == cmdSetDivision)
        FAckedDivision = value;
    else if (frame[1] == cmdSetCapacity)
        FAckedCapacity = value;
    else if (frame[1] == cmdSetPreset) {
        // A preset sets both from the module's own table, which is not known here.
        FAckedDivision.reset();
        FAckedCapacity.reset();
    }
}

void TCommandWait::ForgetAcknowledged()
{
    FAckedDivision.reset();
    FAckedCapacity.reset();
}

std::optional<TAckResult> TCommandWait::SendForResult(const CommandFrame& frame)
{
    if (Waiting())
        return std::nullopt;
    // The status bar tells of the last acknowledgement, not of an earlier one.
    ShowNote(TNote::None);
    Send(frame);
    EnableCommands(false);
    // Unlike SendAndWait, this shows no box and records no acknowledged values.
    const TAckResult result = WaitOutcome(AckTimeoutMs);
    if (result != TAckResult::Ok)
        ShowNote(TNote::Failure);
    return result;
}

QString TCommandWait::Refusal(TModuleCommand command, std::int64_t value)
{
    const TCommandSpec& entry = CommandSpec(command);
    // A null refusal text means the table accepts the value.
    const char* text = RefusalText(entry, CheckValue(entry, value));
    return text ? QCoreApplication::translate(CommandTextContext, text) : QString();
}

void TCommandWait::SendValue(const QComboBox* box, TModuleCommand command,
                             const std::function<bool(std::int32_t)>& confirm)
{
    const std::int32_t value = StrToInt(box->currentText());
    if (const QString refusal = Refusal(command, value); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    // The caller's confirm runs only after the table has accepted the value, so it never sees a
    // refused one.
    if (confirm && !confirm(value))
        return;
    SendAndWait(CommandFrameFor(command, value));
}

// A position that the table refuses is reported in a box, and false tells the caller that nothing
// was sent.
bool TCommandWait::SendPosition(int position, TModuleCommand command)
{
    if (const QString refusal = Refusal(command, position); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    SendAndWait(CommandFrameFor(command, position));
    return true;
}

bool TCommandWait::Authorise()
{
    if (FAuthorised)
        return true;
    const std::optional<QString> typed = FDialogs.InputPassword(tr("请输入标定密码"));
    if (!typed)
        return false;
    if (!CalPasswordMatches(FCalPassword, *typed)) {
        // An empty setting matches nothing: the operator is told why, and how to mend it.
        ShowNote(FCalPassword.isEmpty() ? TNote::NoPassword : TNote::None);
        ShowMessage(tr("密码错误"));
        return false;
    }
    // The lock stays open for the rest of the run; nothing here closes it again.
    FAuthorised = true;
    return true;
}

void TCommandWait::StartTimer(int AMs)
{
    // Stopping first makes the full interval start over, even when the timer was already running.
    FTimer1.stop();
    FTimer1.setInterval(AMs);
    FTimer1.start();
}

// Blocks on events rather than spinning: a received chunk and the timer are
// both events, so either wakes the loop. A wait started inside this one
// restarts the shared timer, and this one goes on with it.
bool TCommandWait::WaitResult(int AMs)
{
    return WaitOutcome(AMs) == TAckResult::Ok;
}

TAckResult TCommandWait::WaitOutcome(int AMs)
{
    StartTimer(AMs);
    const TWaitDepth depth(FWaitDepth);
    // Each wait starts with no failure reason, so LastFailure describes only the latest wait.
    FFailure = TFailure::None;
    while (FTimer1.isActive()) {
        // Sleeps until an event arrives; a timeout runs Timer1Timer, which stops the timer and so
        // ends the loop.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const TCommThread& link = FLink();
        const std::int32_t respond = link.Respond();
        // Respond is checked after each batch of events, so an answer ends the wait as soon as it
        // is seen.
        if (respond == rspOK)
            return TAckResult::Ok;
        if (respond == rspError) {
            FFailure = TFailure::ModuleError;
            return TAckResult::Error;
        }
        // The frame went with the device; no answer can come.
        if (link.LineState() == TLineState::Lost) {
            FFailure = TFailure::PortLost;
            return TAckResult::NoAnswer;
        }
    }
    // Out of time: a port closed meanwhile, or never open, explains it.
    FFailure = FLink().ComActive() ? TFailure::NoAnswer : TFailure::PortClosed;
    return TAckResult::NoAnswer;
}

void TCommandWait::Timer1Timer()
{
    // Stopping makes isActive false, and that is what ends WaitOutcome's loop.
    FTimer1.stop();
}

void TCommandWait::ShowMessage(const QString& text)
{
    FDialogs.ShowMessage(text);
}

void TCommandWait::ShowNote(TNote note)
{
    // With no panel set, a note is neither shown nor remembered.
    if (!FStatusPanel)
        return;
    if (note == TNote::None) {
        // A line message shown since then is the line's, and stays.
        if (FNote != TNote::None && FStatusPanel->text() == FNoteShown)
            FStatusPanel->setText(FIdleText ? FIdleText() : QString());
        FNote = TNote::None;
        FNoteShown.clear();
        return;
    }
    FNote = note;
    // The text is stored as it was shown, so that a later None or NoteShown can tell whether the
    // panel still shows it.
    FNoteShown = NoteText();
    FStatusPanel->setText(FNoteShown);
}

bool TCommandWait::NoteShown() const
{
    return FStatusPanel && FNote != TNote::None && FStatusPanel->text() == FNoteShown;
}

void TCommandWait::RetranslateStatus()
{
    // Showing the note again recomputes NoteText through tr, so the panel follows a language
    // change.
    if (FNote != TNote::None)
        ShowNote(FNote);
}

QString TCommandWait::NoteText() const
{
    switch (FNote) {
    case TNote::None:
        break;
    case TNote::NoPassword:
        return tr("未设置标定密码：请用 scales-passwd 生成 CALPASSWORD 并写入 iap.ini 的 [PARA]");
    case TNote::Failure:
        // A failure note's text follows the last wait's reason; None gives an empty text.
        switch (FFailure) {
        case TFailure::ModuleError:
            return tr("模块应答 ER");
        case TFailure::NoAnswer:
            return tr("5 秒内无应答");
        case TFailure::PortClosed:
            return tr("串口未打开");
        case TFailure::PortLost:
            return tr("串口已断开");
        case TFailure::None:
            break;
        }
        break;
    }
    return {};
}
