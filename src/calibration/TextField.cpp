/*
 * Checks text fields against a TTextRule in a fixed order: valid UTF-8, required, length in code
 * points, no noncharacter or byte-order mark, and no control character. The first fault is
 * returned as a message naming the field and, where it applies, the character's one-based
 * position. The four rule factories fix each record field's name, limit, and whether it may be
 * empty or span lines. Printable instead keeps text, replacing bytes that start no UTF-8 character
 * and control characters with U+FFFD.
 */
#include "TextField.h"

#include "JsonValue.h"

namespace scales {

namespace {

constexpr const char* Context = "TCalibrationRecord";

TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args)
{
    return TCalibrationMessage(Context, source, std::move(args));
}

// "U+FFFE".
std::string CodePointName(char32_t c)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string digits;
    // The hex digits are built from the least significant end. 0xFFFE gives "FFFE", and zero
    // yields no digits and is padded to "0000".
    for (char32_t v = c; v; v >>= 4)
        digits.insert(digits.begin(), Hex[v & 0xF]);
    while (digits.size() < 4)
        digits.insert(digits.begin(), '0');
    return "U+" + digits;
}

}  // namespace

std::optional<TCalibrationMessage> CheckText(std::string_view text, const TTextRule& rule)
{
    if (!IsValidUtf8(text))
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "%1不是有效的 UTF-8 文本"), {rule.Name});
    if (text.empty() && rule.bRequired)
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "%1不能为空"), {rule.Name});
    // This counts code points, not bytes, so a three-byte character counts once against MaxChars.
    const std::size_t chars = CodePointCount(text);
    if (chars > rule.MaxChars)
        return Message(SCALES_TR_NOOP("TCalibrationRecord", "%1最多 %2 个字符，现有 %3 个"),
                       {rule.Name, TCalibrationMessage::Number((long long)rule.MaxChars),
                        TCalibrationMessage::Number((long long)chars)});
    // Noncharacters and the byte-order mark are no text: SQLite's and Qt's
    // UTF-16 conversions change or drop them, so a record holding one would
    // not read back as it was signed.
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 0;
        // n receives the sequence length, and the text was already found valid. at is the
        // one-based index of this character.
        const char32_t c = Utf8CodePointAt(text, i, n);
        ++at;
        i += n;
        if (c == 0xFEFF)
            return Message(SCALES_TR_NOOP("TCalibrationRecord", "%1在第 %2 个字符处含有字节顺序标记（U+FEFF）"),
                           {rule.Name, TCalibrationMessage::Number((long long)at)});
        // The second test catches the last two code points of every plane: for U+1FFFF, 0x1FFFF &
        // 0xFFFE is 0xFFFE.
        if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
            return Message(SCALES_TR_NOOP("TCalibrationRecord", "%1在第 %2 个字符处含有非字符（%3）"),
                           {rule.Name, TCalibrationMessage::Number((long long)at),
                            TCalibrationMessage::Plain(CodePointName(c))});
    }
    std::size_t position = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Only lead bytes advance position, so it holds the one-based character index of the
        // current byte.
        if ((b & 0xC0) != 0x80)
            ++position;
        // Line feed and tab pass only with bMultiLine; a carriage return and every other C0 byte
        // are always refused.
        const bool c0 = b < 0x20 && !(rule.bMultiLine && (b == '\n' || b == '\t'));
        // C1 controls U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F. Because the
        // text is valid UTF-8, the next byte is at least 0x80.
        const bool c1 = b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c0 || b == 0x7F || c1)
            return Message(SCALES_TR_NOOP("TCalibrationRecord", "%1在第 %2 个字符处含有控制字符"),
                           {rule.Name, TCalibrationMessage::Number((long long)position)});
    }
    return std::nullopt;
}

TTextRule SerialRule()
{
    return {TCalibrationMessage(Context, SCALES_TR_NOOP("TCalibrationRecord", "序列号")), 64, true, false};
}

TTextRule OperatorRule()
{
    return {TCalibrationMessage(Context, SCALES_TR_NOOP("TCalibrationRecord", "操作员")), 64, false, false};
}

TTextRule StationRule()
{
    return {TCalibrationMessage(Context, SCALES_TR_NOOP("TCalibrationRecord", "工位")), 255, false, false};
}

TTextRule NoteRule()
{
    return {TCalibrationMessage(Context, SCALES_TR_NOOP("TCalibrationRecord", "备注")), 4000, false, true};
}

}  // namespace scales

namespace scales {

std::string Printable(std::string_view text)
{
    static const std::string Replacement = "\xEF\xBF\xBD";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        // n grows until the bytes from i form valid UTF-8, trying at most four bytes.
        while (i + n <= text.size() && n <= 4 && !IsValidUtf8(text.substr(i, n)))
            ++n;
        // When no prefix of one to four bytes is valid, one byte is replaced and the scan moves on
        // one byte to resynchronise.
        if (i + n > text.size() || n > 4) {
            out += Replacement;  // a byte that starts no character
            ++i;
            continue;
        }
        const std::string_view ch = text.substr(i, n);
        const auto b = static_cast<unsigned char>(ch[0]);
        // This is the same control set as CheckText, except that tab and line feed are replaced
        // too. A lone 0xC2 is not valid UTF-8, so ch[1] exists whenever b is 0xC2.
        const bool control = b < 0x20 || b == 0x7F || (b == 0xC2 && static_cast<unsigned char>(ch[1]) <= 0x9F);
        out += control ? Replacement : std::string(ch);
        i += n;
    }
    return out;
}

}  // namespace scales
