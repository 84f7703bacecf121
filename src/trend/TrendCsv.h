// The lines of a reading recording: the trend window's CSV file and the
// command line's CSV output share them.
//
// A header line, then one line per reading: local time ISO 8601 with
// milliseconds and UTC offset (UTC and "Z" where the offset is no whole
// minute), status letter, weight as received, stable 1/0.
#pragma once

#include "ReplyParser.h"
#include "TrendBuffer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace scales {

inline constexpr std::string_view TrendCsvHeader = "time,status,weight,stable\n";

// Local time text of a receive time, "2024-03-01T14:05:09.042+01:00"; the
// date and offset of the last second are kept, as readings come in bursts.
class TCsvTimeText {
public:
    void Append(std::string& out, TTrendTime t);

private:
    std::int64_t FSecond = 0;
    bool FValid = false;
    std::string FDate;    // up to the seconds
    std::string FOffset;  // "+01:00"
};

// One reading's line, line feed included. Any byte can stand in the status
// position; a control character (C0, DEL, C1), a blank, a comma or a quote
// is quoted, CR and LF inside the quotes as \r and \n so that no line
// breaks; a NUL leaves the field empty, and the letter is written in UTF-8.
void AppendTrendCsvLine(std::string& out, TCsvTimeText& time, const TReading& reading, TTrendTime received);

// The status letter as UTF-8, as it stands in the CSV field (unquoted).
void AppendStatusUtf8(std::string& out, char16_t status);

}  // namespace scales
