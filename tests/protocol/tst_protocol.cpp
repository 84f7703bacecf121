// Frames, the reply parser and the traffic rendering. The library itself has
// no Qt; Qt Test only drives it.
#include "CommandFrame.h"
#include "ReplyParser.h"
#include "TestRunner.h"
#include "TrafficRendering.h"

#include <QtTest>

#include <vector>

using namespace scales;

namespace {

QByteArray Bytes(const std::uint8_t* p, int n) { return QByteArray(reinterpret_cast<const char*>(p), n); }
QByteArray Hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }
// Reinterprets the array's bytes for the library's uint8_t interface; the pointer is valid only
// while the array lives and is unchanged.
const std::uint8_t* U8(const QByteArray& a) { return reinterpret_cast<const std::uint8_t*>(a.constData()); }

// Each byte becomes one character as Latin-1, so any byte value survives the comparison.
QStringList Lines(const std::vector<std::string>& v)
{
    QStringList out;
    for (const auto& s : v)
        out << QString::fromLatin1(s.data(), qsizetype(s.size()));
    return out;
}

// A parser's whole state and every reading it reported on the way.
struct TParsed {
    TReplyParser parser;
    std::vector<TReading> reported;
    // The defaulted comparison covers both the parser's state and the whole list of reports, so
    // two runs are equal only if they reported the same readings in the same order and ended in
    // the same state.
    bool operator==(const TParsed&) const = default;
};

// Each cut is a position in the stream, not a length. Cuts must rise and stay within the stream;
// the bytes after the last cut go in a final call. With no cuts the stream goes in one call, and a
// cut at 0 or at the end adds an empty call.
TParsed ParseSplit(const QByteArray& stream, const QList<int>& cuts)
{
    TParsed p;
    const auto report = [&p](const TReading& r) { p.reported.push_back(r); };
    int from = 0;
    for (int cut : cuts) {
        // Lengths are passed as uint16, so a stream must stay under 65536 bytes.
        p.parser.Parse(U8(stream) + from, std::uint16_t(cut - from), report);
        from = cut;
    }
    p.parser.Parse(U8(stream) + from, std::uint16_t(stream.size() - from), report);
    return p;
}

}  // namespace

class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void xorSum_data();
    void xorSum();

    void parser_data();
    void parser();
    void parserHalfRecordWaits();
    void parserStateCarriesAcrossCalls();

    void sendBuffer();
    void logLines_data();
    void logLines();
};

// A frame is lead byte 0x01, the command code, four little-endian parameter bytes, then the XOR of
// those six bytes.
void TestProtocol::frames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("frame");
    const int none = int(TParamWidth::None), w16 = int(TParamWidth::Bits16), w32 = int(TParamWidth::Bits32);
    QTest::newRow("zero") << int(cmdZero) << none << 0 << Hex("01 22 00 00 00 00 23");
    QTest::newRow("tare") << int(cmdTare) << none << 0 << Hex("01 23 00 00 00 00 22");
    QTest::newRow("division 10") << int(cmdSetDivision) << w16 << 10 << Hex("01 24 0A 00 00 00 2F");
    QTest::newRow("capacity 30000") << int(cmdSetCapacity) << w32 << 30000 << Hex("01 25 30 75 00 00 61");
    QTest::newRow("zero calibration") << int(cmdCalibrateZero) << none << 0 << Hex("01 26 00 00 00 00 27");
    QTest::newRow("span 15000") << int(cmdCalibrateSpan) << w32 << 15000 << Hex("01 27 98 3A 00 00 84");
    QTest::newRow("preset 1") << int(cmdSetPreset) << w16 << 1 << Hex("01 29 01 00 00 00 29");
    QTest::newRow("protocol 15") << int(cmdSetProtocol) << w32 << 15 << Hex("01 31 0F 00 00 00 3F");
    QTest::newRow("reset") << int(cmdReset) << none << 0 << Hex("01 34 00 00 00 00 35");
    QTest::newRow("filter 6") << int(cmdSetFilter) << w16 << 6 << Hex("01 35 06 00 00 00 32");
    QTest::newRow("read weight") << int(cmdReadWeight) << none << 0 << Hex("01 36 00 00 00 00 37");
    // A 16-bit parameter silently drops the upper bits.
    QTest::newRow("division 70000") << int(cmdSetDivision) << w16 << 70000 << Hex("01 24 70 11 00 00 44");
    QTest::newRow("protocol 16") << int(cmdSetProtocol) << w32 << 16 << Hex("01 31 10 00 00 00 20");
    QTest::newRow("capacity 60000") << int(cmdSetCapacity) << w32 << 60000 << Hex("01 25 60 EA 00 00 AE");
    // A negative 32-bit value goes out as its two's complement: -2 is FE FF FF FF.
    QTest::newRow("32-bit negative") << int(cmdSetCapacity) << w32 << -2 << Hex("01 25 FE FF FF FF 25");
    // Width None sends four zero bytes whatever value is given.
    QTest::newRow("none ignores value") << int(cmdZero) << none << 1234 << Hex("01 22 00 00 00 00 23");
    QTest::newRow("debug") << int(cmdDebug) << w16 << int(DebugParameter) << Hex("01 32 00 00 00 00 33");
}

void TestProtocol::frames()
{
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, value);
    QFETCH(QByteArray, frame);
    const CommandFrame f = BuildFrame(std::uint8_t(code), TParamWidth(width), value);
    QCOMPARE(Bytes(f.data(), FrameSize).toHex(' '), frame.toHex(' '));
}

// XorSum folds only the first n bytes. An n of zero or below gives 0.
void TestProtocol::xorSum_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("sum");
    QTest::newRow("lead and code") << Hex("01 35 00 00 00 00") << 6 << (0x01 ^ 0x35);
    // 0x0F ^ 0xF0 = 0xFF; the third byte is outside n and is left out.
    QTest::newRow("only first n") << Hex("0F F0 FF") << 2 << 0xFF;
    QTest::newRow("n 0") << Hex("12") << 0 << 0;
    QTest::newRow("n negative") << Hex("12") << -3 << 0;
}

void TestProtocol::xorSum()
{
    QFETCH(QByteArray, data);
    QFETCH(int, n);
    QFETCH(int, sum);
    QCOMPARE(int(XorSum(U8(data), n)), sum);
}

// In these rows Respond is 0 when no reply was seen, 1 after "OK" and 2 after "ER". acks counts
// every reply pair seen, and Latest stays all zero when no record completes.
void TestProtocol::parser_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("respond");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stable");
    QTest::addColumn<int>("acks");
    QTest::addColumn<int>("readings");  // weight records reported

    QTest::newRow("OK") << QByteArray("OK") << 1 << 0 << 0 << false << 1 << 0;
    QTest::newRow("ER") << QByteArray("ER") << 2 << 0 << 0 << false << 1 << 0;
    // When both replies arrive, the later one decides Respond, and each one counts as an
    // acknowledgement.
    QTest::newRow("OKER last wins") << QByteArray("OKER") << 2 << 0 << 0 << false << 2 << 0;
    QTest::newRow("EROK last wins") << QByteArray("EROK") << 1 << 0 << 0 << false << 2 << 0;
    // Only "OK" and "ER" in that order count; the reversed pairs change nothing.
    QTest::newRow("KO is nothing") << QByteArray("KO RE") << 0 << 0 << 0 << false << 0 << 0;
    // A record is W, a status letter, a sign, six digits and two more bytes, eleven in all. Only
    // status S marks the reading stable.
    QTest::newRow("stable negative") << QByteArray("WS-000150\r\n") << 0 << -150 << int('S') << true << 0 << 1;
    // The two bytes after the digits need not be CR LF for the record to count.
    QTest::newRow("unstable") << QByteArray("WU+012345xy") << 0 << 12345 << int('U') << false << 0 << 1;
    // The expected 100010 fits spaces read as 0 and ':' as 10 in the second digit place: 10 ×
    // 10000 + 1 × 10.
    QTest::newRow("spaces and colon") << QByteArray("WO+ :0 1 \r\n") << 0 << 100010 << int('O') << false << 0 << 1;
    // A W before the record is full starts over, so "WS+12" is dropped and only 7 is reported.
    QTest::newRow("W restarts mid record") << QByteArray("WS+12WS+000007\r\n") << 0 << 7 << int('S') << true << 0 << 1;
    // A W arriving as the tenth or eleventh byte drops the record, and nothing is reported or
    // stored.
    QTest::newRow("W as 10th byte discards") << QByteArray("WS+000001W") << 0 << 0 << 0 << false << 0 << 0;
    QTest::newRow("W as 11th byte discards") << QByteArray("WS+000001\rW") << 0 << 0 << 0 << false << 0 << 0;
    // Bytes before an "OK" or a W are skipped. The explicit length keeps the leading NUL in the
    // stream.
    QTest::newRow("noise before record") << QByteArray("\x00\xFFzzOKWU-000020\r\n", 17) << 1 << -20 << int('U') << false << 1 << 1;
    // "O" and "K" inside a record count as an acknowledgement too.
    QTest::newRow("OK inside record") << QByteArray("WOK000123\r\n") << 1 << 123 << int('O') << false << 1 << 1;
    // Each completed record is reported, and Latest holds the last one.
    QTest::newRow("two records, last wins") << QByteArray("WS+000010\r\nWU+000011\r\n") << 0 << 11 << int('U') << false << 0 << 2;
}

// Every vector whole, then split into two chunks at every position.
void TestProtocol::parser()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, respond);
    QFETCH(int, weight);
    QFETCH(int, status);
    QFETCH(bool, stable);
    QFETCH(int, acks);
    QFETCH(int, readings);

    // The one-call run is the reference. Each split run must match it in state and in reports, so
    // a record or an "OK" cut between calls must parse as if it were unbroken.
    const TParsed whole = ParseSplit(stream, {});
    const TReading& latest = whole.parser.Latest();
    QCOMPARE(whole.parser.Respond(), respond);
    QCOMPARE(latest.Weight, weight);
    QCOMPARE(int(latest.Status), status);
    QCOMPARE(latest.bStable, stable);
    QCOMPARE(int(whole.parser.AckCount()), acks);
    QCOMPARE(int(whole.reported.size()), readings);
    if (readings > 0)
        QVERIFY(whole.reported.back() == latest);
    // Cuts at 0 and at the end also check that an empty call changes nothing.
    for (int cut = 0; cut <= stream.size(); ++cut)
        QVERIFY2(ParseSplit(stream, {cut}) == whole, qPrintable(QString("split at %1").arg(cut)));
    // Cutting after every byte feeds the stream one byte per call.
    QList<int> everyByte;
    for (int i = 1; i < stream.size(); ++i)
        everyByte << i;
    QVERIFY(ParseSplit(stream, everyByte) == whole);
}

// After seven of a record's eleven bytes, nothing is reported and Latest keeps its zero status.
// The parser holds those bytes and completes the record when the rest arrives: 0001 followed by 23
// gives 123.
void TestProtocol::parserHalfRecordWaits()
{
    TReplyParser p;
    const QByteArray head("WS+0001");
    int reported = 0;
    const auto count = [&](const TReading&) { ++reported; };
    p.Parse(U8(head), std::uint16_t(head.size()), count);
    QCOMPARE(p.PendingRecordBytes(), 7);
    QCOMPARE(p.Latest().Status, char16_t(0));
    QCOMPARE(reported, 0);
    const QByteArray tail("23\r\n");
    p.Parse(U8(tail), std::uint16_t(tail.size()), count);
    QCOMPARE(p.Latest().Weight, 123);
    QCOMPARE(p.PendingRecordBytes(), 0);
    QCOMPARE(reported, 1);
}

// The parser keeps the last byte it saw between calls, so an "O" and a "K" in separate calls still
// make an OK. SetRespond resets only the reply value, not that stored byte.
void TestProtocol::parserStateCarriesAcrossCalls()
{
    TReplyParser p;
    const std::uint8_t o = 'O', k = 'K';
    p.Parse(&o, 1);
    p.SetRespond(rspNone);  // a write between the two bytes
    p.Parse(&k, 1);
    QCOMPARE(p.Respond(), std::int32_t(rspOK));
    const TReplyParser before = p;
    // An empty call with a null pointer must leave the state exactly as it was.
    p.Parse(nullptr, 0);
    QVERIFY(p == before);  // the last byte, "K", is still there
}

// Each byte prints as two upper-case hex digits and a space, including after the last byte.
void TestProtocol::sendBuffer()
{
    const CommandFrame zero = BuildFrame(cmdZero, TParamWidth::None);
    QCOMPARE(SendBufferLine(zero.data(), FrameSize), std::string("01 22 00 00 00 00 23 "));
    const CommandFrame div = BuildFrame(cmdSetDivision, TParamWidth::Bits16, 10);
    QCOMPARE(SendBufferLine(div.data(), FrameSize), std::string("01 24 0A 00 00 00 2F "));
    QCOMPARE(HexByte(0xAB), std::string("AB "));
    QCOMPARE(HexByte(0x0A), std::string("0A "));
}

// Hex mode prints 16 bytes per line, with an extra space after the eighth and sixteenth byte. Text
// mode splits on LF, drops the CR before it, keeps empty lines and any trailing piece without an
// LF, and maps each byte as Latin-1.
void TestProtocol::logLines_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QStringList>("lines");

    QByteArray seq17;
    for (int i = 0; i < 17; ++i)
        seq17.append(char(i));

    QTest::newRow("hex frame") << Hex("01 22 00 00 00 00 23") << true << QStringList{"01 22 00 00 00 00 23 "};
    QTest::newRow("hex 9 bytes") << seq17.left(9) << true << QStringList{"00 01 02 03 04 05 06 07  08 "};
    QTest::newRow("hex 16 bytes")
        << seq17.left(16) << true << QStringList{"00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  "};
    // The seventeenth byte starts a new line.
    QTest::newRow("hex 17 bytes") << seq17 << true
                                  << QStringList{"00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ", "10 "};
    QTest::newRow("hex upper case") << Hex("AB") << true << QStringList{"AB "};
    QTest::newRow("hex empty") << QByteArray() << true << QStringList{};
    QTest::newRow("text OK CRLF") << QByteArray("OK\r\n") << false << QStringList{"OK"};
    // Two LFs give two empty lines; nothing is added after the last LF.
    QTest::newRow("text LF LF") << QByteArray("\n\n") << false << QStringList{"", ""};
    QTest::newRow("text no LF") << QByteArray("AB") << false << QStringList{"AB"};
    QTest::newRow("text two records")
        << QByteArray("WS+000010\r\nWU+0") << false << QStringList{"WS+000010", "WU+0"};
    QTest::newRow("text latin1") << Hex("B0 A1") << false << QStringList{QString(QChar(0xB0)) + QChar(0xA1)};
    // A NUL byte stays inside the line instead of ending it.
    QTest::newRow("text NUL kept") << QByteArray("A\0B", 3) << false << QStringList{QString("A") + QChar(0) + "B"};
    QTest::newRow("text empty") << QByteArray() << false << QStringList{};
}

void TestProtocol::logLines()
{
    QFETCH(QByteArray, chunk);
    QFETCH(bool, hex);
    QFETCH(QStringList, lines);
    QCOMPARE(Lines(ChunkLogLines(U8(chunk), std::uint16_t(chunk.size()), hex)), lines);
}

SCALES_TEST_CLASS("protocol", TestProtocol);
#include "tst_protocol.moc"
