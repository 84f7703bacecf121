// The traffic log store against the rendering rules. The library has no Qt;
// Qt Test only drives it.
#include "LogStore.h"
#include "TestRunner.h"
#include "TrafficRendering.h"

#include <QtTest>

#include <random>

using namespace scales;

namespace scales {
// Failure messages name the place.
char* toString(const TLogPos& p)
{
    // Lets `QCOMPARE` on two `TLogPos` values print the positions as "line L column C" when they
    // differ.
    return QTest::toString(QStringLiteral("line %1 column %2").arg(p.Line).arg(p.Column));
}
}  // namespace scales

namespace {

// One chunk as the port handed it over: the raw bytes, and whether the log renders them as hex or
// as text.
struct TChunk {
    QByteArray Bytes;
    bool bHex;
};
using TChunks = QList<TChunk>;

// `initTestCase` sets TZ to UTC, so every stamp in the expected strings is rendered from this
// instant.
const auto T0 = TLogClock::time_point(std::chrono::milliseconds(1700000000000));  // 22:13:20.000 UTC

// Views the array's bytes as the unsigned pointer the store and renderer take; no copy is made.
const std::uint8_t* U8(const QByteArray& a) { return reinterpret_cast<const std::uint8_t*>(a.constData()); }

// `Q` and `U` convert between `QString` and `std::u16string`, unit for unit, since the store's
// interface uses `std::u16string`.
QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())); }

// What the log has always shown: the renderer's lines, each up to its NUL.
QStringList Reference(const TChunks& chunks)
{
    QStringList lines;
    for (const TChunk& c : chunks)
        for (const std::string& l : ChunkLogLines(U8(c.Bytes), std::uint16_t(c.Bytes.size()), c.bHex)) {
            const std::string_view shown = ShownLogText(l);
            // Latin-1 maps each byte to the code point of the same value, so byte 0xB0 shows as
            // U+00B0.
            lines << QString::fromLatin1(shown.data(), qsizetype(shown.size()));
        }
    return lines;
}

// Chunk k is appended at T0 + k·msStep ms. With the default step, the second chunk's stamp reads
// 22:13:20.001.
void Fill(TLogStore& store, const TChunks& chunks, int msStep = 1)
{
    auto at = T0;
    for (const TChunk& c : chunks) {
        store.Append(U8(c.Bytes), std::size_t(c.Bytes.size()), c.bHex, at);
        at += std::chrono::milliseconds(msStep);
    }
}

// Reads every line through the store itself. A failed read replaces the whole result with one
// marker line, so the comparison fails visibly instead of skipping the line.
QStringList StoreLines(const TLogStore& store, bool bStamps = false)
{
    QStringList lines;
    TLogLine line;
    for (std::uint64_t i = 0; i < store.LineCount(); ++i) {
        if (!store.Line(i, line))
            return {"<missing line>"};
        lines << Q(line.Shown(bStamps));
    }
    return lines;
}

// Takes the snapshot by value and reads through the snapshot's own `Line`, which lets `clear` hand
// over a snapshot taken before the store was emptied.
QStringList SnapshotLines(TLogSnapshot snapshot)
{
    QStringList lines;
    TLogLine line;
    for (std::uint64_t i = 0; i < snapshot.LineCount(); ++i) {
        snapshot.Line(i, line);
        lines << Q(line.Text);
    }
    return lines;
}

// Default options except the block size, which decides how soon a block seals and is compressed.
TLogStore::TOptions Blocks(std::size_t size)
{
    TLogStore::TOptions o;
    o.BlockSize = size;
    return o;
}

// Gathers `WriteText`'s UTF-8 output. The sink returns true each time so the writing runs to the
// end.
QByteArray Utf8Text(TLogSnapshot snapshot, TLogPos from, TLogPos to, bool bStamps = false)
{
    QByteArray out;
    snapshot.WriteText(from, to, bStamps, [&](std::string_view s) {
        out.append(s.data(), qsizetype(s.size()));
        return true;
    });
    return out;
}

}  // namespace

// Registers these types so `QTest` columns can hold them and `QFETCH` can read them.
Q_DECLARE_METATYPE(TChunks)
Q_DECLARE_METATYPE(TLogPos)
Q_DECLARE_METATYPE(std::optional<TLogRange>)

class TestLog : public QObject {
    Q_OBJECT
private slots:
    // Pins the zone so stamps render as UTC. T0 shows as 22:13:20.000, and two hours later wraps
    // to 00:13:20.007.
    void initTestCase() { qputenv("TZ", "UTC"); tzset(); }

    void lines_data();
    void lines();
    void randomChunksAsRendered_data();
    void randomChunksAsRendered();
    void readWhileAppending_data();
    void readWhileAppending();
    void compressionFailureKeepsBlocksRaw();
    void ownLinesAndStamps();
    void find_data();
    void find();
    void findByByteReachesEveryMatch_data();
    void findByByteReachesEveryMatch();
    void findIsCancellable();
    void writeText_data();
    void writeText();
    void writeRaw();
    void clear();
    void hexBytes_data();
    void hexBytes();
};

void TestLog::lines_data()
{
    QTest::addColumn<TChunks>("chunks");
    QTest::addColumn<QStringList>("lines");
    const QByteArray seventeen = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f10");
    // Hex shows each byte as "XX ", with 16 bytes to a line and an extra space after the 8th. The
    // 17th byte therefore starts a second line.
    QTest::newRow("hex frame") << TChunks{{QByteArray::fromHex("01220000000023"), true}}
                               << QStringList{"01 22 00 00 00 00 23 "};
    QTest::newRow("hex 17 bytes") << TChunks{{seventeen, true}}
                                  << QStringList{"00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ", "10 "};
    QTest::newRow("hex chunks never share a line") << TChunks{{"OK", true}, {"ER", true}}
                                                   << QStringList{"4F 4B ", "45 52 "};
    QTest::newRow("hex NUL is a byte") << TChunks{{QByteArray("\0A", 2), true}} << QStringList{"00 41 "};
    // In text, LF ends a line and CR shows as nothing. A CR alone therefore adds no line, while
    // "\n\n" gives two empty ones.
    QTest::newRow("text OK CR LF") << TChunks{{"OK\r\n", false}} << QStringList{"OK"};
    QTest::newRow("text LF LF") << TChunks{{"\n\n", false}} << QStringList{"", ""};
    QTest::newRow("text CR alone adds nothing") << TChunks{{"\r", false}, {"A", false}} << QStringList{"A"};
    QTest::newRow("text split across chunks") << TChunks{{"AB", false}, {"CD\n", false}} << QStringList{"AB", "CD"};
    QTest::newRow("text Latin-1") << TChunks{{"\xB0\xA1", false}} << QStringList{QString::fromUtf8("\u00B0\u00A1")};
    // The NUL hides the rest of its line only. The line after the LF shows in full.
    QTest::newRow("text NUL ends the shown line") << TChunks{{QByteArray("A\0B\nCD", 6), false}}
                                                  << QStringList{"A", "CD"};
    QTest::newRow("empty first line kept") << TChunks{{"\n", false}, {"AB", false}} << QStringList{"", "AB"};
    QTest::newRow("empty chunk adds nothing") << TChunks{{"", false}, {"AB", false}, {"", true}} << QStringList{"AB"};
    QTest::newRow("modes mixed") << TChunks{{"OK\r\n", false}, {"OK", true}, {"W\n", false}}
                                 << QStringList{"OK", "4F 4B ", "W"};
    // 65535 is the largest length the renderer's `uint16_t` parameter can carry, so this is the
    // longest chunk the port can deliver.
    const QByteArray longText(65535, 'x');
    QTest::newRow("longest chunk as one line") << TChunks{{longText, false}} << QStringList{QString(longText)};
}

// Blocks of 64 bytes seal (and compress) after a few chunks; 64 KiB keeps
// everything in the block being filled.
void TestLog::lines()
{
    QFETCH(TChunks, chunks);
    QFETCH(QStringList, lines);
    QCOMPARE(Reference(chunks), lines);
    // Every row runs against both block sizes and must read the same through the store and through
    // a snapshot.
    for (std::size_t blockSize : {std::size_t(64), std::size_t(64 * 1024)}) {
        TLogStore store(Blocks(blockSize));
        Fill(store, chunks);
        QCOMPARE(store.LineCount(), std::uint64_t(lines.size()));
        QCOMPARE(StoreLines(store), lines);
        QCOMPARE(SnapshotLines(store.Snapshot()), lines);
    }
}

void TestLog::randomChunksAsRendered_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("blockSize");
    QTest::newRow("small blocks") << 1 << 256;
    QTest::newRow("small blocks, other bytes") << 2 << 256;
    QTest::newRow("default blocks") << 3 << 64 * 1024;
}

// Chunks rich in LF, CR and NUL, hex and text mixed, up to the longest
// chunk; every line read in a random order from the live store.
void TestLog::randomChunksAsRendered()
{
    QFETCH(int, seed);
    QFETCH(int, blockSize);
    std::mt19937 random{std::uint32_t(seed)};
    // The alphabet is weighted toward line breaks and NULs; one byte in three is drawn from all
    // 256 values instead.
    const char alphabet[] = {'\n', '\r', '\0', 'W', 'S', '+', '0', '1', char(0xB0), char(0xFF)};
    TChunks chunks;
    std::size_t total = 0;
    while (total < 400000) {
        // About one chunk in eight is large (under 65536 bytes); the rest are under 300 bytes.
        // This mixes lines that span several blocks with many small chunks.
        const std::size_t n = random() % 8 == 0 ? random() % 65536 : random() % 300;
        QByteArray bytes(qsizetype(n), Qt::Uninitialized);
        for (char& c : bytes)
            c = random() % 3 == 0 ? char(random()) : alphabet[random() % sizeof alphabet];
        chunks.push_back({bytes, random() % 2 == 0});
        total += n;
    }
    const QStringList expected = Reference(chunks);
    TLogStore store(Blocks(std::size_t(blockSize)));
    Fill(store, chunks);
    QCOMPARE(store.LineCount(), std::uint64_t(expected.size()));
    // Every appended byte counts toward the received total, whether it is rendered as hex or as
    // text.
    QCOMPARE(store.ReceivedBytes(), std::uint64_t(total));
    TLogLine line;
    // 3000 reads at random line numbers hit sealed and open blocks in no set order, unlike the
    // sequential reads of `StoreLines`.
    for (int k = 0; k < 3000; ++k) {
        const std::uint64_t i = random() % store.LineCount();
        QVERIFY(store.Line(i, line));
        QCOMPARE(Q(line.Text), expected[qsizetype(i)]);
    }
    QCOMPARE(SnapshotLines(store.Snapshot()), expected);
}

void TestLog::readWhileAppending_data()
{
    QTest::addColumn<bool>("compress");
    QTest::newRow("zstd") << true;
    QTest::newRow("compression failing") << false;
}

// As a view following the end reads: the newest lines after every chunk,
// while blocks fill, seal and compress under the reader's cache.
void TestLog::readWhileAppending()
{
    QFETCH(bool, compress);
    TLogStore::TOptions o = Blocks(200);
    if (!compress)
        o.Compress = [](const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; };
    TLogStore store(o);
    std::mt19937 random{5};
    TChunks chunks;
    QStringList expected;
    TLogLine line;
    for (int i = 0; i < 2000; ++i) {
        // Each chunk is 1 to 60 copies of one letter, gets an LF in two chunks of three, and is
        // hex on even i. Text lines therefore often end in a later chunk.
        const TChunk c{QByteArray(qsizetype(random() % 60 + 1), char('A' + i % 26)) + (i % 3 ? "\n" : ""), i % 2 == 0};
        chunks.push_back(c);
        // Since the renderer never joins chunks, the expected lines can be built one chunk at a
        // time.
        expected += Reference({c});
        Fill(store, {c});
        QCOMPARE(store.LineCount(), std::uint64_t(expected.size()));
        // After each append, up to the last three lines are read. These are the lines most likely
        // to sit in the block just filled or just sealed.
        for (std::uint64_t back = 1; back <= std::min<std::uint64_t>(3, store.LineCount()); ++back) {
            QVERIFY(store.Line(store.LineCount() - back, line));
            QCOMPARE(Q(line.Text), expected[qsizetype(store.LineCount() - back)]);
        }
    }
    QCOMPARE(StoreLines(store), expected);
}

void TestLog::compressionFailureKeepsBlocksRaw()
{
    TLogStore::TOptions o = Blocks(128);
    o.Compress = [](const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; };
    TLogStore failing(o);
    TLogStore zstd(Blocks(128));
    TChunks chunks;
    for (int i = 0; i < 200; ++i)
        chunks.push_back({"WS+001500\r\n", false});
    Fill(failing, chunks);
    Fill(zstd, chunks);
    // With the hook failing, no block is compressed, yet every line reads back exactly as with
    // zstd.
    QCOMPARE(failing.CompressedBlocks(), std::size_t(0));
    QVERIFY(zstd.CompressedBlocks() > 0);
    QCOMPARE(StoreLines(failing), Reference(chunks));
    QCOMPARE(StoreLines(zstd), Reference(chunks));
    // The 200 identical chunks compress well, so the zstd store must hold fewer bytes than the raw
    // one.
    QVERIFY(zstd.DataSize() < failing.DataSize());
}

// Lines of the program's own, and the stamp on each chunk's first line only.
void TestLog::ownLinesAndStamps()
{
    TLogStore store(Blocks(64));
    // Own lines take any UTF-16 text and carry their stamp like a chunk's first line.
    store.AppendLine(u"first \u4E2D", T0);
    // A 20-byte hex chunk fills two lines. Only its first line gets the stamp, as the expected
    // strings show.
    store.Append(U8(QByteArray(20, 'A')), 20, true, T0 + std::chrono::milliseconds(45));
    // The own line's embedded NUL hides "here", with stamps shown and without.
    store.AppendLine(std::u16string(u"cut\0here", 8), T0 + std::chrono::hours(2) + std::chrono::milliseconds(7));
    QCOMPARE(StoreLines(store, true),
             (QStringList{QString::fromUtf8("22:13:20.000 first \u4E2D"),
                          "22:13:20.045 41 41 41 41 41 41 41 41  41 41 41 41 41 41 41 41  ",
                          "41 41 41 41 ", "00:13:20.007 cut"}));
    QCOMPARE(StoreLines(store, false).last(), QStringLiteral("cut"));
    // Own lines add nothing to the received bytes; only the 20-byte chunk counts.
    QCOMPARE(store.ReceivedBytes(), std::uint64_t(20));
}

void TestLog::find_data()
{
    QTest::addColumn<TChunks>("chunks");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("bytes");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("stamps");
    QTest::addColumn<TLogPos>("from");
    QTest::addColumn<std::optional<TLogRange>>("match");

    const TChunks text{{"WS+001500\r\nWU+001490\r\n", false}, {"OK", false}, {"wu+1\n", false}};
    const auto range = [](std::uint64_t l1, std::size_t c1, std::uint64_t l2, std::size_t c2) {
        return std::optional<TLogRange>(TLogRange{{l1, c1}, {l2, c2}});
    };
    const std::optional<TLogRange> none;
    // A forward search takes a match that starts at `from` itself, but nothing behind it.
    QTest::newRow("text forward") << text << "WU" << false << true << false << false << TLogPos{0, 0} << range(1, 0, 1, 2);
    QTest::newRow("text forward from the match itself") << text << "WU" << false << true << false << false
                                                        << TLogPos{1, 0} << range(1, 0, 1, 2);
    QTest::newRow("text next after the match") << text << "WU" << false << true << false << false
                                               << TLogPos{1, 2} << none;
    QTest::newRow("text ignoring case") << text << "WU" << false << false << false << false << TLogPos{1, 2}
                                        << range(3, 0, 3, 2);
    QTest::newRow("text backward") << text << "+00" << false << true << true << false << TLogPos{1, 2}
                                   << range(0, 2, 0, 5);
    QTest::newRow("text backward before the start") << text << "W" << false << true << true << false
                                                    << TLogPos{0, 0} << none;
    QTest::newRow("text backward from the end") << text << "0" << false << true << true << false
                                                << TLogPos{99, 0} << range(1, 8, 1, 9);
    QTest::newRow("text with stamps") << text << "OK" << false << true << false << true << TLogPos{0, 0}
                                      << range(2, 13, 2, 15);
    QTest::newRow("text never in a stamp") << text << "22:13" << false << true << false << true << TLogPos{0, 0}
                                           << none;
    QTest::newRow("text not past a NUL") << TChunks{{QByteArray("A\0B", 3), false}} << "B" << false << true << false
                                         << false << TLogPos{0, 0} << none;

    const TChunks hex{{"O", true}, {"KOK", true}, {QByteArray(20, 'x') + "OK", true}};
    QTest::newRow("hex across chunks") << hex << "4F 4B" << true << false << false << false << TLogPos{0, 0}
                                       << range(0, 0, 1, 2);
    QTest::newRow("hex next") << hex << "4f4b" << true << false << false << false << TLogPos{0, 1}
                              << range(1, 3, 1, 8);
    QTest::newRow("hex on the second line of a chunk") << hex << "78 4F" << true << false << false << false
                                                       << TLogPos{0, 0} << range(3, 9, 3, 14);
    QTest::newRow("hex backward") << hex << "4F 4B" << true << false << true << false << TLogPos{1, 3}
                                  << range(0, 0, 1, 2);
    QTest::newRow("hex backward from the end") << hex << "4F 4B" << true << false << true << true
                                               << TLogPos{99, 0} << range(3, 12, 3, 17);
    // Bytes 7 and 8 sit on either side of the extra space: byte 7 at 7·3 = 21, byte 8 at 8·3 + 1 =
    // 25, and the match ends at 27.
    QTest::newRow("hex across the 8th byte") << TChunks{{"0123456789", true}} << "37 38" << true << false << false
                                             << false << TLogPos{0, 0} << range(0, 21, 0, 27);
    QTest::newRow("bytes in text: CR LF end the line") << text << "30 0D 0A 57" << true << false << false << false
                                                       << TLogPos{0, 0} << range(0, 8, 1, 1);
    // A byte hidden behind a NUL matches as an empty range at the column where the line was cut.
    QTest::newRow("bytes in text behind a NUL") << TChunks{{QByteArray("A\0B", 3), false}} << "42" << true << false
                                                << false << false << TLogPos{0, 0} << range(0, 1, 0, 1);
}

void TestLog::find()
{
    QFETCH(TChunks, chunks);
    QFETCH(QString, query);
    QFETCH(bool, bytes);
    QFETCH(bool, matchCase);
    QFETCH(bool, backward);
    QFETCH(bool, stamps);
    QFETCH(TLogPos, from);
    QFETCH(std::optional<TLogRange>, match);
    TLogQuery q;
    q.bBytes = bytes;
    q.bMatchCase = matchCase;
    if (bytes)
        q.Bytes = ParseHexBytes(U(query)).value();
    else
        q.Text = U(query);
    // 16-byte blocks put nearly every chunk in a block of its own: matches
    // across blocks as well as across chunks.
    for (std::size_t blockSize : {std::size_t(16), std::size_t(64 * 1024)}) {
        TLogStore store(Blocks(blockSize));
        Fill(store, chunks);
        // The arguments are the query, the start position, whether to search backward, and whether
        // stamps count in columns.
        const TLogFound found = store.Snapshot().Find(q, from, backward, stamps);
        QVERIFY(!found.bCancelled);
        QCOMPARE(found.Match.has_value(), match.has_value());
        if (match) {
            QCOMPARE(found.Match->From, match->From);
            QCOMPARE(found.Match->To, match->To);
        }
    }
}

void TestLog::findByByteReachesEveryMatch_data()
{
    QTest::addColumn<TChunks>("chunks");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<quint64>>("bytes");  // where every match starts

    // Each chunk is 4 bytes, so the CRs sit at received offsets 2 and 6, although nothing of them
    // shows.
    QTest::newRow("CR LF shows as nothing") << TChunks{{"OK\r\n", false}, {"OK\r\n", false}} << "0D 0A"
                                            << QList<quint64>{2, 6};
    QTest::newRow("CRs in one place") << TChunks{{"a\r\r\r", false}} << "0D" << QList<quint64>{1, 2, 3};
    // "A\0BB" puts its B's at offsets 2 and 3, both hidden by the NUL, and the hex chunk adds one
    // at 4.
    QTest::newRow("behind a NUL") << TChunks{{QByteArray("A\0BB", 4), false}, {"B", true}} << "42"
                                  << QList<quint64>{2, 3, 4};
    // Matches may overlap: "41 41" is found at offsets 0 and 1 of "AAA".
    QTest::newRow("shown, overlapping") << TChunks{{"AAA", true}} << "41 41" << QList<quint64>{0, 1};
}

// The view goes on from the last match's first byte; every match, empty
// ones included, is reached once each way.
void TestLog::findByByteReachesEveryMatch()
{
    QFETCH(TChunks, chunks);
    QFETCH(QString, query);
    QFETCH(QList<quint64>, bytes);
    TLogQuery q;
    q.bBytes = true;
    q.Bytes = ParseHexBytes(U(query)).value();
    for (std::size_t blockSize : {std::size_t(16), std::size_t(64 * 1024)}) {
        TLogStore store(Blocks(blockSize));
        Fill(store, chunks);
        TLogSnapshot snapshot = store.Snapshot();
        QList<quint64> forward;
        // The fifth argument is the progress callback, left empty, and the sixth is the byte
        // offset to search from. Resuming one byte past each match's first byte finds overlapping
        // matches and never returns the same empty match twice.
        for (TLogFound f = snapshot.Find(q, {}, false, false); f.Match; f = snapshot.Find(q, {}, false, false, {}, *f.Byte + 1))
            forward << *f.Byte;
        QCOMPARE(forward, bytes);
        QList<quint64> backward;
        const std::optional<std::uint64_t> end = store.ReceivedBytes();
        // Backward starts at the received total and resumes at each match's own first byte, which
        // is then not taken again. `prepend` restores ascending order for the comparison.
        for (TLogFound f = snapshot.Find(q, {}, true, false, {}, end); f.Match; f = snapshot.Find(q, {}, true, false, {}, *f.Byte))
            backward.prepend(*f.Byte);
        QCOMPARE(backward, bytes);
    }
}

void TestLog::findIsCancellable()
{
    TLogStore store(Blocks(64));
    TChunks chunks(100, TChunk{"WS+001500\r\n", false});
    Fill(store, chunks);
    TLogQuery q;
    q.Text = u"absent";
    int calls = 0;
    // The callback reports progress and returns false to stop. Since ++calls < 3 turns false on
    // the third call, the search must report at least three times over these 100 chunks and then
    // cancel.
    const TLogFound found = store.Snapshot().Find(q, {}, false, false, [&](std::uint64_t done, std::uint64_t total) {
        // `QVERIFY` returns from the function it sits in, so it is wrapped in a void lambda inside
        // this bool-returning callback.
        [&] { QVERIFY(done <= total); }();
        return ++calls < 3;
    });
    QVERIFY(found.bCancelled);
    QCOMPARE(calls, 3);
    // A progress callback returning false cancels `WriteRaw` as well.
    QCOMPARE(store.Snapshot().WriteRaw([](std::string_view) { return true; }, [](auto, auto) { return false; }),
             TLogWork::Cancelled);
}

void TestLog::writeText_data()
{
    QTest::addColumn<TLogPos>("from");
    QTest::addColumn<TLogPos>("to");
    QTest::addColumn<bool>("stamps");
    QTest::addColumn<QString>("text");
    // Chunk 0 shows "OK", "", "°x" and chunk 1 shows "4F 4B ". A range running past the last line
    // ends with that line's newline.
    QTest::newRow("whole log, a newline after each line") << TLogPos{0, 0} << TLogPos{99, 0} << false
                                                          << QString::fromUtf8("OK\n\n\u00B0x\n4F 4B \n");
    QTest::newRow("inside one line") << TLogPos{0, 1} << TLogPos{0, 2} << false << "K";
    QTest::newRow("across lines") << TLogPos{0, 1} << TLogPos{3, 2} << false << QString::fromUtf8("K\n\n\u00B0x\n4F");
    QTest::newRow("to a line's start") << TLogPos{2, 0} << TLogPos{3, 0} << false << QString::fromUtf8("\u00B0x\n");
    QTest::newRow("columns past the end") << TLogPos{0, 7} << TLogPos{1, 9} << false << "\n";
    // Only each chunk's first line gets a stamp: "" and "°x" continue chunk 0, and the hex chunk
    // is stamped .001.
    QTest::newRow("with stamps") << TLogPos{0, 0} << TLogPos{99, 0} << true
                                 << QString::fromUtf8("22:13:20.000 OK\n\n\u00B0x\n22:13:20.001 4F 4B \n");
    QTest::newRow("empty") << TLogPos{1, 0} << TLogPos{1, 0} << false << "";
}

void TestLog::writeText()
{
    QFETCH(TLogPos, from);
    QFETCH(TLogPos, to);
    QFETCH(bool, stamps);
    QFETCH(QString, text);
    TLogStore store(Blocks(16));
    // The text is written as UTF-8, so byte 0xB0 comes out as the two-byte form of U+00B0 and
    // decodes back.
    Fill(store, {{"OK\r\n\n\xB0x", false}, {"OK", true}});
    QCOMPARE(QString::fromUtf8(Utf8Text(store.Snapshot(), from, to, stamps)), text);
}

// Every received byte, own lines aside, across many blocks; a sink that
// fails stops the work.
void TestLog::writeRaw()
{
    TLogStore store(Blocks(64));
    QByteArray all;
    std::mt19937 random{7};
    for (int i = 0; i < 500; ++i) {
        QByteArray chunk(qsizetype(random() % 40 + 1), Qt::Uninitialized);
        for (char& c : chunk)
            c = char(random());
        // Hex and text chunks both go into the raw output unchanged.
        store.Append(U8(chunk), std::size_t(chunk.size()), i % 2 == 0, T0);
        // An own line every 50 chunks must not show up in the raw bytes.
        if (i % 50 == 0)
            store.AppendLine(u"own", T0);
        all += chunk;
    }
    QByteArray raw;
    QCOMPARE(store.Snapshot().WriteRaw([&](std::string_view s) {
        raw.append(s.data(), qsizetype(s.size()));
        return true;
    }),
             TLogWork::Done);
    QCOMPARE(raw, all);
    // A sink that refuses its first piece ends the work as a sink failure, not a cancellation.
    QCOMPARE(store.Snapshot().WriteRaw([](std::string_view) { return false; }), TLogWork::SinkFailed);
}

void TestLog::clear()
{
    TLogStore store(Blocks(64));
    TChunks chunks(50, TChunk{"WS+001500\r\n", false});
    Fill(store, chunks);
    // The snapshot taken before `Clear` still reads the old lines afterward, as the last
    // comparison checks.
    TLogSnapshot before = store.Snapshot();
    const std::uint64_t generation = store.Generation();
    store.Clear();
    QCOMPARE(store.LineCount(), std::uint64_t(0));
    QCOMPARE(store.ReceivedBytes(), std::uint64_t(0));
    // The generation changes on `Clear`, so a holder of line numbers can tell they no longer refer
    // to the same log.
    QVERIFY(store.Generation() != generation);
    TLogLine line;
    QVERIFY(!store.Line(0, line));
    Fill(store, {{"AB", false}});
    QCOMPARE(StoreLines(store), QStringList{"AB"});
    QCOMPARE(SnapshotLines(std::move(before)), Reference(chunks));
}

void TestLog::hexBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");  // empty: refused
    QTest::newRow("spaced") << "4F 4B" << QByteArray("OK");
    QTest::newRow("joined, lower case") << "4f4b" << QByteArray("OK");
    // Spaces and tabs may surround or separate bytes, but a byte's two digits must stay together.
    QTest::newRow("blanks around") << " 00\t0A " << QByteArray("\0\n", 2);
    QTest::newRow("odd digits") << "4F 4" << QByteArray();
    QTest::newRow("digit split") << "4 F" << QByteArray();
    QTest::newRow("not hex") << "4G" << QByteArray();
    // Blank input is refused, so a parsed query never holds zero bytes.
    QTest::newRow("nothing") << "  " << QByteArray();
}

void TestLog::hexBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const auto parsed = ParseHexBytes(U(text));
    QCOMPARE(parsed.has_value(), !bytes.isEmpty());
    if (parsed)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(parsed->data()), qsizetype(parsed->size())), bytes);
}

SCALES_TEST_CLASS("log", TestLog);
#include "tst_log.moc"
