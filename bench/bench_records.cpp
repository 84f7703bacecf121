// The records store: records saved a second into the station's file (WAL,
// synchronous FULL), records pushed a second from its outbox to a
// PostgreSQL server of the benchmark's own (fsync on), and, over 1,000,000
// records on each back end, a records window's first screen (the newest
// 100), a filter on one serial number (its page and its count) and the
// count of everything.
//
//   bench_records --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "PgServer.h"
#include "RecordColumns.h"
#include "RecordSamples.h"
#include "PostgresRecordStore.h"
#include "TRecordPusher.h"
#include "TSqliteRecordStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int BigCount = 1000000;
constexpr int Serials = 300000;  // about three records a module
constexpr qint64 T0 = 1797400000000;
const QString OneSerial = QStringLiteral("M-123457");

TPgServer* Server = nullptr;
QTemporaryDir* Folder = nullptr;
int Names = 0;

QString NewName()
{
    return QStringLiteral("bench_%1").arg(++Names);
}

// A database the store has set up.
QString NewDatabase()
{
    const QString name = NewName();
    Server->CreateDatabase(name);
    TPostgresRecordStore(Server->ConnInfo(name)).Count({});
    return name;
}

void BM_SaveLocal(benchmark::State& state)
{
    TSqliteRecordStore store(Folder->filePath(NewName() + QStringLiteral(".sqlite")));
    int i = 0;
    for (auto _ : state)
        store.Save(SampleRecord(QStringLiteral("B"), i++));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveLocal)->Name("Save/local")->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The pusher as a console runs it, here on this thread: a fresh outbox of
// state.range(0) records to a fresh database.
void BM_Push(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QString local = Folder->filePath(NewName() + QStringLiteral(".sqlite"));
        {
            TSqliteRecordStore store(local);
            for (int i = 0; i < n; ++i)
                store.Save(SampleRecord(QStringLiteral("P"), i));
        }
        const QString db = NewDatabase();
        state.ResumeTiming();

        TRecordPusher pusher(local, Server->ConnInfo(db), TPushTiming{});
        QEventLoop loop;
        QString problem;
        QObject::connect(&pusher, &TRecordPusher::StatusChanged, [&](const TUploadStatus& s) {
            problem = s.Problem;
            if (s.Waiting == 0 || !s.Problem.isEmpty())
                loop.quit();
        });
        pusher.Nudge();
        loop.exec();
        if (!problem.isEmpty()) {
            state.SkipWithError(qPrintable(problem));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Push)->Name("Push/server")->Arg(1000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// 1,000,000 records in each back end, made once: through the store's own
// insert for SQLite, in batches of one transaction each; by the server
// itself for PostgreSQL (its rows' digests do not match: reading costs the
// same).
TSqlRecordStore& Big(bool postgres)
{
    static std::unique_ptr<TSqlRecordStore> stores[2];
    std::unique_ptr<TSqlRecordStore>& store = stores[postgres ? 1 : 0];
    if (store)
        return *store;
    if (!postgres) {
        store = std::make_unique<TSqliteRecordStore>(Folder->filePath(QStringLiteral("big.sqlite")));
        constexpr int Batch = 100000;
        for (int start = 0; start < BigCount; start += Batch) {
            QList<TRecordRow> rows;
            rows.reserve(Batch);
            for (int i = start; i < start + Batch; ++i) {
                TStoredRecord r = RecordWith(QStringLiteral("M-%1").arg(i % Serials, 6, 10, QLatin1Char('0')),
                                             QStringLiteral("操作员 %1").arg(i % 20), QStringLiteral("S%1").arg(i % 8), {},
                                             T0 + qint64(i) * 30000);
                rows.append({r, RowDigest(r)});
            }
            store->Append(rows);
        }
    } else {
        const QString db = NewDatabase();
        // Rows of the list's shape only: the insert check is not what is measured.
        Server->Psql(db, QStringLiteral(
                             "ALTER TABLE calibration_records DISABLE TRIGGER calibration_records_check; "
                             "INSERT INTO calibration_records SELECT md5(i::text)::uuid::text, NULL, "
                             "'M-' || lpad((i % %1)::text, 6, '0'), '操作员 ' || (i % 20), 'S' || (i % 8), 'III', "
                             "'pass', %2 + i * 30000::bigint, %2 + i * 30000::bigint + 95000, "
                             "convert_to('{\"i\":' || i || '}', 'UTF8'), "
                             "encode(sha256(convert_to('{\"i\":' || i || '}', 'UTF8')), 'hex'), 'x' "
                             "FROM generate_series(0, %3) AS i; ANALYZE calibration_records;")
                             .arg(Serials)
                             .arg(T0)
                             .arg(BigCount - 1));
        store = std::make_unique<TPostgresRecordStore>(Server->ConnInfo(db));
    }
    if (store->Count({}) != BigCount)
        std::fprintf(stderr, "the big store holds %lld records\n", store->Count({}));
    return *store;
}

void BM_FirstScreen(benchmark::State& state)
{
    TSqlRecordStore& store = Big(state.range(0) != 0);
    TRecordPage page;
    page.Limit = 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Find({}, page));
}
BENCHMARK(BM_FirstScreen)->Name("FirstScreen_1M")->ArgName("postgresql")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OneSerial(benchmark::State& state)
{
    TSqlRecordStore& store = Big(state.range(0) != 0);
    TRecordFilter filter;
    filter.SerialPrefix = OneSerial;
    TRecordPage page;
    page.Limit = 100;
    qint64 found = 0;
    for (auto _ : state) {
        const QList<TFoundRecord> rows = store.Find(filter, page);
        found = store.Count(filter);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["records"] = double(found);
}
BENCHMARK(BM_OneSerial)->Name("OneSerial_1M")->ArgName("postgresql")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CountAll(benchmark::State& state)
{
    TSqlRecordStore& store = Big(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Count({}));
}
BENCHMARK(BM_CountAll)->Name("CountAll_1M")->ArgName("postgresql")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir folder;
    TPgServer server;
    TPgServer::TOptions options;
    options.bFsync = true;
    if (!folder.isValid() || !server.Start(options)) {
        std::fprintf(stderr, "no server: %s\n", qPrintable(server.Error()));
        return 1;
    }
    Folder = &folder;
    Server = &server;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
