/*
 * Writes one CSV field as UTF-8: CsvNeedsQuotes decides from the text alone, and AppendCsvField
 * writes it raw or quoted with its escapes.
 */
#include "CsvField.h"

#include "Utf8.h"

namespace scales {

bool CsvNeedsQuotes(std::u16string_view text)
{
    if (!text.empty() && (text.front() == u' ' || text.back() == u' '))
        return true;
    for (const char16_t c : text)
        if (c < 0x20 || c == u'"' || c == u',' || (c >= 0x7F && c <= 0x9F))
            return true;
    return false;
}

void AppendCsvField(std::string& out, std::u16string_view text)
{
    if (!CsvNeedsQuotes(text)) {
        AppendUtf8(out, text);
        return;
    }
    out += '"';
    std::size_t from = 0;
    // Runs one past the end to flush the last stretch; a"b becomes "a""b", and a tab stays raw
    // inside the quotes.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool bEnd = i == text.size();
        if (!bEnd && text[i] != u'"' && text[i] != u'\r' && text[i] != u'\n')
            continue;
        AppendUtf8(out, text.substr(from, i - from));
        if (!bEnd)
            out += text[i] == u'"' ? "\"\"" : text[i] == u'\r' ? "\\r" : "\\n";
        from = i + 1;
    }
    out += '"';
}

}  // namespace scales
