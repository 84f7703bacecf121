// TCalibrationRecord to its JSON form.
#include "CalibrationRecord.h"

#include "RecordJson.h"

namespace scales {

namespace {

// Writes a zero or span step as an object: grams, attempts, result key and time are always
// written, taken_anyway only when it is set.
TJsonValue StepJson(const TCalibrationStep& s)
{
    TJsonValue v = TJsonValue::Object();
    v.Set("after_g", s.After).Set("attempts", s.Attempts).Set("before_g", s.Before).Set("checked", s.bChecked);
    v.Set("pass", s.bPass).Set("result", AckKey(s.Result)).Set("utc_ms", (long long)s.UtcMs);
    v.Set("weight_g", (long long)s.Weight);
    // Fields added later are written only when they hold something, so a
    // record without them keeps the text (and digest) it was made with.
    if (s.bTakenAnyway)
        v.Set("taken_anyway", true);
    return v;
}

// Adds the MPE's division and its count of half divisions to the object it takes, then returns
// that object; rows and repeatability share it.
TJsonValue MpeInto(TJsonValue v, const TMpe& mpe)
{
    v.Set("e_g", mpe.E).Set("mpe_half_e", mpe.HalfE);
    return v;
}

TJsonValue PiecesJson(const std::vector<TWeightPiece>& pieces)
{
    TJsonValue::TArray items;
    for (const TWeightPiece& p : pieces)
        items.push_back(TJsonValue::Object().Set("count", p.Count).Set("nominal_mg", (long long)p.NominalMg));
    return TJsonValue(std::move(items));
}

// The zero point's result before rounding: load and errors in milligrams, the indication in grams.
TJsonValue ChangePointJson(const TChangePointResult& r)
{
    return TJsonValue::Object()
        .Set("added_mg", (long long)r.AddedMg)
        .Set("error_mg", (long long)r.ErrorMg)
        .Set("indication_g", r.Indication)
        .Set("load_mg", (long long)r.LoadMg);
}

}  // namespace

// A refusal to write a record throws ECalibrationError, with its message in the record's
// translation context; it does not return.
void RefuseRecord(const char* source, std::vector<TCalibrationMessage> args)
{
    throw ECalibrationError(TCalibrationMessage("TCalibrationRecord", source, std::move(args)));
}

// Format 1 selects the Version1 canonical form and any other value JCS; an integer the JSON form
// cannot hold exactly becomes a record error rather than a JSON one.
std::string RecordCanonicalText(const TJsonValue& v, int format)
{
    try {
        return v.Canonical(format == 1 ? TJsonForm::Version1 : TJsonForm::Jcs);
    } catch (const EJsonError&) {
        RefuseRecord(SCALES_TR_NOOP("TCalibrationRecord", "记录中的整数超出 ±(2^53 - 1)，JSON 工具无法准确读取"));
    }
}

std::string TCalibrationRecord::CanonicalJson() const
{
    // A record that fails its own Check is not written; the fault becomes the exception.
    if (auto fault = Check())
        throw ECalibrationError(*fault);
    TJsonValue v = TJsonValue::Object();
    v.Set("class", ClassName(Class)).Set("complete", bComplete).Set("console_version", ConsoleVersion);
    // The empty check after the span is written only once it has been done.
    if (EmptyAfterSpan.bChecked)
        v.Set("empty_after_span", TJsonValue::Object()
                                      .Set("indication_g", EmptyAfterSpan.Indication)
                                      .Set("pass", EmptyAfterSpan.bPass)
                                      .Set("utc_ms", (long long)EmptyAfterSpan.UtcMs));
    v.Set("end_utc_ms", (long long)EndUtcMs).Set("filter", Filter).Set("format", Format).Set("id", Id);
    TJsonValue::TArray intervals;
    // Each weighing interval with its division and upper limit, in the range's order.
    for (const TInterval& i : Range.Intervals())
        intervals.push_back(TJsonValue::Object().Set("e_g", i.E).Set("max_g", (long long)i.Max));
    v.Set("intervals", std::move(intervals)).Set("kind", KindName(Kind)).Set("note", Note).Set("operator", Operator);
    v.Set("port", Port).Set("preset", Range.PresetIndex()).Set("protocol", Protocol);
    if (Repeatability) {
        TJsonValue r = MpeInto(TJsonValue::Object(), Repeatability->Mpe);
        r.Set("load_g", (long long)Repeatability->Load).Set("pass", Repeatability->bPass);
        r.Set("spread_g", (long long)Repeatability->Spread);
        v.Set("repeatability", std::move(r));
    } else {
        // Unlike the optional fields at the end, repeatability and usb are always present, as null
        // when absent.
        v.Set("repeatability", nullptr);
    }
    TJsonValue::TArray rows;
    for (const TVerificationRow& row : Rows) {
        TJsonValue r = MpeInto(TJsonValue::Object(), row.Mpe);
        r.Set("capture_utc_ms", (long long)row.CaptureUtcMs).Set("corner", row.Corner);
        r.Set("error_g", (long long)row.Error).Set("indication_g", row.Indication).Set("kind", RowKindName(row.Kind));
        r.Set("load_g", (long long)row.Load).Set("pass", row.bPass).Set("spread_milli_e", (long long)row.SpreadMilliE);
        r.Set("stable_ms", (long long)row.StableMs);
        // Like the step's fields, a row's later fields appear only when they hold something:
        // plan_row only from 0 up, flags only when true, pieces only when listed.
        if (row.PlanRow >= 0)
            r.Set("plan_row", row.PlanRow);
        if (row.bRepeated)
            r.Set("repeated", true);
        if (row.bTakenAnyway)
            r.Set("taken_anyway", true);
        if (row.bOverload)
            r.Set("overload", true);
        if (!row.Pieces.empty())
            r.Set("pieces", PiecesJson(row.Pieces));
        // The before-rounding values are all milligrams: the added weight, the error, and the
        // error corrected by the zero's result.
        if (const auto& b = row.BeforeRounding)
            r.Set("before_rounding", TJsonValue::Object()
                                         .Set("added_mg", (long long)b->AddedMg)
                                         .Set("corrected_mg", (long long)b->CorrectedMg)
                                         .Set("error_mg", (long long)b->ErrorMg));
        rows.push_back(std::move(r));
    }
    v.Set("rows", std::move(rows)).Set("serial", Serial);
    TJsonValue::TArray settings;
    // Each setting applied, with its command key, acknowledgement, time and value.
    for (const TSettingApplied& s : Settings)
        settings.push_back(TJsonValue::Object()
                               .Set("command", CommandKey(s.Command))
                               .Set("result", AckKey(s.Result))
                               .Set("utc_ms", (long long)s.UtcMs)
                               .Set("value", s.Value));
    v.Set("settings", std::move(settings)).Set("span", StepJson(Span)).Set("start_utc_ms", (long long)StartUtcMs);
    v.Set("station", Station).Set("supersedes", Supersedes);
    if (Usb)
        v.Set("usb", TJsonValue::Object()
                         .Set("product_id", Usb->ProductId)
                         .Set("serial", Usb->Serial)
                         .Set("vendor_id", Usb->VendorId));
    else
        v.Set("usb", nullptr);
    // A record with no verdict writes "none" only when bOldIncompleteWord is set; otherwise the
    // word comes from VerdictKey, as for any other verdict.
    v.Set("verdict", Verdict == TVerdict::None && bOldIncompleteWord ? "none" : VerdictKey(Verdict));
    v.Set("zero", StepJson(Zero));
    // Left out when not set, so that a record from before them keeps its text.
    if (!Maker.empty())
        v.Set("maker", Maker);
    if (!Model.empty())
        v.Set("model", Model);
    if (StartDeciCelsius)
        v.Set("temperature_start_dc", *StartDeciCelsius);
    if (EndDeciCelsius)
        v.Set("temperature_end_dc", *EndDeciCelsius);
    if (WeightSet)
        v.Set("weight_set", TJsonValue::Object()
                                .Set("certificate", WeightSet->Certificate)
                                .Set("class", WeightClassName(WeightSet->Class))
                                .Set("due_date", WeightSet->DueDate)
                                .Set("id", WeightSet->Id));
    if (ZeroBeforeRounding)
        v.Set("zero_before_rounding", ChangePointJson(*ZeroBeforeRounding));
    // The text depends on Format, so the same record gives different text in format 1 and in JCS
    // form.
    return RecordCanonicalText(v, Format);
}

}  // namespace scales
