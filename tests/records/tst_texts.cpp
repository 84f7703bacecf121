// Whatever the station stores reads back byte for byte, through the real
// SQLite file and a connection of its own: hard texts in every field a
// record keeps from outside, and the texts SQLite's and Qt's conversions
// would change (noncharacters, a byte-order mark, NUL) refused by the text
// rules with a message that names the character.
#include "CalibrationRecord.h"
#include "StoredCalibration.h"
#include "TSqliteRecordStore.h"
#include "TestRunner.h"

#include <QUuid>
#include <QtTest>

using namespace scales;

namespace {

// A complete, passing record with a fresh id on each call, so only the field under test differs
// between rows.
TCalibrationRecord Record()
{
    TCalibrationRecord r;
    r.Id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    r.Serial = "QV24120001";
    r.Operator = "李伟";
    r.Station = "QS-3";
    r.ConsoleVersion = "1.0";
    r.StartUtcMs = 1797400000000;
    r.EndUtcMs = r.StartUtcMs + 60000;
    r.Port = "/dev/ttyUSB0";
    r.Range = TScaleRange::Single(5, 15000);
    r.bComplete = true;
    r.Verdict = TVerdict::Pass;
    return r;
}

std::string& Field(TCalibrationRecord& r, const QString& field)
{
    // Any name other than serial, operator or station falls through to Note.
    if (field == QLatin1String("serial"))
        return r.Serial;
    if (field == QLatin1String("operator"))
        return r.Operator;
    if (field == QLatin1String("station"))
        return r.Station;
    return r.Note;
}

QString Column(const TStoredRecord& r, const QString& field)
{
    // The stored column for a field; anything but serial or operator gives Station, so it is only
    // called for fields other than note.
    if (field == QLatin1String("serial"))
        return r.SerialNumber;
    if (field == QLatin1String("operator"))
        return r.Operator;
    return r.Station;
}

// Text from code points: no editor, compiler or decoder between the table
// and the test (QString::fromUcs4 would drop a leading byte-order mark).
QString U(std::initializer_list<char32_t> points)
{
    QString s;
    for (const char32_t c : points) {
        // Code points above U+FFFF become a surrogate pair; e.g. 0x1F600 minus 0x10000 is 0xF600,
        // giving high 0xD83D and low 0xDE00. Anything else, U+FEFF and noncharacters included,
        // goes in as one unit unchanged.
        if (QChar::requiresSurrogates(c)) {
            s += QChar(QChar::highSurrogate(c));
            s += QChar(QChar::lowSurrogate(c));
        } else {
            s += QChar(char16_t(c));
        }
    }
    return s;
}

}  // namespace

class TestTexts : public QObject {
    Q_OBJECT

private slots:
    void readsBackByteForByte_data();
    void readsBackByteForByte();
    void refusedWithReason_data();
    void refusedWithReason();
};

void TestTexts::readsBackByteForByte_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    const QString fields[] = {QStringLiteral("serial"), QStringLiteral("operator"), QStringLiteral("station"),
                              QStringLiteral("note")};
    const std::pair<const char*, QString> texts[] = {
        {"astral", QStringLiteral("QS-") + U({0x20000, 0x1D400, 0x1F600})},
        {"replacement character", QStringLiteral("QS-") + U({0xFFFD}) + QStringLiteral("-3")},
        {"combining marks", U({'e', 0x301, 0x323, 'A', 0x30A})},
        {"emoji joined", U({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467})},
        {"last plane, private use", U({0x100000, 0x10FFFD})},
        {"BMP private use and a no-break space", U({0xE000, 0xA0, 0xF8FF})},
        {"blanks around", QStringLiteral("  QS 3  ")},
        {"right to left", U({0x5E9, 0x5DC, 0x5D5, 0x5DD, 0x200F})},
        {"line separator", U({'a', 0x2028, 'b', 0x2029})},
        {"CJK extension and radicals", U({0x2F2F, 0x5DE5, 0x2A6D6})},
    };
    // 4 fields by 10 texts gives 40 rows; the tab and line feed row is added for the note alone.
    for (const QString& field : fields)
        for (const auto& [name, text] : texts)
            QTest::addRow("%s: %s", qPrintable(field), name) << field << text;
    QTest::newRow("note: tab and line feed") << "note" << QStringLiteral("line 1\tA\nline 2\n");
}

void TestTexts::readsBackByteForByte()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    // A new empty folder per row, so each row's file holds only its own record.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.sqlite"));
    TCalibrationRecord r = Record();
    // toStdString converts to UTF-8, which is what the record's string fields hold.
    Field(r, field) = text.toStdString();
    {
        TSqliteRecordStore store(path);
        // SaveCalibrationRecord returns an empty text on success and the reason otherwise; the
        // store goes out of scope at the brace, before the second store opens the file.
        const QString problem = SaveCalibrationRecord(store, r);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // Another connection, as the next start reads it.
    TSqliteRecordStore store(path);
    const std::optional<TFoundRecord> back = store.Fetch(QString::fromStdString(r.Id));
    QVERIFY(back);
    // The stored bytes must equal what the record itself serializes to, and the digest and column
    // checks must hold.
    QCOMPARE(back->Record.CanonicalJson, QByteArray::fromStdString(r.CanonicalJson()));
    QCOMPARE(back->Integrity, TRecordIntegrity::Intact);
    TCalibrationRecord parsed = TCalibrationRecord::FromJson(back->Record.CanonicalJson.toStdString());
    QCOMPARE(Field(parsed, field), text.toStdString());
    if (field != QLatin1String("note")) {
        // Compared as UTF-8 bytes, so a conversion that keeps the text equal but changes its bytes
        // would still fail.
        QCOMPARE(Column(back->Record, field).toUtf8(), text.toUtf8());
        // The list's rows, read without the JSON, and the filter by it.
        TRecordFilter filter;
        if (field == QLatin1String("serial"))
            filter.SerialPrefix = text;
        else if (field == QLatin1String("operator"))
            filter.Operator = text;
        else
            filter.Station = text;
        // The filter built from the same text must find just this record, and its row must carry
        // the text unchanged.
        const QList<TFoundRecord> listed = store.Find(filter, {});
        QCOMPARE(listed.size(), 1);
        QCOMPARE(Column(listed.first().Record, field).toUtf8(), text.toUtf8());
        // Listing rows have no JSON, so Unchecked is acceptable here; only Changed would be wrong.
        QVERIFY(listed.first().Integrity != TRecordIntegrity::Changed);
    }
}

void TestTexts::refusedWithReason_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // The expected reason gives the character's 1-based position, e.g. 3 for the U+FFFE after
    // "QS", and names noncharacters and the byte-order mark by code point.
    QTest::newRow("serial: U+FFFE") << "serial" << U({'Q', 'S', 0xFFFE}) << "序列号在第 3 个字符处含有非字符（U+FFFE）";
    QTest::newRow("serial: U+FFFF") << "serial" << U({'Q', 0xFFFF}) << "序列号在第 2 个字符处含有非字符（U+FFFF）";
    QTest::newRow("operator: leading BOM") << "operator" << U({0xFEFF, 0x674E})
                                           << "操作员在第 1 个字符处含有字节顺序标记（U+FEFF）";
    QTest::newRow("station: leading U+FFFE") << "station" << U({0xFFFE, 'Q', 'S', '-', '3'})
                                             << "工位在第 1 个字符处含有非字符（U+FFFE）";
    QTest::newRow("station: U+FDD0") << "station" << U({'Q', 0xFDD0}) << "工位在第 2 个字符处含有非字符（U+FDD0）";
    QTest::newRow("note: astral noncharacter") << "note" << U({'a', 0x1FFFE}) << "备注在第 2 个字符处含有非字符（U+1FFFE）";
    QTest::newRow("note: U+10FFFF") << "note" << U({0x10FFFF}) << "备注在第 1 个字符处含有非字符（U+10FFFF）";
    QTest::newRow("serial: NUL") << "serial" << QString(QStringLiteral("QS")) + QChar(0) + QStringLiteral("3")
                                 << "序列号在第 3 个字符处含有控制字符";
    QTest::newRow("note: NUL") << "note" << QString(QChar(0)) << "备注在第 1 个字符处含有控制字符";
}

void TestTexts::refusedWithReason()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    TSqliteRecordStore store(dir.filePath(QStringLiteral("records.sqlite")));
    TCalibrationRecord r = Record();
    Field(r, field) = text.toStdString();
    const QString problem = SaveCalibrationRecord(store, r);
    // The reason comes after a fixed prefix, and nothing is stored.
    QCOMPARE(problem, QStringLiteral("记录未保存：") + reason);
    QCOMPARE(store.Count({}), 0);
}

SCALES_TEST_CLASS("texts", TestTexts);
#include "tst_texts.moc"
