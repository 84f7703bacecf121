// The record's canonical JSON, read back, its SHA-256, hostile texts, and
// the JSON reader's strictness.
#include "CalibrationRecord.h"
#include "Digest.h"
#include "JsonValue.h"
#include "TestRunner.h"
#include "TextField.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <charconv>
#include <string>

using namespace scales;

namespace {

// Builds a complete format-1 record whose canonical text must equal FixtureJson byte for byte.
// Members left unset come out there as "class":"III", "kind":"initial", "preset":-1, "protocol":0,
// empty note and supersedes, and null repeatability, so changing any default changes both the text
// and the digest.
TCalibrationRecord Fixture()
{
    TCalibrationRecord r;
    r.Format = 1;
    r.Id = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
    r.Serial = "QS-0001";
    r.Operator = "Li Wei";
    r.Station = "bench-3";
    r.ConsoleVersion = "1.0";
    r.StartUtcMs = 1700000000000;
    r.EndUtcMs = 1700000123456;
    r.Port = "/dev/ttyUSB0";
    // The USB ids appear in decimal in FixtureJson: 0x0403 is 1027 and 0x6001 is 24577.
    r.Usb = TUsbIdentity{0x0403, 0x6001, "A10K3ZQ"};
    // One interval, written as "intervals":[{"e_g":5,"max_g":15000}], with "preset":-1 since no
    // preset is chosen.
    r.Range = TScaleRange::Single(5, 15000);
    r.Filter = 3;
    r.Settings = {{TCalibrationCommand::SetDivision, 5, TAckResult::Ok, 1700000001000}};
    // Read against FixtureJson, the order is weight, before, after, result, attempts, time,
    // checked, pass: 0, 300 and 0 grams here, and 15000, 15270 and 15000 for the span.
    r.Zero = {0, 300, 0, TAckResult::Ok, 1, 1700000005000, true, true};
    r.Span = {15000, 15270, 15000, TAckResult::Ok, 1, 1700000010000, true, true};
    // Load 2500 g reads 2505 g, an error of 5 g. The pair {5, 1} is written as e_g 5 and
    // mpe_half_e 1, and the row is marked failed.
    r.Rows = {{TRowKind::Up, 0, 2500, 2505, 5, {5, 1}, false, 1700000020000, 1000, 2100}};
    r.Verdict = TVerdict::Fail;
    r.bComplete = true;
    return r;
}

// The fixture's canonical form, written out by hand; its SHA-256 from sha256sum.
const char* const FixtureJson =
    R"({"class":"III","complete":true,"console_version":"1.0","end_utc_ms":1700000123456,"filter":3,"format":1,)"
    R"("id":"1b4e28ba-2fa1-41d2-883f-0016d3cca427","intervals":[{"e_g":5,"max_g":15000}],"kind":"initial",)"
    R"("note":"","operator":"Li Wei","port":"/dev/ttyUSB0","preset":-1,"protocol":0,"repeatability":null,)"
    R"("rows":[{"capture_utc_ms":1700000020000,"corner":0,"e_g":5,"error_g":5,"indication_g":2505,"kind":"up",)"
    R"("load_g":2500,"mpe_half_e":1,"pass":false,"spread_milli_e":1000,"stable_ms":2100}],"serial":"QS-0001",)"
    R"("settings":[{"command":"division","result":"OK","utc_ms":1700000001000,"value":5}],)"
    R"("span":{"after_g":15000,"attempts":1,"before_g":15270,"checked":true,"pass":true,"result":"OK",)"
    R"("utc_ms":1700000010000,"weight_g":15000},"start_utc_ms":1700000000000,"station":"bench-3","supersedes":"",)"
    R"("usb":{"product_id":24577,"serial":"A10K3ZQ","vendor_id":1027},"verdict":"fail",)"
    R"("zero":{"after_g":0,"attempts":1,"before_g":300,"checked":true,"pass":true,"result":"OK",)"
    R"("utc_ms":1700000005000,"weight_g":0}})";
// Compared with the record's Sha256() in canonicalForm and roundTrip; any change to FixtureJson
// needs a new digest here.
const char* const FixtureSha256 = "c014fabac61270fcb4af96e2252a63963d9864a086c43d0178954dd7ae60d495";

// The same record written now (format 2): with nothing to escape, JCS gives
// the same text but for the format; its SHA-256 from sha256sum.
QByteArray FixtureJson2()
{
    // Only the single "format" member differs, so this replace changes exactly one place.
    return QByteArray(FixtureJson).replace("\"format\":1", "\"format\":2");
}
const char* const FixtureSha256v2 = "a7c008a17c57d1781eed8da027f66ca6d480e1dbbe5e41d2e362875a0012a1c2";

// The same in format 2 with an eccentricity test of the four corners and no
// centre row, as consoles wrote it before the centre was asked for; its
// SHA-256 from sha256sum.
QByteArray CornersOnlyJson()
{
    // Corner rows at 5000 g read 5000, 5005, 5010 and 4995, giving errors 0, 5, 10 and -5. With
    // mpe_half_e 2 on e 5 the limit is ±5 g, so only corner 3 is written as failed. Capture times
    // are 10 s apart per corner.
    QByteArray rows;
    for (const auto& [corner, indication] : {std::pair{1, 5000}, {2, 5005}, {3, 5010}, {4, 4995}})
        rows += QStringLiteral(R"(%1{"capture_utc_ms":%2,"corner":%3,"e_g":5,"error_g":%4,"indication_g":%5,)"
                               R"("kind":"corner","load_g":5000,"mpe_half_e":2,"pass":%6,"spread_milli_e":200,)"
                               R"("stable_ms":2100})")
                    .arg(rows.isEmpty() ? "" : ",")
                    .arg(1700000020000LL + corner * 10000LL)
                    .arg(corner)
                    .arg(indication - 5000)
                    .arg(indication)
                    .arg(std::abs(indication - 5000) <= 5 ? "true" : "false")
                    .toUtf8();
    // The rows go into the format-2 fixture text, so the digest below covers format 2.
    QByteArray json = FixtureJson2();
    // Adding 8, the length of "rows":[, puts the cut just inside the bracket. Everything up to the
    // "],"serial"" that closes the array is then replaced, which drops the fixture's single up
    // row.
    const qsizetype from = json.indexOf("\"rows\":[") + 8;
    return json.replace(from, json.indexOf("],\"serial\"") - from, rows);
}
const char* const CornersOnlySha256 = "0e8bcf1a18cc06789c5294fdebeabe85191a3a2f4f5bbfc6f3c9b5cd46f6ec89";

// Turns a message's std::string text into a QString, so QCOMPARE prints both sides readably when a
// check fails.
QString Text(const TCalibrationMessage& m)
{
    return QString::fromStdString(m.Text());
}

// RFC 8785 written again from the RFC, on Qt's reader: numbers as
// ECMAScript prints a double (section 3.2.2.3), strings escaped as
// section 3.2.2.2 says, members sorted by their UTF-16 code units (3.2.3).
QByteArray EcmaNumber(double x)
{
    // Minus zero also compares equal to 0, so it too comes out as "0".
    if (x == 0)
        return "0";
    // Negatives are written as the magnitude with a leading minus.
    if (x < 0)
        return "-" + EcmaNumber(-x);
    char buffer[64];
    // The shortest digits that read back as x, and the decimal exponent.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
    const std::string sci(buffer, end);
    const std::size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int k = int(digits.size());
    // The exponent is one less than the count of digits before the decimal point, hence the + 1.
    const int n = std::stoi(sci.substr(e + 1)) + 1;
    std::string out;
    // Integers up to 21 digits are written in full, padded with zeros: "1.7e+12" becomes
    // "1700000000000".
    if (k <= n && n <= 21)
        out = digits + std::string(std::size_t(n - k), '0');
    else if (0 < n && n <= 21)
        out = digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
    else if (-6 < n && n <= 0)
        out = "0." + std::string(std::size_t(-n), '0') + digits;
    else
        out = digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : std::string()) + "e" + (n - 1 >= 0 ? "+" : "-") +
              std::to_string(std::abs(n - 1));
    return QByteArray::fromStdString(out);
}

QByteArray EcmaString(const QString& s)
{
    QByteArray out = "\"";
    for (const char32_t u : s.toUcs4()) {
        switch (u) {
        case 0x08: out += "\\b"; break;
        case 0x09: out += "\\t"; break;
        case 0x0A: out += "\\n"; break;
        case 0x0C: out += "\\f"; break;
        case 0x0D: out += "\\r"; break;
        case 0x22: out += "\\\""; break;
        case 0x5C: out += "\\\\"; break;
        default:
            if (u < 0x20)
                out += QByteArray("\\u00") + QByteArray::number(uint(u), 16).rightJustified(2, '0');
            else
                out += QString::fromUcs4(&u, 1).toUtf8();
        }
    }
    return out + "\"";
}

// Writes a parsed Qt value recursively, without the console's writer, so it gives a second opinion
// on the JCS bytes. Arrays keep their order. Objects are written with sorted keys and no blanks.
// An Undefined value yields an empty array.
QByteArray IndependentJcs(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return v.toBool() ? "true" : "false";
    case QJsonValue::Double: return EcmaNumber(v.toDouble());
    case QJsonValue::String: return EcmaString(v.toString());
    case QJsonValue::Array: {
        QByteArrayList items;
        for (const QJsonValue& item : v.toArray())
            items << IndependentJcs(item);
        return "[" + items.join(',') + "]";
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        QStringList keys = o.keys();
        // Comparing as std::u16string orders keys by UTF-16 code unit, not by code point. U+1F600
        // starts with the unit 0xD83D and so sorts before U+FF61. A key that is a prefix of
        // another sorts first.
        std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
            return std::u16string(reinterpret_cast<const char16_t*>(a.utf16()), std::size_t(a.size())) <
                   std::u16string(reinterpret_cast<const char16_t*>(b.utf16()), std::size_t(b.size()));
        });
        QByteArrayList members;
        for (const QString& key : keys)
            members << EcmaString(key) + ":" + IndependentJcs(o.value(key));
        return "{" + members.join(',') + "}";
    }
    case QJsonValue::Undefined: break;
    }
    return {};
}

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name.
class TestRecord : public QObject {
    Q_OBJECT

private slots:
    void canonicalForm();
    void roundTrip();
    void anyFormSameHash();
    void fieldsAddedLater();
    void addedFields();
    void hostileTexts_data();
    void hostileTexts();
    void readBackRefuses_data();
    void readBackRefuses();
    void textRules_data();
    void textRules();
    void jsonReader_data();
    void jsonReader();
    void jsonStrings_data();
    void jsonStrings();
    void uuid();
    void formats();
    void jcsForm_data();
    void jcsForm();
    void jcsAgainstIndependent();
    void failureNamesPosition_data();
    void failureNamesPosition();
    void cornersOnlyRecordOfBefore();
};

// The record's text and digest must match the hand-written fixture. The last check ties Sha256Hex
// to the well-known SHA-256 test vector for "abc", so a digest mismatch can be put down to the
// text rather than the hash.
void TestRecord::canonicalForm()
{
    const TCalibrationRecord r = Fixture();
    QCOMPARE(QByteArray::fromStdString(r.CanonicalJson()), QByteArray(FixtureJson));
    QCOMPARE(QByteArray::fromStdString(r.Sha256()), QByteArray(FixtureSha256));
    QCOMPARE(QByteArray::fromStdString(Sha256Hex("abc")),
             QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

// Sets nearly every optional or non-default part, so FromJson must restore each one for the
// equality to hold: preset range, other class and kind, no USB, a superseded id, more row kinds,
// repeatability, a setting with no answer, an unsent span, no verdict, and a note with controls.
void TestRecord::roundTrip()
{
    TCalibrationRecord r = Fixture();
    r.Range = TScaleRange::Preset(1);
    r.Class = TAccuracyClass::IIII;
    r.Kind = TVerificationKind::InService;
    r.Usb.reset();
    r.Supersedes = "0f0e0d0c-0b0a-4908-8706-050403020100";
    // A corner row with a negative error, so signed values survive the round trip.
    r.Rows.push_back({TRowKind::Corner, 3, 10000, 9990, -10, {10, 4}, true, 1700000030000, 0, 2000});
    r.Rows.push_back({TRowKind::ZeroReturn, 0, 0, 0, 0, {5, 1}, true, 1700000040000, 500, 2300});
    r.Repeatability = TRepeatability{15000, 10, {5, 6}, true};
    r.Settings.push_back({TCalibrationCommand::SetProtocol, 16, TAckResult::NoAnswer, 1700000002000});
    r.Span.Result = TAckResult::NotSent;
    r.Verdict = TVerdict::None;
    r.bComplete = false;
    // The line feed and tab must be escaped on writing and decoded on reading for back == r to
    // hold.
    r.Note = "line 1\nline 2\twith a tab";

    const std::string json = r.CanonicalJson();
    const TCalibrationRecord back = TCalibrationRecord::FromJson(json);
    QVERIFY(back == r);
    QCOMPARE(back.CanonicalJson(), json);
    QCOMPARE(back.Sha256(), r.Sha256());
    // Reading format-1 text and hashing it again must reproduce the old digest, so stored format-1
    // records keep verifying.
    QCOMPARE(TCalibrationRecord::FromJson(FixtureJson).Sha256(), std::string(FixtureSha256));
}

// Instrument, conditions, weights and errors before rounding: kept and read
// back; a record without them (the fixture) keeps its text and digest, and
// one with them reads in a console that has them.
void TestRecord::addedFields()
{
    // Each later field is filled in, so the inequality with FixtureJson below shows that all of
    // them are written.
    TCalibrationRecord r = Fixture();
    r.Maker = "Quorvane";
    r.Model = "QS-15";
    r.StartDeciCelsius = -35;
    r.EndDeciCelsius = 221;
    r.WeightSet = TWeightSetUsed{"WS-01", TWeightClass::F2, "JL2026-0415", "2027-06-30"};
    r.ZeroBeforeRounding = TChangePointResult{0, 0, 2000, 500};
    // Pieces and BeforeRounding are per-row parts; the fixture's row has neither.
    r.Rows.front().Pieces = {{2'000'000, 1}, {500'000, 1}};
    r.Rows.front().BeforeRounding = TBeforeRounding{1500, 1000, 500};
    const std::string json = r.CanonicalJson();
    QVERIFY(json != FixtureJson);
    const TCalibrationRecord back = TCalibrationRecord::FromJson(json);
    QVERIFY(back == r);
    QCOMPARE(back.CanonicalJson(), json);

    // Read back, a record without the later fields leaves each of them empty or unset, as the two
    // checks below require.
    const TCalibrationRecord old = TCalibrationRecord::FromJson(FixtureJson);
    QVERIFY(old.Maker.empty() && !old.WeightSet && !old.StartDeciCelsius && !old.ZeroBeforeRounding);
    QVERIFY(old.Rows.front().Pieces.empty() && !old.Rows.front().BeforeRounding);

    QByteArray wrong = QByteArray::fromStdString(json);
    // The record's own class is "III", so the only "class":"F2" in the text belongs to the weight
    // set; an unknown weight class there must make FromJson throw.
    wrong.replace(R"("class":"F2")", R"("class":"M3")");
    QVERIFY_THROWS_EXCEPTION(ECalibrationError, TCalibrationRecord::FromJson(wrong.toStdString()));
    // An impossible calendar day is reported by Check() as a message, not thrown.
    r.WeightSet->DueDate = "2027-02-30";
    QCOMPARE(Text(*r.Check()), QStringLiteral("砝码组的有效期“2027-02-30”不是日期"));
}

void TestRecord::anyFormSameHash()
{
    // Blanks, another key order and escapes that need not be: the same
    // record, the same canonical text and hash.
    TJsonValue v = TJsonValue::Parse(FixtureJson);
    // Builds an equivalent text by hand. The zero member comes first instead of last, with spaces,
    // a CR LF and a tab between members, and each value keeps its canonical form.
    std::string loose = "\n{ \"zero\" : " + v.Find("zero")->Canonical() + " ,\r\n\t";
    for (const auto& [key, value] : v.Members())
        if (key != "zero")
            loose += "\"" + key + "\" :  " + value.Canonical() + ",\n";
    // Removes the ",\n" left after the last member so the object closes cleanly.
    loose.resize(loose.size() - 2);  // the last ",\n"
    loose += " }\n";
    const std::string escaped = "\"operator\" :  \"\\u004ci\\u0020Wei\"";
    // The search relies on the loop above writing two spaces after each colon.
    const std::size_t at = loose.find("\"operator\" :  \"Li Wei\"");
    QVERIFY(at != std::string::npos);
    loose.replace(at, std::string("\"operator\" :  \"Li Wei\"").size(), escaped);

    const TCalibrationRecord r = TCalibrationRecord::FromJson(loose);
    QCOMPARE(r.CanonicalJson(), std::string(FixtureJson));
    QCOMPARE(r.Sha256(), std::string(FixtureSha256));

    // One gram changes the hash.
    TCalibrationRecord changed = Fixture();
    // One gram on one indication must change the digest.
    changed.Rows[0].Indication += 1;
    QVERIFY(changed.Sha256() != r.Sha256());
}

// The guards' fields: written only when they hold something, so a record
// written before them reads back to the same text and digest; an
// incomplete run is "incomplete", and a record that said "none" keeps it.
void TestRecord::fieldsAddedLater()
{
    std::string old = FixtureJson;
    // 15 is the length of "complete":true and 16 that of "verdict":"fail", so each replace swaps
    // exactly that member.
    old.replace(old.find("\"complete\":true"), 15, "\"complete\":false");
    old.replace(old.find("\"verdict\":\"fail\""), 16, "\"verdict\":\"none\"");
    const TCalibrationRecord read = TCalibrationRecord::FromJson(old);
    QCOMPARE(read.Verdict, TVerdict::None);
    // A stored "none" is written back unchanged, so old records keep their digest.
    QCOMPARE(read.CanonicalJson(), old);
    // A correction of the same record writes "incomplete" in place of "none".
    QVERIFY(read.Correction("later").CanonicalJson().find("\"verdict\":\"incomplete\"") != std::string::npos);
    // A record without plan_row reads as -1, yet PlanRowOf still answers 0 for the first row.
    QCOMPARE(read.Rows[0].PlanRow, -1);
    QCOMPARE(read.PlanRowOf(0), std::size_t(0));
    QVERIFY(!read.Rows[0].bRepeated && !read.Rows[0].bTakenAnyway && !read.Rows[0].bOverload);
    QVERIFY(!read.Zero.bTakenAnyway && !read.EmptyAfterSpan.bChecked);

    TCalibrationRecord now = Fixture();
    now.Verdict = TVerdict::None;
    now.bComplete = false;
    // A record written now with no verdict and an unfinished run says "incomplete".
    QVERIFY(now.CanonicalJson().find("\"verdict\":\"incomplete\"") != std::string::npos);
    QCOMPARE(TCalibrationRecord::FromJson(now.CanonicalJson()), now);

    now.Rows[0].PlanRow = 0;
    now.Rows[0].bRepeated = true;
    now.Rows[0].bTakenAnyway = true;
    // A second copy of the row, marked as an overload but not repeated, so the record holds one
    // superseded row and one live one.
    TVerificationRow again = now.Rows[0];
    again.bRepeated = false;
    again.bTakenAnyway = false;
    again.bOverload = true;
    now.Rows.push_back(again);
    now.Span.bTakenAnyway = true;
    // The expected text below lists the indication, pass and time of this check.
    now.EmptyAfterSpan = {true, -5, false, 1700000011000};
    const std::string json = now.CanonicalJson();
    // Each later field appears in the text only when set; the fixture sets none, which is why it
    // still reads back byte for byte.
    for (const char* key : {"\"plan_row\":0", "\"repeated\":true", "\"taken_anyway\":true", "\"overload\":true",
                            "\"empty_after_span\":{\"indication_g\":-5,\"pass\":false,\"utc_ms\":1700000011000}"})
        QVERIFY2(json.find(key) != std::string::npos, key);
    const TCalibrationRecord back = TCalibrationRecord::FromJson(json);
    QCOMPARE(back, now);
    QCOMPARE(back.Sha256(), now.Sha256());
    // The row marked repeated is left out of Failures(); the overloaded copy is named by its load
    // and reading.
    QCOMPARE(back.Failures().size(), std::size_t(1));  // the repeated row no longer counts
    QCOMPARE(QString::fromStdString(back.Failures()[0].Text()), QString("2500 g：超载（读数 2505 g）"));

    std::string wrong = json;
    // 15 is the length of "repeated":true. A number where a boolean belongs must be refused, with
    // the field's path in the message.
    wrong.replace(wrong.find("\"repeated\":true"), 15, "\"repeated\":1");
    try {
        TCalibrationRecord::FromJson(wrong);
        QFAIL("accepted");
    } catch (const ECalibrationError& e) {
        QCOMPARE(Text(e.Message()), QString("记录字段“rows[0].repeated”的值不对"));
    }
}

void TestRecord::hostileTexts_data()
{
    // The same text goes into three string fields in turn.
    QTest::addColumn<QByteArray>("text");      // as operator (one line) and as note
    // An empty expected string marks text the record must refuse.
    QTest::addColumn<QByteArray>("written");   // the JSON string
    QTest::newRow("quotes") << QByteArray("say \"hi\"") << QByteArray(R"("say \"hi\"")");
    QTest::newRow("backslashes") << QByteArray(R"(C:\new\"x\\)") << QByteArray(R"("C:\\new\\\"x\\\\")");
    QTest::newRow("a slash stays") << QByteArray("a/b</script>") << QByteArray(R"("a/b</script>")");
    // Direction marks and emoji are written as raw UTF-8, not escaped.
    QTest::newRow("right-to-left marks") << QByteArray("\u200F\u202Eabc\u202C") << QByteArray("\"\u200F\u202Eabc\u202C\"");
    QTest::newRow("emoji and joiners") << QByteArray("\U0001F600 \U0001F469\u200D\U0001F527")
                                       << QByteArray("\"\U0001F600 \U0001F469\u200D\U0001F527\"");
    QTest::newRow("Chinese") << QByteArray("张三 操作员") << QByteArray("\"张三 操作员\"");
    // DEL and the C1 control U+0085, encoded as C2 85, pass the JSON layer (see jsonStrings) but
    // are refused by the record's text rules.
    QTest::newRow("DEL is refused") << QByteArray("a\x7f") << QByteArray();
    QTest::newRow("NUL is refused") << QByteArray("a\0b", 3) << QByteArray();
    QTest::newRow("C1 NEL is refused") << QByteArray("a\xC2\x85" "b") << QByteArray();
    QTest::newRow("not UTF-8 is refused") << QByteArray("a\xFF") << QByteArray();
}

// The pointer-to-member loop runs each row against the operator, the note and the serial.
void TestRecord::hostileTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const std::string s = text.toStdString();
    for (std::string TCalibrationRecord::*field : {&TCalibrationRecord::Operator, &TCalibrationRecord::Note,
                                                    &TCalibrationRecord::Serial}) {
        TCalibrationRecord r = Fixture();
        r.*field = s;
        if (written.isEmpty()) {
            // A refused text is reported by Check() and makes CanonicalJson() throw, so it cannot
            // reach a stored record.
            QVERIFY(r.Check());
            QVERIFY_THROWS_EXCEPTION(ECalibrationError, r.CanonicalJson());
            continue;
        }
        const std::string json = r.CanonicalJson();
        // An accepted text must appear in its expected escaped form, read back to the same bytes,
        // and leave the digest unchanged.
        QVERIFY2(QByteArray::fromStdString(json).contains(written), json.c_str());
        const TCalibrationRecord back = TCalibrationRecord::FromJson(json);
        QCOMPARE(back.*field, s);
        QCOMPARE(back.Sha256(), r.Sha256());
    }
}

void TestRecord::readBackRefuses_data()
{
    // Only the first occurrence of "from" is replaced; an empty "to" deletes it.
    QTest::addColumn<QByteArray>("from");  // replaced in the fixture's JSON
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("a field missing") << QByteArray(R"("filter":3,)") << QByteArray() << "记录缺少字段“filter”";
    QTest::newRow("a field unknown") << QByteArray(R"({"class")") << QByteArray(R"({"colour":"red","class")")
                                     << "记录含有未知字段“colour”";
    QTest::newRow("a nested field unknown") << QByteArray(R"("corner":0,)") << QByteArray(R"("corner":0,"x":1,)")
                                            << "记录含有未知字段“rows[0].x”";
    QTest::newRow("a number as text") << QByteArray(R"("filter":3)") << QByteArray(R"("filter":"3")")
                                      << "记录字段“filter”的值不对";
    QTest::newRow("a negative load") << QByteArray(R"("load_g":2500)") << QByteArray(R"("load_g":-1)")
                                     << "记录字段“rows[0].load_g”的值不对";
    QTest::newRow("an unknown verdict") << QByteArray(R"("verdict":"fail")") << QByteArray(R"("verdict":"maybe")")
                                        << "记录字段“verdict”的值不对";
    // Byte 92 is the 0-based offset of the "." in "filter":3.0. The text before it has 91
    // characters, and the 3 sits at offset 91.
    QTest::newRow("a fraction") << QByteArray(R"("filter":3)") << QByteArray(R"("filter":3.0)")
                                << "记录不是有效的 JSON：only integers are allowed at byte 92";
    QTest::newRow("a later format") << QByteArray(R"("format":1)") << QByteArray(R"("format":3)")
                                    << "记录格式版本 3 不受支持";
    QTest::newRow("format 0") << QByteArray(R"("format":1)") << QByteArray(R"("format":0)")
                              << "记录格式版本 0 不受支持";
    // 9007199254740992 is 2^53, one above the largest integer JCS allows. The row also sets format
    // 2, because the limit applies there.
    QTest::newRow("format 2 with an integer JCS cannot hold")
        << QByteArray(R"("end_utc_ms":1700000123456,"filter":3,"format":1)")
        << QByteArray(R"("end_utc_ms":9007199254740992,"filter":3,"format":2)")
        << "记录中的整数超出 ±(2^53 - 1)，JSON 工具无法准确读取";
    QTest::newRow("an id that is no UUID") << QByteArray(R"("id":"1b4e28ba)") << QByteArray(R"("id":"xb4e28ba)")
                                           << "记录编号“xb4e28ba-2fa1-41d2-883f-0016d3cca427”不是 UUID";
    // "QS" is followed by a NUL, so the fault is at the third character.
    QTest::newRow("a NUL in the serial number") << QByteArray(R"("serial":"QS-0001")")
                                                << QByteArray(R"("serial":"QS\u0000")")
                                                << "序列号在第 3 个字符处含有控制字符";
    // Preset 0 does not match the division and maximum capacity written in the record.
    QTest::newRow("a preset that is not one") << QByteArray(R"("preset":-1)") << QByteArray(R"("preset":0)")
                                              << "分度值与最大秤量不是第 0 项常用设置的";
    // A duplicate key is reported at byte 0, where the enclosing object starts.
    QTest::newRow("a key twice") << QByteArray(R"("filter":3,)") << QByteArray(R"("filter":3,"filter":3,)")
                                 << "记录不是有效的 JSON：duplicate key in the object at byte 0";
    // Replacing the whole fixture text gives a top-level array or a truncated object.
    QTest::newRow("an array") << QByteArray(FixtureJson) << QByteArray("[]") << "记录不是一个 JSON 对象";
    // {"class": is 9 bytes long, so byte 9 is where the input ends.
    QTest::newRow("cut short") << QByteArray(FixtureJson) << QByteArray(R"({"class":)")
                               << "记录不是有效的 JSON：value missing at byte 9";
}

void TestRecord::readBackRefuses()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, message);
    QByteArray json(FixtureJson);
    // Guards against a stale "from" that no longer occurs in the fixture, which would otherwise
    // test the unchanged text.
    QVERIFY(json.contains(from));
    json.replace(json.indexOf(from), from.size(), to);
    try {
        TCalibrationRecord::FromJson(json.toStdString());
        QFAIL("accepted");
    } catch (const ECalibrationError& e) {
        QCOMPARE(Text(e.Message()), message);
    }
}

// Length is counted in characters, not bytes. 64 emoji, 256 bytes in UTF-8, are accepted, while 65
// Chinese characters are refused. Fault positions are 1-based character counts, so the C1 control
// after one Chinese character is at character 2.
void TestRecord::textRules_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::newRow("64 characters") << QByteArray(64, 'A') << "";
    QTest::newRow("65 characters") << QByteArray(65, 'A') << "序列号最多 64 个字符，现有 65 个";
    QTest::newRow("10,000 characters") << QByteArray(10000, '9') << "序列号最多 64 个字符，现有 10000 个";
    QTest::newRow("64 emoji") << QByteArray("\U0001F600").repeated(64) << "";
    QTest::newRow("65 Chinese characters") << QByteArray("号").repeated(65) << "序列号最多 64 个字符，现有 65 个";
    QTest::newRow("empty") << QByteArray() << "序列号不能为空";
    QTest::newRow("tab") << QByteArray("A\tB") << "序列号在第 2 个字符处含有控制字符";
    QTest::newRow("scanner's CR") << QByteArray("QS-1\r") << "序列号在第 5 个字符处含有控制字符";
    QTest::newRow("C1 after Chinese") << QByteArray("号\xC2\x9B") << "序列号在第 2 个字符处含有控制字符";
    // Invisible direction marks are allowed in a serial, unlike control characters.
    QTest::newRow("right-to-left mark") << QByteArray("\u200FQS-1") << "";
    QTest::newRow("U+FFFE") << QByteArray("QS-3\xEF\xBF\xBE") << "序列号在第 5 个字符处含有非字符（U+FFFE）";
    QTest::newRow("U+FFFF") << QByteArray("\xEF\xBF\xBFQS") << "序列号在第 1 个字符处含有非字符（U+FFFF）";
    // U+FDD0 through U+FDEF and each plane's last two code points are refused as noncharacters.
    // U+FDF0 and U+FFFD, just outside those ranges, are accepted.
    QTest::newRow("U+FDD0") << QByteArray("Q\xEF\xB7\x90") << "序列号在第 2 个字符处含有非字符（U+FDD0）";
    QTest::newRow("U+FDEF") << QByteArray("Q\xEF\xB7\xAF") << "序列号在第 2 个字符处含有非字符（U+FDEF）";
    QTest::newRow("U+FDF0 is a character") << QByteArray("Q\xEF\xB7\xB0") << "";
    QTest::newRow("U+1FFFE") << QByteArray("\xF0\x9F\xBF\xBE") << "序列号在第 1 个字符处含有非字符（U+1FFFE）";
    QTest::newRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << "序列号在第 1 个字符处含有非字符（U+10FFFF）";
    QTest::newRow("a leading byte-order mark") << QByteArray("\xEF\xBB\xBFQS-3")
                                               << "序列号在第 1 个字符处含有字节顺序标记（U+FEFF）";
    QTest::newRow("U+FFFD is a character") << QByteArray("QS\xEF\xBF\xBD") << "";
    QTest::newRow("broken UTF-8") << QByteArray("QS\xE5\x8F") << "序列号不是有效的 UTF-8 文本";
    // A surrogate encoded directly in UTF-8 is not valid UTF-8.
    QTest::newRow("surrogate in UTF-8") << QByteArray("\xED\xA0\x80") << "序列号不是有效的 UTF-8 文本";
}

void TestRecord::textRules()
{
    QFETCH(QByteArray, serial);
    QFETCH(QString, message);
    // CheckText returns a fault or nothing, and an empty message column means nothing.
    const auto fault = CheckText(serial.toStdString(), SerialRule());
    QCOMPARE(fault ? Text(*fault) : QString(), message);
}

void TestRecord::jsonReader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("canonical");  // empty: refused
    // The Version1 form drops blanks and sorts keys.
    QTest::newRow("blanks and order") << QByteArray(" { \"b\" : 1 ,\n\"a\" : [ true , null, false ] } ")
                                      << QByteArray(R"({"a":[true,null,false],"b":1})");
    QTest::newRow("empty object and array") << QByteArray("{\"\":{},\"a\":[]}") << QByteArray("{\"\":{},\"a\":[]}");
    // Version1 sorts keys by bytes: 'Z' 0x5A, '_' 0x5F and 'z' 0x7A, then é, whose UTF-8 begins
    // with 0xC3.
    QTest::newRow("keys sorted by bytes") << QByteArray(R"({"é":1,"z":2,"Z":3,"_":4})")
                                          << QByteArray(R"({"Z":3,"_":4,"z":2,"é":1})");
    // The reader takes any value at the top level, not only objects. Minus zero is written as 0.
    QTest::newRow("minus zero") << QByteArray("-0") << QByteArray("0");
    // Integers must fit 64 bits; one beyond either end is refused.
    QTest::newRow("largest integer") << QByteArray("9223372036854775807") << QByteArray("9223372036854775807");
    QTest::newRow("smallest integer") << QByteArray("-9223372036854775808") << QByteArray("-9223372036854775808");
    QTest::newRow("one beyond the largest") << QByteArray("9223372036854775808") << QByteArray();
    QTest::newRow("one beyond the smallest") << QByteArray("-9223372036854775809") << QByteArray();
    QTest::newRow("fraction") << QByteArray("1.5") << QByteArray();
    QTest::newRow("exponent") << QByteArray("1e3") << QByteArray();
    QTest::newRow("leading zero") << QByteArray("01") << QByteArray();
    QTest::newRow("plus sign") << QByteArray("+1") << QByteArray();
    QTest::newRow("duplicate key") << QByteArray(R"({"a":1,"a":1})") << QByteArray();
    QTest::newRow("trailing comma") << QByteArray("[1,]") << QByteArray();
    QTest::newRow("text after the value") << QByteArray("{} x") << QByteArray();
    QTest::newRow("two values") << QByteArray("1 2") << QByteArray();
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{}") << QByteArray();
    QTest::newRow("nothing") << QByteArray("") << QByteArray();
    QTest::newRow("single quotes") << QByteArray("'a'") << QByteArray();
    // 32 levels of nesting are accepted and 34 refused, so a deep input fails quickly instead of
    // exhausting the stack.
    QTest::newRow("32 levels") << QByteArray(32, '[') + QByteArray(32, ']') << QByteArray(32, '[') + QByteArray(32, ']');
    QTest::newRow("34 levels") << QByteArray(34, '[') + QByteArray(34, ']') << QByteArray();
    QTest::newRow("a deep bomb") << QByteArray(100000, '[') << QByteArray();
    QTest::newRow("NUL outside a string") << QByteArray("{}\0", 3) << QByteArray();
    QTest::newRow("truncated word") << QByteArray("tru") << QByteArray();
}

// An accepted text must give the expected Version1 form, and that form must parse back to an equal
// value. A refused text is allowed only when no form is expected, and the error's offset must lie
// within the input.
void TestRecord::jsonReader()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, canonical);
    try {
        const TJsonValue v = TJsonValue::Parse(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(QByteArray::fromStdString(v.Canonical(TJsonForm::Version1)), canonical);
        QCOMPARE(TJsonValue::Parse(v.Canonical(TJsonForm::Version1)), v);
    } catch (const EJsonError& e) {
        QVERIFY2(canonical.isEmpty(), e.what());
        QVERIFY(e.Offset() <= std::size_t(text.size()));
    }
}

void TestRecord::jsonStrings_data()
{
    QTest::addColumn<QByteArray>("text");       // JSON
    QTest::addColumn<QByteArray>("value");      // the bytes it holds
    QTest::addColumn<QByteArray>("canonical");  // empty: refused
    QTest::newRow("short escapes") << QByteArray(R"("\"\\\/\b\f\n\r\t")") << QByteArray("\"\\/\b\f\n\r\t")
                                   << QByteArray(R"("\"\\/\u0008\u000c\u000a\u000d\u0009")");
    QTest::newRow("NUL") << QByteArray(R"("a\u0000b")") << QByteArray("a\0b", 3) << QByteArray(R"("a\u0000b")");
    QTest::newRow("unit separator") << QByteArray(R"("\u001F")") << QByteArray("\x1f") << QByteArray(R"("\u001f")");
    // DEL and C1 controls are valid JSON string content and are written raw.
    QTest::newRow("DEL as it is") << QByteArray(R"("\u007f")") << QByteArray("\x7f") << QByteArray("\"\x7f\"");
    QTest::newRow("C1 as it is") << QByteArray(R"("\u0085")") << QByteArray("\xC2\x85") << QByteArray("\"\xC2\x85\"");
    QTest::newRow("é escaped") << QByteArray(R"("\u00e9")") << QByteArray("é") << QByteArray("\"é\"");
    QTest::newRow("emoji as a surrogate pair") << QByteArray(R"("\uD83D\uDE00")") << QByteArray("\U0001F600")
                                               << QByteArray("\"\U0001F600\"");
    QTest::newRow("right-to-left override") << QByteArray(R"("\u202e")") << QByteArray("\u202E")
                                            << QByteArray("\"\u202E\"");
    // A lone or mismatched surrogate escape has no UTF-8 form and is refused.
    QTest::newRow("lone high surrogate") << QByteArray(R"("\ud800")") << QByteArray() << QByteArray();
    QTest::newRow("lone low surrogate") << QByteArray(R"("\udc00x")") << QByteArray() << QByteArray();
    QTest::newRow("high surrogate, then a letter") << QByteArray(R"("\ud800\u0041")") << QByteArray() << QByteArray();
    QTest::newRow("raw line feed") << QByteArray("\"a\nb\"") << QByteArray() << QByteArray();
    QTest::newRow("raw NUL") << QByteArray("\"a\0b\"", 5) << QByteArray() << QByteArray();
    // An overlong encoding, a code point beyond U+10FFFF and a cut sequence are all refused as
    // invalid UTF-8.
    QTest::newRow("overlong slash") << QByteArray("\"\xC0\xAF\"") << QByteArray() << QByteArray();
    QTest::newRow("beyond U+10FFFF") << QByteArray("\"\xF4\x90\x80\x80\"") << QByteArray() << QByteArray();
    QTest::newRow("a cut character") << QByteArray("\"\xE5\x8F\"") << QByteArray() << QByteArray();
    QTest::newRow("unknown escape") << QByteArray(R"("\x41")") << QByteArray() << QByteArray();
    QTest::newRow("short \\u") << QByteArray(R"("\u12")") << QByteArray() << QByteArray();
    QTest::newRow("unterminated") << QByteArray(R"("abc)") << QByteArray() << QByteArray();
}

void TestRecord::jsonStrings()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, canonical);
    try {
        const TJsonValue v = TJsonValue::Parse(std::string_view(text.constData(), std::size_t(text.size())));
        // Inside the try block, a row expected to be refused that parses anyway fails here.
        QVERIFY(!canonical.isEmpty());
        QCOMPARE(QByteArray::fromStdString(v.String()), value);
        QCOMPARE(QByteArray::fromStdString(v.Canonical(TJsonForm::Version1)), canonical);
        QCOMPARE(TJsonValue::Parse(v.Canonical(TJsonForm::Version1)), v);
        // The JCS form of each accepted string must also read back to the same value.
        QCOMPARE(TJsonValue::Parse(v.Canonical(TJsonForm::Jcs)), v);
    } catch (const EJsonError& e) {
        QVERIFY2(canonical.isEmpty(), e.what());
    }
    // A string that is not UTF-8 is never written.
    QVERIFY_THROWS_EXCEPTION(EJsonError, TJsonValue(std::string("\xFF")).Canonical(TJsonForm::Version1));
    QVERIFY_THROWS_EXCEPTION(EJsonError, TJsonValue(std::string("\xFF")).Canonical(TJsonForm::Jcs));
}

void TestRecord::uuid()
{
    // Two new ids must be valid and different.
    const std::string a = NewUuid(), b = NewUuid();
    QVERIFY(IsUuid(a) && IsUuid(b));
    QVERIFY(a != b);
    // Index 14 carries the version digit 4, and index 19 the variant, which must be one of 8, 9, a
    // or b.
    QCOMPARE(a[14], '4');
    QVERIFY(std::string("89ab").find(a[19]) != std::string::npos);
    // Only lowercase is accepted, and one digit short is refused.
    QVERIFY(!IsUuid("1B4E28BA-2FA1-41D2-883F-0016D3CCA427"));
    QVERIFY(!IsUuid("1b4e28ba-2fa1-41d2-883f-0016d3cca42"));
}

// Format 1 keeps its own form and hash; records written now are format 2.
void TestRecord::formats()
{
    const TCalibrationRecord v1 = TCalibrationRecord::FromJson(FixtureJson);
    QCOMPARE(v1.Format, 1);
    // A format-1 record is written back in format 1, so its stored digest still verifies.
    QCOMPARE(QByteArray::fromStdString(v1.CanonicalJson()), QByteArray(FixtureJson));

    TCalibrationRecord r = Fixture();
    r.Format = TCalibrationRecord::FormatVersion;
    QCOMPARE(QByteArray::fromStdString(r.CanonicalJson()), FixtureJson2());
    QCOMPARE(QByteArray::fromStdString(r.Sha256()), QByteArray(FixtureSha256v2));
    // Both a default-built record and a correction are format 2, even when correcting a format-1
    // record.
    QCOMPARE(TCalibrationRecord().Format, 2);
    // A correction is written in today's format, whatever it corrects.
    QCOMPARE(v1.Correction("late note").Format, 2);

    // A note with a tab and a line feed: the two forms differ there only.
    r.Note = "a\tb\nc";
    TCalibrationRecord old = r;
    old.Format = 1;
    QVERIFY(QByteArray::fromStdString(r.CanonicalJson()).contains(R"("note":"a\tb\nc")"));
    QVERIFY(QByteArray::fromStdString(old.CanonicalJson()).contains(R"("note":"a\u0009b\u000ac")"));
    QCOMPARE(TCalibrationRecord::FromJson(old.CanonicalJson()).Sha256(), old.Sha256());
    QCOMPARE(TCalibrationRecord::FromJson(r.CanonicalJson()).Sha256(), r.Sha256());
}

void TestRecord::jcsForm_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("jcs");  // empty: not written in JCS
    // JCS keeps the short escapes for the seven characters that have them and drops the escape on
    // "/".
    QTest::newRow("short escapes") << QByteArray(R"("\"\\\/\b\f\n\r\t")")
                                   << QByteArray(R"("\"\\/\b\f\n\r\t")");
    QTest::newRow("other controls") << QByteArray(R"("\u0000\u000b\u001f\u007f")")
                                    << QByteArray("\"\\u0000\\u000b\\u001f\x7f\"");
    QTest::newRow("line separator as it is") << QByteArray(R"("\u2028")") << QByteArray("\"\u2028\"");
    // U+FF61 is one code unit above every surrogate; U+1F600 two below it.
    QTest::newRow("keys by UTF-16 code units") << QByteArray(R"({"\uff61":1,"\ud83d\ude00":2,"a":3})")
                                               << QByteArray("{\"a\":3,\"\U0001F600\":2,\"\uFF61\":1}");
    // Keys sharing the high surrogate 0xD83D are ordered by their low unit, 0xDE00 before 0xDE01.
    QTest::newRow("keys of one high surrogate") << QByteArray(R"({"\ud83d\ude01":1,"\ud83d\ude00":2})")
                                                << QByteArray("{\"\U0001F600\":2,\"\U0001F601\":1}");
    QTest::newRow("a key that starts another") << QByteArray(R"({"ab":1,"a":2})") << QByteArray(R"({"a":2,"ab":1})");
    // ±(2^53 − 1) are the limits JCS can write.
    QTest::newRow("largest safe integer") << QByteArray("[9007199254740991,-9007199254740991]")
                                          << QByteArray("[9007199254740991,-9007199254740991]");
    // Both values parse as 64-bit integers, but writing them in JCS must throw.
    QTest::newRow("one beyond it") << QByteArray("9007199254740992") << QByteArray();
    QTest::newRow("one below the least") << QByteArray("-9007199254740992") << QByteArray();
}

void TestRecord::jcsForm()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, jcs);
    // Every row must parse; only writing it in JCS may fail.
    const TJsonValue v = TJsonValue::Parse(std::string_view(text.constData(), std::size_t(text.size())));
    if (jcs.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EJsonError, v.Canonical(TJsonForm::Jcs));
        return;
    }
    QCOMPARE(QByteArray::fromStdString(v.Canonical(TJsonForm::Jcs)), jcs);
    QCOMPARE(TJsonValue::Parse(v.Canonical(TJsonForm::Jcs)), v);
}

void TestRecord::jcsAgainstIndependent()
{
    // Records with every kind of note a record takes, and values beyond
    // what a record holds: each written by the console and by a JCS of the
    // test's own from RFC 8785 over Qt's JSON reader, byte for byte.
    std::vector<std::string> corpus;
    // Notes cover tabs, line feeds, quotes and backslashes, Chinese, emoji with joiners, direction
    // overrides, "/", U+2028 and U+2029, and U+FFFD.
    const char* const notes[] = {
        "", "tab\there", "line 1\nline 2\n", "\t\n\t", "say \"hi\" \\ back", "张三 操作员：合格",
        "\U0001F469\u200D\U0001F527 \u202Eabc\u202C", "a/b</script>", "\u2028\u2029 é ß \uFFFD",
    };
    for (const char* note : notes) {
        TCalibrationRecord r = Fixture();
        r.Format = 2;
        r.Note = note;
        r.Operator = "O'Brien \"Bob\"";
        corpus.push_back(r.CanonicalJson());
    }
    // A value outside what a record holds: control characters in a key, NUL, BEL, ESC and DEL in a
    // value, surrogate-pair and BMP keys, the integer limits, and empty nested containers.
    TJsonValue odd = TJsonValue::Object();
    // The explicit length 4 keeps the leading NUL in the value.
    odd.Set("\x01\x08\x0b\x0c\x0d\x1f", std::string("\x00\x07\x1b\x7f", 4));
    odd.Set("\uFF61", 1).Set("\U0001F600", -2).Set("\u00e9", TJsonValue::TArray{true, nullptr, false, "x"});
    odd.Set("big", 9007199254740991LL).Set("neg", -9007199254740991LL).Set("zero", 0);
    odd.Set("nested", TJsonValue::Object().Set("b", TJsonValue::Object()).Set("a", TJsonValue::TArray{}));
    corpus.push_back(odd.Canonical(TJsonForm::Jcs));

    for (const std::string& text : corpus) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        // Every text in the corpus is an object; the array branch only covers a top-level array.
        const QByteArray theirs = IndependentJcs(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
        // The console's JCS bytes must equal the independent writer's bytes exactly.
        QCOMPARE(QByteArray::fromStdString(text), theirs);
        // And what the console reads back it writes the same.
        QCOMPARE(TJsonValue::Parse(text).Canonical(TJsonForm::Jcs), text);
    }
}

void TestRecord::failureNamesPosition_data()
{
    QTest::addColumn<int>("kind");    // TRowKind
    QTest::addColumn<int>("corner");  // the eccentricity row's position
    QTest::addColumn<bool>("bOverload");
    QTest::addColumn<bool>("bBefore");  // Ec measured: 8 g
    QTest::addColumn<QString>("failure");

    // The kind column holds TRowKind as an int.
    const int up = int(TRowKind::Up), eccentric = int(TRowKind::Corner);
    // The plain row has no position prefix. A corner row at position 0 is called the centre, and
    // others are called by corner number.
    QTest::newRow("weighing") << up << 0 << false << false << "5000 g：误差 10 g，允许 ±5 g";
    QTest::newRow("centre") << eccentric << 0 << false << false << "中心 5000 g：误差 10 g，允许 ±5 g";
    QTest::newRow("corner 2") << eccentric << 2 << false << false << "第 2 角 5000 g：误差 10 g，允许 ±5 g";
    // An overload is reported with the reading, 5010 g, instead of the error.
    QTest::newRow("weighing, overload") << up << 0 << true << false << "5000 g：超载（读数 5010 g）";
    QTest::newRow("centre, overload") << eccentric << 0 << true << false << "中心 5000 g：超载（读数 5010 g）";
    QTest::newRow("corner 2, overload") << eccentric << 2 << true << false << "第 2 角 5000 g：超载（读数 5010 g）";
    // When BeforeRounding is set, the message reports the corrected error Ec instead of the
    // rounded error.
    QTest::newRow("weighing, Ec") << up << 0 << false << true << "5000 g：修正误差 Ec 8 g，允许 ±5 g";
    QTest::newRow("centre, Ec") << eccentric << 0 << false << true << "中心 5000 g：修正误差 Ec 8 g，允许 ±5 g";
    QTest::newRow("corner 2, Ec") << eccentric << 2 << false << true << "第 2 角 5000 g：修正误差 Ec 8 g，允许 ±5 g";
}

// A failed row is named by where it stood: the centre is no "corner 0".
void TestRecord::failureNamesPosition()
{
    QFETCH(int, kind);
    QFETCH(int, corner);
    QFETCH(bool, bOverload);
    QFETCH(bool, bBefore);
    QFETCH(QString, failure);
    // Reuses the fixture's single row, so Failures() has exactly one entry to name.
    TCalibrationRecord r = Fixture();
    TVerificationRow& row = r.Rows.front();
    row.Kind = TRowKind(kind);
    row.Corner = corner;
    row.Load = 5000;
    row.Indication = 5010;
    row.Error = 10;
    // mpe_half_e counts halves of e, so {5, 2} allows ±5 g, against an error of 10 g.
    row.Mpe = {5, 2};
    row.bOverload = bOverload;
    if (bBefore)
        row.BeforeRounding = TBeforeRounding{1500, 9000, 8000};
    QCOMPARE(r.Failures().size(), std::size_t(1));
    QCOMPARE(Text(r.Failures().front()), failure);
}

// A record of before the centre row: it reads, keeps its text and digest,
// and names its failed corner as it did.
void TestRecord::cornersOnlyRecordOfBefore()
{
    const QByteArray json = CornersOnlyJson();
    const TCalibrationRecord r = TCalibrationRecord::FromJson(json.toStdString());
    // Check() finds no fault, so a missing centre row is accepted.
    QVERIFY(!r.Check());
    QCOMPARE(QByteArray::fromStdString(r.CanonicalJson()), json);
    // The record must keep both its text and its digest.
    QCOMPARE(QByteArray::fromStdString(r.Sha256()), QByteArray(CornersOnlySha256));
    QList<int> positions;
    for (const TVerificationRow& row : r.Rows) {
        QCOMPARE(row.Kind, TRowKind::Corner);
        positions << row.Corner;
    }
    QCOMPARE(positions, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(r.Failures().size(), std::size_t(1));
    // Only corner 3, with an error of 10 g, fails, and it is named by its corner number.
    QCOMPARE(Text(r.Failures().front()), QString("第 3 角 5000 g：误差 10 g，允许 ±5 g"));
}

SCALES_TEST_CLASS("record", TestRecord);

#include "tst_record.moc"
