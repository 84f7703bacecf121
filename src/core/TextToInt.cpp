/*
 * Parses a box's text as a 32-bit integer by scales::ParseInteger; TryStrToInt gives nothing on
 * failure, and StrToInt throws the translated message.
 */
#include "TextToInt.h"

#include "Exceptions.h"
#include "IntegerText.h"

#include <QCoreApplication>

std::optional<std::int32_t> TryStrToInt(const QString& text)
{
    return scales::ParseInteger(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
}

std::int32_t StrToInt(const QString& text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw Exception(QCoreApplication::translate("TfrmMain", "'%1' is not a valid integer value").arg(text));
}
