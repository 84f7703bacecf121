// A language module: through the loader the console uses. What it accepts,
// Qt must be able to look up in without reading outside the bytes: every
// text the module names is looked up in copies placed right against
// inaccessible pages, before and after, so any stray read crashes.
#include "FuzzCheck.h"
#include "Reinit.h"

#include <QByteArray>
#include <QTranslator>

#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// `size` bytes in a mapping between two PROT_NONE pages, flush against the
// lower one or against the upper one.
class TFenced {
public:
    TFenced(const std::uint8_t* data, std::size_t size, bool atEnd)
    {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        const std::size_t inner = (size + page - 1) / page * page;
        FLength = inner + 2 * page;
        auto* base = static_cast<std::uint8_t*>(mmap(nullptr, FLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        FUZZ_CHECK(base != MAP_FAILED);
        FBase = base;
        mprotect(base, page, PROT_NONE);
        mprotect(base + page + inner, page, PROT_NONE);
        FData = base + page + (atEnd ? inner - size : 0);
        if (size)
            std::memcpy(FData, data, size);
    }
    ~TFenced() { munmap(FBase, FLength); }
    const uchar* Data() const { return FData; }

private:
    std::uint8_t* FBase = nullptr;
    std::uint8_t* FData = nullptr;
    std::size_t FLength = 0;
};

std::uint32_t Be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

using TKey = std::tuple<std::string, std::string, std::string>;  // context, source, comment

// The keys the message records name, read with bounds of their own, so the
// look-ups below reach the records the module really holds.
std::vector<TKey> NamedKeys(const std::uint8_t* d, std::size_t n)
{
    std::vector<TKey> keys{{"TfrmMain", "去皮", ""}, {"TfrmMain", "置零", ""}, {"", "", ""}};
    for (std::size_t p = 16; p + 5 <= n;) {
        const std::uint8_t tag = d[p];
        const std::uint32_t len = Be32(d + p + 1);
        p += 5;
        if (tag == 0 || len == 0 || n - p < len)
            break;
        if (tag == 0x69) {
            TKey key;
            for (std::size_t m = p; m < p + len && keys.size() < 64;) {
                const std::uint8_t t = d[m++];
                if (t == 1) {  // end of a message
                    keys.push_back(key);
                    key = {};
                    continue;
                }
                if (p + len - m < 4 || (t != 3 && t != 5 && t != 6 && t != 7 && t != 8))
                    break;
                const std::uint32_t l = t == 5 ? 0 : Be32(d + m);
                m += 4;
                if (p + len - m < l)
                    break;
                const std::string text(reinterpret_cast<const char*>(d + m), l);
                if (t == 6)
                    std::get<1>(key) = text;
                else if (t == 7)
                    std::get<0>(key) = text;
                else if (t == 8)
                    std::get<2>(key) = text;
                m += l;
            }
        }
        p += len;
    }
    return keys;
}

void LookUp(const QTranslator& t, const std::vector<TKey>& keys)
{
    for (const auto& [context, source, comment] : keys) {
        (void)t.translate(context.c_str(), source.c_str(), comment.c_str());
        (void)t.translate(context.c_str(), source.c_str(), nullptr, 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::unique_ptr<QTranslator> module;
    const Reinit::TModuleLoad result =
        Reinit::LoadModuleData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), module);
    FUZZ_CHECK(result == Reinit::TModuleLoad::Loaded || result == Reinit::TModuleLoad::Malformed);
    FUZZ_CHECK((result == Reinit::TModuleLoad::Loaded) == bool(module));
    if (!module)
        return 0;

    const std::vector<TKey> keys = NamedKeys(data, size);
    LookUp(*module, keys);
    for (const bool atEnd : {false, true}) {
        const TFenced copy(data, size, atEnd);
        QTranslator fenced;
        FUZZ_CHECK(fenced.load(copy.Data(), int(size)));
        LookUp(fenced, keys);
    }
    return 0;
}
