/*
 * Runs one module's calibration as a step machine that the host drives. The constructor validates
 * the setup and builds the ordered setting requests. Start() fills the record header and queues
 * the first setting. TakeRequest() and Acknowledged() then hand out one command at a time and move
 * through the settings, zero and span steps. A failed answer stops the run with a reason until
 * Retry() re-enters the step. LineLost()/LineBack() pause the run and reset stability, Abort()
 * ends it incomplete, and EnterSettle() is the shared entry to every step that waits for a
 * reading.
 */
#include "CalibrationProcedure.h"

#include "Digest.h"
#include "ProcedureHelpers.h"
#include "Temperature.h"
#include "TextField.h"

#include <cstdlib>

namespace scales {

using procedure::Message;
using procedure::UtcMs;

namespace {

// Shorthand for a plain decimal argument in the messages below.
TCalibrationMessage Number(long long n)
{
    return TCalibrationMessage::Number(n);
}

}  // namespace

// Returns only the first fault, in the order checked, so a setup with several faults reports them
// one at a time.
std::optional<TCalibrationMessage> TCalibrationSetup::Check() const
{
    // The module's ranges, from the one command table.
    const TCommandSpec& filter = CommandSpec(TModuleCommand::SetFilter);
    if (CheckValue(filter, Filter) != TValueFault::None)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "滤波等级 %1 不在 %2 到 %3 之间"),
                       {Number(Filter), Number(filter.Low), Number(filter.High)});
    const TCommandSpec& protocol = CommandSpec(TModuleCommand::SetProtocol);
    if (CheckValue(protocol, Protocol) != TValueFault::None)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "通信协议 %1 不在 %2 到 %3 之间"),
                       {Number(Protocol), Number(protocol.Low), Number(protocol.High)});
    // The test weight is in grams and may equal Max; zero or negative is refused.
    if (TestWeight < 1 || TestWeight > Range.Max())
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "砝码重量 %1 g 应在 1 到 %2 g（最大秤量）之间"),
                       {Number(TestWeight), Number(Range.Max())});
    if (Plan.Empty())
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "检定计划中没有砝码"));
    // The plan's own fault message is passed up unchanged.
    if (auto refused = Plan.Check(Range))
        return refused;
    // Both bounds are inclusive: 100 ms and 60000 ms are accepted.
    if (SettleWindow < std::chrono::milliseconds(100) || SettleWindow > std::chrono::milliseconds(60000))
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "稳定时间 %1 ms 应在 100 到 60000 ms 之间"),
                       {Number(SettleWindow.count())});
    if (SpanBandPercent < 1 || SpanBandPercent > TCalibrationGuards::MaxSpanBandPercent)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "满重读数允许偏差 %1 % 应在 1 到 %2 % 之间"),
                       {Number(SpanBandPercent), Number(TCalibrationGuards::MaxSpanBandPercent)});
    return std::nullopt;
}

// The class check comes first, so a bad class/range pairing is reported even when the plan also
// falls short of Max.
std::optional<TCalibrationMessage> TCalibrationSetup::CheckRun() const
{
    if (auto fault = TToleranceTable::CheckClass(Range, Class))
        return fault;
    return Plan.CheckReachesMax(Range);
}

std::optional<TCalibrationMessage> TRecordHeader::Check() const
{
    // Serial, operator and station are checked in that order against their own rules; the pairs
    // hold pointers so the strings are not copied.
    for (const auto& [text, rule] : {std::pair{&Serial, SerialRule()}, std::pair{&Operator, OperatorRule()},
                                     std::pair{&Station, StationRule()}})
        if (auto fault = CheckText(*text, rule))
            return fault;
    if (auto fault = CheckText(ConsoleVersion, {Message(SCALES_TR_NOOP("TCalibrationProcedure", "控制台版本")), 64}))
        return fault;
    // Names from the system are kept with what is not text replaced, but
    // not at any length.
    if (auto fault = CheckText(Printable(Port), {Message(SCALES_TR_NOOP("TCalibrationProcedure", "串口")), 4096}))
        return fault;
    // The ids are range-checked only when a USB identity is present.
    if (Usb && (Usb->VendorId < 0 || Usb->VendorId > 0xFFFF || Usb->ProductId < 0 || Usb->ProductId > 0xFFFF))
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "USB 厂商号与产品号应在 0 到 65535 之间"));
    if (Usb)
        if (auto fault = CheckText(Printable(Usb->Serial), {Message(SCALES_TR_NOOP("TCalibrationProcedure", "USB 序列号")), 255}))
            return fault;
    // Maker and model take their field names from the record's translation context, unlike the
    // fields above.
    for (const auto& [text, name] : {std::pair{&Maker, SCALES_TR_NOOP("TCalibrationRecord", "制造商")},
                                     std::pair{&Model, SCALES_TR_NOOP("TCalibrationRecord", "型号")}})
        if (auto fault = CheckText(*text, {TCalibrationMessage("TCalibrationRecord", name), 64}))
            return fault;
    // The temperature is optional; only a given value must be in range.
    if (StartDeciCelsius && !TemperatureInRange(*StartDeciCelsius))
        return TCalibrationMessage("TCalibrationRecord", SCALES_TR_NOOP("TCalibrationRecord", "温度应在 -100 到 100 °C 之间"));
    // An empty Supersedes corrects nothing; a bad one is echoed through Printable() so bytes that
    // are not text do not reach the message.
    if (!Supersedes.empty() && !IsUuid(Supersedes))
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "被更正的记录编号“%1”不是 UUID"),
                       {TCalibrationMessage::Plain(Printable(Supersedes))});
    return std::nullopt;
}

// FJudge starts with division 1 and reads FSetup.SettleWindow, which works because FSetup is
// declared, and so built, before FJudge; EnterSettle() later sets the real division for each step.
TCalibrationProcedure::TCalibrationProcedure(TCalibrationSetup setup)
    : FSetup(std::move(setup)), FJudge(1, FSetup.SettleWindow)
{
    // Validation runs after the members are built, and a throw leaves no procedure to drive.
    if (auto fault = FSetup.Check())
        throw ECalibrationError(*fault);
    if (auto fault = FSetup.CheckRun())
        throw ECalibrationError(*fault);
    // The one settings-order rule: a preset alone, nothing after it that ends it.
    FSettings = SettingRequests(SetupSettings(FSetup.Range, FSetup.Filter, FSetup.Protocol));
}

// Both refusals throw before the record is touched, so a rejected start leaves the procedure as it
// was.
void TCalibrationProcedure::Start(const TRecordHeader& header, TCalTime now)
{
    if (Started())
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProcedure", "校准已经开始")));
    if (auto fault = header.Check())
        throw ECalibrationError(*fault);
    // Clears the record, then copies the header; the port and USB serial are stored through
    // Printable(), the other texts as they were checked.
    FRecord = {};
    FRecord.Id = NewUuid();
    FRecord.Serial = header.Serial;
    FRecord.Operator = header.Operator;
    FRecord.Station = header.Station;
    FRecord.ConsoleVersion = header.ConsoleVersion;
    FRecord.Port = Printable(header.Port);
    FRecord.Usb = header.Usb;
    if (FRecord.Usb)
        FRecord.Usb->Serial = Printable(FRecord.Usb->Serial);
    FRecord.Supersedes = header.Supersedes;
    FRecord.Maker = header.Maker;
    FRecord.Model = header.Model;
    FRecord.StartDeciCelsius = header.StartDeciCelsius;
    if (FSetup.Weights)
        FRecord.WeightSet = TWeightSetUsed{FSetup.Weights->Id, FSetup.Weights->Class, FSetup.Weights->Certificate,
                                           DateText(FSetup.Weights->DueDate)};
    // Start and end begin equal; EndUtcMs advances with each acknowledgement and at abort.
    FRecord.StartUtcMs = FRecord.EndUtcMs = UtcMs(now);
    FRecord.Class = FSetup.Class;
    FRecord.Kind = FSetup.Kind;
    FRecord.Range = FSetup.Range;
    FRecord.Filter = FSetup.Filter;
    FRecord.Protocol = FSetup.Protocol;
    FRecord.Span.Weight = FSetup.TestWeight;
    FStep = TProcedureStep::Settings;
    FSetting = 0;
    // Assumes FSettings holds at least one request.
    Request(FSettings[0].Command, FSettings[0].Value);
}

// Hands the queued request out once: it moves into FSent, and FAwaiting blocks any further request
// until Acknowledged() clears it.
std::optional<TCommandRequest> TCalibrationProcedure::TakeRequest()
{
    if (!FRequest || FStopped || FPaused || FAwaiting || Finished())
        return std::nullopt;
    FSent = *FRequest;
    FRequest.reset();
    FAwaiting = true;
    return FSent;
}

bool TCalibrationProcedure::Acknowledged(TAckResult result, TCalTime now)
{
    // An acknowledgement with nothing outstanding changes nothing and returns false.
    if (!FAwaiting || Finished())
        return false;
    FAwaiting = false;
    FRecord.EndUtcMs = UtcMs(now);
    const bool ok = result == TAckResult::Ok;
    // Zero and span commands update their step entry in the record; any other acknowledgement is a
    // setting and is appended to Settings, failed ones included.
    TCalibrationStep* step = FStep == TProcedureStep::ZeroCommand   ? &FRecord.Zero
                             : FStep == TProcedureStep::SpanCommand ? &FRecord.Span
                                                                    : nullptr;
    if (step) {
        step->Result = result;
        step->UtcMs = UtcMs(now);
        // NotSent is not counted, so Attempts counts only frames that went out.
        if (result != TAckResult::NotSent)
            ++step->Attempts;
    } else {
        FRecord.Settings.push_back({FSent.Command, FSent.Value, result, UtcMs(now)});
    }
    // A non-Ok result stops the run and leaves FStep where it was, which is the point Retry()
    // resumes from.
    if (!ok) {
        const TCalibrationMessage name = CommandName(FSent.Command);
        switch (result) {
        case TAckResult::Error: Stop(Message(SCALES_TR_NOOP("TCalibrationProcedure", "“%1”：模块回答 ER"), {name})); break;
        case TAckResult::NoAnswer:
            Stop(Message(SCALES_TR_NOOP("TCalibrationProcedure", "“%1”：5000 ms 内模块没有应答"), {name}));
            break;
        default: Stop(Message(SCALES_TR_NOOP("TCalibrationProcedure", "“%1”：没有发送"), {name})); break;
        }
        return true;
    }
    // On Ok: the next setting, or from a calibration command on to its check step.
    if (FStep == TProcedureStep::Settings)
        NextSetting();
    else if (FStep == TProcedureStep::ZeroCommand)
        EnterSettle(TProcedureStep::ZeroCheck);
    else if (FStep == TProcedureStep::SpanCommand)
        EnterSettle(TProcedureStep::SpanCheck);
    return true;
}

void TCalibrationProcedure::NextSetting()
{
    // Example: with three settings, the acknowledgements of settings 0 and 1 queue 1 and 2; the
    // third moves on to ZeroEmpty.
    if (++FSetting < FSettings.size()) {
        Request(FSettings[FSetting].Command, FSettings[FSetting].Value);
        return;
    }
    FMoved = true;  // the first reading needs no change before it
    EnterSettle(TProcedureStep::ZeroEmpty);
}

// Only a stopped, unfinished run retries; a setting is resent, while calibration steps go back to
// waiting for a stable reading instead of resending their command.
bool TCalibrationProcedure::Retry()
{
    if (!FStopped || Finished())
        return false;
    FStopped = false;
    FStopReason = {};
    FMoved = true;  // the platform is as the failed step left it
    switch (FStep) {
    case TProcedureStep::Settings:
        Request(FSettings[FSetting].Command, FSettings[FSetting].Value);
        break;
    case TProcedureStep::ZeroCommand:
    case TProcedureStep::ZeroCheck:
    case TProcedureStep::EmptyCheck:  // a zero taken with a load on: both again
        EnterSettle(TProcedureStep::ZeroEmpty);
        break;
    case TProcedureStep::SpanCommand:
    case TProcedureStep::SpanCheck:
        EnterSettle(TProcedureStep::SpanLoad);
        break;
    // Other steps re-enter nothing; clearing the stop lets them go on waiting as before.
    default:
        break;
    }
    return true;
}

// Drops the stability window, any guard and the overload timing, so no reading from before the
// loss is taken after it.
void TCalibrationProcedure::LineLost()
{
    if (!Started() || Finished())
        return;
    FPaused = true;
    FJudge.Reset();
    FGuard.reset();
    FOverloadSince.reset();
}

void TCalibrationProcedure::LineBack()
{
    // Only a paused run resumes; the judge is reset again so the step needs readings that arrive
    // after the line is back.
    if (!FPaused)
        return;
    FPaused = false;
    FJudge.Reset();
}

// Clearing FAwaiting and moving to Finished makes a late Acknowledged() return false.
void TCalibrationProcedure::Abort(TCalTime now)
{
    if (!Started() || Finished())
        return;
    FAborted = true;
    FRequest.reset();
    FAwaiting = false;
    FGuard.reset();
    FResume.reset();
    FDue.reset();
    FRecord.bComplete = false;
    FRecord.Verdict = TVerdict::None;
    FRecord.EndUtcMs = UtcMs(now);
    FStep = TProcedureStep::Finished;
}

// There is no step check, so the note can be set at any time; a refused note leaves the old one.
std::optional<TCalibrationMessage> TCalibrationProcedure::SetNote(const std::string& note)
{
    if (auto fault = CheckText(note, NoteRule()))
        return fault;
    FRecord.Note = note;
    return std::nullopt;
}

// Accepted only after the run; an empty optional clears the end temperature.
std::optional<TCalibrationMessage> TCalibrationProcedure::SetEndTemperature(std::optional<std::int32_t> deciCelsius)
{
    if (!Finished())
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "结束时温度在检定结束后填写"));
    if (deciCelsius && !TemperatureInRange(*deciCelsius))
        return TCalibrationMessage("TCalibrationRecord", SCALES_TR_NOOP("TCalibrationRecord", "温度应在 -100 到 100 °C 之间"));
    FRecord.EndDeciCelsius = deciCelsius;
    return std::nullopt;
}

// Replaces any request not yet taken.
void TCalibrationProcedure::Request(TCalibrationCommand command, std::int32_t value)
{
    FRequest = TCommandRequest{command, value};
}

// Drops a queued request so nothing is sent while stopped; an answer already awaited can still
// arrive.
void TCalibrationProcedure::Stop(TCalibrationMessage reason)
{
    FStopped = true;
    FStopReason = std::move(reason);
    FRequest.reset();
}

// Every reading-wait step starts from here with no guard, no lift seen and no overload timing.
void TCalibrationProcedure::EnterSettle(TProcedureStep step)
{
    FStep = step;
    FGuard.reset();
    FLifted = false;
    FOverloadSince.reset();
    const std::optional<std::int64_t> load = ExpectedLoad();
    // A step with no expected load uses the division at 0 g.
    FJudge.SetDivision(FSetup.Range.EAt(load.value_or(0)));
    // A repetition that follows an empty platform (the return to zero)
    // has its load off already.
    if (const auto& latest = FJudge.Latest(); AwaitingLift() && latest && std::abs(latest->Weight) <= LiftBand(*load))
        FLifted = true;
}

// Priority: the stop reason first, then a pending guard while unfinished, then the step's own
// text.
TCalibrationMessage TCalibrationProcedure::Instruction() const
{
    if (FStopped)
        return FStopReason;
    if (FGuard && !Finished())
        return FGuard->Message;
    const auto put = [](std::int64_t load) {
        return load == 0 ? Message(SCALES_TR_NOOP("TCalibrationProcedure", "请清空秤台"))
                         : Message(SCALES_TR_NOOP("TCalibrationProcedure", "请放上 %1 g 砝码"), {Number(load)});
    };
    switch (FStep) {
    case TProcedureStep::NotStarted: return Message(SCALES_TR_NOOP("TCalibrationProcedure", "尚未开始"));
    case TProcedureStep::Settings:
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "正在设置“%1”"), {CommandName(FSettings[FSetting].Command)});
    case TProcedureStep::ZeroEmpty:
    case TProcedureStep::ZeroCheck:
        return put(0);
    case TProcedureStep::ZeroCommand: return Message(SCALES_TR_NOOP("TCalibrationProcedure", "正在零点校准"));
    case TProcedureStep::SpanLoad:
    case TProcedureStep::SpanCheck:
        return put(FSetup.TestWeight);
    case TProcedureStep::SpanCommand: return Message(SCALES_TR_NOOP("TCalibrationProcedure", "正在满重校准"));
    case TProcedureStep::EmptyCheck: return Message(SCALES_TR_NOOP("TCalibrationProcedure", "请取下砝码，清空秤台"));
    case TProcedureStep::Review:
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "各检定点已记录：可以重测任一行，或确认结论"));
    case TProcedureStep::Verification: {
        if (FDue)
            return Message(SCALES_TR_NOOP("TCalibrationProcedure", "化整前误差：在 %1 g 处逐块加上 0.1 e 小砝码"),
                           {Number(FDue->Load)});
        // FRow must index a plan row whenever the step is Verification.
        const TPlanRow& row = FSetup.Plan.Rows()[FRow];
        if (AwaitingLift())
            return Message(SCALES_TR_NOOP("TCalibrationProcedure", "请取下砝码，再放上"));
        if (row.Kind == TRowKind::Corner && row.Corner == 0)
            return Message(SCALES_TR_NOOP("TCalibrationProcedure", "请把 %1 g 砝码放在秤台中心"), {Number(row.Load)});
        if (row.Kind == TRowKind::Corner)
            return Message(SCALES_TR_NOOP("TCalibrationProcedure", "请把 %1 g 砝码放在第 %2 角"),
                           {Number(row.Load), Number(row.Corner)});
        if (row.Kind == TRowKind::Repeat) {
            // Counts the consecutive repetition rows ending at FRow, a non-repeat row resetting
            // the count; example: kinds Load, Repeat, Repeat with FRow 2 give 2.
            long long time = 0;
            for (std::size_t i = 0; i <= FRow; ++i)
                time = FSetup.Plan.Rows()[i].Kind == TRowKind::Repeat ? time + 1 : 0;
            return Message(SCALES_TR_NOOP("TCalibrationProcedure", "请放上 %1 g 砝码（重复性，第 %2 次）"),
                           {Number(row.Load), Number(time)});
        }
        return put(row.Load);
    }
    case TProcedureStep::Finished:
        // An aborted run reports itself incomplete, not a verdict; any verdict other than Pass
        // reads as a fail.
        if (FAborted)
            return Message(SCALES_TR_NOOP("TCalibrationProcedure", "未完成"));
        return FRecord.Verdict == TVerdict::Pass ? Message(SCALES_TR_NOOP("TCalibrationProcedure", "合格"))
                                                 : Message(SCALES_TR_NOOP("TCalibrationProcedure", "不合格"));
    }
    return {};
}

// During a change-point measurement the due load takes precedence over the row's load; NotStarted,
// Settings, Review and Finished expect no load.
std::optional<std::int64_t> TCalibrationProcedure::ExpectedLoad() const
{
    switch (FStep) {
    case TProcedureStep::ZeroEmpty:
    case TProcedureStep::ZeroCommand:
    case TProcedureStep::ZeroCheck:
    case TProcedureStep::EmptyCheck:
        return 0;
    case TProcedureStep::SpanLoad:
    case TProcedureStep::SpanCommand:
    case TProcedureStep::SpanCheck:
        return FSetup.TestWeight;
    case TProcedureStep::Verification:
        return FDue ? FDue->Load : FSetup.Plan.Rows()[FRow].Load;
    default:
        return std::nullopt;
    }
}

}  // namespace scales
