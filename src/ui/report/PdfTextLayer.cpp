/*
 * Rewrites the ToUnicode maps of a QPdfWriter PDF so that copied or searched text shows the
 * unified ideograph where Qt recorded a radical drawn by the same glyph. SharedGlyphIdeographs
 * derives the radical-to-ideograph table from a font's glyph indexes. FixPdfTextLayer reads the
 * classic cross-reference table and visits each referenced ToUnicode stream once. It parses each
 * with ReadCMap, swaps radical entries through Ideograph and writes the map back with WriteCMap.
 * Every change is a TEdit against the original byte offsets; the xref entries and the startxref
 * value are recomputed from those edits, and all edits are applied from the last to the first.
 */
#include "PdfTextLayer.h"

#include <QFontDatabase>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QRawFont>
#include <QString>

#include <algorithm>

namespace {

// CJK Radicals Supplement and Kangxi Radicals: the code points a font may
// share with a unified ideograph. Nothing else is touched, so a full-width
// colon stays what it is.
bool IsRadical(char32_t u)
{
    return u >= 0x2E80 && u <= 0x2FDF;
}

QString Ideograph(const QString& text, const QHash<char16_t, char16_t>& ideographs)
{
    // Only an entry of exactly one UTF-16 unit that is a radical is replaced; ligature entries and
    // all other text pass through.
    if (text.size() != 1 || !IsRadical(text.front().unicode()))
        return text;
    // The font's own glyph sharing wins over the compatibility decomposition below.
    if (const auto at = ideographs.find(text.front().unicode()); at != ideographs.end())
        return QString(QChar(*at));
    // NFKC is kept only when it yields one unit outside the radical ranges, so a supplement
    // radical without a decomposition stays as it was.
    const QString kc = text.normalized(QString::NormalizationForm_KC);
    return kc.size() == 1 && !IsRadical(kc.front().unicode()) ? kc : text;
}

QString FromHex(const QByteArray& hex)
{
    QString text;
    // Each group of four hex digits is one UTF-16 unit, so a surrogate pair arrives as two groups;
    // one to three trailing digits are dropped.
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        text += QChar(char16_t(hex.mid(i, 4).toUShort(nullptr, 16)));
    return text;
}

QByteArray ToHex(const QString& text)
{
    QByteArray hex;
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// One replacement: Length bytes at At swapped for With. At and Length always refer to the
// unmodified PDF, which is why the edits are applied from the highest At down.
struct TEdit {
    qsizetype At;
    qsizetype Length;
    QByteArray With;
};

// The glyph-to-text map of one ToUnicode CMap, or none when its form is
// not Qt's.
std::optional<QMap<uint, QString>> ReadCMap(const QByteArray& cmap)
{
    QMap<uint, QString> map;
    // The back-reference makes a section end with its own keyword; the lazy match stops at the
    // first end, so consecutive sections are read one by one.
    static const QRegularExpression block(QStringLiteral("beginbf(range|char)\\s(.*?)endbf\\1"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]*>)"));
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]*)>"));
    static const QRegularExpression item(QStringLiteral("<([0-9A-Fa-f]*)>"));
    const QString text = QString::fromLatin1(cmap);
    for (auto b = block.globalMatch(text); b.hasNext();) {
        const auto m = b.next();
        const bool bRange = m.captured(1) == QLatin1String("range");
        for (auto e = (bRange ? range : pair).globalMatch(m.captured(2)); e.hasNext();) {
            const auto entry = e.next();
            const uint first = entry.captured(1).toUInt(nullptr, 16);
            if (!bRange) {
                map[first] = FromHex(entry.captured(2).toLatin1());
                continue;
            }
            const uint last = entry.captured(2).toUInt(nullptr, 16);
            // A reversed range, or one of more than 65536 glyphs, makes the whole map unreadable;
            // this keeps the loops below bounded and leaves the PDF untouched.
            if (last < first || last - first > 0xFFFF)
                return std::nullopt;
            const QString dest = entry.captured(3);
            if (dest.startsWith(u'[')) {
                uint g = first;
                // Array form: successive strings go to successive glyphs until either the array or
                // the range runs out.
                for (auto i = item.globalMatch(dest); i.hasNext() && g <= last; ++g)
                    map[g] = FromHex(i.next().captured(1).toLatin1());
            } else {
                QString u = FromHex(dest.mid(1, dest.size() - 2).toLatin1());
                // Single-string form: the last unit rises by one per glyph, e.g. <0010> <0012>
                // <4E00> gives 0x10→U+4E00, 0x11→U+4E01, 0x12→U+4E02. An empty string maps
                // nothing.
                for (uint g = first; g <= last && !u.isEmpty(); ++g) {
                    map[g] = u;
                    u.back() = QChar(char16_t(u.back().unicode() + 1));
                }
            }
        }
    }
    return map;
}

QByteArray WriteCMap(const QByteArray& head, const QMap<uint, QString>& map)
{
    QByteArray out = head;
    // QMap keys come out ascending, so glyphs are listed in order, in bfchar sections of at most
    // 100 entries: 250 glyphs make sections of 100, 100 and 50.
    QList<uint> glyphs = map.keys();
    for (qsizetype at = 0; at < glyphs.size(); at += 100) {
        const qsizetype n = std::min<qsizetype>(100, glyphs.size() - at);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype i = at; i < at + n; ++i)
            out += '<' + QByteArray::number(glyphs[i], 16).rightJustified(4, '0').toUpper() + "> <" +
                   ToHex(map[glyphs[i]]) + ">\n";
        out += "endbfchar\n";
    }
    // Whatever followed the original sections is replaced by this fixed ending.
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Reads the run of decimal digits starting at at into value and returns the index just past it, or
// -1 when no digit stands there.
qsizetype NumberAt(const QByteArray& pdf, qsizetype at, qint64* value)
{
    qsizetype end = at;
    while (end < pdf.size() && pdf[end] >= '0' && pdf[end] <= '9')
        ++end;
    bool bOk = false;
    *value = pdf.mid(at, end - at).toLongLong(&bOk);
    return bOk ? end : -1;
}

}  // namespace

QHash<char16_t, char16_t> SharedGlyphIdeographs(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    QString unified, radicals;
    for (char16_t u = 0x4E00; u <= 0x9FFF; ++u)
        unified += QChar(u);
    for (char16_t u = 0x2E80; u <= 0x2FDF; ++u)
        radicals += QChar(u);
    QHash<quint32, char16_t> byGlyph;
    const QList<quint32> glyphs = raw.glyphIndexesForString(unified);
    // The lowest ideograph wins for a glyph drawn by several. Glyph 0, which the font gives a
    // missing character, is never matched.
    for (qsizetype i = 0; i < glyphs.size() && i < unified.size(); ++i)
        if (glyphs[i] != 0 && !byGlyph.contains(glyphs[i]))
            byGlyph.insert(glyphs[i], unified[i].unicode());
    QHash<char16_t, char16_t> ideographs;
    const QList<quint32> shared = raw.glyphIndexesForString(radicals);
    for (qsizetype i = 0; i < shared.size() && i < radicals.size(); ++i)
        if (const auto at = byGlyph.find(shared[i]); shared[i] != 0 && at != byGlyph.end())
            ideographs.insert(radicals[i].unicode(), *at);
    return ideographs;
}

bool FixPdfTextLayer(QByteArray& pdf, const QHash<char16_t, char16_t>& ideographs)
{
    // The cross-reference table: every object's offset.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    // Skips the nine bytes of "startxref" and the whitespace before its number, e.g.
    // "startxref\n123456" gives xref 123456.
    qsizetype at = startxref + 9;
    while (at < pdf.size() && (pdf[at] == '\n' || pdf[at] == '\r' || pdf[at] == ' '))
        ++at;
    const qsizetype xrefNumberAt = at;
    qint64 xref = 0;
    // The table must lie before startxref and be the single subsection from object 0, as
    // QPdfWriter writes it; anything else returns false before any change.
    if (NumberAt(pdf, at, &xref) < 0 || xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref\n0 "))
        return false;
    qint64 count = 0;
    // Seven bytes past xref is the count after "xref\n0 ". The entries follow its line break at 20
    // bytes each and must end before startxref, e.g. 12 entries need 240 bytes.
    at = NumberAt(pdf, xref + 7, &count);
    if (at < 0 || count <= 0 || pdf[at] != '\n' || at + 1 + 20 * count > startxref)
        return false;
    const qsizetype entries = at + 1;
    QList<qint64> offsets(count, 0);
    // The leading digits of each entry are that object's byte offset.
    for (qint64 i = 0; i < count; ++i)
        if (NumberAt(pdf, entries + 20 * i, &offsets[i]) < 0)
            return false;

    QList<TEdit> edits;
    static const QRegularExpression reference(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    QList<qint64> done;
    for (auto r = reference.globalMatch(QString::fromLatin1(pdf)); r.hasNext();) {
        const qint64 object = r.next().captured(1).toLongLong();
        // Objects outside the table are skipped, and one referenced by several fonts is rewritten
        // only once.
        if (object <= 0 || object >= count || done.contains(object))
            continue;
        done << object;
        const qint64 begin = offsets[object];
        // The offset must land on this object's header, or the table is not the one expected.
        if (!pdf.mid(begin).startsWith(QByteArray::number(object) + " 0 obj"))
            return false;
        const qsizetype stream = pdf.indexOf("stream\n", begin);
        const qsizetype lengthKey = pdf.indexOf("/Length ", begin);
        // /Length must come before the stream keyword, inside this object's dictionary.
        if (stream < 0 || lengthKey < 0 || lengthKey > stream)
            return false;
        qint64 length = 0;
        const qsizetype lengthEnd = NumberAt(pdf, lengthKey + 8, &length);
        // The body starts after the seven bytes of "stream\n" and must lie inside the file.
        if (lengthEnd < 0 || stream + 7 + length > pdf.size())
            return false;
        const QByteArray cmap = pdf.mid(stream + 7, length);
        auto map = ReadCMap(cmap);
        const qsizetype first = cmap.indexOf("beginbf");
        if (!map || first < 0)
            return false;
        bool bChanged = false;
        for (QString& text : *map) {
            const QString fixed = Ideograph(text, ideographs);
            bChanged = bChanged || fixed != text;
            text = fixed;
        }
        // A map with no replaced radical adds no edit, so a PDF without any comes back unchanged.
        if (!bChanged)
            continue;
        // The head ends before the first section's count.
        const qsizetype head = cmap.lastIndexOf('\n', first) + 1;
        const QByteArray rewritten = WriteCMap(cmap.left(head), *map);
        // Each changed map adds two edits: the /Length digits get the new size, and the body gets
        // the rewritten map.
        edits << TEdit{lengthKey + 8, lengthEnd - (lengthKey + 8), QByteArray::number(rewritten.size())}
              << TEdit{stream + 7, length, rewritten};
    }
    if (edits.isEmpty())
        return true;

    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.At < b.At; });
    // Gives the new place of an original offset by adding the size change of every edit that
    // starts before it. An edit at 500 growing by 1 byte and one at 520 growing by 100 move offset
    // 2000 to 2101 and leave 400 where it was.
    const auto shifted = [&edits](qint64 offset) {
        qint64 by = 0;
        for (const TEdit& e : edits)
            if (e.At < offset)
                by += e.With.size() - e.Length;
        return offset + by;
    };
    QByteArray table;
    for (qint64 i = 0; i < count; ++i) {
        QByteArray entry = pdf.mid(entries + 20 * i, 20);
        // Only in-use entries, ending in 'n', hold offsets; free entries are copied as they are.
        // Both two-byte line ends keep every entry at 20 bytes.
        if (entry.endsWith("n \n") || entry.endsWith("n\r\n"))
            entry.replace(0, 10, QByteArray::number(shifted(offsets[i])).rightJustified(10, '0'));
        table += entry;
    }
    edits << TEdit{entries, 20 * count, table};
    // The startxref number gets the table's new offset; the old number's digit count is the
    // replaced length.
    edits << TEdit{xrefNumberAt, NumberAt(pdf, xrefNumberAt, &xref) - xrefNumberAt, QByteArray::number(shifted(xref))};
    // Working from the highest offset down, each replacement moves only bytes after it, so every
    // remaining At still points into unchanged bytes.
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.At > b.At; });
    for (const TEdit& e : edits)
        pdf.replace(e.At, e.Length, e.With);
    return true;
}
