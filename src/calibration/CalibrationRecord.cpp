/*
 * Gives the behaviour of a calibration record: stable words for verdicts, the plan row each
 * captured row belongs to, the digest of the canonical JSON, field checks, failure messages and
 * corrections. Check validates fields in a fixed order and returns the first fault. Failures turns
 * each counting failed row into a message through RowFailure, choosing the wording from the row's
 * kind and what was measured. Correction copies a record under a new id that points back to the
 * original.
 */
#include "CalibrationRecord.h"

#include "Digest.h"
#include "Temperature.h"
#include "TextField.h"

namespace scales {

namespace {

constexpr const char* Context = "TCalibrationRecord";

TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args = {})
{
    return TCalibrationMessage(Context, source, std::move(args));
}

TCalibrationMessage Grams(long long milligrams)
{
    return TCalibrationMessage::Plain(GramsText(milligrams));
}

TTextRule OneLine(const char* name, std::size_t maxChars)
{
    return {TCalibrationMessage(Context, name), maxChars, false, false};
}

}  // namespace

const char* VerdictName(TVerdict verdict)
{
    switch (verdict) {
    case TVerdict::None: return "none";
    case TVerdict::Pass: return "pass";
    case TVerdict::Fail: return "fail";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

const char* VerdictKey(TVerdict verdict)
{
    // None maps to "incomplete"; Pass and Fail keep the words VerdictName gives them.
    return verdict == TVerdict::None ? "incomplete" : VerdictName(verdict);
}

std::size_t TCalibrationRecord::PlanRowOf(std::size_t i) const
{
    // Rows from before retaking was possible carry -1 and map to their own position. Rows[3] with
    // PlanRow -1 gives 3; with PlanRow 1 it gives 1. i must be a valid index, and it is not
    // checked.
    return Rows[i].PlanRow < 0 ? i : std::size_t(Rows[i].PlanRow);
}

std::string TCalibrationRecord::Sha256() const
{
    // Any exception from CanonicalJson propagates, so a record with a fault has no digest.
    return Sha256Hex(CanonicalJson());
}

std::optional<TCalibrationMessage> TCalibrationRecord::Check() const
{
    // Checks run in order: format 1 to 2, Id as a UUID, Supersedes empty or a different UUID, the
    // texts, the weight set, temperatures, then USB.
    if (Format < FirstFormatVersion || Format > FormatVersion)
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "记录格式版本 %1 不受支持"),
                       {TCalibrationMessage::Number(Format)});
    if (!IsUuid(Id))
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "记录编号“%1”不是 UUID"), {TCalibrationMessage::Plain(Id)});
    if (!Supersedes.empty() && (!IsUuid(Supersedes) || Supersedes == Id))
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "被更正的记录编号“%1”不是另一个记录的 UUID"),
                       {TCalibrationMessage::Plain(Supersedes)});
    const std::pair<const std::string*, TTextRule> texts[] = {
        {&Serial, SerialRule()},
        {&Operator, OperatorRule()},
        {&Station, StationRule()},
        {&Note, NoteRule()},
        {&ConsoleVersion, OneLine(SCALES_TR_NOOP("TCalibrationRecord", "控制台版本"), 64)},
        {&Port, OneLine(SCALES_TR_NOOP("TCalibrationRecord", "串口"), 4096)},
        {&Maker, OneLine(SCALES_TR_NOOP("TCalibrationRecord", "制造商"), 64)},
        {&Model, OneLine(SCALES_TR_NOOP("TCalibrationRecord", "型号"), 64)},
    };
    for (const auto& [text, rule] : texts)
        if (auto fault = CheckText(*text, rule))
            return fault;
    // The weight set is optional. When present, its id, certificate and due date must all pass.
    if (WeightSet) {
        if (auto fault = TWeightSet::CheckId(WeightSet->Id))
            return fault;
        if (auto fault = CheckText(WeightSet->Certificate, OneLine(SCALES_TR_NOOP("TCalibrationRecord", "检定证书编号"), 64)))
            return fault;
        if (!ParseDate(WeightSet->DueDate))
            return Message(SCALES_TR_NOOP("TCalibrationRecord", "砝码组的有效期“%1”不是日期"),
                           {TCalibrationMessage::Plain(Printable(WeightSet->DueDate))});
    }
    // Either temperature may be absent; only a present one is range-checked.
    for (const auto& t : {StartDeciCelsius, EndDeciCelsius})
        if (t && !TemperatureInRange(*t))
            return Message(SCALES_TR_NOOP("TCalibrationRecord", "温度应在 -100 到 100 °C 之间"));
    if (Usb) {
        if (Usb->VendorId < 0 || Usb->VendorId > 0xFFFF || Usb->ProductId < 0 || Usb->ProductId > 0xFFFF)
            return Message(SCALES_TR_NOOP("TCalibrationRecord", "USB 厂商号与产品号应在 0 到 65535 之间"));
        if (auto fault = CheckText(Usb->Serial, OneLine(SCALES_TR_NOOP("TCalibrationRecord", "USB 序列号"), 255)))
            return fault;
    }
    return std::nullopt;
}

namespace {

TCalibrationMessage RowFailure(const TVerificationRow& row)
{
    const TCalibrationMessage load = TCalibrationMessage::Number(row.Load);
    const TCalibrationMessage error = TCalibrationMessage::Number(row.Error);
    const TCalibrationMessage mpe = Grams(row.Mpe.Milligrams());
    const TCalibrationMessage corner = TCalibrationMessage::Number(row.Corner);
    // A corner row numbered 0 is the centre position and gets its own wording.
    const bool bCentre = row.Kind == TRowKind::Corner && row.Corner == 0;
    // Overload takes precedence over everything else and quotes the raw indication.
    if (row.bOverload) {
        const TCalibrationMessage at = TCalibrationMessage::Number(row.Indication);
        if (bCentre)
            return Message(SCALES_TR_NOOP("TCalibrationRecord", "中心 %1 g：超载（读数 %2 g）"), {load, at});
        return row.Kind == TRowKind::Corner
                   ? Message(SCALES_TR_NOOP("TCalibrationRecord", "第 %1 角 %2 g：超载（读数 %3 g）"), {corner, load, at})
                   : Message(SCALES_TR_NOOP("TCalibrationRecord", "%1 g：超载（读数 %2 g）"), {load, at});
    }
    // Judged on the corrected error before rounding where it was measured.
    if (const auto& b = row.BeforeRounding) {
        const TCalibrationMessage corrected = Grams(b->CorrectedMg);
        if (bCentre)
            return Message(SCALES_TR_NOOP("TCalibrationRecord", "中心 %1 g：修正误差 Ec %2 g，允许 ±%3 g"),
                           {load, corrected, mpe});
        return row.Kind == TRowKind::Corner
                   ? Message(SCALES_TR_NOOP("TCalibrationRecord", "第 %1 角 %2 g：修正误差 Ec %3 g，允许 ±%4 g"),
                             {corner, load, corrected, mpe})
                   : Message(SCALES_TR_NOOP("TCalibrationRecord", "%1 g：修正误差 Ec %2 g，允许 ±%3 g"),
                             {load, corrected, mpe});
    }
    if (bCentre)
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "中心 %1 g：误差 %2 g，允许 ±%3 g"), {load, error, mpe});
    switch (row.Kind) {
    case TRowKind::ZeroReturn:
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "回零：误差 %1 g，允许 ±%2 g"), {error, mpe});
    case TRowKind::Corner:
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "第 %1 角 %2 g：误差 %3 g，允许 ±%4 g"),
                       {corner, load, error, mpe});
    default:
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "%1 g：误差 %2 g，允许 ±%3 g"), {load, error, mpe});
    }
}

}  // namespace

TCalibrationRecord TCalibrationRecord::Correction(std::string note) const
{
    // Every measurement, row and setting is copied unchanged. Only the id, format, link, note and
    // old-word flag differ.
    TCalibrationRecord r = *this;
    r.Id = NewUuid();
    r.Format = FormatVersion;
    r.Supersedes = Id;
    r.Note = std::move(note);
    r.bOldIncompleteWord = false;  // written now, in today's words
    return r;
}

std::vector<TCalibrationMessage> TCalibrationRecord::Failures() const
{
    std::vector<TCalibrationMessage> failures;
    // A failed row that was later retaken is marked repeated and does not count, so only its last
    // capture can appear here.
    for (const TVerificationRow& row : Rows)
        if (!row.bPass && !row.bRepeated)
            failures.push_back(RowFailure(row));
    // The repeatability failure, if any, always comes after the row failures.
    if (Repeatability && !Repeatability->bPass)
        failures.push_back(Message(SCALES_TR_NOOP("TCalibrationRecord", "重复性 %1 g：极差 %2 g，允许 %3 g"),
                                   {TCalibrationMessage::Number(Repeatability->Load),
                                    TCalibrationMessage::Number(Repeatability->Spread),
                                    Grams(Repeatability->Mpe.Milligrams())}));
    return failures;
}

}  // namespace scales
