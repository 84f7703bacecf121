/*
 * Writes one recorded reading per line: time, status letter, weight, stable flag. TCsvTimeText
 * formats the receive time as local ISO 8601, recomputing date and offset only when the whole
 * second changes; the status goes through the common CSV field rule, a half surrogate pair as '?'.
 */
#include "TrendCsv.h"

#include "CsvField.h"
#include "Utf8.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace scales {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // Rounds toward minus infinity: FloorDiv(-1500, 1000) is -2, so the milliseconds left over
    // stay within 0 to 999.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void AppendDigits(std::string& out, int value, int width)
{
    // Writes the lowest width digits, zero-padded; width must not exceed 8.
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, std::size_t(width));
}

// std::localtime fills one static buffer; every caller here goes through this lock.
std::mutex LocalTimeLock;

// Seconds since the epoch that a broken-down time names when read as UTC.
std::int64_t AsUtcSeconds(const std::tm& t)
{
    using namespace std::chrono;
    const sys_days date = year_month_day(year(t.tm_year + 1900), month(unsigned(t.tm_mon + 1)), day(unsigned(t.tm_mday)));
    return std::int64_t(date.time_since_epoch().count()) * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

}  // namespace

void TCsvTimeText::Append(std::string& out, TTrendTime t)
{
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const std::int64_t second = FloorDiv(ms, 1000);
    // FValid forces the first call through even for second 0.
    if (!FValid || second != FSecond) {
        const auto tt = static_cast<std::time_t>(second);
        char date[64] = {};
        std::int64_t offset = 0;  // seconds east of UTC
        bool bUtc = true;
        {
            const std::lock_guard lock(LocalTimeLock);
            const std::tm* t = std::localtime(&tt);
            if (t) {
                // The local time read as UTC minus the true seconds: local 15:00 at 14:00 UTC
                // gives 3600, written +01:00; -5400 gives -01:30.
                offset = AsUtcSeconds(*t) - second;
                // An offset with seconds (historical zones) has no ISO 8601
                // form with minutes: the instant is written in UTC instead.
                bUtc = offset % 60 != 0;
            }
            // A failed localtime also falls back to UTC; if gmtime fails too, the date stays
            // empty.
            if (bUtc)
                t = std::gmtime(&tt);
            if (t)
                std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", t);
        }
        FDate = date;
        FOffset.clear();
        if (bUtc) {
            FOffset = "Z";
        } else {
            const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
            FOffset += offset < 0 ? '-' : '+';
            AppendDigits(FOffset, int(minutes / 60), 2);
            FOffset += ':';
            AppendDigits(FOffset, int(minutes % 60), 2);
        }
        FSecond = second;
        FValid = true;
    }
    out += FDate;
    out += '.';
    // -1500 ms is second -2 plus 500 ms, written .500.
    AppendDigits(out, int(ms - second * 1000), 3);
    out += FOffset;
}

void AppendStatusUtf8(std::string& out, char16_t status)
{
    if (status >= 0xD800 && status <= 0xDFFF)
        out += '?';  // half a surrogate pair is no character
    else
        AppendCodePoint(out, status);
}

void AppendTrendCsvLine(std::string& out, TCsvTimeText& time, const TReading& reading, TTrendTime received)
{
    time.Append(out, received);
    out += ',';
    const char16_t status = reading.Status;
    // A NUL leaves the field empty; other letters follow the common rule, so a comma is written
    // quoted.
    if (status >= 0xD800 && status <= 0xDFFF)
        AppendStatusUtf8(out, status);
    else if (status != 0)
        AppendCsvField(out, std::u16string_view(&status, 1));
    out += ',';
    out += std::to_string(reading.Weight);
    out += reading.bStable ? ",1\n" : ",0\n";
}

}  // namespace scales
