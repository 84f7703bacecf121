// The queries of a records window, the same table on both back ends: filters
// (serial number prefix, time, operator, station, verdict) and pages, newest
// first.
#include "RecordSamples.h"
#include "StoreFixture.h"
#include "TestRunner.h"

#include <QtTest>

#include <algorithm>

// Lets TRecordFilter travel through QTest::addColumn and QFETCH, which only accept types known to
// the meta-type system.
Q_DECLARE_METATYPE(TRecordFilter)

namespace {

// Base start time in milliseconds: filter sample i starts at T0 + 10 s * i, and paging records
// start 1 s apart per group of three.
constexpr qint64 T0 = 1797400000000;

// Every data row is added once per back end, so the SQLite and PostgreSQL stores must give the
// same lists and counts for the same filter.
const QStringList BackEnds = {Sqlite, Postgres};

// A listing row without its JSON, as the record was given (the store signs
// what it saves).
TStoredRecord Listed(TStoredRecord r)
{
    // Clearing the fields the store adds on save makes a listed row and the record as built
    // compare equal, whatever Find returns in them.
    r.CanonicalJson.clear();
    r.Signature.clear();
    r.PublicKey.clear();
    return r;
}

QString Hostile(const char16_t* text)
{
    // Goes through UTF-16 so a code point above U+FFFF, held as a surrogate pair, lands in the
    // QString whole.
    return QString::fromUtf16(text);
}

}  // namespace

class TestQuery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void filter_data();
    void filter();
    void paging_data();
    void paging();

private:
    // Reads the current row's backEnd column, so it may only be called from a test function whose
    // _data function adds that column.
    std::unique_ptr<TSqlRecordStore> NewStore();

    // Started once in initTestCase and shared by every row; each row still gets a store of its own
    // from NewStore.
    TStoreFixture FFixture;
};

void TestQuery::initTestCase()
{
    QVERIFY2(FFixture.Start(), qPrintable(FFixture.Error()));
}

std::unique_ptr<TSqlRecordStore> TestQuery::NewStore()
{
    QFETCH(QString, backEnd);
    return FFixture.NewStore(backEnd);
}

namespace {

// Serial is a QString because some samples carry a NUL or a surrogate pair, which a char literal
// ending at the first NUL could not hold; the other fields are converted in filter().
struct TFilterSample {
    QString Serial;
    const char* Operator;
    const char* Station;
    const char* Verdict;
};

// Index i starts at T0 + 10 s * i.
const QList<TFilterSample>& FilterSamples()
{
    // Built once: prefix "2412-0387" must match samples 0, 1, 2 and the longer 4, 10 (trailing
    // NUL) and 11 (trailing backslash), but not 3 ("0388") or 7 ("038").
    static const QList<TFilterSample> samples = {
        {QStringLiteral("2412-0387"), "张三", "S1", "pass"},           // 0
        {QStringLiteral("2412-0387"), "李四", "S2", "fail"},           // 1
        {QStringLiteral("2412-0387"), "张三", "S1", "pass"},           // 2
        {QStringLiteral("2412-0388"), "张三", "S2", "pass"},           // 3
        {QStringLiteral("2412-03870"), "李四", "S1", "incomplete"},    // 4
        {QStringLiteral("2412-1000"), "王五", "S1", "pass"},           // 5
        {QStringLiteral("2413-0001"), "张三", "S3", "fail"},           // 6
        {QStringLiteral("2412-038"), "张三", "S1", "pass"},            // 7
        {Hostile(u"2412-038\U0010FFFF"), "王五", "S1", "pass"},        // 8
        {QStringLiteral("2412-039"), "王五", "S1", "pass"},            // 9
        {QString::fromUtf16(u"2412-0387\u0000", 10), "张三", "S1", "pass"},  // 10
        {QStringLiteral("2412-0387\\"), "王五", "S1", "pass"},         // 11
    };
    return samples;
}

}  // namespace

void TestQuery::filter_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<TRecordFilter>("filter");
    // Sample i starts later than sample i-1, so newest first means indexes in falling order.
    QTest::addColumn<QList<int>>("expected");  // FilterSamples indexes, newest first

    const auto prefix = [](const QString& p) {
        TRecordFilter f;
        f.SerialPrefix = p;
        return f;
    };
    TRecordFilter byOperator;
    byOperator.Operator = QStringLiteral("张三");
    TRecordFilter byStation;
    byStation.Station = QStringLiteral("S2");
    TRecordFilter byVerdict;
    byVerdict.Verdict = QStringLiteral("fail");
    TRecordFilter byTime;
    // From is inclusive and before is exclusive: T0 + 20000 is sample 2 and T0 + 60000 is sample
    // 6, which is left out, giving 5, 4, 3, 2.
    byTime.StartedFromMs = T0 + 20000;
    byTime.StartedBeforeMs = T0 + 60000;
    // Traced: the prefix leaves 11, 10, 4, 2, 1, 0; the operator leaves 10, 2, 0; all three pass;
    // sample 10 starts at exactly T0 + 100000, the exclusive end, so only 2, 0 remain.
    TRecordFilter all = prefix(QStringLiteral("2412-0387"));
    all.Operator = QStringLiteral("张三");
    all.Verdict = QStringLiteral("pass");
    all.StartedFromMs = T0;
    all.StartedBeforeMs = T0 + 100000;

    for (const QString& backEnd : BackEnds) {
        // Names the row after the back end and puts backEnd first, so the following values fill
        // filter and expected in column order.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(backEnd), name) << backEnd;
        };
        row("everything") << TRecordFilter{} << QList<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        row("serial prefix") << prefix(QStringLiteral("2412-0387")) << QList<int>{11, 10, 4, 2, 1, 0};
        // "2412-038" also matches 038 itself, 0388 and the U+10FFFF sample, but not 039.
        row("shorter prefix") << prefix(QStringLiteral("2412-038")) << QList<int>{11, 10, 8, 7, 4, 3, 2, 1, 0};
        row("prefix ending in the last code point") << prefix(Hostile(u"2412-038\U0010FFFF")) << QList<int>{8};
        // The NUL counts as a character of the prefix: only sample 10 has it, so 0387 and 03870 do
        // not match.
        row("prefix with a NUL") << prefix(QString::fromUtf16(u"2412-0387\u0000", 10)) << QList<int>{10};
        row("prefix with a backslash") << prefix(QStringLiteral("2412-0387\\")) << QList<int>{11};
        row("prefix of nothing") << prefix(QStringLiteral("9")) << QList<int>{};
        // A '%' in the prefix is matched as text, and no serial holds one, so nothing is found.
        row("wildcards are text") << prefix(QStringLiteral("2412-03%")) << QList<int>{};
        row("operator") << byOperator << QList<int>{10, 7, 6, 3, 2, 0};
        row("station") << byStation << QList<int>{3, 1};
        row("verdict") << byVerdict << QList<int>{6, 1};
        row("date range") << byTime << QList<int>{5, 4, 3, 2};
        row("all at once") << all << QList<int>{2, 0};
    }
}

void TestQuery::filter()
{
    QFETCH(TRecordFilter, filter);
    QFETCH(QList<int>, expected);
    const auto store = NewStore();
    QVERIFY(store);
    QStringList ids;
    for (int i = 0; i < FilterSamples().size(); ++i) {
        const TFilterSample& s = FilterSamples()[i];
        // The JSON is rebuilt after the verdict is set so it carries that verdict, and the old
        // digest is dropped from the record.
        TStoredRecord r = RecordWith(s.Serial, QString::fromUtf8(s.Operator), QString::fromUtf8(s.Station), {},
                                     T0 + 10000 * qint64(i));
        r.Verdict = QString::fromLatin1(s.Verdict);
        r.CanonicalJson = SampleJson(r, {});
        r.Sha256.clear();
        store->Save(r);
        // ids[i] is the id of sample i, mapping the expected indexes to ids.
        ids << r.Id;
    }
    QStringList expectedIds;
    for (int i : expected)
        expectedIds << ids[i];

    QStringList found;
    for (const TFoundRecord& f : store->Find(filter, {}))
        found << f.Record.Id;
    QCOMPARE(found, expectedIds);
    // Count must agree with the length of the Find list for the same filter.
    QCOMPARE(store->Count(filter), qint64(expected.size()));
}

void TestQuery::paging_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<bool>("bKeyset");
    for (const QString& backEnd : BackEnds) {
        QTest::addRow("%s: after the last row", qPrintable(backEnd)) << backEnd << true;
        QTest::addRow("%s: by offset", qPrintable(backEnd)) << backEnd << false;
    }
}

// Pages of 37 over 250 records, three at each start time: every record once,
// newest first, ties by id.
void TestQuery::paging()
{
    QFETCH(bool, bKeyset);
    const auto store = NewStore();
    QVERIFY(store);
    QList<TStoredRecord> saved;
    for (int i = 0; i < 250; ++i) {
        TStoredRecord r = RecordWith(QStringLiteral("P-%1").arg(i), QStringLiteral("op"), QStringLiteral("S"), {},
                                     T0 + 1000 * qint64(i / 3));
        store->Save(r);
        saved << r;
    }
    // The order expected from Find: newest start first, and within one start the greater id first.
    std::sort(saved.begin(), saved.end(), [](const TStoredRecord& a, const TStoredRecord& b) {
        return a.StartedMs != b.StartedMs ? a.StartedMs > b.StartedMs : a.Id > b.Id;
    });

    QList<TStoredRecord> paged;
    TRecordPage page;
    page.Limit = 37;
    // 250 rows in pages of 37 take seven pages (six full, then 28); the guard ends the loop if a
    // store never returns a short page.
    for (int guard = 0; guard < 20; ++guard) {
        const QList<TFoundRecord> rows = store->Find({}, page);
        for (const TFoundRecord& f : rows)
            paged << Listed(f.Record);
        // A short page is the last one; if the total were a multiple of 37 one more, empty, page
        // would be fetched before stopping.
        if (rows.size() < page.Limit)
            break;
        if (bKeyset)
            page.After = TRecordKey{rows.last().Record.StartedMs, rows.last().Record.Id};
        else
            page.Offset += rows.size();
    }
    QCOMPARE(paged.size(), saved.size());
    for (int i = 0; i < saved.size(); ++i)
        QCOMPARE(paged[i], Listed(saved[i]));
    QCOMPARE(store->Count({}), 250);
}

SCALES_TEST_CLASS("query", TestQuery);

#include "tst_query.moc"
