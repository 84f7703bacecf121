// scales-cli station-key as the administrator runs it: the station's public
// key, the one the console signs with, made on the first call and the same
// at every call after; a key file that cannot be read is named with exit
// status 8.
#include "CliProcess.h"
#include "TStationKey.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestStationKey : public QObject {
    Q_OBJECT

private slots:
    void printsTheConsolesKey();
    void unreadableKeyNamed_data();
    void unreadableKeyNamed();
};

void TestStationKey::printsTheConsolesKey()
{
    TCliStation station;
    QVERIFY(station.IsValid());
    const TCliResult first = station.Run({QStringLiteral("station-key")});
    QVERIFY2(first.bFinished && first.ExitCode == 0, qPrintable(first.ErrText()));
    QCOMPARE(first.OutLines().size(), 1);
    const QString key = QString::fromLatin1(first.OutLines().first());
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(key).hasMatch(), qPrintable(key));
    QVERIFY(first.Err.isEmpty());

    // Where the console keeps it, readable by its user only.
    const QString path = station.FilePath(QStringLiteral("home/.local/share/quorvane-scales/station.key"));
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QCOMPARE(TStationKey::LoadOrCreate(path).PublicKeyHex(), key);

    const TCliResult again = station.Run({QStringLiteral("station-key")});
    QCOMPARE(again.ExitCode, 0);
    QCOMPARE(QString::fromLatin1(again.OutLines().value(0)), key);
}

void TestStationKey::unreadableKeyNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a key") << "garbage";
    QTest::newRow("a folder") << "folder";
}

void TestStationKey::unreadableKeyNamed()
{
    QFETCH(QString, kind);
    TCliStation station;
    QVERIFY(station.IsValid());
    const QString folder = station.FilePath(QStringLiteral("home/.local/share/quorvane-scales"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/station.key");
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a key\n");
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    const TCliResult r = station.Run({QStringLiteral("station-key")});
    QVERIFY(r.bFinished);
    QCOMPARE(r.ExitCode, 8);
    QVERIFY(r.Out.isEmpty());
    QVERIFY2(r.ErrText().contains(QStringLiteral("station.key")), qPrintable(r.ErrText()));
}

SCALES_TEST_CLASS("stationkey", TestStationKey);
#include "tst_stationkey.moc"
