// records-writer: a console's part in the records tests, as a process of its
// own. Saves sample records through the store and reports on stdout, one
// line each: "saved <n>", "paused" (then waits for a line on stdin),
// "written <n>", "pushed", or "error <message>" (exit code 3).
//
//   records-writer --local FILE [--server CONNINFO] [--prefix P] [--count N]
//                  [--pause-at K] [--kill-after K] [--local-only]
//                  [--retry-ms MS] [--fsize-limit BYTES]
//   records-writer --local FILE --report
//
// --report prints "records <n> waiting <n>" for the file and exits;
// --local-only saves through the station's file alone (no push at all);
// --kill-after ends the process with SIGKILL right after the K-th save;
// --fsize-limit caps the size of any file written (RLIMIT_FSIZE), which
// fails writes as a full disk does. Without --count it only pushes what
// waits and exits once nothing does.
#include "ERecordStoreError.h"
#include "RecordSamples.h"
#include "StationRecords.h"
#include "TSqliteRecordStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

void Say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void WaitForGo()
{
    Say(QStringLiteral("paused"));
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(4);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    const QCommandLineOption local(QStringLiteral("local"), QStringLiteral("station file"), QStringLiteral("file"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("conninfo"), QStringLiteral("conninfo"));
    const QCommandLineOption prefix(QStringLiteral("prefix"), QStringLiteral("serial prefix"), QStringLiteral("p"),
                                    QStringLiteral("W"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("records"), QStringLiteral("n"),
                                   QStringLiteral("0"));
    const QCommandLineOption pauseAt(QStringLiteral("pause-at"), QStringLiteral("pause"), QStringLiteral("k"),
                                     QStringLiteral("-1"));
    const QCommandLineOption killAfter(QStringLiteral("kill-after"), QStringLiteral("kill"), QStringLiteral("k"),
                                       QStringLiteral("-1"));
    const QCommandLineOption localOnly(QStringLiteral("local-only"), QStringLiteral("no push"));
    const QCommandLineOption retryMs(QStringLiteral("retry-ms"), QStringLiteral("first retry"), QStringLiteral("ms"),
                                     QStringLiteral("100"));
    const QCommandLineOption fsizeLimit(QStringLiteral("fsize-limit"), QStringLiteral("RLIMIT_FSIZE"),
                                        QStringLiteral("bytes"));
    const QCommandLineOption report(QStringLiteral("report"), QStringLiteral("count the file's records"));
    cl.addOptions({local, server, prefix, count, pauseAt, killAfter, localOnly, retryMs, fsizeLimit, report});
    cl.process(app);

    if (cl.isSet(report)) {
        try {
            TSqliteRecordStore file(cl.value(local));
            Say(QStringLiteral("records %1 waiting %2").arg(file.Count({})).arg(file.WaitingCount()));
            return 0;
        } catch (const ERecordStoreError& e) {
            Say(QStringLiteral("error ") + e.Message());
            return 3;
        }
    }

    if (cl.isSet(fsizeLimit)) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = cl.value(fsizeLimit).toULongLong();
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
    }

    const QString path = cl.value(local);
    const int n = cl.value(count).toInt();
    const int pause = cl.value(pauseAt).toInt();
    const int kill = cl.value(killAfter).toInt();
    const int retry = cl.value(retryMs).toInt();

    std::unique_ptr<IRecordStore> store;
    TStationRecords* keeper = nullptr;
    if (cl.isSet(localOnly)) {
        store = std::make_unique<TSqliteRecordStore>(path);
    } else {
        auto k = std::make_unique<TStationRecords>(path, cl.value(server), TPushTiming{retry, retry * 4, 50});
        keeper = k.get();
        store = std::move(k);
    }

    for (int i = 0; i < n; ++i) {
        if (i == pause)
            WaitForGo();
        try {
            store->Save(SampleRecord(cl.value(prefix), i));
        } catch (const ERecordStoreError& e) {
            Say(QStringLiteral("error ") + e.Message());
            return 3;
        }
        Say(QStringLiteral("saved %1").arg(i + 1));
        if (i + 1 == kill)
            std::raise(SIGKILL);
    }
    Say(QStringLiteral("written %1").arg(n));
    if (!keeper || cl.value(server).isEmpty())
        return 0;

    // Done once the station's file holds nothing more to push.
    TSqliteRecordStore outbox(path);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        try {
            if (outbox.WaitingCount() == 0) {
                Say(QStringLiteral("pushed"));
                app.quit();
            }
        } catch (const ERecordStoreError&) {
            // Busy for a moment; asked again at the next tick.
        }
    });
    poll.start(20);
    return app.exec();
}
