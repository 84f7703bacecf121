#include "QmCheck.h"

#include <climits>
#include <cstring>
#include <vector>

namespace qm {

namespace {

constexpr std::uint8_t Magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                    0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};

// Block tags and message record tags as QTranslator knows them.
enum : std::uint8_t {
    SectionContexts = 0x2f,
    SectionHashes = 0x42,
    SectionMessages = 0x69,
    SectionDependencies = 0x96,
};
enum : std::uint8_t { TagEnd = 1, TagTranslation = 3, TagObsolete1 = 5, TagSourceText = 6, TagContext = 7, TagComment = 8 };

struct TBlock {
    const std::uint8_t* At = nullptr;
    std::size_t Size = 0;
};

std::uint32_t Be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
std::uint16_t Be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

// The records from `start` up to the end tag, an unknown tag or the block's
// end, where the look-up stops as well. Walks already found sound are
// remembered, so shared tails are walked once.
bool RecordsSound(const TBlock& m, std::size_t start, std::vector<bool>& sound)
{
    std::vector<std::size_t> walked;
    std::size_t p = start;
    bool ok = true;
    while (p < m.Size && !sound[p]) {
        walked.push_back(p);
        const std::uint8_t tag = m.At[p++];
        if (tag == TagEnd)
            break;
        if (tag != TagTranslation && tag != TagObsolete1 && tag != TagSourceText && tag != TagContext &&
            tag != TagComment)
            break;
        if (m.Size - p < 4) {
            ok = false;
            break;
        }
        if (tag == TagObsolete1) {
            p += 4;
            continue;
        }
        const std::uint32_t len = Be32(m.At + p);
        p += 4;
        // A translation is UTF-16; the comment check reads its first byte
        // even when it is empty.
        const std::size_t need = (tag == TagComment && len == 0) ? 1 : len;
        if ((tag == TagTranslation && (len & 1)) || m.Size - p < need) {
            ok = false;
            break;
        }
        p += len;
    }
    if (ok)
        for (const std::size_t w : walked)
            sound[w] = true;
    return ok;
}

// The context table: a bucket count, the buckets' offsets, then per bucket a
// chain of length-prefixed names ended by a zero length.
bool ContextsSound(const TBlock& c)
{
    if (c.Size < 2)
        return false;
    const std::size_t buckets = Be16(c.At);
    const std::size_t names = 2 + 2 * buckets;
    if (buckets == 0 || c.Size < names)
        return false;
    // chainEnds[p - names]: the chain from p reaches its zero within the block.
    std::vector<bool> chainEnds(c.Size - names);
    for (std::size_t p = c.Size; p-- > names;) {
        const std::size_t next = p + 1 + c.At[p];
        chainEnds[p - names] = c.At[p] == 0 || (next < c.Size && chainEnds[next - names]);
    }
    for (std::size_t g = 0; g < buckets; ++g) {
        const std::size_t off = Be16(c.At + 2 + 2 * g);
        if (off == 0)
            continue;
        const std::size_t p = names + 2 * off;
        if (p >= c.Size || !chainEnds[p - names])
            return false;
    }
    return true;
}

}  // namespace

bool IsSound(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof Magic || size > std::size_t(INT_MAX) || std::memcmp(data, Magic, sizeof Magic) != 0)
        return false;

    // The blocks as QTranslator finds them: a later block of a kind replaces
    // an earlier one, and a zero tag or length ends the list.
    TBlock contexts, hashes, messages;
    std::size_t p = sizeof Magic;
    while (p + 5 < size) {
        const std::uint8_t tag = data[p];
        const std::uint32_t len = Be32(data + p + 1);
        p += 5;
        if (tag == 0 || len == 0)
            break;
        if (size - p < len)
            return false;
        const TBlock block{data + p, len};
        if (tag == SectionContexts)
            contexts = block;
        else if (tag == SectionHashes)
            hashes = block;
        else if (tag == SectionMessages)
            messages = block;
        else if (tag == SectionDependencies)
            return false;
        p += len;
    }

    if (contexts.Size && !ContextsSound(contexts))
        return false;
    if (hashes.Size % 8)
        return false;
    std::vector<bool> sound(messages.Size);
    for (std::size_t e = 0; e < hashes.Size; e += 8) {
        const std::uint32_t off = Be32(hashes.At + e + 4);
        if (off >= messages.Size || !RecordsSound(messages, off, sound))
            return false;
    }
    return true;
}

}  // namespace qm
