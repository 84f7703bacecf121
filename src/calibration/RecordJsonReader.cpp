// TCalibrationRecord from its JSON form, each field checked as it is read.
#include "CalibrationRecord.h"

#include "RecordJson.h"

#include <limits>
#include <set>

namespace scales {

namespace {

// Every refusal in this reader passes through here. Because it is [[noreturn]], checks such as
// Wrong() can end a branch without a value, so callers never go on with a field that failed.
[[noreturn]] void Refuse(const char* source, std::vector<TCalibrationMessage> args = {})
{
    RefuseRecord(source, std::move(args));
}

// The members of one object, each taken once; what is left over at the
// end is a field the record does not have.
class TFields {
public:
    // A top level that is not an object gets its own refusal. A nested value that is not one is
    // refused as a wrong value under its path, such as "rows[3]". Only an object reaches FValue.
    TFields(const TJsonValue& value, std::string path) : FPath(std::move(path))
    {
        if (!value.IsObject() && FPath.empty())
            Refuse(SCALES_TR_NOOP("TCalibrationRecord", "记录不是一个 JSON 对象"));
        if (!value.IsObject())
            Wrong(FPath);
        FValue = &value;
    }

    // Refuses a missing member and names it by its full path. A member that is present but null is
    // returned as it is, so callers that allow null test IsNull() themselves. Marking the key
    // taken keeps End() from reporting it.
    const TJsonValue& Take(const char* key)
    {
        const TJsonValue* v = FValue->Find(key);
        if (!v)
            Refuse(SCALES_TR_NOOP("TCalibrationRecord", "记录缺少字段“%1”"), {TCalibrationMessage::Plain(Name(key))});
        FTaken.insert(key);
        return *v;
    }
    // A field added after the first records: none when missing (or null).
    const TJsonValue* Optional(const char* key)
    {
        // The key is marked taken even when it is absent, so End() never reports it. A null value
        // and a missing one both give nullptr.
        const TJsonValue* v = FValue->Find(key);
        FTaken.insert(key);
        return v && !v->IsNull() ? v : nullptr;
    }
    // Both bounds are inclusive, and a non-integer fails the same way as an integer out of range.
    // With the full int64 range, as FromJson passes for format, only the type is checked.
    std::int64_t Integer(const char* key, std::int64_t low, std::int64_t high)
    {
        const TJsonValue& v = Take(key);
        if (!v.IsInteger() || v.Integer() < low || v.Integer() > high)
            Wrong(Name(key));
        return v.Integer();
    }
    // The upper bound is always the int32 maximum and low is at least the int32 minimum, so the
    // cast cannot change the value. Callers pass 0 as low to refuse negatives.
    std::int32_t Int32(const char* key, std::int64_t low = std::numeric_limits<std::int32_t>::min())
    {
        return std::int32_t(Integer(key, low, std::numeric_limits<std::int32_t>::max()));
    }
    // Times are integers from zero up; a negative time is refused as a wrong value.
    std::int64_t Time(const char* key) { return Integer(key, 0, std::numeric_limits<std::int64_t>::max()); }
    const std::string& String(const char* key)
    {
        const TJsonValue& v = Take(key);
        if (!v.IsString())
            Wrong(Name(key));
        return v.String();
    }
    bool Bool(const char* key)
    {
        const TJsonValue& v = Take(key);
        if (!v.IsBool())
            Wrong(Name(key));
        return v.Bool();
    }
    // A field added later: missing, it is what records before it meant.
    bool Has(const char* key) const { return FValue->Find(key) != nullptr; }
    // Absent means false. When present, the value must be a JSON boolean. A null is not absent:
    // Has() finds it and Bool() refuses it.
    bool OptionalBool(const char* key) { return Has(key) && Bool(key); }
    const TJsonValue::TArray& Array(const char* key)
    {
        const TJsonValue& v = Take(key);
        if (!v.IsArray())
            Wrong(Name(key));
        return v.Array();
    }
    // fromKey maps the string to an optional value. An unknown word is refused as a wrong value,
    // the same as a value that is not a string.
    template <typename T, typename F>
    T Enum(const char* key, F fromKey)
    {
        const auto v = fromKey(String(key));
        if (!v)
            Wrong(Name(key));
        return *v;
    }
    // Reads the two members each row and the repeatability object carry: e_g from 1 to 65535 and
    // mpe_half_e from 1 to 6.
    TMpe Mpe()
    {
        TMpe mpe;
        mpe.E = std::int32_t(Integer("e_g", 1, 0xFFFF));
        mpe.HalfE = std::int32_t(Integer("mpe_half_e", 1, 6));
        return mpe;
    }
    // Runs only after every expected key has been read, so an unknown member is refused only once
    // the known ones have all passed. The first untaken member in Members() order is the one
    // named.
    void End() const
    {
        for (const auto& [key, value] : FValue->Members())
            if (!FTaken.count(key))
                Refuse(SCALES_TR_NOOP("TCalibrationRecord", "记录含有未知字段“%1”"), {TCalibrationMessage::Plain(Name(key))});
    }
    // With path "rows[2]" and key "kind" this gives "rows[2].kind"; at the top level it gives the
    // bare key.
    std::string Name(const std::string& key) const { return FPath.empty() ? key : FPath + "." + key; }

    // It is static so that code holding no TFields, such as PiecesFrom and the maker, model and
    // temperature checks, can refuse by name.
    [[noreturn]] static void Wrong(const std::string& name)
    {
        Refuse(SCALES_TR_NOOP("TCalibrationRecord", "记录字段“%1”的值不对"), {TCalibrationMessage::Plain(name)});
    }

private:
    const TJsonValue* FValue = nullptr;
    std::string FPath;
    std::set<std::string, std::less<>> FTaken;
};

// Milligrams of a load or an error: a 32-bit count of grams, with room.
constexpr std::int64_t MaxMg = std::int64_t(std::numeric_limits<std::int32_t>::max()) * 1000;

// Each item's index is the count pushed so far, so the second piece of rows[0] is named
// "rows[0].pieces[1]". An empty array gives no pieces. Each item must hold exactly count and
// nominal_mg.
std::vector<TWeightPiece> PiecesFrom(const TJsonValue& value, const std::string& path)
{
    if (!value.IsArray())
        TFields::Wrong(path);
    std::vector<TWeightPiece> pieces;
    for (const TJsonValue& item : value.Array()) {
        TFields g(item, path + "[" + std::to_string(pieces.size()) + "]");
        TWeightPiece p;
        p.Count = std::int32_t(g.Integer("count", 1, TWeightSet::MaxCount));
        p.NominalMg = g.Integer("nominal_mg", 1, 50'000'000);
        g.End();
        pieces.push_back(p);
    }
    return pieces;
}

// Used for both span and zero. attempts and weight_g may not be negative, while after_g and
// before_g take any int32. taken_anyway may be absent, which means false.
TCalibrationStep StepFrom(const TJsonValue& v, const std::string& path)
{
    TFields f(v, path);
    TCalibrationStep s;
    s.After = f.Int32("after_g");
    s.Attempts = f.Int32("attempts", 0);
    s.Before = f.Int32("before_g");
    s.bChecked = f.Bool("checked");
    s.bPass = f.Bool("pass");
    s.Result = f.Enum<TAckResult>("result", AckFromKey);
    s.UtcMs = f.Time("utc_ms");
    s.Weight = f.Integer("weight_g", 0, std::numeric_limits<std::int32_t>::max());
    s.bTakenAnyway = f.OptionalBool("taken_anyway");
    f.End();
    return s;
}

// Compares key with RowKindName of each of the five kinds. Any other word gives nullopt, which
// Enum() turns into a refusal.
std::optional<TRowKind> RowKindFromKey(std::string_view key)
{
    for (TRowKind k : {TRowKind::Up, TRowKind::Down, TRowKind::ZeroReturn, TRowKind::Repeat, TRowKind::Corner})
        if (key == RowKindName(k))
            return k;
    return std::nullopt;
}

// The first value whose name equals key wins; with no match the caller's Enum() refuses.
template <typename T>
std::optional<T> NamedValue(std::string_view key, std::initializer_list<T> values, const char* (*name)(T))
{
    for (T v : values)
        if (key == name(v))
            return v;
    return std::nullopt;
}

}  // namespace

// Keys are read in a fixed order, so when several are wrong the first in that order is the one
// reported. End() runs after all of them, and r.Check() runs last, on the whole record.
TCalibrationRecord TCalibrationRecord::FromJson(std::string_view json)
{
    TJsonValue doc;
    try {
        doc = TJsonValue::Parse(json);
    } catch (const EJsonError& e) {
        Refuse(SCALES_TR_NOOP("TCalibrationRecord", "记录不是有效的 JSON：%1"), {TCalibrationMessage::Plain(e.what())});
    }
    TFields f(doc, "");
    // Any integer passes this read, so a version outside FirstFormatVersion to FormatVersion gets
    // its own message carrying the number instead of the generic wrong-value one.
    const std::int64_t format = f.Integer("format", std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::max());
    if (format < FirstFormatVersion || format > FormatVersion)
        Refuse(SCALES_TR_NOOP("TCalibrationRecord", "记录格式版本 %1 不受支持"), {TCalibrationMessage::Number(format)});
    // What a JCS tool cannot read as the same number is no record of format 2.
    if (format >= 2)
        RecordCanonicalText(doc, int(format));

    TCalibrationRecord r;
    r.Format = int(format);
    r.Class = f.Enum<TAccuracyClass>("class", [](std::string_view k) {
        return NamedValue(k, {TAccuracyClass::III, TAccuracyClass::IIII}, ClassName);
    });
    r.bComplete = f.Bool("complete");
    r.ConsoleVersion = f.String("console_version");
    // This object is optional. Its presence alone sets bChecked, and once present it must hold
    // exactly indication_g, pass and utc_ms.
    if (f.Has("empty_after_span")) {
        TFields g(f.Take("empty_after_span"), "empty_after_span");
        r.EmptyAfterSpan.bChecked = true;
        r.EmptyAfterSpan.Indication = g.Int32("indication_g");
        r.EmptyAfterSpan.bPass = g.Bool("pass");
        r.EmptyAfterSpan.UtcMs = g.Time("utc_ms");
        g.End();
    }
    r.EndUtcMs = f.Time("end_utc_ms");
    r.Filter = f.Int32("filter", 0);
    r.Id = f.String("id");
    std::vector<TInterval> intervals;
    // max_g is accepted at any integer here. CheckIntervals inside FromIntervals then limits it by
    // the division value and the int32 maximum and requires increasing order.
    for (const TJsonValue& item : f.Array("intervals")) {
        TFields i(item, "intervals[" + std::to_string(intervals.size()) + "]");
        TInterval interval;
        interval.E = i.Int32("e_g");
        interval.Max = i.Integer("max_g", std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max());
        i.End();
        intervals.push_back(interval);
    }
    // preset is read after the intervals because FromIntervals checks the two together: -1 for a
    // single range, 0 or 1 only with exactly that preset's intervals.
    const std::int32_t preset = f.Int32("preset");
    r.Range = TScaleRange::FromIntervals(std::move(intervals), preset);
    r.Kind = f.Enum<TVerificationKind>("kind", [](std::string_view k) {
        return NamedValue(k, {TVerificationKind::Initial, TVerificationKind::InService}, KindName);
    });
    r.Note = f.String("note");
    r.Operator = f.String("operator");
    r.Port = f.String("port");
    r.Protocol = f.Int32("protocol", 0);
    // repeatability must be present, but null means the run has none and leaves r.Repeatability
    // unset. usb below follows the same rule.
    if (const TJsonValue& rep = f.Take("repeatability"); !rep.IsNull()) {
        TFields g(rep, "repeatability");
        TRepeatability x;
        x.Mpe = g.Mpe();
        x.Load = g.Integer("load_g", 0, std::numeric_limits<std::int32_t>::max());
        x.bPass = g.Bool("pass");
        x.Spread = g.Integer("spread_g", 0, std::numeric_limits<std::int64_t>::max());
        g.End();
        r.Repeatability = x;
    }
    for (const TJsonValue& item : f.Array("rows")) {
        TFields g(item, "rows[" + std::to_string(r.Rows.size()) + "]");
        TVerificationRow row;
        row.Mpe = g.Mpe();
        row.CaptureUtcMs = g.Time("capture_utc_ms");
        row.Corner = g.Int32("corner", 0);
        // Unlike the loads, which are held to int32, the error is limited to half the int64 range
        // on each side.
        row.Error = g.Integer("error_g", std::numeric_limits<std::int64_t>::min() / 2,
                              std::numeric_limits<std::int64_t>::max() / 2);
        row.Indication = g.Int32("indication_g");
        row.Kind = g.Enum<TRowKind>("kind", RowKindFromKey);
        row.Load = g.Integer("load_g", 0, std::numeric_limits<std::int32_t>::max());
        row.bPass = g.Bool("pass");
        row.SpreadMilliE = g.Integer("spread_milli_e", 0, std::numeric_limits<std::int64_t>::max());
        row.StableMs = g.Time("stable_ms");
        // Has() is used rather than Optional(): an absent plan_row leaves row.PlanRow as built,
        // while a present null is refused as a wrong value.
        if (g.Has("plan_row"))
            row.PlanRow = std::int32_t(g.Integer("plan_row", 0, std::numeric_limits<std::int32_t>::max()));
        row.bRepeated = g.OptionalBool("repeated");
        row.bTakenAnyway = g.OptionalBool("taken_anyway");
        row.bOverload = g.OptionalBool("overload");
        // pieces and before_rounding may be absent or null. When present, their messages carry the
        // row's path, for example "rows[1].before_rounding.added_mg".
        if (const TJsonValue* pieces = g.Optional("pieces"))
            row.Pieces = PiecesFrom(*pieces, g.Name("pieces"));
        if (const TJsonValue* b = g.Optional("before_rounding")) {
            TFields h(*b, g.Name("before_rounding"));
            TBeforeRounding x;
            // added_mg runs from 0 to MaxMg (2147483647000), while the corrected and error values
            // may go as low as -MaxMg.
            x.AddedMg = h.Integer("added_mg", 0, MaxMg);
            x.CorrectedMg = h.Integer("corrected_mg", -MaxMg, MaxMg);
            x.ErrorMg = h.Integer("error_mg", -MaxMg, MaxMg);
            h.End();
            row.BeforeRounding = x;
        }
        g.End();
        r.Rows.push_back(row);
    }
    r.Serial = f.String("serial");
    for (const TJsonValue& item : f.Array("settings")) {
        TFields g(item, "settings[" + std::to_string(r.Settings.size()) + "]");
        TSettingApplied s;
        s.Command = g.Enum<TCalibrationCommand>("command", CommandFromKey);
        s.Result = g.Enum<TAckResult>("result", AckFromKey);
        s.UtcMs = g.Time("utc_ms");
        s.Value = g.Int32("value");
        g.End();
        r.Settings.push_back(s);
    }
    r.Span = StepFrom(f.Take("span"), "span");
    r.StartUtcMs = f.Time("start_utc_ms");
    r.Station = f.String("station");
    r.Supersedes = f.String("supersedes");
    if (const TJsonValue& usb = f.Take("usb"); !usb.IsNull()) {
        TFields g(usb, "usb");
        TUsbIdentity u;
        u.ProductId = g.Int32("product_id");
        u.Serial = g.String("serial");
        u.VendorId = g.Int32("vendor_id");
        g.End();
        r.Usb = u;
    }
    // The word "none" is checked ahead of the VerdictKey names. It still yields TVerdict::None but
    // also sets bOldIncompleteWord on the record.
    r.Verdict = f.Enum<TVerdict>("verdict", [&r](std::string_view k) -> std::optional<TVerdict> {
        if (k == "none") {
            r.bOldIncompleteWord = true;
            return TVerdict::None;
        }
        return NamedValue(k, {TVerdict::None, TVerdict::Pass, TVerdict::Fail}, VerdictKey);
    });
    r.Zero = StepFrom(f.Take("zero"), "zero");
    // Absent or null leaves the field as built, and any value that is not a string is refused by
    // name.
    if (const TJsonValue* v = f.Optional("maker"); v && v->IsString())
        r.Maker = v->String();
    else if (v)
        TFields::Wrong("maker");
    if (const TJsonValue* v = f.Optional("model"); v && v->IsString())
        r.Model = v->String();
    else if (v)
        TFields::Wrong("model");
    // Both temperatures share one check. Each is optional, and when present it must be an integer
    // from -1000 to 1000 inclusive, stored through the pointer in its pair.
    for (auto [key, into] : {std::pair{"temperature_start_dc", &r.StartDeciCelsius},
                             std::pair{"temperature_end_dc", &r.EndDeciCelsius}})
        if (const TJsonValue* v = f.Optional(key)) {
            if (!v->IsInteger() || v->Integer() < -1000 || v->Integer() > 1000)
                TFields::Wrong(key);
            *into = std::int32_t(v->Integer());
        }
    if (const TJsonValue* v = f.Optional("weight_set")) {
        TFields g(*v, "weight_set");
        TWeightSetUsed w;
        w.Certificate = g.String("certificate");
        w.Class = g.Enum<TWeightClass>("class", WeightClassFromName);
        w.DueDate = g.String("due_date");
        w.Id = g.String("id");
        g.End();
        r.WeightSet = w;
    }
    if (const TJsonValue* v = f.Optional("zero_before_rounding")) {
        TFields g(*v, "zero_before_rounding");
        TChangePointResult z;
        z.AddedMg = g.Integer("added_mg", 0, MaxMg);
        z.ErrorMg = g.Integer("error_mg", -MaxMg, MaxMg);
        z.Indication = g.Int32("indication_g");
        z.LoadMg = g.Integer("load_mg", 0, MaxMg);
        g.End();
        r.ZeroBeforeRounding = z;
    }
    // End() comes first, so an unknown field is reported before any fault that r.Check() finds
    // across fields. Such a fault is thrown as ECalibrationError.
    f.End();
    if (auto fault = r.Check())
        throw ECalibrationError(*fault);
    return r;
}

}  // namespace scales
