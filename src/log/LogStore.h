// The traffic log: every received chunk with its receive time and the HEX
// state it came with, kept in fixed-size blocks that are compressed once
// full. Lines are never stored; they are rendered from the chunks when asked
// for, by the same rules the log has always shown them with.
#pragma once

#include "LogBlock.h"
#include "LogSnapshot.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace scales {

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
