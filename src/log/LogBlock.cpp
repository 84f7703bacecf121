/*
 * Encodes traffic log records, compresses sealed blocks and keeps recently read blocks decoded.
 * EncodeRecord appends each record as two varints and the payload, and the ZstdCompressor closure
 * may later pack a whole block into one frame. TBlockReader::Read finds or builds a TDecodedBlock.
 * A compressed block is decompressed into the entry's own buffer, while an open block is read in
 * place from its storage. Parse then walks the records from where it last stopped, indexing each
 * record and the lines cut from it. Sealed lets a cached entry follow its block into compressed
 * form by taking over the raw bytes, with no decompression.
 */
#include "LogBlock.h"

#include "TrafficRendering.h"

#include <zstd.h>

#include <algorithm>
#include <stdexcept>

namespace scales {

namespace {

// Base-128 varint: seven bits per byte, low group first, high bit set on every byte but the last.
// Example: 300 becomes 0xAC then 0x02.
void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(std::uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(std::uint8_t(v));
}

// Reads the varint at at and advances at past it. Reaching end before a byte without the high bit,
// or reading ten bytes, means the block is damaged.
std::uint64_t GetVarint(const std::uint8_t* p, std::uint32_t end, std::uint32_t& at)
{
    std::uint64_t v = 0;
    for (int shift = 0; at < end && shift < 64; shift += 7) {
        const std::uint8_t b = p[at++];
        v |= std::uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
    throw std::runtime_error("traffic log block damaged");
}

}  // namespace

// One zstd context and one scratch buffer are made per compressor and shared by every copy of the
// closure through the shared_ptr, so repeated calls reuse them.
TCompressor ZstdCompressor(int level)
{
    struct TState {
        std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> Ctx{ZSTD_createCCtx(), &ZSTD_freeCCtx};
        std::vector<std::uint8_t> Scratch;
    };
    auto state = std::make_shared<TState>();
    return [state, level](const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out) {
        // If the context could not be created, every call fails and blocks stay uncompressed.
        if (!state->Ctx)
            return false;
        // compressBound is zstd's worst-case output size, so the frame always fits in the scratch
        // buffer.
        state->Scratch.resize(ZSTD_compressBound(n));
        const std::size_t size =
            ZSTD_compressCCtx(state->Ctx.get(), state->Scratch.data(), state->Scratch.size(), data, n, level);
        // A frame no smaller than the input is refused, so a compressed block is always smaller
        // than its raw records.
        if (ZSTD_isError(size) || size >= n)
            return false;
        out.assign(state->Scratch.begin(), state->Scratch.begin() + std::ptrdiff_t(size));
        return true;
    };
}

void EncodeRecord(std::vector<std::uint8_t>& out, TRecordKind kind, const std::uint8_t* payload, std::size_t length,
                  std::int64_t timeDeltaMs)
{
    // Example: a 5-byte hex chunk gives 5 << 2 | 1 = 21, a single byte.
    PutVarint(out, std::uint64_t(length) << 2 | std::uint64_t(kind));
    // Zig-zag keeps small negative deltas short: 0 becomes 0, -1 becomes 1, 1 becomes 2, -2
    // becomes 3. The arithmetic shift by 63 is all ones for a negative delta.
    PutVarint(out, (std::uint64_t(timeDeltaMs) << 1) ^ std::uint64_t(timeDeltaMs >> 63));
    out.insert(out.end(), payload, payload + length);
}

// A hex chunk's count depends only on its length, and a text chunk's on its bytes. A program line
// is always one line, and 0 is returned only for a kind outside the enum.
std::uint64_t RecordLines(TRecordKind kind, const std::uint8_t* payload, std::size_t length)
{
    switch (kind) {
    case TRecordKind::HexChunk:
        return HexLogLineCount(length);
    case TRecordKind::TextChunk:
        return TextLogLineCount(payload, length);
    case TRecordKind::Line:
        return 1;
    }
    return 0;
}

const TRecordRef& TDecodedBlock::RecordOfByte(std::uint32_t i) const
{
    // The last chunk record starting at or before i; line records hold no
    // received bytes and share FirstByte with the chunk after them.
    auto it = std::upper_bound(Records.begin(), Records.end(), i,
                               [](std::uint32_t v, const TRecordRef& r) { return v < r.FirstByte; });
    // Stepping back skips line records, and for a byte past a chunk's end it keeps looking
    // earlier. With no records left, the byte is not in the block.
    while (it != Records.begin()) {
        --it;
        if (it->Kind != TRecordKind::Line && i < it->FirstByte + it->Length)
            return *it;
    }
    throw std::out_of_range("no record holds this byte");
}

// At least one entry is kept, so the block just returned by Read stays cached until the next call.
TBlockReader::TBlockReader(std::size_t cached) : FCached(std::max<std::size_t>(cached, 1)) {}

TBlockReader::~TBlockReader()
{
    ZSTD_freeDCtx(FDctx);
}

void TBlockReader::Clear()
{
    FEntries.clear();
}

// Only a block already cached is touched. Its entry takes the raw bytes, is marked as decoded from
// a compressed block so that Read accepts it, and parses any records added since it was last read.
// A block not cached is left for Read to decompress.
void TBlockReader::Sealed(const TBlockPtr& block, std::vector<std::uint8_t>&& raw)
{
    for (auto& e : FEntries)
        if (e->Block == block) {
            e->Own = std::move(raw);
            e->Bytes = e->Own.data();
            e->bFromCompressed = block->bCompressed;
            Parse(*e);  // the records added since it was last read
            return;
        }
}

const TDecodedBlock& TBlockReader::Read(const TBlockPtr& block)
{
    auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const auto& e) { return e->Block == block; });
    // A hit counts only if the entry was decoded from the block's present form. A block compressed
    // since then is decoded afresh unless Sealed updated it.
    if (it != FEntries.end() && (*it)->bFromCompressed == block->bCompressed) {
        // Rotating brings the hit to the front and keeps the most-recent-first order.
        std::rotate(FEntries.begin(), it, it + 1);
        TDecodedBlock& d = *FEntries.front();
        if (!d.bFromCompressed) {
            d.Bytes = block->Data.data();  // the open block's storage may have moved
            // An open block that grew since it was last read is parsed on from where it stopped.
            if (d.Parsed < block->RawSize)
                Parse(d);
        }
        return d;
    }
    // A stale entry from the block's raw form is dropped before the block is decoded afresh.
    if (it != FEntries.end())
        FEntries.erase(it);

    auto d = std::make_unique<TDecodedBlock>();
    d->Block = block;
    d->bFromCompressed = block->bCompressed;
    // Record times are rebuilt by summing each record's delta onto the block's first time.
    d->LastTimeMs = block->FirstTimeMs;
    if (block->bCompressed) {
        if (!FDctx)
            FDctx = ZSTD_createDCtx();
        d->Own.resize(block->RawSize);
        const std::size_t n =
            FDctx ? ZSTD_decompressDCtx(FDctx, d->Own.data(), d->Own.size(), block->Data.data(), block->Data.size()) : 0;
        // A decompressed size other than RawSize counts as damage, just like a zstd error.
        if (!FDctx || ZSTD_isError(n) || n != block->RawSize)
            throw std::runtime_error("traffic log block damaged");
        d->Bytes = d->Own.data();
    } else {
        d->Bytes = block->Data.data();
    }
    d->Records.reserve(block->Records);
    d->Lines.reserve(block->Lines);
    Parse(*d);

    // The back entry is the least recently read; dropping it before inserting at the front keeps
    // at most FCached entries.
    if (FEntries.size() >= FCached)
        FEntries.pop_back();
    FEntries.insert(FEntries.begin(), std::move(d));
    return *FEntries.front();
}

// Indexes records from d.Parsed up to RawSize, so a second call after the block grew only adds the
// new records.
void TBlockReader::Parse(TDecodedBlock& d)
{
    const std::uint8_t* p = d.Bytes;
    const std::uint32_t end = d.Block->RawSize;
    std::uint32_t at = d.Parsed;
    while (at < end) {
        const std::uint64_t head = GetVarint(p, end, at);
        const std::uint64_t zz = GetVarint(p, end, at);
        const auto kind = TRecordKind(head & 3);
        const std::uint64_t length = head >> 2;
        // Kind 3 is not defined. end - at cannot wrap, since GetVarint leaves at no further than
        // end.
        if (length > end - at || head % 4 == 3)
            throw std::runtime_error("traffic log block damaged");
        // Undoes the zig-zag: zz 3 gives 1 ^ -1 = -2, and zz 2 gives 1 ^ 0 = 1.
        d.LastTimeMs += std::int64_t(zz >> 1) ^ -std::int64_t(zz & 1);
        TRecordRef r{at, std::uint32_t(length), std::uint32_t(d.Lines.size()), 0, d.ChunkBytes, kind, d.LastTimeMs};
        const auto rec = std::uint32_t(d.Records.size());
        switch (kind) {
        case TRecordKind::HexChunk:
            // Each hex line covers HexBytesPerLine payload bytes. A length of 2 * HexBytesPerLine
            // + 1 gives three lines, the last holding one byte. Line bounds are offsets into the
            // block's bytes.
            for (std::uint32_t b = 0; b < length; b += HexBytesPerLine)
                d.Lines.push_back({rec, at + b, at + std::min<std::uint32_t>(b + HexBytesPerLine, std::uint32_t(length))});
            break;
        case TRecordKind::TextChunk:
            // The callback gets pointers into the payload; they are stored as offsets from the
            // block's start.
            ForEachTextLogLine(p + at, length, [&](const std::uint8_t* b, const std::uint8_t* e) {
                d.Lines.push_back({rec, std::uint32_t(b - p), std::uint32_t(e - p)});
            });
            break;
        case TRecordKind::Line:
            d.Lines.push_back({rec, at, at + std::uint32_t(length)});
            break;
        }
        r.Lines = std::uint32_t(d.Lines.size()) - r.FirstLine;
        // Only chunks count as received bytes, so ChunkBytes is where the next chunk's bytes start
        // within the block.
        if (kind != TRecordKind::Line)
            d.ChunkBytes += std::uint32_t(length);
        d.Records.push_back(r);
        at += std::uint32_t(length);
    }
    // Parsed is left at the end of the last whole record, where the next Parse resumes.
    d.Parsed = at;
}

}  // namespace scales
