// Inside the log store: the blocks the received bytes are kept in, and the
// index of records and lines a block gets when it is read.
//
// A block is a run of records, each a varint (payload length << 2 | kind), a
// zig-zag varint of its time less the previous record's (in ms), then the
// payload. Lines are not kept: reading a block rebuilds them from the
// payloads with the rendering rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct ZSTD_DCtx_s;

namespace scales {

enum class TRecordKind : std::uint8_t {
    TextChunk = 0,  // received bytes shown as text
    HexChunk = 1,   // received bytes shown as hex
    Line = 2,       // a line of the program's own, UTF-16 code units
};

struct TLogBlock {
    std::uint64_t FirstLine = 0;   // lines in the blocks before it
    std::uint64_t FirstByte = 0;   // received bytes in the blocks before it
    std::uint64_t Lines = 0;
    std::uint64_t ChunkBytes = 0;  // received bytes in it
    std::int64_t FirstTimeMs = 0;
    std::int64_t LastTimeMs = 0;
    std::uint32_t RawSize = 0;     // encoded records, before compression
    std::uint32_t Records = 0;
    bool bCompressed = false;      // Data is one zstd frame, else the records
    std::vector<std::uint8_t> Data;
};

using TBlockPtr = std::shared_ptr<const TLogBlock>;

// Compresses n bytes into out; false leaves the block as it is.
using TCompressor = std::function<bool(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out)>;

// zstd at the given level; false when it fails or saves nothing.
TCompressor ZstdCompressor(int level);

// Appends one record to a block's raw data.
void EncodeRecord(std::vector<std::uint8_t>& out, TRecordKind kind, const std::uint8_t* payload, std::size_t length,
                  std::int64_t timeDeltaMs);
constexpr std::size_t MaxRecordHeader = 20;

// Lines a record adds to the log.
std::uint64_t RecordLines(TRecordKind kind, const std::uint8_t* payload, std::size_t length);

struct TRecordRef {
    std::uint32_t Payload;    // offset in the block's bytes
    std::uint32_t Length;
    std::uint32_t FirstLine;  // within the block
    std::uint32_t Lines;
    std::uint32_t FirstByte;  // received bytes before it, within the block
    TRecordKind Kind;
    std::int64_t TimeMs;
};

struct TLineRef {
    std::uint32_t Record;
    std::uint32_t Begin;  // the payload bytes the line comes from
    std::uint32_t End;
};

// A block as read: its bytes, records and lines.
struct TDecodedBlock {
    TBlockPtr Block;
    bool bFromCompressed = false;
    std::vector<std::uint8_t> Own;  // the decompressed bytes
    const std::uint8_t* Bytes = nullptr;
    std::uint32_t Parsed = 0;
    std::int64_t LastTimeMs = 0;
    std::uint32_t ChunkBytes = 0;
    std::vector<TRecordRef> Records;
    std::vector<TLineRef> Lines;

    // The record holding received byte i of the block.
    const TRecordRef& RecordOfByte(std::uint32_t i) const;
};

struct TLogLine;
// Line i of a read block as shown, without its stamp.
void RenderLine(const TDecodedBlock& d, std::uint32_t i, TLogLine& out);

// Reads blocks, keeping the last few it read decoded. One thread at a time.
class TBlockReader {
public:
    explicit TBlockReader(std::size_t cached);
    ~TBlockReader();
    TBlockReader(const TBlockReader&) = delete;
    TBlockReader& operator=(const TBlockReader&) = delete;

    // Valid until the next call. A raw block that grew since is read on.
    const TDecodedBlock& Read(const TBlockPtr& block);
    // A block just compressed whose raw bytes are still at hand: kept decoded
    // if it is cached, so drawing the end costs no decompression.
    void Sealed(const TBlockPtr& block, std::vector<std::uint8_t>&& raw);
    void Clear();

private:
    void Parse(TDecodedBlock& d);

    std::size_t FCached;
    std::vector<std::unique_ptr<TDecodedBlock>> FEntries;  // most recent first
    ZSTD_DCtx_s* FDctx = nullptr;
};

}  // namespace scales
