/*
 * Answers queries over a fixed, ordered list of log blocks. It counts lines and received bytes,
 * renders a line, finds text or byte patterns, and writes a range as text or raw bytes through a
 * sink. The running FirstLine and FirstByte totals let binary searches find the block of a line or
 * byte. Every decoded block comes from one TBlockReader, so each is used before the next Read.
 * Long scans count progress per block by its RawSize and stop once the callback returns false.
 * Byte matches are turned back into line and column positions with per-record column tables.
 */
#include "LogSnapshot.h"

#include "TrafficRendering.h"

#include <algorithm>
#include <cstring>

namespace scales {

namespace {

// WriteText hands text to the sink whenever this many bytes have built up, and the rest at the
// end.
constexpr std::size_t SinkPiece = 256 * 1024;

// Case folding for ASCII and Latin-1 letters, the characters a log line holds.
char16_t Fold(char16_t c)
{
    // Upper case becomes lower case by adding 32 in both ranges. 0xD7, the multiplication sign
    // among the Latin-1 capitals, is left alone. Example: 'Q' becomes 'q', and 0xC9 becomes 0xE9.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char16_t(c + 32);
    return c;
}

void FoldInPlace(std::u16string& s)
{
    for (char16_t& c : s)
        c = Fold(c);
}

// Reports progress block by block; false once the work is to stop.
class TProgressCount {
public:
    // The callback is held by reference and must outlive the counter. An empty callback never
    // stops the work.
    TProgressCount(const TLogProgress& progress, std::uint64_t total) : FProgress(progress), FTotal(total) {}
    bool Step(std::uint64_t bytes)
    {
        FDone += bytes;
        return !FProgress || FProgress(FDone, FTotal);
    }

private:
    const TLogProgress& FProgress;
    std::uint64_t FTotal;
    std::uint64_t FDone = 0;
};

}  // namespace

// At least two decoded blocks are cached, whatever is asked. The column tables start empty and are
// filled per record when needed.
TLogSnapshot::TLogSnapshot(std::vector<TBlockPtr> blocks, std::size_t cached)
    : FBlocks(std::move(blocks)),
      FReader(std::make_unique<TBlockReader>(std::max<std::size_t>(cached, 2))),
      FColumns(std::make_unique<TRecordColumns>())
{
}

TLogSnapshot::TLogSnapshot(TLogSnapshot&&) noexcept = default;
TLogSnapshot& TLogSnapshot::operator=(TLogSnapshot&&) noexcept = default;
TLogSnapshot::~TLogSnapshot() = default;

// The last block's running totals give the whole log's line count; an empty list has no lines.
std::uint64_t TLogSnapshot::LineCount() const
{
    return FBlocks.empty() ? 0 : FBlocks.back()->FirstLine + FBlocks.back()->Lines;
}

std::uint64_t TLogSnapshot::ReceivedBytes() const
{
    return FBlocks.empty() ? 0 : FBlocks.back()->FirstByte + FBlocks.back()->ChunkBytes;
}

std::size_t TLogSnapshot::BlockOfLine(std::uint64_t line) const
{
    auto it = std::upper_bound(FBlocks.begin(), FBlocks.end(), line,
                               [](std::uint64_t v, const TBlockPtr& b) { return v < b->FirstLine; });
    return it == FBlocks.begin() ? 0 : std::size_t(it - FBlocks.begin()) - 1;
}

bool TLogSnapshot::Line(std::uint64_t index, TLogLine& out)
{
    // out is left untouched when false is returned.
    if (index >= LineCount())
        return false;
    const TBlockPtr& block = FBlocks[BlockOfLine(index)];
    RenderLine(FReader->Read(block), std::uint32_t(index - block->FirstLine), out);
    return true;
}

TLogFound TLogSnapshot::Find(const TLogQuery& query, TLogPos from, bool bBackward, bool bStamps,
                             const TLogProgress& progress, std::optional<std::uint64_t> fromByte)
{
    if (FBlocks.empty())
        return {};
    // The query's bBytes flag chooses between matching received bytes and matching rendered line
    // text.
    return query.bBytes ? FindBytes(query, from, fromByte, bBackward, bStamps, progress)
                        : FindText(query, from, bBackward, bStamps, progress);
}

TLogFound TLogSnapshot::FindText(const TLogQuery& query, TLogPos from, bool bBackward, bool bStamps,
                                 const TLogProgress& progress)
{
    // Without bMatchCase, both the needle and each rendered line are folded, so letters Fold knows
    // compare without case.
    std::u16string needle = query.Text;
    if (needle.empty())
        return {};
    if (!query.bMatchCase)
        FoldInPlace(needle);
    const std::uint64_t lines = LineCount();
    if (lines == 0)
        return {};
    // A start past the end finds nothing forwards. Backwards, the search starts at the end of the
    // last line, with npos standing for a column beyond any text.
    if (from.Line >= lines) {
        if (!bBackward)
            return {};
        from = {lines - 1, std::u16string::npos};
    }

    TLogLine line;
    const std::size_t first = BlockOfLine(from.Line);
    // The progress total is the raw size of the blocks the scan can reach: from the start block to
    // the end going forwards, or from block 0 to it going backwards.
    std::uint64_t total = 0;
    for (std::size_t b = bBackward ? 0 : first; b <= (bBackward ? first : FBlocks.size() - 1); ++b)
        total += FBlocks[b]->RawSize;
    TProgressCount count(progress, total);

    // Match in line g, or npos; the part before the text (the stamp) is never searched.
    const auto search = [&](std::uint64_t g) -> std::size_t {
        const std::size_t prefix = line.PrefixLength(bStamps);
        if (!query.bMatchCase)
            FoldInPlace(line.Text);
        if (g != from.Line)
            return bBackward ? line.Text.rfind(needle) : line.Text.find(needle);
        // Columns in from include the stamp. Subtracting the prefix gives a place in the searched
        // text, and a column inside the stamp becomes the start of the text.
        const std::size_t column = std::max(from.Column, prefix) - prefix;
        if (!bBackward)
            return line.Text.find(needle, column);
        // Backwards, a match must start before the from column. Example: prefix 10 and column 15
        // give rfind from 4, which finds matches starting at text column 4 or earlier, that is,
        // shown column 14 or earlier.
        if (from.Column <= prefix || column == 0)
            return std::u16string::npos;
        return line.Text.rfind(needle, column - 1);
    };
    const auto found = [&](std::uint64_t g, std::size_t at) {
        // The prefix is added back, so the range is in shown columns.
        const std::size_t column = line.PrefixLength(bStamps) + at;
        return TLogFound{TLogRange{{g, column}, {g, column + needle.size()}}, false};
    };

    if (!bBackward) {
        for (std::size_t b = first; b < FBlocks.size(); ++b) {
            const TBlockPtr& block = FBlocks[b];
            const TDecodedBlock& d = FReader->Read(block);
            // Only the start block begins at from's line; later blocks start at their first line.
            const std::uint64_t start = b == first ? from.Line - block->FirstLine : 0;
            for (std::uint64_t i = start; i < block->Lines; ++i) {
                RenderLine(d, std::uint32_t(i), line);
                if (const std::size_t at = search(block->FirstLine + i); at != std::u16string::npos)
                    return found(block->FirstLine + i, at);
            }
            // Progress is counted after each whole block, so a cancel takes effect between blocks
            // and yields no range with the cancelled flag set.
            if (!count.Step(block->RawSize))
                return {std::nullopt, true};
        }
        return {};
    }
    // b-- > 0 counts down to block 0 without an unsigned wrap. The start block is read from from's
    // line down, and earlier blocks from their last line.
    for (std::size_t b = first + 1; b-- > 0;) {
        const TBlockPtr& block = FBlocks[b];
        const TDecodedBlock& d = FReader->Read(block);
        const std::uint64_t start = b == first ? from.Line - block->FirstLine + 1 : block->Lines;
        for (std::uint64_t i = start; i-- > 0;) {
            RenderLine(d, std::uint32_t(i), line);
            if (const std::size_t at = search(block->FirstLine + i); at != std::u16string::npos)
                return found(block->FirstLine + i, at);
        }
        if (!count.Step(block->RawSize))
            return {std::nullopt, true};
    }
    return {};
}

// Appends up to n received bytes from the start of block, running into later blocks as needed.
// Line records and blocks without received bytes are skipped, and fewer bytes are appended when
// the log ends first.
void TLogSnapshot::LeadingBytes(std::size_t block, std::size_t n, std::vector<std::uint8_t>& out)
{
    std::size_t want = n;
    for (std::size_t b = block; b < FBlocks.size() && want > 0; ++b) {
        if (FBlocks[b]->ChunkBytes == 0)
            continue;
        const TDecodedBlock& d = FReader->Read(FBlocks[b]);
        for (const TRecordRef& r : d.Records) {
            if (r.Kind == TRecordKind::Line)
                continue;
            const std::size_t take = std::min<std::size_t>(want, r.Length);
            out.insert(out.end(), d.Bytes + r.Payload, d.Bytes + r.Payload + take);
            want -= take;
            if (want == 0)
                return;
        }
    }
}

// Where each byte of a text record shows, worked out once per record so
// that placing every match of a find costs no more than reading the record.
struct TLogSnapshot::TRecordColumns {
    // The block and record the tables were built for; Prepare rebuilds them only when either
    // changes.
    const TLogBlock* Block = nullptr;
    std::size_t Record = 0;
    std::vector<std::uint32_t> Feeds;    // LFs before byte k, for k = 0 .. Length
    std::vector<std::uint32_t> Counted;  // bytes other than CR and LF before byte k
    std::vector<std::uint32_t> Starts;   // first byte of each segment between LFs
    std::vector<std::uint32_t> Ends;     // its LF, or Length
    std::vector<std::uint32_t> Shown;    // its bytes other than CR before a NUL

    // Example for the payload "ab\r\ncd": Feeds becomes 0,0,0,0,1,1,1, Counted becomes
    // 0,1,2,2,2,3,4, Starts 0,4, Ends 3,6 and Shown 2,2.
    void Prepare(const TDecodedBlock& d, std::size_t record)
    {
        if (Block == d.Block.get() && Record == record && !Feeds.empty())
            return;
        Block = d.Block.get();
        Record = record;
        const TRecordRef& r = d.Records[record];
        const std::uint8_t* p = d.Bytes + r.Payload;
        Feeds.assign(r.Length + 1, 0);
        Counted.assign(r.Length + 1, 0);
        Starts.assign(1, 0);
        Ends.clear();
        Shown.clear();
        std::uint32_t shown = 0;
        bool bNul = false;
        for (std::uint32_t j = 0; j < r.Length; ++j) {
            const bool bFeed = p[j] == 0x0A;
            Feeds[j + 1] = Feeds[j] + (bFeed ? 1 : 0);
            Counted[j + 1] = Counted[j] + (bFeed || p[j] == 0x0D ? 0 : 1);
            if (bFeed) {
                Ends.push_back(j);
                Shown.push_back(shown);
                Starts.push_back(j + 1);
                shown = 0;
                bNul = false;
                continue;
            }
            // After a NUL, the rest of the segment is not shown but still counts in Counted; the
            // next LF clears the flag.
            if (p[j] == 0)
                bNul = true;
            if (!bNul && p[j] != 0x0D)
                ++shown;
        }
        Ends.push_back(r.Length);
        Shown.push_back(shown);
    }
};

// Where received byte i of a block shows: its first digit or character, or
// with bAfter just after it. A byte the log does not show (CR, LF, after a
// NUL) is placed where its line's shown text ends.
TLogPos TLogSnapshot::BytePos(const TDecodedBlock& d, std::uint32_t i, bool bAfter, bool bStamps)
{
    const TRecordRef& r = d.RecordOfByte(i);
    const std::uint32_t k = i - r.FirstByte;
    const std::uint64_t base = d.Block->FirstLine + r.FirstLine;
    if (r.Kind == TRecordKind::HexChunk) {
        // A hex record's lines each hold HexBytesPerLine bytes. Only the record's first line
        // carries the stamp, and bAfter steps past the byte's two digits.
        const std::uint32_t line = k / HexBytesPerLine;
        const std::size_t prefix = bStamps && line == 0 ? TimeStampPrefix : 0;
        return {base + line, prefix + HexLogColumn(k % HexBytesPerLine) + (bAfter ? 2 : 0)};
    }
    // A text chunk with no line, CRs alone, puts its bytes at column 0 of the line that follows
    // it.
    if (r.Lines == 0)
        return {base, 0};
    TRecordColumns& c = *FColumns;
    c.Prepare(d, std::size_t(&r - d.Records.data()));
    std::uint32_t line = c.Feeds[k];
    std::uint32_t until = k;
    if (line >= r.Lines) {
        // Only CRs follow the last line: the end of that line.
        line = r.Lines - 1;
        until = c.Ends[line];
    }
    const std::uint32_t shown = c.Shown[line];
    // The column counts the bytes other than CR and LF between the line's start and the byte.
    std::uint32_t column = c.Counted[until] - c.Counted[c.Starts[line]];
    const std::uint8_t* p = d.Bytes + r.Payload;
    const bool bShownChar = until == k && k < r.Length && p[k] != 0x0A && p[k] != 0x0D && column < shown;
    column = std::min(column, shown) + (bAfter && bShownChar ? 1 : 0);
    const std::size_t prefix = bStamps && line == 0 ? TimeStampPrefix : 0;
    return {base + line, prefix + column};
}

TLogFound TLogSnapshot::FindBytes(const TLogQuery& query, TLogPos from, std::optional<std::uint64_t> fromByte,
                                  bool bBackward, bool bStamps, const TLogProgress& progress)
{
    const std::vector<std::uint8_t>& needle = query.Bytes;
    if (needle.empty())
        return {};
    std::size_t first = 0;
    if (fromByte) {
        // Searching backwards from byte 0 leaves nothing before it.
        if (bBackward && *fromByte == 0)
            return {};
        // The block holding the first byte to look at (backwards: the byte before).
        const std::uint64_t g = bBackward ? *fromByte - 1 : *fromByte;
        if (!bBackward && g >= ReceivedBytes())
            return {};
        first = std::size_t(std::upper_bound(FBlocks.begin(), FBlocks.end(), g,
                                             [](std::uint64_t v, const TBlockPtr& b) { return v < b->FirstByte; }) -
                            FBlocks.begin());
        // This is the last block starting at or before g. Blocks without bytes share FirstByte
        // with the block after them, so upper_bound passes over them to the one holding g.
        first = first == 0 ? 0 : first - 1;
    } else {
        // A block's bytes show from its first line to just past its last; those
        // of a chunk without a line (CRs alone) where the next line would start.
        first = BlockOfLine(from.Line);
        // Forwards, the search starts at the first block whose lines reach from.Line, counting the
        // place just past its last line, where its bytes may show.
        if (!bBackward)
            first = std::size_t(
                std::lower_bound(FBlocks.begin(), FBlocks.end(), from.Line,
                                 [](const TBlockPtr& b, std::uint64_t v) { return b->FirstLine + b->Lines < v; }) -
                FBlocks.begin());
    }
    if (first == FBlocks.size())
        return {};
    std::uint64_t total = 0;
    for (std::size_t b = bBackward ? 0 : first; b <= (bBackward ? first : FBlocks.size() - 1); ++b)
        total += FBlocks[b]->RawSize;
    TProgressCount count(progress, total);

    // Received byte g of the log, wherever it is.
    const auto position = [&](std::uint64_t g, bool bAfter) {
        // From the last block starting at or before g, steps back over blocks that hold no
        // received bytes or end before g.
        auto it = std::upper_bound(FBlocks.begin(), FBlocks.end(), g,
                                   [](std::uint64_t v, const TBlockPtr& b) { return v < b->FirstByte; });
        while ((*--it)->ChunkBytes == 0 || g >= (*it)->FirstByte + (*it)->ChunkBytes) {
        }
        return BytePos(FReader->Read(*it), std::uint32_t(g - (*it)->FirstByte), bAfter, bStamps);
    };

    std::vector<std::uint8_t> bytes;
    // Visits blocks from first down to block 0 backwards, or from first up to the last block
    // forwards.
    for (std::size_t step = 0; step <= (bBackward ? first : FBlocks.size() - 1 - first); ++step) {
        const std::size_t b = bBackward ? first - step : first + step;
        const TBlockPtr block = FBlocks[b];
        if (block->ChunkBytes > 0) {
            // The block's received bytes, then enough of the next for a
            // match that starts here and ends there.
            bytes.clear();
            const TDecodedBlock& d = FReader->Read(block);
            for (const TRecordRef& r : d.Records)
                if (r.Kind != TRecordKind::Line)
                    bytes.insert(bytes.end(), d.Bytes + r.Payload, d.Bytes + r.Payload + r.Length);
            // needle.size() - 1 bytes from later blocks let a match that begins in this block end
            // in another; a match starting past ChunkBytes belongs to a later block.
            LeadingBytes(b + 1, needle.size() - 1, bytes);

            const auto match = [&](std::uint64_t g) {
                // The range runs from the first matched byte's start to just after its last byte,
                // and the result carries the byte index g.
                return TLogFound{TLogRange{position(g, false), position(g + needle.size() - 1, true)}, false, g};
            };
            std::optional<std::uint64_t> last;
            std::size_t at = 0;
            // Forwards from a given byte, the search in the block holding it starts at that byte.
            if (fromByte && !bBackward && *fromByte > block->FirstByte)
                at = std::size_t(*fromByte - block->FirstByte);
            while (at < block->ChunkBytes) {
                // memmem finds the next occurrence in the remaining bytes; restarting at m + 1
                // lets matches overlap.
                const void* hit = memmem(bytes.data() + at, bytes.size() - at, needle.data(), needle.size());
                if (!hit)
                    break;
                const auto m = std::size_t(static_cast<const std::uint8_t*>(hit) - bytes.data());
                if (m >= block->ChunkBytes)
                    break;
                const std::uint64_t g = block->FirstByte + m;
                // A match is at or after the start by byte index when fromByte is given, otherwise
                // by comparing its shown position with from.
                const bool bAtOrAfter = fromByte ? g >= *fromByte : position(g, false) >= from;
                // Forwards, the first match at or after the start wins. Backwards, each match
                // before the start is remembered until one reaches it, so the last one before the
                // start is returned.
                if (!bBackward && bAtOrAfter)
                    return match(g);
                if (bBackward && bAtOrAfter)
                    break;
                if (bBackward)
                    last = g;
                at = m + 1;
            }
            if (last)
                return match(*last);
        }
        if (!count.Step(block->RawSize))
            return {std::nullopt, true};
    }
    return {};
}

TLogWork TLogSnapshot::WriteText(TLogPos from, TLogPos to, bool bStamps, const TLogSink& sink,
                                 const TLogProgress& progress)
{
    const std::uint64_t lines = LineCount();
    // to is capped at column 0 of the line past the end, so a range reaching beyond the log ends
    // with the last line and its newline.
    to = std::min(to, TLogPos{lines, 0});
    // An empty or reversed range writes nothing and still counts as done.
    if (from >= to)
        return TLogWork::Done;
    const std::size_t first = BlockOfLine(from.Line);
    const std::size_t last = BlockOfLine(std::min(to.Line, lines - 1));
    std::uint64_t total = 0;
    for (std::size_t b = first; b <= last; ++b)
        total += FBlocks[b]->RawSize;
    TProgressCount count(progress, total);

    std::string out;
    out.reserve(SinkPiece + 4096);
    TLogLine line;
    for (std::size_t b = first; b <= last; ++b) {
        const TBlockPtr& block = FBlocks[b];
        const TDecodedBlock& d = FReader->Read(block);
        const std::uint64_t begin = std::max(from.Line, block->FirstLine) - block->FirstLine;
        const std::uint64_t end = std::min(to.Line + 1, block->FirstLine + block->Lines) - block->FirstLine;
        for (std::uint64_t i = begin; i < end; ++i) {
            const std::uint64_t g = block->FirstLine + i;
            RenderLine(d, std::uint32_t(i), line);
            const std::u16string shown = line.Shown(bStamps);
            const std::size_t a = g == from.Line ? std::min(from.Column, shown.size()) : 0;
            const std::size_t z = g == to.Line ? std::min(to.Column, shown.size()) : shown.size();
            AppendUtf8(out, std::u16string_view(shown).substr(a, z > a ? z - a : 0));
            if (g < to.Line)
                out.push_back('\n');
            // Text reaches the sink in pieces of about SinkPiece bytes; a false from the sink
            // stops the work at once.
            if (out.size() >= SinkPiece) {
                if (!sink(out))
                    return TLogWork::SinkFailed;
                out.clear();
            }
        }
        if (!count.Step(block->RawSize))
            return TLogWork::Cancelled;
    }
    // The remainder smaller than a piece goes out last.
    if (!out.empty() && !sink(out))
        return TLogWork::SinkFailed;
    return TLogWork::Done;
}

// Writes only received bytes, in the order received, leaving out the program's own lines; there is
// one sink call for each block that holds any.
TLogWork TLogSnapshot::WriteRaw(const TLogSink& sink, const TLogProgress& progress)
{
    std::uint64_t total = 0;
    for (const TBlockPtr& b : FBlocks)
        total += b->RawSize;
    TProgressCount count(progress, total);
    std::string out;
    for (const TBlockPtr& block : FBlocks) {
        const TDecodedBlock& d = FReader->Read(block);
        out.clear();
        for (const TRecordRef& r : d.Records)
            if (r.Kind != TRecordKind::Line)
                out.append(reinterpret_cast<const char*>(d.Bytes + r.Payload), r.Length);
        if (!out.empty() && !sink(out))
            return TLogWork::SinkFailed;
        if (!count.Step(block->RawSize))
            return TLogWork::Cancelled;
    }
    return TLogWork::Done;
}

}  // namespace scales
