// The record's canonical JSON, read back, its SHA-256, hostile texts, and
// the JSON reader's strictness.
#include "CalibrationRecord.h"
#include "Digest.h"
#include "JsonValue.h"
#include "TestRunner.h"
#include "TextField.h"

#include <QtTest>

using namespace scales;

namespace {

TCalibrationRecord Fixture()
{
    TCalibrationRecord r;
    r.Id = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
    r.Serial = "QS-0001";
    r.Operator = "Li Wei";
    r.Station = "bench-3";
    r.ConsoleVersion = "1.0";
    r.StartUtcMs = 1700000000000;
    r.EndUtcMs = 1700000123456;
    r.Port = "/dev/ttyUSB0";
    r.Usb = TUsbIdentity{0x0403, 0x6001, "A10K3ZQ"};
    r.Range = TScaleRange::Single(5, 15000);
    r.Filter = 3;
    r.Settings = {{TCalibrationCommand::SetDivision, 5, TAckResult::Ok, 1700000001000}};
    r.Zero = {0, 300, 0, TAckResult::Ok, 1, 1700000005000, true, true};
    r.Span = {15000, 15270, 15000, TAckResult::Ok, 1, 1700000010000, true, true};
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
const char* const FixtureSha256 = "c014fabac61270fcb4af96e2252a63963d9864a086c43d0178954dd7ae60d495";

QString Text(const TCalibrationMessage& m)
{
    return QString::fromStdString(m.Text());
}

}  // namespace

class TestRecord : public QObject {
    Q_OBJECT

private slots:
    void canonicalForm();
    void roundTrip();
    void anyFormSameHash();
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
};

void TestRecord::canonicalForm()
{
    const TCalibrationRecord r = Fixture();
    QCOMPARE(QByteArray::fromStdString(r.CanonicalJson()), QByteArray(FixtureJson));
    QCOMPARE(QByteArray::fromStdString(r.Sha256()), QByteArray(FixtureSha256));
    QCOMPARE(QByteArray::fromStdString(Sha256Hex("abc")),
             QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

void TestRecord::roundTrip()
{
    TCalibrationRecord r = Fixture();
    r.Range = TScaleRange::Preset(1);
    r.Class = TAccuracyClass::IIII;
    r.Kind = TVerificationKind::InService;
    r.Usb.reset();
    r.Supersedes = "0f0e0d0c-0b0a-4908-8706-050403020100";
    r.Rows.push_back({TRowKind::Corner, 3, 10000, 9990, -10, {10, 4}, true, 1700000030000, 0, 2000});
    r.Rows.push_back({TRowKind::ZeroReturn, 0, 0, 0, 0, {5, 1}, true, 1700000040000, 500, 2300});
    r.Repeatability = TRepeatability{15000, 10, {5, 6}, true};
    r.Settings.push_back({TCalibrationCommand::SetProtocol, 16, TAckResult::NoAnswer, 1700000002000});
    r.Span.Result = TAckResult::NotSent;
    r.Verdict = TVerdict::None;
    r.bComplete = false;
    r.Note = "line 1\nline 2\twith a tab";

    const std::string json = r.CanonicalJson();
    const TCalibrationRecord back = TCalibrationRecord::FromJson(json);
    QVERIFY(back == r);
    QCOMPARE(back.CanonicalJson(), json);
    QCOMPARE(back.Sha256(), r.Sha256());
    QCOMPARE(TCalibrationRecord::FromJson(FixtureJson).Sha256(), std::string(FixtureSha256));
}

// Instrument, conditions, weights and errors before rounding: kept and read
// back; a record without them (the fixture) keeps its text and digest, and
// one with them reads in a console that has them.
void TestRecord::addedFields()
{
    TCalibrationRecord r = Fixture();
    r.Maker = "Quorvane";
    r.Model = "QS-15";
    r.StartDeciCelsius = -35;
    r.EndDeciCelsius = 221;
    r.WeightSet = TWeightSetUsed{"WS-01", TWeightClass::F2, "JL2026-0415", "2027-06-30"};
    r.ZeroBeforeRounding = TChangePointResult{0, 0, 2000, 500};
    r.Rows.front().Pieces = {{2'000'000, 1}, {500'000, 1}};
    r.Rows.front().BeforeRounding = TBeforeRounding{1500, 1000, 500};
    const std::string json = r.CanonicalJson();
    QVERIFY(json != FixtureJson);
    const TCalibrationRecord back = TCalibrationRecord::FromJson(json);
    QVERIFY(back == r);
    QCOMPARE(back.CanonicalJson(), json);

    const TCalibrationRecord old = TCalibrationRecord::FromJson(FixtureJson);
    QVERIFY(old.Maker.empty() && !old.WeightSet && !old.StartDeciCelsius && !old.ZeroBeforeRounding);
    QVERIFY(old.Rows.front().Pieces.empty() && !old.Rows.front().BeforeRounding);

    QByteArray wrong = QByteArray::fromStdString(json);
    wrong.replace(R"("class":"F2")", R"("class":"M3")");
    QVERIFY_THROWS_EXCEPTION(ECalibrationError, TCalibrationRecord::FromJson(wrong.toStdString()));
    r.WeightSet->DueDate = "2027-02-30";
    QCOMPARE(Text(*r.Check()), QStringLiteral("砝码组的有效期“2027-02-30”不是日期"));
}

void TestRecord::anyFormSameHash()
{
    // Blanks, another key order and escapes that need not be: the same
    // record, the same canonical text and hash.
    TJsonValue v = TJsonValue::Parse(FixtureJson);
    std::string loose = "\n{ \"zero\" : " + v.Find("zero")->Canonical() + " ,\r\n\t";
    for (const auto& [key, value] : v.Members())
        if (key != "zero")
            loose += "\"" + key + "\" :  " + value.Canonical() + ",\n";
    loose.resize(loose.size() - 2);  // the last ",\n"
    loose += " }\n";
    const std::string escaped = "\"operator\" :  \"\\u004ci\\u0020Wei\"";
    const std::size_t at = loose.find("\"operator\" :  \"Li Wei\"");
    QVERIFY(at != std::string::npos);
    loose.replace(at, std::string("\"operator\" :  \"Li Wei\"").size(), escaped);

    const TCalibrationRecord r = TCalibrationRecord::FromJson(loose);
    QCOMPARE(r.CanonicalJson(), std::string(FixtureJson));
    QCOMPARE(r.Sha256(), std::string(FixtureSha256));

    // One gram changes the hash.
    TCalibrationRecord changed = Fixture();
    changed.Rows[0].Indication += 1;
    QVERIFY(changed.Sha256() != r.Sha256());
}

void TestRecord::hostileTexts_data()
{
    QTest::addColumn<QByteArray>("text");      // as operator (one line) and as note
    QTest::addColumn<QByteArray>("written");   // the JSON string
    QTest::newRow("quotes") << QByteArray("say \"hi\"") << QByteArray(R"("say \"hi\"")");
    QTest::newRow("backslashes") << QByteArray(R"(C:\new\"x\\)") << QByteArray(R"("C:\\new\\\"x\\\\")");
    QTest::newRow("a slash stays") << QByteArray("a/b</script>") << QByteArray(R"("a/b</script>")");
    QTest::newRow("right-to-left marks") << QByteArray("\u200F\u202Eabc\u202C") << QByteArray("\"\u200F\u202Eabc\u202C\"");
    QTest::newRow("emoji and joiners") << QByteArray("\U0001F600 \U0001F469\u200D\U0001F527")
                                       << QByteArray("\"\U0001F600 \U0001F469\u200D\U0001F527\"");
    QTest::newRow("Chinese") << QByteArray("张三 操作员") << QByteArray("\"张三 操作员\"");
    QTest::newRow("DEL is refused") << QByteArray("a\x7f") << QByteArray();
    QTest::newRow("NUL is refused") << QByteArray("a\0b", 3) << QByteArray();
    QTest::newRow("C1 NEL is refused") << QByteArray("a\xC2\x85" "b") << QByteArray();
    QTest::newRow("not UTF-8 is refused") << QByteArray("a\xFF") << QByteArray();
}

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
            QVERIFY(r.Check());
            QVERIFY_THROWS_EXCEPTION(ECalibrationError, r.CanonicalJson());
            continue;
        }
        const std::string json = r.CanonicalJson();
        QVERIFY2(QByteArray::fromStdString(json).contains(written), json.c_str());
        const TCalibrationRecord back = TCalibrationRecord::FromJson(json);
        QCOMPARE(back.*field, s);
        QCOMPARE(back.Sha256(), r.Sha256());
    }
}

void TestRecord::readBackRefuses_data()
{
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
    QTest::newRow("a fraction") << QByteArray(R"("filter":3)") << QByteArray(R"("filter":3.0)")
                                << "记录不是有效的 JSON：only integers are allowed at byte 92";
    QTest::newRow("a later format") << QByteArray(R"("format":1)") << QByteArray(R"("format":2)")
                                    << "记录格式版本 2 不受支持";
    QTest::newRow("an id that is no UUID") << QByteArray(R"("id":"1b4e28ba)") << QByteArray(R"("id":"xb4e28ba)")
                                           << "记录编号“xb4e28ba-2fa1-41d2-883f-0016d3cca427”不是 UUID";
    QTest::newRow("a NUL in the serial number") << QByteArray(R"("serial":"QS-0001")")
                                                << QByteArray(R"("serial":"QS\u0000")")
                                                << "序列号在第 3 个字符处含有控制字符";
    QTest::newRow("a preset that is not one") << QByteArray(R"("preset":-1)") << QByteArray(R"("preset":0)")
                                              << "分度值与最大秤量不是第 0 项常用设置的";
    QTest::newRow("a key twice") << QByteArray(R"("filter":3,)") << QByteArray(R"("filter":3,"filter":3,)")
                                 << "记录不是有效的 JSON：duplicate key in the object at byte 0";
    QTest::newRow("an array") << QByteArray(FixtureJson) << QByteArray("[]") << "记录不是一个 JSON 对象";
    QTest::newRow("cut short") << QByteArray(FixtureJson) << QByteArray(R"({"class":)")
                               << "记录不是有效的 JSON：value missing at byte 9";
}

void TestRecord::readBackRefuses()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, message);
    QByteArray json(FixtureJson);
    QVERIFY(json.contains(from));
    json.replace(json.indexOf(from), from.size(), to);
    try {
        TCalibrationRecord::FromJson(json.toStdString());
        QFAIL("accepted");
    } catch (const ECalibrationError& e) {
        QCOMPARE(Text(e.Message()), message);
    }
}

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
    QTest::newRow("right-to-left mark") << QByteArray("\u200FQS-1") << "";
    QTest::newRow("broken UTF-8") << QByteArray("QS\xE5\x8F") << "序列号不是有效的 UTF-8 文本";
    QTest::newRow("surrogate in UTF-8") << QByteArray("\xED\xA0\x80") << "序列号不是有效的 UTF-8 文本";
}

void TestRecord::textRules()
{
    QFETCH(QByteArray, serial);
    QFETCH(QString, message);
    const auto fault = CheckText(serial.toStdString(), SerialRule());
    QCOMPARE(fault ? Text(*fault) : QString(), message);
}

void TestRecord::jsonReader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("canonical");  // empty: refused
    QTest::newRow("blanks and order") << QByteArray(" { \"b\" : 1 ,\n\"a\" : [ true , null, false ] } ")
                                      << QByteArray(R"({"a":[true,null,false],"b":1})");
    QTest::newRow("empty object and array") << QByteArray("{\"\":{},\"a\":[]}") << QByteArray("{\"\":{},\"a\":[]}");
    QTest::newRow("keys sorted by bytes") << QByteArray(R"({"é":1,"z":2,"Z":3,"_":4})")
                                          << QByteArray(R"({"Z":3,"_":4,"z":2,"é":1})");
    QTest::newRow("minus zero") << QByteArray("-0") << QByteArray("0");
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
    QTest::newRow("32 levels") << QByteArray(32, '[') + QByteArray(32, ']') << QByteArray(32, '[') + QByteArray(32, ']');
    QTest::newRow("34 levels") << QByteArray(34, '[') + QByteArray(34, ']') << QByteArray();
    QTest::newRow("a deep bomb") << QByteArray(100000, '[') << QByteArray();
    QTest::newRow("NUL outside a string") << QByteArray("{}\0", 3) << QByteArray();
    QTest::newRow("truncated word") << QByteArray("tru") << QByteArray();
}

void TestRecord::jsonReader()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, canonical);
    try {
        const TJsonValue v = TJsonValue::Parse(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(QByteArray::fromStdString(v.Canonical()), canonical);
        QCOMPARE(TJsonValue::Parse(v.Canonical()), v);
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
    QTest::newRow("DEL as it is") << QByteArray(R"("\u007f")") << QByteArray("\x7f") << QByteArray("\"\x7f\"");
    QTest::newRow("C1 as it is") << QByteArray(R"("\u0085")") << QByteArray("\xC2\x85") << QByteArray("\"\xC2\x85\"");
    QTest::newRow("é escaped") << QByteArray(R"("\u00e9")") << QByteArray("é") << QByteArray("\"é\"");
    QTest::newRow("emoji as a surrogate pair") << QByteArray(R"("\uD83D\uDE00")") << QByteArray("\U0001F600")
                                               << QByteArray("\"\U0001F600\"");
    QTest::newRow("right-to-left override") << QByteArray(R"("\u202e")") << QByteArray("\u202E")
                                            << QByteArray("\"\u202E\"");
    QTest::newRow("lone high surrogate") << QByteArray(R"("\ud800")") << QByteArray() << QByteArray();
    QTest::newRow("lone low surrogate") << QByteArray(R"("\udc00x")") << QByteArray() << QByteArray();
    QTest::newRow("high surrogate, then a letter") << QByteArray(R"("\ud800\u0041")") << QByteArray() << QByteArray();
    QTest::newRow("raw line feed") << QByteArray("\"a\nb\"") << QByteArray() << QByteArray();
    QTest::newRow("raw NUL") << QByteArray("\"a\0b\"", 5) << QByteArray() << QByteArray();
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
        QVERIFY(!canonical.isEmpty());
        QCOMPARE(QByteArray::fromStdString(v.String()), value);
        QCOMPARE(QByteArray::fromStdString(v.Canonical()), canonical);
        QCOMPARE(TJsonValue::Parse(v.Canonical()), v);
    } catch (const EJsonError& e) {
        QVERIFY2(canonical.isEmpty(), e.what());
    }
    // A string that is not UTF-8 is never written.
    QVERIFY_THROWS_EXCEPTION(EJsonError, TJsonValue(std::string("\xFF")).Canonical());
}

void TestRecord::uuid()
{
    const std::string a = NewUuid(), b = NewUuid();
    QVERIFY(IsUuid(a) && IsUuid(b));
    QVERIFY(a != b);
    QCOMPARE(a[14], '4');
    QVERIFY(std::string("89ab").find(a[19]) != std::string::npos);
    QVERIFY(!IsUuid("1B4E28BA-2FA1-41D2-883F-0016D3CCA427"));
    QVERIFY(!IsUuid("1b4e28ba-2fa1-41d2-883f-0016d3cca42"));
}

SCALES_TEST_CLASS("record", TestRecord);

#include "tst_record.moc"
