// Texts leave the calibration layer untranslated: the translator the Qt
// side passes in, arguments put in once, translated arguments nested.
#include "CalibrationMessage.h"
#include "TestRunner.h"
#include "TextField.h"

#include <QtTest>

#include <map>

using namespace scales;

// Checks that Text() fills arguments in untranslated, while Format() runs the caller's translator
// over both the message and its nested translated arguments.
class TestMessage : public QObject {
    Q_OBJECT

private slots:
    void format();
    void grams_data();
    void grams();
};

void TestMessage::format()
{
    // The table is keyed by a context and source pair: one entry translates the template, the
    // other translates the field name that arrives as a nested argument.
    const std::map<std::pair<std::string, std::string>, std::string> english{
        {{"TCalibrationRecord", "%1最多 %2 个字符，现有 %3 个"}, "%1 has at most %2 characters, not %3"},
        {{"TCalibrationRecord", "序列号"}, "The serial number"},
    };
    // A lookup that misses returns the source unchanged, so text without an entry passes through
    // as it is.
    const auto translate = [&](const char* context, const char* source) {
        const auto it = english.find({context, source});
        return it == english.end() ? std::string(source) : it->second;
    };
    // 65 characters are one over the 64 that the expected text gives for SerialRule; the
    // dereference relies on CheckText reporting a message here.
    const TCalibrationMessage m = *CheckText(std::string(65, 'x'), SerialRule());
    QCOMPARE(QString::fromStdString(m.Text()), QString("序列号最多 64 个字符，现有 65 个"));
    QCOMPARE(QString::fromStdString(m.Format(translate)), QString("The serial number has at most 64 characters, not 65"));

    // An argument's own "%2" is text, not a place for the next argument.
    const TCalibrationMessage typed("TTestPlan", SCALES_TR_NOOP("TTestPlan", "“%1”不是整克数"),
                                    {TCalibrationMessage::Plain("%2%1%")});
    // The argument is put in once, so its own "%2" and "%1" stay in the output as text.
    QCOMPARE(QString::fromStdString(typed.Text()), QString("“%2%1%”不是整克数"));
    // A place with no argument stays as it is.
    QCOMPARE(QString::fromStdString(TCalibrationMessage("c", "%1 and %2", {TCalibrationMessage::Number(-7)}).Text()),
             QString("-7 and %2"));
}

// Whole grams print with no decimal point, and fractions drop their trailing zeros: 250 mg prints
// as "0.25".
void TestMessage::grams_data()
{
    QTest::addColumn<qlonglong>("milligrams");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 5000LL << "5";
    QTest::newRow("half") << 2500LL << "2.5";
    QTest::newRow("quarter") << 250LL << "0.25";
    QTest::newRow("one milligram") << 1LL << "0.001";
    QTest::newRow("negative") << -7500LL << "-7.5";
    QTest::newRow("zero") << 0LL << "0";
    // The smallest qlonglong is expected to print in full, with its sign, as grams with three
    // decimals.
    QTest::newRow("smallest") << std::numeric_limits<qlonglong>::min() << "-9223372036854775.808";
}

void TestMessage::grams()
{
    QFETCH(qlonglong, milligrams);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(GramsText(milligrams)), text);
}

SCALES_TEST_CLASS("message", TestMessage);

#include "tst_message.moc"
