/*
 * Recovers signed records from the raw bytes of a SQLite station file and its write-ahead log
 * without opening them through SQLite. TPages splits the file into numbered pages and lays each
 * log frame over its page. Payload rebuilds a cell across its overflow pages, Values pulls out the
 * text and blob fields, and RecordOfRow keeps a row only when a JSON in it verifies under the
 * given key. Every read stays inside the bytes at hand, so damage yields fewer records rather than
 * a failure.
 */
#include "RecordSalvage.h"

#include "RecordCheck.h"
#include "TStationKey.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <optional>

namespace {

// The parts of SQLite's file format used here (sqlite.org/fileformat.html).
constexpr char HeaderMagic[] = "SQLite format 3";
constexpr quint32 WalMagicLe = 0x377f0682;
constexpr quint32 WalMagicBe = 0x377f0683;
constexpr int WalHeaderBytes = 32;
constexpr int WalFrameHeaderBytes = 24;
constexpr int DefaultPageSize = 4096;  // SQLite's, and so Qt's, default
constexpr quint8 TableLeafPage = 0x0D;

// Big-endian unsigned value of `bytes` bytes at `at`; each caller checks beforehand that these
// bytes lie inside `b`.
quint32 Be(const QByteArray& b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

// A SQLite varint at `at` (1 to 9 bytes); none when it runs past `end`.
std::optional<qint64> Varint(const QByteArray& b, qsizetype& at, qsizetype end)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end)
            return std::nullopt;
        // Each byte gives seven bits while its top bit is set, and a ninth byte gives all eight:
        // 0x81 0x00 reads as 128.
        const quint8 c = quint8(b[at++]);
        if (i == 8)
            return qint64(v << 8 | c);
        v = v << 7 | (c & 0x7F);
        if (!(c & 0x80))
            return qint64(v);
    }
    return std::nullopt;
}

bool ValidPageSize(qint64 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

class TPages {
public:
    TPages(const QByteArray& db, const QByteArray& wal)
    {
        if (db.size() >= 100 && db.startsWith(HeaderMagic)) {
            // Offset 16 holds the page size, with 1 standing for 65536, and offset 20 holds the
            // bytes reserved at the end of each page. A garbage header falls back to the log's
            // page size, then to the default.
            const quint32 size = Be(db, 16, 2);
            FPageSize = size == 1 ? 65536 : int(size);
            FReserved = quint8(db[20]);
        }
        const bool bWal = wal.size() >= WalHeaderBytes &&
                          (Be(wal, 0, 4) == WalMagicLe || Be(wal, 0, 4) == WalMagicBe) &&
                          ValidPageSize(Be(wal, 8, 4));
        if (!ValidPageSize(FPageSize))
            FPageSize = bWal ? int(Be(wal, 8, 4)) : DefaultPageSize;
        // A reserve this large cannot be right, so it is taken as none and Usable covers the whole
        // page.
        if (FReserved >= FPageSize - 480)
            FReserved = 0;
        for (qsizetype at = 0; at + FPageSize <= db.size(); at += FPageSize)
            FPages.insert(quint32(at / FPageSize + 1), db.mid(at, FPageSize));
        // A frame of the log is a newer copy of its page.
        if (bWal && int(Be(wal, 8, 4)) == FPageSize) {
            const qsizetype frame = WalFrameHeaderBytes + FPageSize;
            // Frames are read in log order and each one replaces what the map holds, so the last
            // frame for a page wins. Page number 0 is skipped.
            for (qsizetype at = WalHeaderBytes; at + frame <= wal.size(); at += frame)
                if (const quint32 n = Be(wal, at, 4); n > 0)
                    FPages.insert(n, wal.mid(at + WalFrameHeaderBytes, FPageSize));
        }
    }

    int Usable() const { return FPageSize - FReserved; }
    const QMap<quint32, QByteArray>& All() const { return FPages; }
    const QByteArray* Page(quint32 n) const
    {
        const auto it = FPages.constFind(n);
        return it == FPages.cend() ? nullptr : &*it;
    }

private:
    int FPageSize = 0;
    int FReserved = 0;
    QMap<quint32, QByteArray> FPages;
};

// A cell's payload, its overflow chain followed; none when a page of the
// chain is missing or the cell does not fit its page.
std::optional<QByteArray> Payload(const TPages& pages, const QByteArray& page, qsizetype at)
{
    const qsizetype end = page.size();
    const std::optional<qint64> size = Varint(page, at, end);
    // The second varint is the row id, read only to move past it. A size above MaxSalvageBytes is
    // taken as damage.
    if (!size || *size < 0 || *size > MaxSalvageBytes || !Varint(page, at, end))
        return std::nullopt;
    const qint64 u = pages.Usable();
    const qint64 x = u - 35;
    qint64 local = *size;
    // SQLite's split for table leaves. With a 4096-byte usable page, X is 4061 and M is 489, so a
    // 5000-byte payload keeps K = 489 + 4511 % 4092 = 908 bytes here and puts the rest in overflow
    // pages.
    if (*size > x) {
        const qint64 m = (u - 12) * 32 / 255 - 23;
        const qint64 k = m + (*size - m) % (u - 4);
        local = k <= x ? k : m;
    }
    if (at + local > end)
        return std::nullopt;
    QByteArray out = page.mid(at, local);
    if (local == *size)
        return out;
    if (at + local + 4 > end)
        return std::nullopt;
    quint32 next = Be(page, at + local, 4);
    // Each overflow page starts with the number of the next one. The seen set stops a chain that
    // loops, and a 0 or a missing page ends the chain as damaged.
    QSet<quint32> seen;
    while (out.size() < *size) {
        const QByteArray* overflow = next ? pages.Page(next) : nullptr;
        if (!overflow || seen.contains(next))
            return std::nullopt;
        seen.insert(next);
        out += overflow->mid(4, qMin<qint64>(u - 4, *size - out.size()));
        next = Be(*overflow, 0, 4);
    }
    return out;
}

// The text and blob values of a record (SQLite's record format); the
// numbers do not matter here.
QList<QByteArray> Values(const QByteArray& record)
{
    qsizetype at = 0;
    const std::optional<qint64> headerSize = Varint(record, at, record.size());
    if (!headerSize || *headerSize > record.size())
        return {};
    QList<qint64> types;
    while (at < *headerSize) {
        const std::optional<qint64> t = Varint(record, at, *headerSize);
        if (!t)
            return {};
        types << *t;
    }
    static const int IntBytes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    QList<QByteArray> values;
    qsizetype body = *headerSize;
    for (const qint64 t : types) {
        // Types 10 and 11 have no size, so reading stops there and the values found so far are
        // kept. From 12 up, the length is (t - 12) / 2: type 19, for example, is a 3-byte text.
        const qint64 bytes = t < 10 ? IntBytes[t] : t >= 12 ? (t - 12) / 2 : -1;
        if (bytes < 0 || body + bytes > record.size())
            return values;
        if (t >= 12)
            values << record.mid(body, bytes);
        body += bytes;
    }
    return values;
}

bool IsHex(const QByteArray& text, int digits)
{
    if (text.size() != digits)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A row holding a record signed by `key`: its JSON, its signature and the key.
std::optional<TStoredRecord> RecordOfRow(const QList<QByteArray>& values, const QString& key)
{
    const QByteArray keyBytes = key.toLatin1();
    // The key must itself be one of the row's values, so only rows stored with that key are tried.
    if (!values.contains(keyBytes))
        return std::nullopt;
    for (const QByteArray& json : values) {
        if (!json.startsWith('{'))
            continue;
        for (const QByteArray& signature : values) {
            if (!IsHex(signature, 2 * TStationKey::SignatureBytes) ||
                !TStationKey::Verify(key, json, QString::fromLatin1(signature)))
                continue;
            // The first JSON and signature that verify decide the row: if that JSON is not a
            // canonical record, the row gives nothing.
            std::optional<TStoredRecord> record = ColumnsOfJson(json);
            if (!record)
                return std::nullopt;
            record->Signature = QString::fromLatin1(signature);
            record->PublicKey = key;
            return record;
        }
    }
    return std::nullopt;
}

QByteArray ReadBounded(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that cannot be opened reads as empty, and a longer one is cut at MaxSalvageBytes.
    return file.read(MaxSalvageBytes);
}

}  // namespace

QList<TStoredRecord> SalvageRecords(const QByteArray& database, const QByteArray& wal, const QString& publicKeyHex)
{
    if (publicKeyHex.isEmpty())
        return {};
    const TPages pages(database, wal);
    QList<TStoredRecord> out;
    QSet<QString> ids;
    for (auto it = pages.All().cbegin(); it != pages.All().cend(); ++it) {
        const QByteArray& page = *it;
        // Page 1 starts with the 100-byte file header, so its b-tree header comes after it.
        const qsizetype header = it.key() == 1 ? 100 : 0;
        if (page.size() < header + 8 || quint8(page[header]) != TableLeafPage)
            continue;
        const quint32 cells = Be(page, header + 3, 2);
        for (quint32 i = 0; i < cells; ++i) {
            const qsizetype pointer = header + 8 + 2 * qsizetype(i);
            if (pointer + 2 > page.size())
                break;
            const std::optional<QByteArray> payload = Payload(pages, page, Be(page, pointer, 2));
            if (!payload)
                continue;
            const std::optional<TStoredRecord> record = RecordOfRow(Values(*payload), publicKeyHex);
            // Pages are visited in ascending number, so when two copies share an id, the one on
            // the lower page is kept.
            if (record && !ids.contains(record->Id)) {
                ids.insert(record->Id);
                out << *record;
            }
        }
    }
    return out;
}

QList<TStoredRecord> SalvageRecords(const QString& path, const QString& publicKeyHex)
{
    // The log is looked for beside the file, under its name with -wal appended. A missing log
    // reads as empty, and then only the file's own pages count.
    return SalvageRecords(ReadBounded(path), ReadBounded(path + QStringLiteral("-wal")), publicKeyHex);
}
