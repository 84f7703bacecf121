/*
 * Maps a record's fields to stored columns and back, the same way for every back end. RowDigest
 * feeds a fixed tag and then each field, in a fixed order, into one SHA-256 through AddText and
 * AddNumber. The JSON enters only as its own SHA-256, which RecordProblem checks against Sha256Hex
 * of the JSON. The escape pair round-trips NUL and backslash, and the id helpers accept only the
 * brace-less UUID form that NewRecordId makes.
 */
#include "RecordColumns.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QList>
#include <QUuid>

#include <array>

namespace {

// Eight bytes, most significant first, of the two's complement value: 1 gives seven zero bytes
// then 0x01, and -1 gives eight 0xFF bytes.
void AddNumber(QCryptographicHash& hash, qint64 value)
{
    std::array<char, 8> bytes;
    for (int i = 0; i < 8; ++i)
        bytes[std::size_t(i)] = char(quint64(value) >> (56 - 8 * i));
    hash.addData(QByteArrayView(bytes.data(), 8));
}

// Length first, so no two field lists give the same bytes.
void AddText(QCryptographicHash& hash, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    AddNumber(hash, utf8.size());
    hash.addData(utf8);
}

}  // namespace

QString Sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString RowDigest(const TStoredRecord& r)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("quorvane-scales calibration record row 1"));
    // The tag, the field order and the encoding are part of every stored digest: changing any of
    // them makes each existing row fail its check.
    for (const QString* text : {&r.Id, &r.Supersedes, &r.SerialNumber, &r.Operator, &r.Station, &r.AccuracyClass,
                                &r.Verdict})
        AddText(hash, *text);
    AddNumber(hash, r.StartedMs);
    AddNumber(hash, r.EndedMs);
    AddText(hash, r.Sha256);
    return QString::fromLatin1(hash.result().toHex());
}

QString EscapeColumnText(const QString& text)
{
    // Text with neither character comes back unchanged, with no copy.
    if (!text.contains(QChar(0)) && !text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QChar(0))
            out += QLatin1String("\\0");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else
            out += c;
    }
    return out;
}

QString UnescapeColumnText(const QString& column)
{
    if (!column.contains(QLatin1Char('\\')))
        return column;
    QString out;
    out.reserve(column.size());
    for (qsizetype i = 0; i < column.size(); ++i) {
        const QChar c = column[i];
        // Only backslash-0 and backslash-backslash are undone; a backslash last in the column, or
        // before any other character, is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < column.size()) {
            const QChar next = column[i + 1];
            if (next == QLatin1Char('0') || next == QLatin1Char('\\')) {
                out += next == QLatin1Char('0') ? QChar(0) : next;
                ++i;
                continue;
            }
        }
        // Not the store's escape: the column was written by someone else,
        // and the row digest tells.
        out += c;
    }
    return out;
}

std::optional<QString> PrefixUpperBound(const QString& prefix)
{
    // Works on code points, not UTF-16 units. The last code point goes up by one, so "AB" gives
    // "AC"; one that passes U+10FFFF is dropped and the one before it is raised instead. An empty
    // prefix, or one made only of U+10FFFF, gives none.
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty()) {
        uint last = points.takeLast() + 1;
        // Surrogate values are not characters, so the next code point after them is U+E000.
        if (last >= 0xD800 && last <= 0xDFFF)
            last = 0xE000;
        if (last <= 0x10FFFF) {
            points.append(last);
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
        }
    }
    return std::nullopt;
}

bool IsRecordId(const QString& id)
{
    const QUuid uuid = QUuid::fromString(id);
    // The round trip rejects braces, upper-case hex and the null UUID.
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == id;
}

QString NewRecordId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString RecordProblem(const TStoredRecord& r)
{
    if (!IsRecordId(r.Id))
        return QCoreApplication::translate("Records", "记录编号无效：%1").arg(r.Id);
    if (!r.Supersedes.isEmpty() && !IsRecordId(r.Supersedes))
        return QCoreApplication::translate("Records", "被更正的记录编号无效：%1").arg(r.Supersedes);
    if (r.Supersedes == r.Id)
        return QCoreApplication::translate("Records", "记录不能更正它自己");
    if (r.AccuracyClass != QLatin1String("III") && r.AccuracyClass != QLatin1String("IIII"))
        return QCoreApplication::translate("Records", "准确度等级无效：%1").arg(r.AccuracyClass);
    if (r.Verdict != QLatin1String("pass") && r.Verdict != QLatin1String("fail") &&
        r.Verdict != QLatin1String("incomplete"))
        return QCoreApplication::translate("Records", "结论无效：%1").arg(r.Verdict);
    if (r.CanonicalJson.isEmpty())
        return QCoreApplication::translate("Records", "记录没有内容（JSON 为空）");
    if (!r.Sha256.isEmpty() && r.Sha256 != Sha256Hex(r.CanonicalJson))
        return QCoreApplication::translate("Records", "记录的 SHA-256 与其 JSON 不符");
    return {};
}
