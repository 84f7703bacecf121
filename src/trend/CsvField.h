// One CSV field, quoted by one rule for every CSV the program writes (the
// trend's recording, the records' export): a field holding a control
// character, '"' or ',', or starting or ending with a space, goes in
// quotes, with '"' doubled and CR and LF as the escapes \r and \n, so that
// a record stays on one line.
#pragma once

#include <string>
#include <string_view>

namespace scales {

bool CsvNeedsQuotes(std::u16string_view text);
// Appends text as UTF-8, quoted when it needs to be.
void AppendCsvField(std::string& out, std::u16string_view text);

}  // namespace scales
