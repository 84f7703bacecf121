#include "CalibrationProfile.h"

#include "Digest.h"
#include "TextField.h"

// As in the settings file's reader: Debian's header carries the code only
// with SI_IMPLEMENTATION; the char flavour needs no conversion.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

namespace scales {

namespace fs = std::filesystem;

namespace {

constexpr const char* Context = "TCalibrationProfile";

TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args = {})
{
    return TCalibrationMessage(Context, source, std::move(args));
}

TCalibrationMessage Plain(std::string text)
{
    return TCalibrationMessage::Plain(std::move(text));
}

TCalibrationMessage PathText(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return Plain(Printable(std::string(text.begin(), text.end())));
}

std::string Trimmed(std::string text)
{
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    return text.substr(first);
}

// The values of one profile's text, each error naming the profile.
class TProfileReader {
public:
    TProfileReader(const std::string& text, std::string name) : FName(std::move(name))
    {
        FIni.SetUnicode(true);
        FIni.SetMultiKey(false);
        if (FIni.LoadData(text) < 0)
            Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”不是 INI 文本"), {Plain(FName)}));
    }

    // Without a comment after " ;" and blanks around it.
    std::optional<std::string> Value(const char* section, const char* key) const
    {
        const char* raw = FIni.GetValue(section, key, nullptr);
        if (!raw)
            return std::nullopt;
        std::string v = raw;
        for (std::size_t at = v.find(';'); at != std::string::npos; at = v.find(';', at + 1)) {
            if (at > 0 && (v[at - 1] == ' ' || v[at - 1] == '\t')) {
                v.erase(at);
                break;
            }
        }
        return Trimmed(v);
    }

    std::optional<std::int64_t> Integer(const char* section, const char* key, std::int64_t low, std::int64_t high,
                                        bool bRequired = true) const
    {
        const std::optional<std::string> v = Value(section, key);
        if (!v) {
            if (bRequired)
                Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”缺少 %2"), {Plain(FName), Plain(key)}));
            return std::nullopt;
        }
        const std::optional<std::int64_t> n = Parse(*v, low, high);
        if (!n)
            Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：%2=%3 不是 %4 到 %5 之间的整数"),
                         {Plain(FName), Plain(key), Plain(Printable(*v)), TCalibrationMessage::Number(low),
                          TCalibrationMessage::Number(high)}));
        return n;
    }

    static std::optional<std::int64_t> Parse(const std::string& text, std::int64_t low, std::int64_t high)
    {
        if (text.empty())
            return std::nullopt;
        const std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (at == text.size() || text.size() - at > 18 ||
            !std::all_of(text.begin() + std::ptrdiff_t(at), text.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        const std::int64_t n = std::stoll(text);
        if (n < low || n > high)
            return std::nullopt;
        return n;
    }

    [[noreturn]] void Fail(const TCalibrationMessage& m) const { throw ECalibrationError(m); }
    // An error of the values themselves, inside the profile's name.
    [[noreturn]] void Fail(const ECalibrationError& e) const
    {
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：%2"), {Plain(FName), e.Message()}));
    }

    const std::string& Name() const { return FName; }

private:
    CSimpleIniA FIni;
    std::string FName;
};

fs::path NamePath(const std::string& name)
{
    return fs::path(std::u8string(name.begin(), name.end()) + u8".ini");
}

}  // namespace

std::optional<TCalibrationMessage> TCalibrationProfile::CheckName(const std::string& name)
{
    const TTextRule rule{Message(SCALES_TR_NOOP("TCalibrationProfile", "配置名称")), 64, true, false};
    if (auto fault = CheckText(name, rule))
        return fault;
    if (name.find('/') != std::string::npos)
        return Message(SCALES_TR_NOOP("TCalibrationProfile", "配置名称不能含有“/”"));
    if (name.front() == '.')
        return Message(SCALES_TR_NOOP("TCalibrationProfile", "配置名称不能以“.”开头"));
    return std::nullopt;
}

std::optional<TCalibrationMessage> TCalibrationProfile::Check() const
{
    if (auto fault = CheckName(Name))
        return fault;
    for (const auto& [text, name] : {std::pair{&Maker, SCALES_TR_NOOP("TCalibrationProfile", "制造商")},
                                     std::pair{&Model, SCALES_TR_NOOP("TCalibrationProfile", "型号")}})
    {
        if (auto fault = CheckText(*text, {Message(name), 64, false, false}))
            return fault;
        // What the INI text could not give back: a comment's mark, blanks at the ends.
        if (text->find(';') != std::string::npos || *text != Trimmed(*text))
            return Message(SCALES_TR_NOOP("TCalibrationProfile", "%1不能含有“;”，也不能以空格开头或结尾"), {Message(name)});
    }
    try {
        return Setup().Check();
    } catch (const ECalibrationError& e) {
        return e.Message();
    }
}

TTestPlan TCalibrationProfile::Plan() const
{
    if (Loads.empty())
        return TTestPlan::Default(Range, Class, bRepeatability, bEccentricity);
    return TTestPlan::FromLoads(Range, Loads, bRepeatability, bEccentricity);
}

TCalibrationSetup TCalibrationProfile::Setup(TVerificationKind kind) const
{
    TCalibrationSetup s;
    s.Range = Range;
    s.Filter = Filter;
    s.Protocol = Protocol;
    s.Class = Class;
    s.Kind = kind;
    s.TestWeight = TestWeight;
    s.Plan = Plan();
    return s;
}

fs::path TCalibrationProfile::FileFor(const fs::path& folder, const std::string& name)
{
    if (auto fault = CheckName(name))
        throw ECalibrationError(*fault);
    return folder / NamePath(name);
}

std::string TCalibrationProfile::IniText() const
{
    std::ostringstream out;
    out << "[PROFILE]\nNAME=" << Name << "\n";
    if (Range.IsPreset())
        out << "PRESET=" << Range.PresetIndex() << "\n";
    else
        out << "DIVISION=" << Range.FirstE() << "\n";
    out << "CAPACITY=" << Range.Max() << "\nFILTER=" << Filter << "\nPROTOCOL=" << Protocol
        << "\nCLASS=" << ClassName(Class) << "\nTESTWEIGHT=" << TestWeight << "\n";
    if (!Maker.empty())
        out << "MAKER=" << Maker << "\n";
    if (!Model.empty())
        out << "TYPE=" << Model << "\n";
    out << "[PLAN]\nLOADS=";
    for (std::size_t i = 0; i < Loads.size(); ++i)
        out << (i ? "," : "") << Loads[i];
    out << "\nREPEATABILITY=" << (bRepeatability ? 1 : 0) << "\nECCENTRICITY=" << (bEccentricity ? 1 : 0) << "\n";
    if (bChangePoint)
        out << "CHANGEPOINT=1\n";
    return out.str();
}

TCalibrationProfile TCalibrationProfile::FromIniText(const std::string& text, const std::string& name)
{
    const TProfileReader in(text, name);
    TCalibrationProfile p;
    p.Name = name;
    try {
        const auto division = in.Integer("PROFILE", "DIVISION", 1, 0xFFFF, false);
        const auto preset = in.Integer("PROFILE", "PRESET", 0, TScaleRange::PresetCount - 1, false);
        if (division && preset)
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：DIVISION 与 PRESET 只能有一个"), {Plain(name)}));
        if (!division && !preset)
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”缺少 DIVISION 或 PRESET"), {Plain(name)}));
        const auto capacity = in.Integer("PROFILE", "CAPACITY", 1, 0x7FFFFFFF, !preset);
        if (preset) {
            p.Range = TScaleRange::Preset(*preset);
            if (capacity && *capacity != p.Range.Max())
                in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：CAPACITY=%2 不是 PRESET=%3 的最大秤量 %4"),
                                {Plain(name), TCalibrationMessage::Number(*capacity), TCalibrationMessage::Number(*preset),
                                 TCalibrationMessage::Number(p.Range.Max())}));
        } else {
            p.Range = TScaleRange::Single(*division, *capacity);
        }
        p.Filter = std::int32_t(*in.Integer("PROFILE", "FILTER", 0, 9));
        p.Protocol = std::int32_t(*in.Integer("PROFILE", "PROTOCOL", 0, 16));
        const std::optional<std::string> cls = in.Value("PROFILE", "CLASS");
        if (!cls)
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”缺少 %2"), {Plain(name), Plain("CLASS")}));
        if (*cls != "III" && *cls != "IIII")
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：CLASS=%2 应为 III 或 IIII"),
                            {Plain(name), Plain(Printable(*cls))}));
        p.Class = *cls == "III" ? TAccuracyClass::III : TAccuracyClass::IIII;
        p.TestWeight = *in.Integer("PROFILE", "TESTWEIGHT", 1, p.Range.Max());

        if (const std::optional<std::string> loads = in.Value("PLAN", "LOADS"); loads && !loads->empty()) {
            std::istringstream items(*loads);
            for (std::string item; std::getline(items, item, ',');) {
                const std::string t = Trimmed(item);
                const auto load = TProfileReader::Parse(t, 0, p.Range.Limit());
                if (!load)
                    in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：LOADS 中的“%2”不是 0 到 %3 g 之间的整克数"),
                                    {Plain(name), Plain(Printable(t)), TCalibrationMessage::Number(p.Range.Limit())}));
                p.Loads.push_back(*load);
            }
            if (loads->back() == ',')
                in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：LOADS 中的“%2”不是 0 到 %3 g 之间的整克数"),
                                {Plain(name), Plain(""), TCalibrationMessage::Number(p.Range.Limit())}));
        }
        p.bRepeatability = in.Integer("PLAN", "REPEATABILITY", 0, 1, false).value_or(0) == 1;
        p.bEccentricity = in.Integer("PLAN", "ECCENTRICITY", 0, 1, false).value_or(0) == 1;
        p.bChangePoint = in.Integer("PLAN", "CHANGEPOINT", 0, 1, false).value_or(0) == 1;
        p.Maker = in.Value("PROFILE", "MAKER").value_or("");
        p.Model = in.Value("PROFILE", "TYPE").value_or("");
    } catch (const ECalibrationError& e) {
        // Faults found by the range and the plan get the profile's name;
        // the reader's own have it already.
        if (e.Message().Context() && std::string(e.Message().Context()) == Context)
            throw;
        in.Fail(e);
    }
    return p;
}

void TCalibrationProfile::Save(const fs::path& folder) const
{
    if (auto fault = Check())
        throw ECalibrationError(*fault);
    const fs::path file = FileFor(folder, Name);
    const fs::path temporary = folder / NamePath("." + Name + "." + NewUuid().substr(0, 8));
    const auto failed = [&] {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "无法写入配置文件 %1"), {PathText(file)}));
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string text = IniText();
        out.write(text.data(), std::streamsize(text.size()));
        out.close();
        if (!out)
            throw failed();
    }
    fs::rename(temporary, file, ec);
    if (ec)
        throw failed();
}

TCalibrationProfile TCalibrationProfile::Load(const fs::path& folder, const std::string& name)
{
    const fs::path file = FileFor(folder, name);
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "没有名为“%1”的配置"), {Plain(name)}));
    // A FIFO or a device would block the read or never end.
    const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(file, ec) : 0;
    if (!fs::is_regular_file(status) || ec || size > MaxFileSize)
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "%1 不是配置文件"), {PathText(file)}));
    std::ifstream in(file, std::ios::binary);
    std::string text(std::size_t(size), '\0');
    in.read(text.data(), std::streamsize(size));
    if (!in)
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "无法读取配置文件 %1"), {PathText(file)}));
    return FromIniText(text, name);
}

std::vector<std::string> TCalibrationProfile::List(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".ini" || !it->is_regular_file(ec))
            continue;
        const std::u8string stem = p.stem().u8string();
        std::string name(stem.begin(), stem.end());
        if (!CheckName(name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void TCalibrationProfile::Remove(const fs::path& folder, const std::string& name)
{
    const fs::path file = FileFor(folder, name);
    std::error_code ec;
    if (!fs::remove(file, ec) || ec)
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "无法删除配置文件 %1"), {PathText(file)}));
}

}  // namespace scales
