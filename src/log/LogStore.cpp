/*
 * Keeps the traffic log as records appended to one open block, which Seal compresses (or trims)
 * and moves to the sealed list once it is nearly full, then replaces with a fresh block. Line
 * finds a line's block by FirstLine, decodes it through FReader and hands it to RenderLine, which
 * rebuilds the shown text from the stored payload. Snapshot shares the sealed blocks and copies
 * the open one, so another thread reads a log that no longer changes.
 */
#include "LogStore.h"

#include "TrafficRendering.h"

#include <algorithm>

namespace scales {

namespace {

std::int64_t Milliseconds(TLogClock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

}  // namespace

std::u16string TLogLine::Shown(bool bStamps) const
{
    if (!bStamps || !bChunkStart)
        return Text;
    std::u16string s = TimeStamp(TimeMs);
    s.push_back(u' ');
    s += Text;
    return s;
}

// Rebuilds line i of a decoded block. Hex and text chunks go through the traffic renderers into a
// narrow string; Line records hold UTF-16 units stored low byte first, as AppendLine wrote them.
void RenderLine(const TDecodedBlock& d, std::uint32_t i, TLogLine& out)
{
    const TLineRef& l = d.Lines[i];
    const TRecordRef& r = d.Records[l.Record];
    out.TimeMs = r.TimeMs;
    out.bChunkStart = i == r.FirstLine;
    out.Text.clear();
    const std::uint8_t* b = d.Bytes + l.Begin;
    const std::uint8_t* e = d.Bytes + l.End;
    thread_local std::string s;  // no allocation per line drawn or searched
    s.clear();
    switch (r.Kind) {
    case TRecordKind::HexChunk:
        AppendHexLogLine(s, b, std::size_t(e - b));
        break;
    case TRecordKind::TextChunk:
        AppendTextLogLine(s, b, e);
        break;
    case TRecordKind::Line:
        // Halving drops an odd trailing byte: 6 bytes give 3 units.
        out.Text.resize(std::size_t(e - b) / 2);
        for (std::size_t k = 0; k < out.Text.size(); ++k)
            out.Text[k] = char16_t(b[2 * k] | b[2 * k + 1] << 8);
        // find gives npos when there is no NUL, so min keeps the whole text.
        out.Text.resize(std::min(out.Text.size(), out.Text.find(u'\0')));
        return;
    }
    // Latin-1: each byte is the code unit of the same value.
    const std::string_view shown = ShownLogText(s);
    out.Text.resize(shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k)
        out.Text[k] = char16_t(std::uint8_t(shown[k]));
}

TLogStore::TLogStore() : TLogStore(TOptions{}) {}

// FReader is declared after FOptions, so it is built from the moved-in options. Level is clamped
// before the default compressor is made from it: Level 9 gives zstd at 3.
TLogStore::TLogStore(TOptions options) : FOptions(std::move(options)), FReader(FOptions.CachedBlocks)
{
    FOptions.Level = std::clamp(FOptions.Level, 1, 3);
    if (!FOptions.Compress)
        FOptions.Compress = ZstdCompressor(FOptions.Level);
    NewOpenBlock();
}

TLogStore::~TLogStore() = default;

// The new block starts at the running totals, so its FirstLine and FirstByte are log-wide indices;
// reserving BlockSize keeps appends from reallocating.
void TLogStore::NewOpenBlock()
{
    FOpen = std::make_shared<TLogBlock>();
    FOpen->FirstLine = FLines;
    FOpen->FirstByte = FBytes;
    FOpen->Data.reserve(FOptions.BlockSize);
}

void TLogStore::Append(const std::uint8_t* bytes, std::size_t length, bool bHex, TLogClock::time_point at)
{
    if (length == 0)
        return;
    const TRecordKind kind = bHex ? TRecordKind::HexChunk : TRecordKind::TextChunk;
    // RecordLines counts the chunk's shown lines once, here, so FLines stays exact without
    // rendering.
    AppendRecord(kind, bytes, length, RecordLines(kind, bytes, length), at);
}

void TLogStore::AppendLine(std::u16string_view text, TLogClock::time_point at)
{
    text = text.substr(0, text.find(u'\0'));
    std::vector<std::uint8_t> units(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        units[2 * i] = std::uint8_t(text[i]);
        units[2 * i + 1] = std::uint8_t(text[i] >> 8);
    }
    AppendRecord(TRecordKind::Line, units.data(), units.size(), 1, at);
}

void TLogStore::AppendRecord(TRecordKind kind, const std::uint8_t* payload, std::size_t length, std::uint64_t lines,
                             TLogClock::time_point at)
{
    // Seals first when the record would not fit, unless the block is empty, so an oversize record
    // gets a block of its own. E.g. 60000 bytes used plus a 6000-byte chunk exceeds 64 KiB: the
    // block is sealed first.
    if (FOpen->RawSize > 0 && FOpen->RawSize + length + MaxRecordHeader > FOptions.BlockSize)
        Seal();
    const std::int64_t ms = Milliseconds(at);
    if (FOpen->Records == 0)
        FOpen->FirstTimeMs = FOpen->LastTimeMs = ms;
    // Each time is stored as its difference from the block's previous record; the first record's
    // is 0.
    EncodeRecord(FOpen->Data, kind, payload, length, ms - FOpen->LastTimeMs);
    FOpen->LastTimeMs = ms;
    FOpen->RawSize = std::uint32_t(FOpen->Data.size());
    FOpen->Records += 1;
    FOpen->Lines += lines;
    FLines += lines;
    // Program lines add no received bytes, so byte counts cover chunks only.
    if (kind != TRecordKind::Line) {
        FOpen->ChunkBytes += length;
        FBytes += length;
    }
    // Seals at once when not even a record header would fit any more.
    if (FOpen->RawSize + MaxRecordHeader >= FOptions.BlockSize)
        Seal();
}

// Runs on the GUI thread once a block is full: zstd at level 1-3 takes about
// a millisecond for a 64 KiB block, every few seconds at the fastest line.
void TLogStore::Seal()
{
    if (FOpen->Records == 0)
        return;
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> raw;
    // Compressed data is kept only when compression succeeds and is smaller; otherwise bCompressed
    // stays false.
    if (FOptions.Compress(FOpen->Data.data(), FOpen->Data.size(), packed) && packed.size() < FOpen->Data.size()) {
        raw.swap(FOpen->Data);
        FOpen->Data.swap(packed);
        FOpen->bCompressed = true;
        ++FCompressed;
    } else {
        // Kept raw, without the spare room of a block being filled.
        std::vector<std::uint8_t>(FOpen->Data.begin(), FOpen->Data.end()).swap(FOpen->Data);
    }
    FSealedSize += FOpen->Data.size();
    // FOpen itself goes to the sealed list; NewOpenBlock then points FOpen elsewhere, so the
    // sealed block is never written again.
    TBlockPtr sealed = FOpen;
    FSealed.push_back(sealed);
    if (FOpen->bCompressed)
        FReader.Sealed(sealed, std::move(raw));
    NewOpenBlock();
}

void TLogStore::Clear()
{
    FSealed.clear();
    FReader.Clear();
    FLines = 0;
    FBytes = 0;
    FSealedSize = 0;
    FCompressed = 0;
    ++FGeneration;
    NewOpenBlock();
}

std::size_t TLogStore::DataSize() const
{
    // The open block counts by capacity, the room reserved, not the bytes written.
    return FSealedSize + FOpen->Data.capacity();
}

std::size_t TLogStore::CompressedBlocks() const
{
    return FCompressed;
}

bool TLogStore::Line(std::uint64_t index, TLogLine& out) const
{
    if (index >= FLines)
        return false;
    TBlockPtr block;
    if (index >= FOpen->FirstLine) {
        block = FOpen;
    } else {
        auto it = std::upper_bound(FSealed.begin(), FSealed.end(), index,
                                   [](std::uint64_t v, const TBlockPtr& b) { return v < b->FirstLine; });
        block = *(it - 1);
    }
    const TDecodedBlock& d = FReader.Read(block);
    RenderLine(d, std::uint32_t(index - block->FirstLine), out);
    return true;
}

TLogSnapshot TLogStore::Snapshot() const
{
    // Sealed blocks are shared; the open one is copied, and only when it has records.
    std::vector<TBlockPtr> blocks(FSealed);
    if (FOpen->Records > 0)
        blocks.push_back(std::make_shared<const TLogBlock>(*FOpen));
    return TLogSnapshot(std::move(blocks), FOptions.CachedBlocks);
}

}  // namespace scales
