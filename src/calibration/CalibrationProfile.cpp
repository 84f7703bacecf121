/*
 * Reads and writes calibration profiles as INI text and as NAME.ini files in a folder, checking
 * every value on the way in and out. TProfileReader wraps a SimpleIni document and turns a missing
 * or out-of-range value into an ECalibrationError that names the profile. ReadSettings uses it for
 * the module settings, and FromIniText and SettingsFromIniText build on ReadSettings. IniText
 * writes the keys FromIniText reads back. FileFor validates a name before it becomes a path, and
 * Save, Load and Remove all go through it.
 */
#include "CalibrationProfile.h"

#include "Digest.h"
#include "IniFile.h"
#include "IntegerText.h"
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

// Tags every message built in this file; the catch blocks in SettingsFromIniText and FromIniText
// compare a caught message's context with it to tell their own errors, which already name the
// profile, from errors raised elsewhere.
constexpr const char* Context = "TCalibrationProfile";

TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args = {})
{
    return TCalibrationMessage(Context, source, std::move(args));
}

TCalibrationMessage Plain(std::string text)
{
    return TCalibrationMessage::Plain(std::move(text));
}

// The path's UTF-8 bytes pass through Printable before they go into a message.
TCalibrationMessage PathText(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return Plain(Printable(std::string(text.begin(), text.end())));
}

// The values of one profile's text, each error naming the profile.
class TProfileReader {
public:
    // The constructor throws when the text does not parse, so a reader that exists always holds a
    // loaded document. With multi-key off, a key repeated in a section yields one value rather
    // than several.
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
        // A null default makes a missing key distinguishable from an empty value.
        const char* raw = FIni.GetValue(section, key, nullptr);
        if (!raw)
            return std::nullopt;
        return IniValue(raw);
    }

    // A missing required key throws; a missing optional key gives nullopt. A present value that
    // fails Parse always throws and quotes the printable raw value with low and high, so an
    // optional key cannot silently fall back to its default.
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

    // The number rule of the operator's boxes, on the value without the
    // blanks around it, then the range.
    static std::optional<std::int64_t> Parse(const std::string& text, std::int64_t low, std::int64_t high)
    {
        // The parsed value is 32 bits wide, then checked against the 64-bit bounds. For example,
        // with low 1 and high 50, " 7 " gives 7, while "0" and "x" give nullopt.
        const std::optional<std::int32_t> n = ParseIntegerTrimmed(text);
        if (!n || *n < low || *n > high)
            return std::nullopt;
        return *n;
    }

    // A module setting, in the range the command table gives it.
    std::optional<std::int32_t> Setting(const char* key, TModuleCommand command) const
    {
        // Every module setting is optional here; ReadSettings decides which ones a full profile
        // must have.
        const TCommandSpec& entry = CommandSpec(command);
        const auto n = Integer("PROFILE", key, entry.Low, entry.High, false);
        return n ? std::optional<std::int32_t>(std::int32_t(*n)) : std::nullopt;
    }

    // Being noreturn lets callers end a path with Fail and nothing after it, as the catch blocks
    // below do.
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

// Going through u8string makes the path read the name as UTF-8 whatever the locale. "Batch 2412"
// becomes "Batch 2412.ini".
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
    // A "/" would let the name reach outside the profiles folder.
    if (name.find('/') != std::string::npos)
        return Message(SCALES_TR_NOOP("TCalibrationProfile", "配置名称不能含有“/”"));
    // front() comes after CheckText in this order. A leading "." would give a hidden file, such as
    // "..ini" for the name ".".
    if (name.front() == '.')
        return Message(SCALES_TR_NOOP("TCalibrationProfile", "配置名称不能以“.”开头"));
    return std::nullopt;
}

// The order is name, maker, model, then the setup built from the profile. The first fault is
// returned.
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
        if (text->find(';') != std::string::npos || *text != IniTrimmed(*text))
            return Message(SCALES_TR_NOOP("TCalibrationProfile", "%1不能含有“;”，也不能以空格开头或结尾"), {Message(name)});
    }
    try {
        // Building the setup or its plan can throw, and the catch turns that into a returned
        // message, so Check reports faults rather than throwing them.
        return Setup().Check();
    } catch (const ECalibrationError& e) {
        return e.Message();
    }
}

// With no loads, the default plan comes from the range and the class. Otherwise the loads are used
// as given, and the class plays no part.
TTestPlan TCalibrationProfile::Plan() const
{
    if (Loads.empty())
        return TTestPlan::Default(Range, Class, bRepeatability, bEccentricity);
    return TTestPlan::FromLoads(Range, Loads, bRepeatability, bEccentricity);
}

// The plan is rebuilt on every call, so changes to Loads or Range are always reflected.
TCalibrationSetup TCalibrationProfile::Setup(TVerificationKind kind) const
{
    TCalibrationSetup s;
    s.Range = Range;
    s.Filter = Filter;
    s.Protocol = Protocol;
    s.Class = Class;
    s.Kind = kind;
    s.TestWeight = TestWeight;
    s.SpanBandPercent = SpanBandPercent;
    s.bChangePoint = bChangePoint;
    s.Plan = Plan();
    return s;
}

// The name is checked before it is joined to the folder, so a rejected name never becomes a path.
// The thrown error is CheckName's own message.
fs::path TCalibrationProfile::FileFor(const fs::path& folder, const std::string& name)
{
    if (auto fault = CheckName(name))
        throw ECalibrationError(*fault);
    return folder / NamePath(name);
}

// NAME is written for people only: FromIniText takes the name from its caller and never reads this
// key. Keys left out here (SPANBAND at its default, an empty MAKER or TYPE, CHANGEPOINT off) read
// back as exactly those values.
std::string TCalibrationProfile::IniText() const
{
    std::ostringstream out;
    out << "[PROFILE]\nNAME=" << Name << "\n";
    // A preset brings its own capacity; a CAPACITY line would tempt a
    // reader to send it, which ends the preset.
    if (Range.IsPreset())
        out << "PRESET=" << Range.PresetIndex() << "\n";
    else
        out << "DIVISION=" << Range.FirstE() << "\nCAPACITY=" << Range.Max() << "\n";
    // CLASS must read back as exactly III or IIII, or FromIniText rejects the file.
    out << "FILTER=" << Filter << "\nPROTOCOL=" << Protocol
        << "\nCLASS=" << ClassName(Class) << "\nTESTWEIGHT=" << TestWeight << "\n";
    if (SpanBandPercent != TCalibrationGuards::DefaultSpanBandPercent)
        out << "SPANBAND=" << SpanBandPercent << "\n";
    if (!Maker.empty())
        out << "MAKER=" << Maker << "\n";
    if (!Model.empty())
        out << "TYPE=" << Model << "\n";
    // LOADS is always written. With loads {0,100,0} the line is "LOADS=0,100,0"; with none it is
    // "LOADS=", which reads back as the default plan.
    out << "[PLAN]\nLOADS=";
    for (std::size_t i = 0; i < Loads.size(); ++i)
        out << (i ? "," : "") << Loads[i];
    out << "\nREPEATABILITY=" << (bRepeatability ? 1 : 0) << "\nECCENTRICITY=" << (bEccentricity ? 1 : 0) << "\n";
    if (bChangePoint)
        out << "CHANGEPOINT=1\n";
    return out.str();
}

namespace {

// The module settings of a profile, each in its command's range: DIVISION
// or PRESET, CAPACITY (with a preset only its own Max, which is not sent),
// FILTER, PROTOCOL. bFull: DIVISION or PRESET, and CAPACITY with DIVISION,
// must be there.
TModuleSettings ReadSettings(const TProfileReader& in, bool bFull)
{
    // DIVISION and PRESET are mutually exclusive. With bFull, one of them is required, and
    // DIVISION also needs CAPACITY.
    const std::string& name = in.Name();
    TModuleSettings s;
    s.Division = in.Setting("DIVISION", TModuleCommand::SetDivision);
    s.Preset = in.Setting("PRESET", TModuleCommand::SetPreset);
    if (s.Division && s.Preset)
        in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：DIVISION 与 PRESET 只能有一个"), {Plain(name)}));
    if (bFull && !s.Division && !s.Preset)
        in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”缺少 DIVISION 或 PRESET"), {Plain(name)}));
    s.Capacity = in.Setting("CAPACITY", TModuleCommand::SetCapacity);
    if (bFull && s.Division && !s.Capacity)
        in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”缺少 %2"), {Plain(name), Plain("CAPACITY")}));
    // A preset fixes its own capacity. If its Max is M, then CAPACITY=M is accepted and dropped,
    // and any other value fails. Capacity is then cleared so it is never sent alongside the
    // preset.
    if (s.Preset) {
        const std::int64_t max = TScaleRange::Preset(*s.Preset).Max();
        if (s.Capacity && *s.Capacity != max)
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：CAPACITY=%2 不是 PRESET=%3 的最大秤量 %4"),
                            {Plain(name), TCalibrationMessage::Number(*s.Capacity), TCalibrationMessage::Number(*s.Preset),
                             TCalibrationMessage::Number(max)}));
        s.Capacity.reset();
    }
    s.Filter = in.Setting("FILTER", TModuleCommand::SetFilter);
    s.Protocol = in.Setting("PROTOCOL", TModuleCommand::SetProtocol);
    return s;
}

}  // namespace

TModuleSettings TCalibrationProfile::Settings() const
{
    return SetupSettings(Range, Filter, Protocol);
}

// Unlike FromIniText, every setting may be missing, but an empty result is refused. The
// constructor runs outside the try, because its error already names the profile.
TModuleSettings TCalibrationProfile::SettingsFromIniText(const std::string& text, const std::string& name)
{
    const TProfileReader in(text, name);
    try {
        const TModuleSettings s = ReadSettings(in, false);
        if (!s.Division && !s.Preset && !s.Capacity && !s.Filter && !s.Protocol)
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile",
                                           "配置“%1”没有设置 DIVISION、PRESET、CAPACITY、FILTER、PROTOCOL 中的任何一项"),
                            {Plain(name)}));
        return s;
    } catch (const ECalibrationError& e) {
        // Errors raised in this file pass through unchanged. Others, such as those from
        // TScaleRange, are wrapped with the profile's name. The function has no return after
        // in.Fail because Fail is noreturn.
        if (e.Message().Context() && std::string(e.Message().Context()) == Context)
            throw;
        in.Fail(e);
    }
}

TCalibrationProfile TCalibrationProfile::FromIniText(const std::string& text, const std::string& name)
{
    const TProfileReader in(text, name);
    TCalibrationProfile p;
    p.Name = name;
    try {
        const TModuleSettings s = ReadSettings(in, true);
        // ReadSettings with bFull guarantees PRESET, or DIVISION and CAPACITY together, so these
        // dereferences hold. TScaleRange::Single may itself throw; the catch below wraps that.
        p.Range = s.Preset ? TScaleRange::Preset(*s.Preset) : TScaleRange::Single(*s.Division, *s.Capacity);
        if (!s.Filter)
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”缺少 %2"), {Plain(name), Plain("FILTER")}));
        if (!s.Protocol)
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”缺少 %2"), {Plain(name), Plain("PROTOCOL")}));
        p.Filter = *s.Filter;
        p.Protocol = *s.Protocol;
        const std::optional<std::string> cls = in.Value("PROFILE", "CLASS");
        if (!cls)
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”缺少 %2"), {Plain(name), Plain("CLASS")}));
        // The comparison is exact, so "iii" or "III " (spaces inside the trimmed value aside)
        // fails.
        if (*cls != "III" && *cls != "IIII")
            in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：CLASS=%2 应为 III 或 IIII"),
                            {Plain(name), Plain(Printable(*cls))}));
        p.Class = *cls == "III" ? TAccuracyClass::III : TAccuracyClass::IIII;
        // TESTWEIGHT is required, so Integer either returns a value or throws, and the dereference
        // holds. Its upper bound is the range's Max, which is why the range is set first.
        p.TestWeight = *in.Integer("PROFILE", "TESTWEIGHT", 1, p.Range.Max());
        // SPANBAND is optional. A missing key takes the default; a present value outside 1 to
        // MaxSpanBandPercent throws.
        p.SpanBandPercent = std::int32_t(in.Integer("PROFILE", "SPANBAND", 1, TCalibrationGuards::MaxSpanBandPercent, false)
                                             .value_or(TCalibrationGuards::DefaultSpanBandPercent));

        // Each comma-separated item is trimmed and must be whole grams from 0 to the range's
        // Limit. "0, 100 ,0" gives {0,100,0}; "0,,100" fails on the empty middle item.
        if (const std::optional<std::string> loads = in.Value("PLAN", "LOADS"); loads && !loads->empty()) {
            std::istringstream items(*loads);
            for (std::string item; std::getline(items, item, ',');) {
                const std::string t = IniTrimmed(item);
                const auto load = TProfileReader::Parse(t, 0, p.Range.Limit());
                if (!load)
                    in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：LOADS 中的“%2”不是 0 到 %3 g 之间的整克数"),
                                    {Plain(name), Plain(Printable(t)), TCalibrationMessage::Number(p.Range.Limit())}));
                p.Loads.push_back(*load);
            }
            // getline yields no item after a final comma, so "0,100," would otherwise pass as
            // {0,100}. This check reports it with an empty item. The value is already trimmed and
            // non-empty, so back() is its last real character.
            if (loads->back() == ',')
                in.Fail(Message(SCALES_TR_NOOP("TCalibrationProfile", "配置“%1”：LOADS 中的“%2”不是 0 到 %3 g 之间的整克数"),
                                {Plain(name), Plain(""), TCalibrationMessage::Number(p.Range.Limit())}));
        }
        // These flags are optional and default to off. Only 0 or 1 is allowed, so "2" throws
        // instead of reading as off.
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

// Check runs before anything is written, so a profile with a fault never reaches disk. FileFor
// then checks the name again on the way to the path.
void TCalibrationProfile::Save(const fs::path& folder) const
{
    if (auto fault = Check())
        throw ECalibrationError(*fault);
    const fs::path file = FileFor(folder, Name);
    if (!WriteWholeFile(file, IniText()))
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "无法写入配置文件 %1"), {PathText(file)}));
}

std::string TCalibrationProfile::ReadFileText(const fs::path& file)
{
    std::error_code ec;
    // A status that cannot be read counts as missing, the same as a file that does not exist.
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "没有配置文件 %1"), {PathText(file)}));
    // A FIFO or a device would block the read or never end: refused by
    // what it is, before it is opened.
    switch (status.type()) {
    case fs::file_type::regular:
        break;
    case fs::file_type::directory:
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "%1 是文件夹，不是配置文件"), {PathText(file)}));
    case fs::file_type::fifo:
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "%1 是 FIFO，不是配置文件"), {PathText(file)}));
    case fs::file_type::character:
    case fs::file_type::block:
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "%1 是设备，不是配置文件"), {PathText(file)}));
    default:
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "%1 不是配置文件"), {PathText(file)}));
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "无法读取配置文件 %1"), {PathText(file)}));
    // With MaxFileSize at 65536, the message states 65536 / 1024 = 64 KiB.
    if (size > MaxFileSize)
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "%1 大于 %2 KiB，不是配置文件"),
                                        {PathText(file), TCalibrationMessage::Number(MaxFileSize / 1024)}));
    std::ifstream in(file, std::ios::binary);
    // The buffer is sized from the earlier size. If the file shrinks before the read, the stream
    // fails and the error below is thrown. If it grows, only the first size bytes are read.
    std::string text(std::size_t(size), '\0');
    in.read(text.data(), std::streamsize(size));
    if (!in)
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "无法读取配置文件 %1"), {PathText(file)}));
    return text;
}

// A missing file is reported by profile name rather than by path. The text is then parsed under
// the name asked for, not the NAME inside the file.
TCalibrationProfile TCalibrationProfile::Load(const fs::path& folder, const std::string& name)
{
    const fs::path file = FileFor(folder, name);
    std::error_code ec;
    if (!fs::exists(fs::status(file, ec)))
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "没有名为“%1”的配置"), {Plain(name)}));
    return FromIniText(ReadFileText(file), name);
}

std::string TCalibrationProfile::NameOfFile(const fs::path& file)
{
    // stem() drops only the last extension, so "a.b.ini" gives "a.b". The bytes are copied
    // unchanged and not checked.
    const std::u8string stem = file.stem().u8string();
    return std::string(stem.begin(), stem.end());
}

std::vector<std::string> TCalibrationProfile::List(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // Any directory error, including a missing folder at construction, ends the loop quietly with
    // the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // The extension match is case-sensitive, so "X.INI" is skipped. Files whose stems fail
        // CheckName are skipped as well, so List only returns names that Load would accept.
        if (p.extension() != ".ini" || !it->is_regular_file(ec))
            continue;
        const std::u8string stem = p.stem().u8string();
        std::string name(stem.begin(), stem.end());
        if (!CheckName(name))
            names.push_back(std::move(name));
    }
    // The sort is bytewise by std::string order.
    std::sort(names.begin(), names.end());
    return names;
}

void TCalibrationProfile::Remove(const fs::path& folder, const std::string& name)
{
    const fs::path file = FileFor(folder, name);
    std::error_code ec;
    // fs::remove returns false when nothing was there, so removing a profile that does not exist
    // throws too.
    if (!fs::remove(file, ec) || ec)
        throw ECalibrationError(Message(SCALES_TR_NOOP("TCalibrationProfile", "无法删除配置文件 %1"), {PathText(file)}));
}

}  // namespace scales
