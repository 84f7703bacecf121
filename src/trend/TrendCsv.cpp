#include "TrendCsv.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace scales {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void AppendDigits(std::string& out, int value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, std::size_t(width));
}

// std::localtime fills one static buffer; every caller here goes through this lock.
std::mutex LocalTimeLock;

}  // namespace

void TCsvTimeText::Append(std::string& out, TTrendTime t)
{
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const std::int64_t second = FloorDiv(ms, 1000);
    if (!bValid || second != FSecond) {
        const auto tt = static_cast<std::time_t>(second);
        char date[64] = {};
        char zone[16] = {};
        {
            const std::lock_guard lock(LocalTimeLock);
            const std::tm* local = std::localtime(&tt);
            const bool bLocal = local != nullptr;
            if (!bLocal)
                local = std::gmtime(&tt);
            if (local) {
                std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", local);
                if (bLocal)
                    std::strftime(zone, sizeof zone, "%z", local);
            }
        }
        FDate = date;
        // "%z" gives "+0100"; ISO 8601 text wants "+01:00".
        const std::string_view z(zone);
        FOffset = z.size() == 5 ? std::string(z.substr(0, 3)) + ':' + std::string(z.substr(3)) : "+00:00";
        FSecond = second;
        bValid = true;
    }
    out += FDate;
    out += '.';
    AppendDigits(out, int(ms - second * 1000), 3);
    out += FOffset;
}

void AppendStatusUtf8(std::string& out, char16_t status)
{
    if (status < 0x80) {
        out += char(status);
    } else if (status < 0x800) {
        out += char(0xC0 | (status >> 6));
        out += char(0x80 | (status & 0x3F));
    } else if (status >= 0xD800 && status <= 0xDFFF) {
        out += '?';  // half a surrogate pair is no character
    } else {
        out += char(0xE0 | (status >> 12));
        out += char(0x80 | ((status >> 6) & 0x3F));
        out += char(0x80 | (status & 0x3F));
    }
}

void AppendTrendCsvLine(std::string& out, TCsvTimeText& time, const TReading& reading, TTrendTime received)
{
    time.Append(out, received);
    out += ',';
    const char16_t status = reading.Status;
    if (status != 0) {
        if (status > u' ' && status != u'"' && status != u',' && status != 0x7F) {
            AppendStatusUtf8(out, status);
        } else {
            out += '"';
            if (status == u'"')
                out += "\"\"";
            else
                AppendStatusUtf8(out, status);
            out += '"';
        }
    }
    out += ',';
    out += std::to_string(reading.Weight);
    out += reading.bStable ? ",1\n" : ",0\n";
}

}  // namespace scales
