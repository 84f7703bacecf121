/*
 * Describes a set of calibrated weights, stored as one INI file per set id in a folder, and works
 * out which of its pieces make up each load of a test plan. Compose solves a bounded coin-change
 * problem over the pieces, in units of their greatest common divisor. ForLoad and ForPlan add the
 * instrument's MPE to that, so Refusals can list an expired due date, loads that cannot be made,
 * and loads whose summed weight errors exceed a third of the MPE. Save and FromIniText run Check,
 * so a set is written or returned only when it passes. List returns the sorted ids of the folder's
 * .ini files that pass CheckId.
 */
#include "WeightSet.h"

#include "Digest.h"
#include "IniFile.h"
#include "TextField.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <numeric>
#include <sstream>

namespace scales {

namespace fs = std::filesystem;

namespace {

constexpr const char* Context = "TWeightSet";

// A plan's heaviest load over the smallest step the pieces allow: past
// this the search would take more memory than any weighing station has
// weights for.
constexpr std::int64_t MaxSteps = 2'000'000;

TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args = {})
{
    return TCalibrationMessage(Context, source, std::move(args));
}

TCalibrationMessage Plain(std::string text)
{
    return TCalibrationMessage::Plain(std::move(text));
}

TCalibrationMessage Milligrams(std::int64_t micrograms)
{
    return Plain(GramsText(micrograms));  // the same three decimals, one unit down
}

// "0.5" grams as milligrams; at most three decimals, at most 50 kg.
std::optional<std::int64_t> ParseNominal(const std::string& text)
{
    std::int64_t whole = 0, fraction = 0;
    // decimals is -1 until a point is seen and then counts fraction digits. A second point, or a
    // digit once three decimals have been read, is refused.
    int decimals = -1;
    for (char c : text) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9' && decimals < 3) {
            if (decimals < 0) {
                whole = whole * 10 + (c - '0');
                // Whole grams above 50000 are refused as they are read, which also keeps whole
                // bounded.
                if (whole > 50'000)
                    return std::nullopt;
            } else {
                fraction = fraction * 10 + (c - '0');
                ++decimals;
            }
        } else {
            return std::nullopt;
        }
    }
    // This refuses empty text, a leading point such as ".5", and a trailing point such as "5.".
    if (text.empty() || text.front() == '.' || decimals == 0)
        return std::nullopt;
    // The fraction is scaled to milligrams: "0.5" has fraction 5 and 1 decimal, which becomes 500
    // mg, and "2" gives 2000 mg.
    for (int d = std::max(decimals, 0); d < 3; ++d)
        fraction *= 10;
    return whole * 1000 + fraction;
}

fs::path IdPath(const std::string& id)
{
    // The id's bytes are taken as UTF-8, and ".ini" is appended.
    return fs::path(std::u8string(id.begin(), id.end()) + u8".ini");
}

}  // namespace

std::optional<std::chrono::year_month_day> ParseDate(const std::string& text)
{
    // Only a ten-character YYYY-MM-DD form with digits in every other place passes. date.ok() then
    // refuses a month above 12 or a day past the month's end.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(std::stoi(text.substr(0, 4))),
                                           std::chrono::month(unsigned(std::stoi(text.substr(5, 2)))),
                                           std::chrono::day(unsigned(std::stoi(text.substr(8, 2))))};
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string DateText(std::chrono::year_month_day date)
{
    char text[16];
    // The date is written back in the same form ParseDate reads.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return text;
}

std::string PiecesText(const std::vector<TWeightPiece>& pieces)
{
    std::string text;
    for (const TWeightPiece& p : pieces)
        text += (text.empty() ? "" : " + ") + GramsText(p.NominalMg) + " g x " + std::to_string(p.Count);
    return text;
}

std::optional<TCalibrationMessage> TWeightSet::CheckId(const std::string& id)
{
    const TTextRule rule{Message(SCALES_TR_NOOP("TWeightSet", "砝码组编号")), 64, true, false};
    if (auto fault = CheckText(id, rule))
        return fault;
    // front() is reached only for a non-empty id, because the required rule refuses empty text.
    // Refusing '/' and a leading '.' keeps FileFor's result a single name inside the folder.
    if (id.find('/') != std::string::npos || id.front() == '.')
        return Message(SCALES_TR_NOOP("TWeightSet", "砝码组编号不能含有“/”，也不能以“.”开头"));
    return std::nullopt;
}

std::optional<TCalibrationMessage> TWeightSet::Check() const
{
    if (auto fault = CheckId(Id))
        return fault;
    const TTextRule certificate{Message(SCALES_TR_NOOP("TWeightSet", "检定证书编号")), 64, true, false};
    if (auto fault = CheckText(Certificate, certificate))
        return fault;
    // A default-constructed date is not ok, so a set whose date was never set is refused.
    if (!DueDate.ok())
        return Message(SCALES_TR_NOOP("TWeightSet", "砝码组“%1”没有有效的检定有效期"), {Plain(Id)});
    if (Pieces.empty())
        return Message(SCALES_TR_NOOP("TWeightSet", "砝码组“%1”没有砝码"), {Plain(Id)});
    for (std::size_t i = 0; i < Pieces.size(); ++i) {
        const TWeightPiece& p = Pieces[i];
        // This refuses any nominal the table lacks, so every piece that passes has an MPE.
        if (!WeightMpeMicrograms(Class, p.NominalMg))
            return Message(SCALES_TR_NOOP("TWeightSet", "砝码组“%1”：%2 g 不是 OIML R 111 的标称值"),
                           {Plain(Id), Plain(GramsText(p.NominalMg))});
        if (p.Count < 1 || p.Count > MaxCount)
            return Message(SCALES_TR_NOOP("TWeightSet", "砝码组“%1”：%2 g 的块数应在 1 到 %3 之间"),
                           {Plain(Id), Plain(GramsText(p.NominalMg)), TCalibrationMessage::Number(MaxCount)});
        // Each piece is compared with those before it, so the first repeated nominal is reported.
        for (std::size_t j = 0; j < i; ++j)
            if (Pieces[j].NominalMg == p.NominalMg)
                return Message(SCALES_TR_NOOP("TWeightSet", "砝码组“%1”：%2 g 列出了两次"),
                               {Plain(Id), Plain(GramsText(p.NominalMg))});
    }
    return std::nullopt;
}

std::optional<std::vector<TWeightPiece>> TWeightSet::Compose(std::int64_t grams) const
{
    // A zero load needs no weights, even from an empty set.
    if (grams == 0)
        return std::vector<TWeightPiece>{};
    if (grams < 0 || Pieces.empty())
        return std::nullopt;
    std::int64_t step = 0;
    for (const TWeightPiece& p : Pieces)
        step = std::gcd(step, p.NominalMg);
    const std::int64_t target = grams * 1000;
    // The check against MaxSteps bounds the tables below to at most MaxSteps + 1 entries per row.
    // A load that is not a multiple of step cannot be made.
    if (step <= 0 || target % step != 0 || target / step > MaxSteps)
        return std::nullopt;
    const std::size_t n = std::size_t(target / step);

    // Bounded coin change: each kind split into items of 1, 2, 4 ... pieces,
    // a 0/1 choice each, remembering which items each best total took.
    struct TItem {
        std::size_t Kind;
        std::int32_t Count;
        std::size_t Steps;
    };
    std::vector<TItem> items;
    for (std::size_t k = 0; k < Pieces.size(); ++k)
        for (std::int32_t left = Pieces[k].Count, chunk = 1; left > 0; chunk *= 2) {
            const std::int32_t take = std::min(chunk, left);
            items.push_back({k, take, std::size_t(Pieces[k].NominalMg / step * take)});
            left -= take;
        }
    constexpr std::int32_t None = std::numeric_limits<std::int32_t>::max();
    // best[s] is the fewest pieces that add up to s steps; None marks a total not yet reachable.
    std::vector<std::int32_t> best(n + 1, None);
    best[0] = 0;
    std::vector<std::vector<bool>> took(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        took[i].assign(n + 1, false);
        const TItem& item = items[i];
        if (item.Steps > n)
            continue;
        // Going down in s lets each item be used at most once per total. The break at s ==
        // item.Steps stops the unsigned s before it would wrap below zero.
        for (std::size_t s = n; s >= item.Steps; --s) {
            const std::int32_t before = best[s - item.Steps];
            // Because the comparison is strict, a tie keeps the earlier items' choice.
            if (before != None && before + item.Count < best[s]) {
                best[s] = before + item.Count;
                // took[i][s] records that item i set best[s] during its own stage, which is what
                // the walk back reads.
                took[i][s] = true;
            }
            if (s == item.Steps)
                break;
        }
    }
    if (best[n] == None)
        return std::nullopt;
    std::vector<TWeightPiece> used;
    // The walk goes from the last item to the first. If item i set total s at its stage, it is
    // taken and s drops by its steps; otherwise s came from the earlier items. Counts of the same
    // kind are merged.
    for (std::size_t i = items.size(), s = n; i-- > 0 && s > 0;) {
        if (!took[i][s])
            continue;
        const std::int64_t nominal = Pieces[items[i].Kind].NominalMg;
        auto at = std::find_if(used.begin(), used.end(), [&](const TWeightPiece& p) { return p.NominalMg == nominal; });
        if (at == used.end())
            used.push_back({nominal, items[i].Count});
        else
            at->Count += items[i].Count;
        s -= items[i].Steps;
    }
    // The result lists the heaviest pieces first.
    std::sort(used.begin(), used.end(), [](const TWeightPiece& a, const TWeightPiece& b) { return a.NominalMg > b.NominalMg; });
    return used;
}

std::int64_t TWeightSet::MpeMicrograms(const std::vector<TWeightPiece>& pieces) const
{
    std::int64_t sum = 0;
    for (const TWeightPiece& p : pieces)
        sum += WeightMpeMicrograms(Class, p.NominalMg).value_or(0) * p.Count;
    return sum;
}

TLoadWeights TWeightSet::ForLoad(std::int64_t grams, const TScaleRange& range, TAccuracyClass c) const
{
    TLoadWeights w;
    w.Load = grams;
    // R 76-1 3.7.1 takes the MPE at initial verification, also in service.
    const TMpe mpe = TToleranceTable::For(range, c, TVerificationKind::Initial, grams);
    // This is a third of the MPE in micrograms, rounded down: an MPE of 500 mg gives 500000 / 3 =
    // 166666 µg.
    w.LimitMicrograms = mpe.Milligrams() * 1000 / 3;  // rounded down: the bound is never widened
    if (auto pieces = Compose(grams)) {
        w.bMade = true;
        w.Pieces = std::move(*pieces);
        w.MpeMicrograms = MpeMicrograms(w.Pieces);
        // The sum is compared exactly, as three times the sum against the MPE, not against the
        // rounded limit: 166667 µg gives 500001 > 500000 and is refused.
        w.bAdmitted = 3 * w.MpeMicrograms <= mpe.Milligrams() * 1000;
    }
    return w;
}

std::vector<TLoadWeights> TWeightSet::ForPlan(const TTestPlan& plan, const TScaleRange& range, TAccuracyClass c) const
{
    std::vector<TLoadWeights> loads;
    for (const TPlanRow& row : plan.Rows()) {
        // Zero loads and repeated loads are skipped, so each distinct load is evaluated once, in
        // the order it first appears.
        if (row.Load == 0 ||
            std::any_of(loads.begin(), loads.end(), [&](const TLoadWeights& w) { return w.Load == row.Load; }))
            continue;
        loads.push_back(ForLoad(row.Load, range, c));
    }
    return loads;
}

std::vector<TCalibrationMessage> TWeightSet::Refusals(const TTestPlan& plan, const TScaleRange& range,
                                                      TAccuracyClass c, std::chrono::year_month_day today) const
{
    std::vector<TCalibrationMessage> refusals;
    // Every refusal is collected rather than only the first, so an empty result means no reason
    // was found to refuse.
    if (Expired(today))
        refusals.push_back(Message(SCALES_TR_NOOP("TWeightSet", "砝码组“%1”的检定有效期至 %2，已过期：不能开始检定"),
                                   {Plain(Id), Plain(DateText(DueDate))}));
    for (const TLoadWeights& w : ForPlan(plan, range, c)) {
        // A load that cannot be made gets only that message; the MPE test applies only to loads
        // that can be made.
        if (!w.bMade)
            refusals.push_back(Message(SCALES_TR_NOOP("TWeightSet", "砝码组“%1”组不成载荷 %2 g"),
                                       {Plain(Id), TCalibrationMessage::Number(w.Load)}));
        else if (!w.bAdmitted)
            refusals.push_back(Message(
                SCALES_TR_NOOP("TWeightSet", "载荷 %1 g：砝码误差之和 %2 mg 超过仪器最大允许误差的三分之一 %3 mg，超出 %4 mg"),
                {TCalibrationMessage::Number(w.Load), Milligrams(w.MpeMicrograms), Milligrams(w.LimitMicrograms),
                 Milligrams(w.MpeMicrograms - w.LimitMicrograms)}));
    }
    return refusals;
}

fs::path TWeightSet::FileFor(const fs::path& folder, const std::string& id)
{
    if (auto fault = CheckId(id))
        throw ECalibrationError(*fault);
    return folder / IdPath(id);
}

std::string TWeightSet::IniText() const
{
    std::ostringstream out;
    // ID is written, but FromIniText takes the id from its argument and never reads this key.
    out << "[WEIGHTSET]\nID=" << Id << "\nCLASS=" << WeightClassName(Class) << "\nCERTIFICATE=" << Certificate
        << "\nDUE=" << DateText(DueDate) << "\nPIECES=";
    for (std::size_t i = 0; i < Pieces.size(); ++i)
        out << (i ? "," : "") << GramsText(Pieces[i].NominalMg) << "x" << Pieces[i].Count;
    out << "\n";
    return out.str();
}

TWeightSet TWeightSet::FromIniText(const std::string& text, const std::string& id)
{
    CSimpleIniA ini;
    ini.SetUnicode(true);
    const auto fail = [&id](const char* key, const std::string& value) {
        return ECalibrationError(Message(SCALES_TR_NOOP("TWeightSet", "砝码组“%1”：%2=%3 不对"),
                                         {Plain(id), Plain(key), Plain(Printable(value))}));
    };
    // A text the INI parser rejects is reported with an empty key and value.
    if (ini.LoadData(text) < 0)
        throw fail("", "");
    const auto value = [&](const char* key) -> std::string {
        const char* raw = ini.GetValue("WEIGHTSET", key, nullptr);
        if (!raw)
            throw ECalibrationError(
                Message(SCALES_TR_NOOP("TWeightSet", "砝码组“%1”缺少 %2"), {Plain(id), Plain(key)}));
        return IniValue(raw);
    };
    TWeightSet s;
    s.Id = id;
    // Keys are read in this order, and a missing key throws from value with its name.
    const std::string cls = value("CLASS");
    const auto c = WeightClassFromName(cls);
    if (!c)
        throw fail("CLASS", cls);
    s.Class = *c;
    s.Certificate = value("CERTIFICATE");
    const std::string due = value("DUE");
    const auto date = ParseDate(due);
    if (!date)
        throw fail("DUE", due);
    s.DueDate = *date;
    const std::string pieces = value("PIECES");
    std::istringstream items(pieces);
    for (std::string item; std::getline(items, item, ',');) {
        const std::string t = IniTrimmed(item);
        const std::size_t x = t.find('x');
        // Each item is split at its first 'x', for example "0.5x2" into 500 mg and 2. A count of
        // at most four digits keeps stoi in range.
        const auto nominal = x == std::string::npos ? std::nullopt : ParseNominal(IniTrimmed(t.substr(0, x)));
        const std::string count = x == std::string::npos ? "" : IniTrimmed(t.substr(x + 1));
        if (!nominal || count.empty() || count.size() > 4 ||
            !std::all_of(count.begin(), count.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            throw fail("PIECES", t);
        s.Pieces.push_back({*nominal, std::stoi(count)});
    }
    // Pieces are sorted heaviest first, whatever their order in the file.
    std::sort(s.Pieces.begin(), s.Pieces.end(),
              [](const TWeightPiece& a, const TWeightPiece& b) { return a.NominalMg > b.NominalMg; });
    // Check also tests the id, the certificate, the counts against MaxCount and repeated nominals.
    if (auto fault = s.Check())
        throw ECalibrationError(*fault);
    return s;
}

void TWeightSet::Save(const fs::path& folder) const
{
    if (auto fault = Check())
        throw ECalibrationError(*fault);
    // FileFor checks the id again and throws if it is refused.
    const fs::path file = FileFor(folder, Id);
    if (!WriteWholeFile(file, IniText())) {
        // The file name passes through Printable before it goes into the message.
        const std::u8string name = file.u8string();
        throw ECalibrationError(Message(SCALES_TR_NOOP("TWeightSet", "无法写入砝码组文件 %1"),
                                        {Plain(Printable(std::string(name.begin(), name.end())))}));
    }
}

TWeightSet TWeightSet::Load(const fs::path& folder, const std::string& id)
{
    const fs::path file = FileFor(folder, id);
    std::error_code ec;
    // The error_code overload does not throw, and when status fails, exists is false, so a failure
    // here is reported as no such set.
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        throw ECalibrationError(Message(SCALES_TR_NOOP("TWeightSet", "没有编号为“%1”的砝码组"), {Plain(id)}));
    // file_size is asked only for a regular file; otherwise size stays 0 and the check below
    // refuses the file.
    const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(file, ec) : 0;
    std::string text(std::size_t(size), '\0');
    std::ifstream in(file, std::ios::binary);
    // A path that is not a regular file, a size error, a file above MaxFileSize or a short read
    // all give the same read error.
    if (!fs::is_regular_file(status) || ec || size > MaxFileSize || !in.read(text.data(), std::streamsize(size)))
        throw ECalibrationError(Message(SCALES_TR_NOOP("TWeightSet", "无法读取砝码组“%1”的文件"), {Plain(id)}));
    return FromIniText(text, id);
}

std::vector<std::string> TWeightSet::List(const fs::path& folder)
{
    std::vector<std::string> ids;
    std::error_code ec;
    // The iteration does not throw. A missing folder or an error part way through ends the loop
    // with the ids gathered so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".ini" || !it->is_regular_file(ec))
            continue;
        const std::u8string stem = it->path().stem().u8string();
        std::string id(stem.begin(), stem.end());
        // CheckId gives nothing for an id it accepts, so only those ids are listed.
        if (!CheckId(id))
            ids.push_back(std::move(id));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace scales
