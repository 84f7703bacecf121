// The traffic log: every received chunk with its receive time and the HEX
// state it came with, kept in fixed-size blocks that are compressed once
// full. Lines are never stored; they are rendered from the chunks when asked
// for, by the same rules the log has always shown them with.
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
    // one starting before it.
    TLogFound Find(const TLogQuery& query, TLogPos from, bool bBackward, bool bStamps,
                   const TLogProgress& progress = {});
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
    TLogFound FindBytes(const TLogQuery& query, TLogPos from, bool bBackward, bool bStamps,
                        const TLogProgress& progress);
    // Received bytes of the blocks from index on, at most n of them.
    void LeadingBytes(std::size_t block, std::size_t n, std::vector<std::uint8_t>& out);

    std::vector<TBlockPtr> FBlocks;
    std::unique_ptr<TBlockReader> FReader;
};

class TLogStore {
public:
    struct TOptions {
        std::size_t BlockSize = 64 * 1024;
        int Level = 3;               // zstd, 1 to 3: fast enough for the GUI thread
        std::size_t CachedBlocks = 4;
        TCompressor Compress;        // empty: zstd at Level
    };

    TLogStore();
    explicit TLogStore(TOptions options);
    ~TLogStore();
    TLogStore(const TLogStore&) = delete;
    TLogStore& operator=(const TLogStore&) = delete;

    // A received chunk; an empty one adds nothing.
    void Append(const std::uint8_t* bytes, std::size_t length, bool bHex, TLogClock::time_point at);
    // One line of the program's own; shown up to its first NUL.
    void AppendLine(std::u16string_view text, TLogClock::time_point at);
    void Clear();

    std::uint64_t LineCount() const { return FLines; }
    std::uint64_t ReceivedBytes() const { return FBytes; }
    // Changes with every Clear: positions and snapshots of before mean nothing.
    std::uint64_t Generation() const { return FGeneration; }
    // Bytes the log's data holds (blocks and decoded cache left aside).
    std::size_t DataSize() const;
    std::size_t CompressedBlocks() const;

    bool Line(std::uint64_t index, TLogLine& out) const;
    TLogSnapshot Snapshot() const;

private:
    void AppendRecord(TRecordKind kind, const std::uint8_t* payload, std::size_t length, std::uint64_t lines,
                      TLogClock::time_point at);
    void Seal();
    void NewOpenBlock();

    TOptions FOptions;
    std::vector<TBlockPtr> FSealed;
    std::shared_ptr<TLogBlock> FOpen;
    std::uint64_t FLines = 0;
    std::uint64_t FBytes = 0;
    std::uint64_t FGeneration = 0;
    std::size_t FSealedSize = 0;
    std::size_t FCompressed = 0;
    mutable TBlockReader FReader;
};

}  // namespace scales
