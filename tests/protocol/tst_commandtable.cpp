// The one command table, the order of settings and the operator's number
// rule: the worked frames come out of the table byte for byte, each range
// refuses just outside it, and nothing that ends a preset follows one.
#include "CommandTable.h"
#include "IntegerText.h"
#include "SettingsOrder.h"
#include "TestRunner.h"

#include <QtTest>

using namespace scales;

Q_DECLARE_METATYPE(scales::TModuleCommand)
Q_DECLARE_METATYPE(scales::TModuleSettings)

namespace {

// Spaces are removed before hex decoding, so rows can be written as spaced byte lists: "01 22"
// gives the two bytes 0x01 and 0x22.
QByteArray Hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

// Builds the frame from the command table rather than from a raw code and width, so each row
// checks that its table entry carries the right code and parameter width. value defaults to 0 for
// commands that take none.
QByteArray FrameOf(TModuleCommand command, std::int32_t value = 0)
{
    const CommandFrame f = CommandFrameFor(command, value);
    return QByteArray(reinterpret_cast<const char*>(f.data()), FrameSize);
}

// Renders the planned steps as space-separated "key=value" pairs using each command's table key,
// so an empty plan compares equal to "".
QString Sequence(const TModuleSettings& s)
{
    QStringList out;
    for (const TSetting& step : SettingsSequence(s))
        out << QStringLiteral("%1=%2").arg(QLatin1String(CommandSpec(step.Command).Key)).arg(step.Value);
    return out.join(' ');
}

}  // namespace

class TestCommandTable : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void ranges_data();
    void ranges();
    void keys();
    void settingsOrder_data();
    void settingsOrder();
    void numberRule_data();
    void numberRule();
};

// Each expected frame carries its value little-endian and ends in the XOR of its first six bytes.
// For example, capacity 30000 is 0x7530, sent as 30 75, and 0x01 ^ 0x25 ^ 0x30 ^ 0x75 = 0x61.
void TestCommandTable::frames_data()
{
    QTest::addColumn<TModuleCommand>("command");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("frame");
    using C = TModuleCommand;
    QTest::newRow("zero") << C::Zero << 0 << Hex("01 22 00 00 00 00 23");
    QTest::newRow("tare") << C::Tare << 0 << Hex("01 23 00 00 00 00 22");
    QTest::newRow("division 10") << C::SetDivision << 10 << Hex("01 24 0A 00 00 00 2F");
    QTest::newRow("capacity 30000") << C::SetCapacity << 30000 << Hex("01 25 30 75 00 00 61");
    QTest::newRow("zero calibration") << C::CalibrateZero << 0 << Hex("01 26 00 00 00 00 27");
    QTest::newRow("span 15000") << C::CalibrateSpan << 15000 << Hex("01 27 98 3A 00 00 84");
    QTest::newRow("preset 1") << C::SetPreset << 1 << Hex("01 29 01 00 00 00 29");
    QTest::newRow("protocol 15") << C::SetProtocol << 15 << Hex("01 31 0F 00 00 00 3F");
    // 16 is the top of the accepted protocol range, so its frame must build too: 0x01 ^ 0x31 ^
    // 0x10 = 0x20.
    QTest::newRow("protocol 16") << C::SetProtocol << 16 << Hex("01 31 10 00 00 00 20");
    QTest::newRow("reset") << C::Reset << 0 << Hex("01 34 00 00 00 00 35");
    QTest::newRow("filter 6") << C::SetFilter << 6 << Hex("01 35 06 00 00 00 32");
    QTest::newRow("read weight") << C::ReadWeight << 0 << Hex("01 36 00 00 00 00 37");
    QTest::newRow("debug") << C::Debug << 0 << Hex("01 32 00 00 00 00 33");
    // A command without a value sends its own whatever it is handed.
    QTest::newRow("zero ignores a value") << C::Zero << 1234 << Hex("01 22 00 00 00 00 23");
}

void TestCommandTable::frames()
{
    QFETCH(TModuleCommand, command);
    QFETCH(int, value);
    QFETCH(QByteArray, frame);
    QCOMPARE(FrameOf(command, value).toHex(' '), frame.toHex(' '));
}

// Each row gives the lowest and highest accepted value and the exact refusal text expected one
// step outside each end. Only division has a different text for each side.
void TestCommandTable::ranges_data()
{
    QTest::addColumn<TModuleCommand>("command");
    QTest::addColumn<qlonglong>("low");
    QTest::addColumn<qlonglong>("high");
    QTest::addColumn<QString>("tooLow");
    QTest::addColumn<QString>("tooHigh");
    using C = TModuleCommand;
    // The 16-bit division would go out cut to its low bits: 65536 is refused.
    QTest::newRow("division") << C::SetDivision << 1LL << 65535LL << "分度值不能为小于等于零" << "分度值不能大于65535";
    // The high end is the largest int32, so high + 1 can only be written because these columns are
    // qlonglong.
    QTest::newRow("capacity") << C::SetCapacity << 1LL << 2147483647LL << "最大秤量不能小于等于0！" << "最大秤量不能小于等于0！";
    QTest::newRow("span") << C::CalibrateSpan << 1LL << 2147483647LL << "砝码重量不能小于等于0！！！"
                          << "砝码重量不能小于等于0！！！";
    // Preset accepts only 0 and 1; 0 is a valid choice here, not an empty one.
    QTest::newRow("preset") << C::SetPreset << 0LL << 1LL << "未选择分度值与最大秤量!" << "未选择分度值与最大秤量!";
    QTest::newRow("filter") << C::SetFilter << 0LL << 9LL << "滤波等级应为 0 到 9" << "滤波等级应为 0 到 9";
    QTest::newRow("protocol") << C::SetProtocol << 0LL << 16LL << "请选择通信协议" << "请选择通信协议";
}

// Each ranged entry must be flagged as taking a value. Both ends must pass, one step beyond each
// end must give its text, and no fault must map to a null text.
void TestCommandTable::ranges()
{
    QFETCH(TModuleCommand, command);
    QFETCH(qlonglong, low);
    QFETCH(qlonglong, high);
    QFETCH(QString, tooLow);
    QFETCH(QString, tooHigh);
    const TCommandSpec& entry = CommandSpec(command);
    QVERIFY(entry.bValue);
    QCOMPARE(int(CheckValue(entry, low)), int(TValueFault::None));
    QCOMPARE(int(CheckValue(entry, high)), int(TValueFault::None));
    // low - 1 and high + 1 are computed in qlonglong, so capacity's 2147483648 does not wrap
    // inside the test.
    QCOMPARE(QString::fromUtf8(RefusalText(entry, CheckValue(entry, low - 1))), tooLow);
    QCOMPARE(QString::fromUtf8(RefusalText(entry, CheckValue(entry, high + 1))), tooHigh);
    QCOMPARE(RefusalText(entry, TValueFault::None), nullptr);
}

// Every command once, findable by its word; the calibrations behind the lock.
void TestCommandTable::keys()
{
    // Keys must be unique because FindCommandSpec looks entries up by key. It must return the
    // table entry itself, compared by address, as must CommandSpec for the entry's command.
    QSet<QString> seen;
    for (const TCommandSpec& entry : CommandTable()) {
        QVERIFY(!seen.contains(QLatin1String(entry.Key)));
        seen.insert(QLatin1String(entry.Key));
        QCOMPARE(FindCommandSpec(entry.Key), &entry);
        QCOMPARE(&CommandSpec(entry.Command), &entry);
        QVERIFY(entry.Caption && *entry.Caption);
        QCOMPARE(entry.bCalibration,
                 entry.Command == TModuleCommand::CalibrateZero || entry.Command == TModuleCommand::CalibrateSpan);
    }
    // An unknown key yields nullptr rather than some fallback entry.
    QCOMPARE(FindCommandSpec("weigh"), nullptr);
}

void TestCommandTable::settingsOrder_data()
{
    QTest::addColumn<TModuleSettings>("settings");
    QTest::addColumn<QString>("sequence");
    using O = std::optional<std::int32_t>;
    // Settings fields go division, preset, capacity, filter, protocol, each optional. Without a
    // preset, division and capacity are sent first, and protocol always follows filter.
    QTest::newRow("division and capacity") << TModuleSettings{10, O(), 30000, 6, 15}
                                           << "division=10 capacity=30000 filter=6 protocol=15";
    QTest::newRow("a preset alone") << TModuleSettings{O(), 1, O(), 6, 15} << "preset=1 filter=6 protocol=15";
    // The capacity that would end the preset is never sent after it.
    QTest::newRow("a preset with a capacity") << TModuleSettings{O(), 0, 15000, 6, 15} << "preset=0 filter=6 protocol=15";
    // A preset also drops the division. With filter and protocol unset, only the preset step
    // remains.
    QTest::newRow("a preset with a division") << TModuleSettings{10, 0, O(), O(), O()} << "preset=0";
    QTest::newRow("only a capacity") << TModuleSettings{O(), O(), 30000, O(), O()} << "capacity=30000";
    QTest::newRow("protocol after filter") << TModuleSettings{O(), O(), O(), 6, 15} << "filter=6 protocol=15";
    // All-empty settings produce no steps at all.
    QTest::newRow("nothing") << TModuleSettings{} << "";
}

void TestCommandTable::settingsOrder()
{
    QFETCH(TModuleSettings, settings);
    QFETCH(QString, sequence);
    QCOMPARE(Sequence(settings), sequence);
    // Whatever the settings, nothing that ends a preset comes after one.
    bool bPreset = false;
    // The flag turns on at the first SetPreset and stays on, so any later step for which
    // EndsPreset holds fails the row, not only the capacity rows listed above.
    for (const TSetting& s : SettingsSequence(settings)) {
        QVERIFY(!(bPreset && EndsPreset(s.Command)));
        bPreset = bPreset || s.Command == TModuleCommand::SetPreset;
    }
}

// Each row gives the text, whether the trimming parser is used, and the expected int32. A refusal
// is written as LLONG_MIN, a value no int32 result can equal.
void TestCommandTable::numberRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bTrimmed");  // ParseIntegerTrimmed
    QTest::addColumn<qlonglong>("value");  // LLONG_MIN: refused
    const qlonglong no = std::numeric_limits<qlonglong>::min();
    QTest::newRow("decimal") << "7500" << false << 7500LL;
    QTest::newRow("leading spaces") << "  12" << false << 12LL;
    QTest::newRow("trailing space") << "12 " << false << no;
    QTest::newRow("trailing space, trimmed") << "12 \t" << true << 12LL;
    // "$", "0x" or a bare "x" marks hex: "$A" is 10, "0x3A98" is 15000 and "x10" is 16. A minus
    // sign may come before the marker.
    QTest::newRow("dollar") << "$A" << false << 10LL;
    QTest::newRow("0x") << "0x3A98" << false << 15000LL;
    QTest::newRow("x") << "x10" << false << 16LL;
    QTest::newRow("minus hex") << "-$10" << false << -16LL;
    // Eight hex digits are taken as a 32-bit pattern, so "$FFFFFFFF" reads as -1, while a ninth
    // digit is refused.
    QTest::newRow("hex pattern") << "$FFFFFFFF" << false << -1LL;
    QTest::newRow("nine hex digits") << "$100000000" << false << no;
    QTest::newRow("plus") << "+5" << false << 5LL;
    // The lowest int32 reads as itself; 2147483648, one past the highest, is refused rather than
    // wrapped.
    QTest::newRow("lowest") << "-2147483648" << false << -2147483648LL;
    QTest::newRow("past the highest") << "2147483648" << false << no;
    // Empty text, fractions, units and full-width digits are refused, even by the trimming parser.
    QTest::newRow("empty") << "" << true << no;
    QTest::newRow("a fraction") << "2.5" << true << no;
    QTest::newRow("a unit") << "5 g" << true << no;
    QTest::newRow("full-width digit") << "５" << true << no;
}

void TestCommandTable::numberRule()
{
    QFETCH(QString, text);
    QFETCH(bool, bTrimmed);
    QFETCH(qlonglong, value);
    const QByteArray utf8 = text.toUtf8();
    const std::string_view u8(utf8.constData(), std::size_t(utf8.size()));
    const std::optional<std::int32_t> got = bTrimmed ? ParseIntegerTrimmed(u8) : ParseInteger(u8);
    QCOMPARE(got ? qlonglong(*got) : std::numeric_limits<qlonglong>::min(), value);
    // The UTF-16 check runs only for rows using ParseInteger, the overload called here with a
    // char16_t view.
    if (!bTrimmed) {
        // UTF-16, as the window's boxes hand it over, reads alike.
        const std::optional<std::int32_t> wide =
            ParseInteger(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
        QCOMPARE(wide, got);
    }
}

SCALES_TEST_CLASS("commandtable", TestCommandTable);

#include "tst_commandtable.moc"
