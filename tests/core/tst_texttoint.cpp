/*
 * Checks TryStrToInt, which gives an empty optional for text that is not a 32-bit integer, and
 * StrToInt, which throws Exception for the same text, against one shared table. It also checks the
 * wording of StrToInt's message. Accepted text is leading spaces, one optional sign, then either
 * decimal digits within the int32 range or a hex prefix ($, x, X, 0x or 0X) with one to eight hex
 * digits. Nothing may follow the digits.
 */
#include "Exceptions.h"
#include "ExpectThrow.h"
#include "TestRunner.h"
#include "TextToInt.h"

#include <QtTest>

#include <optional>

// Registers the optional type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<std::int32_t>)

class TestTextToInt : public QObject {
    Q_OBJECT
private slots:
    void conversion_data();
    void conversion();
    void failureMessage_data();
    void failureMessage();
};

void TestTextToInt::conversion_data()
{
    using V = std::optional<std::int32_t>;
    QTest::addColumn<QString>("text");
    QTest::addColumn<V>("expected");

    QTest::newRow("decimal") << "30000" << V(30000);
    QTest::newRow("leading spaces") << "   15" << V(15);
    QTest::newRow("plus") << "+7" << V(7);
    QTest::newRow("minus") << "-5" << V(-5);
    QTest::newRow("zero") << "0" << V(0);
    QTest::newRow("minus zero") << "-0" << V(0);
    QTest::newRow("leading zeros") << "0010" << V(10);
    QTest::newRow("max") << "2147483647" << V(2147483647);
    QTest::newRow("min") << "-2147483648" << V(std::numeric_limits<std::int32_t>::min());
    // Decimal text is range-checked: one past either end of int32 is refused, not wrapped.
    QTest::newRow("above max") << "2147483648" << V();
    QTest::newRow("below min") << "-2147483649" << V();
    QTest::newRow("far above max") << "99999999999" << V();

    QTest::newRow("dollar hex") << "$EA60" << V(60000);
    QTest::newRow("x hex") << "xff" << V(255);
    QTest::newRow("X hex") << "X1F" << V(31);
    QTest::newRow("0x hex") << "0x10" << V(16);
    QTest::newRow("0X hex") << "0XaB" << V(171);
    QTest::newRow("hex after spaces and sign") << "  -$10" << V(-16);
    QTest::newRow("plus hex") << "+0x7FFFFFFF" << V(2147483647);
    // Hex gives a 32-bit pattern, not a magnitude, so eight digits with the top bit set come out
    // negative.
    QTest::newRow("8 hex digits, top bit") << "$80000000" << V(std::numeric_limits<std::int32_t>::min());
    QTest::newRow("8 hex digits, all ones") << "$FFFFFFFF" << V(-1);
    // The sign applies after the pattern is read: $FFFFFFFF is -1, and negated it is 1.
    QTest::newRow("minus all ones") << "-$FFFFFFFF" << V(1);
    QTest::newRow("hex leading zeros within 8") << "$0000000A" << V(10);
    // Leading zeros count toward the eight-digit limit.
    QTest::newRow("9 hex digits") << "$000000001" << V();
    QTest::newRow("prefix without digits") << "$" << V();
    QTest::newRow("0x without digits") << "0x" << V();
    QTest::newRow("bad hex digit") << "$EG" << V();
    QTest::newRow("sign after prefix") << "$-1" << V();
    QTest::newRow("two prefixes") << "0x$1" << V();

    QTest::newRow("empty") << "" << V();
    QTest::newRow("spaces only") << "   " << V();
    QTest::newRow("sign only") << "-" << V();
    QTest::newRow("two signs") << "--1" << V();
    QTest::newRow("space after sign") << "- 1" << V();
    QTest::newRow("trailing space") << "10 " << V();
    // Only spaces are skipped before the number; a tab is refused.
    QTest::newRow("leading tab") << "\t10" << V();
    QTest::newRow("letters") << "abc" << V();
    QTest::newRow("digits then letters") << "12ab" << V();
    QTest::newRow("decimal point") << "1.5" << V();
    QTest::newRow("thousands separator") << "30,000" << V();
    // Only ASCII digits count, even though Unicode classes these as digits.
    QTest::newRow("full-width digits") << QString::fromUtf8("１２") << V();
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("٣") << V();
}

void TestTextToInt::conversion()
{
    QFETCH(QString, text);
    QFETCH(std::optional<std::int32_t>, expected);
    QCOMPARE(TryStrToInt(text), expected);
    // The two functions must agree on every row: StrToInt returns the same value, or throws
    // wherever TryStrToInt gives nothing.
    if (expected) {
        QCOMPARE(StrToInt(text), *expected);
    } else {
        QVERIFY_THROWS_EXCEPTION(Exception, StrToInt(text));
    }
}

void TestTextToInt::failureMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "abc" << "'abc' is not a valid integer value";
    QTest::newRow("trailing space") << "10 " << "'10 ' is not a valid integer value";
    QTest::newRow("empty") << "" << "'' is not a valid integer value";
    // The text goes into the message as it stands, so a %1 in it is not treated as a placeholder.
    QTest::newRow("percent sign kept") << "%1" << "'%1' is not a valid integer value";
}

void TestTextToInt::failureMessage()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(ThrownMessage<Exception>([&] { StrToInt(text); }), message);
}

SCALES_TEST_CLASS("texttoint", TestTextToInt);

#include "tst_texttoint.moc"
