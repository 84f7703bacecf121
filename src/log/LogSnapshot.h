// The log as it was at one moment, for find, save and copy on another
// thread; with the positions, lines and queries they work in.
//
// Positions are in the lines as shown: line index and UTF-16 column, the
// time stamp prefix included when stamps are shown.
#pragma once

#include "LogBlock.h"
#include "LogText.h"

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scales {

using TLogClock = std::chrono::system_clock;

struct TLogPos {
    std::uint64_t Line = 0;
    std::size_t Column = 0;
    auto operator<=>(const TLogPos&) const = default;
};

struct TLogRange {
    TLogPos From;
    TLogPos To;  // just after the last character
    bool operator==(const TLogRange&) const = default;
};

struct TLogLine {
    std::u16string Text;       // hex, or text up to its first NUL
    std::int64_t TimeMs = 0;   // its chunk's receive time, ms since the epoch
    bool bChunkStart = false;  // the first line of its chunk

    std::size_t PrefixLength(bool bStamps) const { return bStamps && bChunkStart ? TimeStampPrefix : 0; }
    // The line as shown, with its stamp when stamps are shown.
    std::u16string Shown(bool bStamps) const;
};

struct TLogQuery {
    std::u16string Text;              // found in the shown lines, or
    std::vector<std::uint8_t> Bytes;  // found in the received bytes, across chunks
    bool bBytes = false;
    bool bMatchCase = false;
};

// Called as long work goes on, with the bytes of the log done and to do;
// false stops the work.
using TLogProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
// Takes the next piece of UTF-8 text or raw bytes; false stops the work.
using TLogSink = std::function<bool(std::string_view)>;

enum class TLogWork { Done, Cancelled, SinkFailed };

struct TLogFound {
    std::optional<TLogRange> Match;
    bool bCancelled = false;
    // A byte query's match: its first received byte. Bytes the log does not
    // show give an empty range, and several such matches may share one
    // place; the next find goes on from here.
    std::optional<std::uint64_t> Byte;
};

// The log as it was at one moment, for work on another thread: it shares the
// full blocks (never changed again) and copies the one being filled.
class TLogSnapshot {
public:
    TLogSnapshot(std::vector<TBlockPtr> blocks, std::size_t cached);
    TLogSnapshot(TLogSnapshot&&) noexcept;
    TLogSnapshot& operator=(TLogSnapshot&&) noexcept;
    ~TLogSnapshot();

    std::uint64_t LineCount() const;
    std::uint64_t ReceivedBytes() const;
    bool Line(std::uint64_t index, TLogLine& out);

    // The first match starting at or after from, or with bBackward the last
    // one starting before it. With fromByte, a byte query goes by received
    // bytes instead: the first match starting at or after that byte, or the
    // last one starting before it.
    TLogFound Find(const TLogQuery& query, TLogPos from, bool bBackward, bool bStamps,
                   const TLogProgress& progress = {}, std::optional<std::uint64_t> fromByte = std::nullopt);
    // The shown text from one position to another as UTF-8, '\n' between
    // lines; to = {LineCount(), 0} ends every line with '\n'.
    TLogWork WriteText(TLogPos from, TLogPos to, bool bStamps, const TLogSink& sink,
                       const TLogProgress& progress = {});
    // Every received byte as it came.
    TLogWork WriteRaw(const TLogSink& sink, const TLogProgress& progress = {});

private:
    std::size_t BlockOfLine(std::uint64_t line) const;
    TLogPos BytePos(const TDecodedBlock& d, std::uint32_t byte, bool bAfter, bool bStamps);
    TLogFound FindText(const TLogQuery& query, TLogPos from, bool bBackward, bool bStamps, const TLogProgress& progress);
    TLogFound FindBytes(const TLogQuery& query, TLogPos from, std::optional<std::uint64_t> fromByte, bool bBackward,
                        bool bStamps, const TLogProgress& progress);
    // Received bytes of the blocks from index on, at most n of them.
    void LeadingBytes(std::size_t block, std::size_t n, std::vector<std::uint8_t>& out);

    struct TRecordColumns;

    std::vector<TBlockPtr> FBlocks;
    std::unique_ptr<TBlockReader> FReader;
    std::unique_ptr<TRecordColumns> FColumns;
};

}  // namespace scales
