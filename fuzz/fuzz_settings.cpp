// iap.ini: read, write the two values, read again. What was written reads
// back; everything else the reader sees stays; every other line of the file
// is kept byte for byte; writing the same values again changes nothing.
#include "FuzzCheck.h"
#include "Settings.h"

#include <QByteArray>

#include <map>
#include <string>
#include <utility>
#include <vector>

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

// Lowers only ASCII A to Z and leaves every other byte, UTF-8 included, as it is, so
// "COMMUNICATION" and "Communication" fold to one map key.
std::string Folded(const char* s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Everything the reader sees but the two values the writer sets.
std::map<std::pair<std::string, std::string>, std::string> OtherValues(const QByteArray& text)
{
    CSimpleIniA ini;
    FUZZ_CHECK(ini.LoadData(text.constData(), std::size_t(text.size())) >= 0);
    std::map<std::pair<std::string, std::string>, std::string> out;
    CSimpleIniA::TNamesDepend sections, keys;
    ini.GetAllSections(sections);
    for (const auto& s : sections) {
        const std::string section = Folded(s.pItem);
        // Every other section gets a marker entry, so a section with no keys still has to survive
        // the write; the communication section is left out because the writer may add it.
        if (section != "communication")
            out[{section, "<section>"}] = "";
        ini.GetAllKeys(s.pItem, keys);
        for (const auto& k : keys) {
            const std::string key = Folded(k.pItem);
            // Only these two keys of the communication section are the writer's to change; any
            // other key there still has to come back with its value.
            if (section == "communication" && (key == "com" || key == "baudrate"))
                continue;
            out[{section, key}] = ini.GetValue(s.pItem, k.pItem, "");
        }
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value a write is expected to leave: CR, LF and NUL are dropped, then spaces and tabs are
// trimmed from both ends, so " CO\nM3\t" becomes "COM3".
QByteArray AsWritten(QByteArray v)
{
    v.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    while (!v.isEmpty() && IsBlank(v.front()))
        v.remove(0, 1);
    while (!v.isEmpty() && IsBlank(v.back()))
        v.chop(1);
    return v;
}

struct TLine {
    QByteArrayView Body, Eol;
};

// The lines before the first NUL, each with its own break.
std::vector<TLine> Lines(QByteArrayView text)
{
    std::vector<TLine> out;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < text.size())
            next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
        out.push_back({text.sliced(pos, end - pos), text.sliced(end, next - end)});
        pos = next;
    }
    return out;
}

// Blanks before the key and between the key and '=' are ignored and case is not, so "  baudrate
// \t= 9600" counts.
bool StartsWithKey(QByteArrayView body)
{
    while (!body.isEmpty() && IsBlank(body.front()))
        body = body.sliced(1);
    const qsizetype eq = body.indexOf('=');
    if (eq < 0)
        return false;
    QByteArrayView key = body.first(eq);
    while (!key.isEmpty() && IsBlank(key.back()))
        key.chop(1);
    return key.compare("COM", Qt::CaseInsensitive) == 0 || key.compare("BAUDRATE", Qt::CaseInsensitive) == 0;
}

// `after` is `before` with at most two COM/BAUDRATE values changed in place,
// at most four lines added (the section header, the two keys, the line that
// closes a lone '['), and a break added to the last line.
void CheckLinesKept(const QByteArray& before, const QByteArray& after)
{
    // A UTF-8 BOM is split off before the lines, and everything from the first NUL on is kept
    // whole as a tail.
    auto split = [](const QByteArray& t) {
        qsizetype limit = t.indexOf('\0');
        if (limit < 0)
            limit = t.size();
        const qsizetype bom = t.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        return std::tuple(QByteArrayView(t).first(bom), Lines(QByteArrayView(t).sliced(bom, limit - bom)),
                          QByteArrayView(t).sliced(limit));
    };
    const auto [bomIn, in, tailIn] = split(before);
    const auto [bomOut, out, tailOut] = split(after);
    FUZZ_CHECK(bomIn == bomOut && tailIn == tailOut);

    // Only these exact forms may appear as new lines, in upper case as the writer emits them.
    auto added = [](const TLine& l) {
        return l.Body == "[COMMUNICATION]" || l.Body == ";" || l.Body.startsWith("COM=") || l.Body.startsWith("BAUDRATE=");
    };
    int changed = 0, inserted = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < in.size();) {
        FUZZ_CHECK(j < out.size());
        const bool last = i + 1 == in.size();
        // Only the last input line may gain a break it did not have.
        const bool eolKept = in[i].Eol == out[j].Eol || (last && in[i].Eol.isEmpty());
        if (in[i].Body == out[j].Body && eolKept) {
            ++i, ++j;
        } else if (eolKept && StartsWithKey(in[i].Body) &&
                   in[i].Body.first(in[i].Body.indexOf('=') + 1) == out[j].Body.first(std::min(out[j].Body.size(), in[i].Body.indexOf('=') + 1))) {
            ++changed, ++i, ++j;
        } else {
            // Any other difference must be an inserted line, which advances only the output side.
            FUZZ_CHECK(added(out[j]));
            ++inserted, ++j;
        }
    }
    for (; j < out.size(); ++j, ++inserted)
        FUZZ_CHECK(added(out[j]));
    FUZZ_CHECK(changed <= 2 && inserted <= 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Two length bytes, the port text, the baud text, then the file.
    if (size > 1 << 16)
        return 0;
    QByteArray com = "COM3", baud = "9600";
    std::size_t at = 0;
    if (size >= 2) {
        // Each length is capped to the bytes that are left: with size 10, data[0] = 30 and data[1]
        // = 25, comLen is 6, baudLen is 1, and the file is the last byte.
        const std::size_t comLen = std::min<std::size_t>(data[0] % 24, size - 2);
        const std::size_t baudLen = std::min<std::size_t>(data[1] % 12, size - 2 - comLen);
        com = QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(comLen));
        baud = QByteArray(reinterpret_cast<const char*>(data + 2 + comLen), qsizetype(baudLen));
        at = 2 + comLen + baudLen;
    }
    const QByteArray text(reinterpret_cast<const char*>(data + at), qsizetype(size - at));

    const std::optional<TStartupSettings> before = SettingsFromText(text);
    // The reader has to accept any text at all.
    FUZZ_CHECK(before);
    const QByteArray written = SetCommSettings(text, com, baud);
    const std::optional<TStartupSettings> after = SettingsFromText(written);
    FUZZ_CHECK(after);

    FUZZ_CHECK(after->Com == QString::fromUtf8(AsWritten(com)));
    FUZZ_CHECK(after->BaudRate == QString::fromUtf8(AsWritten(baud)));
    FUZZ_CHECK(after->Language == before->Language && after->CalPassword == before->CalPassword);
    FUZZ_CHECK(OtherValues(written) == OtherValues(text));
    CheckLinesKept(text, written);
    // A second write of the same values has to leave the bytes unchanged.
    FUZZ_CHECK(SetCommSettings(written, com, baud) == written);
    return 0;
}
