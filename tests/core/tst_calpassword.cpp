/*
 * Checks CalPasswordMatches against a stored setting that is either an Argon2id digest made with
 * libsodium or the password as plain text. It also runs the scales-passwd tool as a child process,
 * feeding a password on standard input. For good input the tool must print a single CALPASSWORD=
 * line whose digest CalPasswordMatches accepts. For bad input it must exit nonzero, with nothing
 * on standard output and a message on standard error. initTestCase must run first, since it starts
 * libsodium and makes the digest that the matching rows use.
 */
#include "CalPassword.h"
#include "TestRunner.h"

#include <sodium.h>

#include <QProcess>
#include <QtTest>

class TestCalPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void matches_data();
    void matches();
    void toolPrintsVerifiableLine_data();
    void toolPrintsVerifiableLine();
    void toolRefuses_data();
    void toolRefuses();

private:
    static QString Hash(const QByteArray& password);
    QString FDigest;  // of "abc123"
};

// libsodium's interactive limits keep hashing quick. The salt is random, so two calls give
// different strings for one password. Returns an empty string if hashing fails.
QString TestCalPassword::Hash(const QByteArray& password)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), static_cast<unsigned long long>(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

void TestCalPassword::initTestCase()
{
    // sodium_init must succeed before any other libsodium call; it returns 1 when already started,
    // hence the test for >= 0.
    QVERIFY(sodium_init() >= 0);
    // QtTest runs initTestCase before any data function, so matches_data can already read FDigest.
    FDigest = Hash("abc123");
    QVERIFY(FDigest.startsWith("$argon2id$"));
}

void TestCalPassword::matches_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("expected");

    QTest::newRow("digest, right") << FDigest << "abc123" << true;
    QTest::newRow("digest, wrong") << FDigest << "abc124" << false;
    QTest::newRow("digest, case differs") << FDigest << "ABC123" << false;
    QTest::newRow("digest, empty typed") << FDigest << "" << false;
    // Typing the stored digest must not pass: a digest setting is verified as a hash, never
    // compared as text.
    QTest::newRow("digest, the digest itself typed") << FDigest << FDigest << false;
    QTest::newRow("digest of a Chinese password") << Hash("标定") << QString::fromUtf8("标定") << true;
    // A string with the argon2id prefix is taken as a digest even when malformed, and then it
    // matches nothing, not even itself.
    QTest::newRow("malformed digest") << "$argon2id$v=19$garbage" << "$argon2id$v=19$garbage" << false;

    QTest::newRow("plain, right") << "abc123" << "abc123" << true;
    QTest::newRow("plain, case differs") << "abc123" << "ABC123" << false;
    QTest::newRow("plain, prefix only") << "abc123" << "abc" << false;
    QTest::newRow("plain, longer") << "abc123" << "abc1234" << false;
    QTest::newRow("plain, trailing space counts") << "abc123" << "abc123 " << false;
    QTest::newRow("plain Chinese, right") << QString::fromUtf8("标定密码") << QString::fromUtf8("标定密码") << true;
    // Only the $argon2id$ prefix marks a digest; a setting with any other prefix is compared as
    // plain text.
    QTest::newRow("plain other argon2 variant stays plain") << "$argon2i$x" << "$argon2i$x" << true;

    // An empty setting matches nothing, not even an empty entry.
    QTest::newRow("empty setting, empty typed") << "" << "" << false;
    QTest::newRow("empty setting, anything typed") << "" << "abc123" << false;
}

void TestCalPassword::matches()
{
    QFETCH(QString, setting);
    QFETCH(QString, typed);
    QFETCH(bool, expected);
    QCOMPARE(CalPasswordMatches(setting, typed), expected);
}

// The tool reads from a pipe as an operator's script would.
void TestCalPassword::toolPrintsVerifiableLine_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("password");
    QTest::newRow("newline") << QByteArray("s3cret\n") << "s3cret";
    QTest::newRow("CR LF") << QByteArray("s3cret\r\n") << "s3cret";
    QTest::newRow("no newline") << QByteArray("s3cret") << "s3cret";
    // Only the line end is removed; spaces at either end belong to the password.
    QTest::newRow("spaces kept") << QByteArray(" a b \n") << " a b ";
    QTest::newRow("UTF-8") << QByteArray("标定\n") << QString::fromUtf8("标定");
    QTest::newRow("255 characters") << QByteArray(255, 'p') << QString(255, 'p');
    // Outside the Basic Multilingual Plane a character takes two of the
    // password box's 255 places.
    const QByteArray clef = "\xF0\x9D\x84\x9E";  // U+1D11E
    // 127 of these take 254 places, within the limit. 128 take 256 and are refused in toolRefuses.
    QTest::newRow("127 four-byte characters") << clef.repeated(127) << QString::fromUtf8(clef.repeated(127));
}

// scales-passwd with input on its standard input, to its end.
static bool RunTool(QProcess& tool, const QByteArray& input)
{
    tool.start(QStringLiteral(SCALES_PASSWD_TOOL), {});
    if (!tool.waitForStarted())
        return false;
    tool.write(input);
    // Closing the write channel gives the tool the end of its input. Without it, a tool that reads
    // to the end would wait until the timeout.
    tool.closeWriteChannel();
    // False if the tool has not finished within 20000 ms.
    return tool.waitForFinished(20000);
}

void TestCalPassword::toolPrintsVerifiableLine()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, password);
    QProcess tool;
    QVERIFY(RunTool(tool, input));
    QCOMPARE(tool.exitCode(), 0);
    // Empty pieces are dropped, so the newline after the single line does not count as a second
    // line.
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith("CALPASSWORD=$argon2id$"), qPrintable(lines[0]));
    // sizeof counts the literal's terminating null, so subtracting one skips exactly the 12
    // characters of the prefix.
    const QString setting = lines[0].mid(int(sizeof "CALPASSWORD=") - 1);
    QVERIFY(CalPasswordMatches(setting, password));
    // One extra character must fail, which shows the digest is bound to this exact password.
    QVERIFY(!CalPasswordMatches(setting, password + "x"));
}

void TestCalPassword::toolRefuses_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("empty line") << QByteArray("\n");
    QTest::newRow("no input") << QByteArray();
    QTest::newRow("256 characters") << QByteArray(256, 'p');
    QTest::newRow("128 four-byte characters: 256 places") << QByteArray("\xF0\x9D\x84\x9E").repeated(128);
    QTest::newRow("Latin-1, not UTF-8") << QByteArray("caf\xE9\n");
    QTest::newRow("an encoded surrogate") << QByteArray("a\xED\xA0\x80\n");
    QTest::newRow("overlong encoding") << QByteArray("\xC0\xAF\n");
    QTest::newRow("cut in a character") << QByteArray("ab\xE6\xA0\n");
}

void TestCalPassword::toolRefuses()
{
    QFETCH(QByteArray, input);
    QProcess tool;
    QVERIFY(RunTool(tool, input));
    QVERIFY(tool.exitCode() != 0);
    QVERIFY(tool.readAllStandardOutput().isEmpty());
    QVERIFY(!tool.readAllStandardError().isEmpty());
}

SCALES_TEST_CLASS("calpassword", TestCalPassword);

#include "tst_calpassword.moc"
