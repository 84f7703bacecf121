#include "Report.h"

#include "PdfTextLayer.h"
#include "ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

using namespace scales;

namespace {

constexpr int Dpi = 150;
constexpr qreal PointSize = 9;

// Simplified Chinese forms; FixPdfTextLayer mends the radicals whatever
// the face. Without shaping, every glyph is one the font's character map
// names, so the text layer has each: shaped, the CJK face's own Latin
// digits and ligatures ("fi") come out as glyphs that map to nothing.
QFont ReportFont()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(PointSize);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Pages of doc, each with "x / y" centred below the text.
void Paint(QTextDocument& doc, QPdfWriter& writer)
{
    QPainter painter(&writer);
    const QRectF page = writer.pageLayout().paintRectPixels(Dpi);
    const qreal footer = painter.fontMetrics().height() * 3;
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setTextWidth(page.width());
    const QList<TReportPages::TPage> pages = TReportPages::Cut(doc, page.height() - footer);
    const qreal body = page.height() - footer;
    const QFont small = ReportFont();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        TReportPages::Paint(doc, pages[i], painter, page.width());
        painter.setFont(small);
        painter.drawText(QRectF(0, body, page.width(), footer), Qt::AlignCenter,
                         QStringLiteral("%1 / %2").arg(i + 1).arg(pages.size()));
    }
}

}  // namespace

QString TReport::Title(const TCalibrationRecord& record)
{
    return record.Rows.empty() ? tr("校准报告") : tr("检定报告");
}

QString TReport::SavePdf(const TCalibrationRecord& record, const QString& path, bool bChanged)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter);
        writer.setResolution(Dpi);
        writer.setTitle(Title(record));
        writer.setCreator(QStringLiteral("QUORVANE Scales"));
        QTextDocument doc;
        doc.setDefaultFont(ReportFont());
        doc.setHtml(Html(record, bChanged));
        Paint(doc, writer);
    }
    static const QHash<char16_t, char16_t> ideographs = SharedGlyphIdeographs(ReportFont());
    FixPdfTextLayer(pdf, ideographs);  // a file it cannot read keeps Qt's own text layer
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(pdf);
    if (!file.commit())
        return file.errorString();
    return {};
}

QString TReport::SaveJson(const TCalibrationRecord& record, const QString& path)
{
    const std::string json = record.CanonicalJson();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(json.data(), static_cast<qint64>(json.size()));
    if (!file.commit())
        return file.errorString();
    return {};
}

QString TReport::FileName(const QString& serialNumber, qint64 startUtcMs)
{
    // A serial may be anything an operator typed; 64 units keep the name well
    // inside the 255 bytes a file name may have, whatever its UTF-8 length.
    constexpr qsizetype MaxSerial = 64;
    QString serial;
    for (const QChar c : serialNumber.left(MaxSerial))
        serial += c == u'/' || c.category() == QChar::Other_Control ? QChar(u'_') : c;
    if (!serial.isEmpty() && serial.back().isHighSurrogate())
        serial.chop(1);  // cut through a pair
    while (serial.startsWith(u'.'))
        serial.remove(0, 1);
    if (serial.isEmpty())
        serial = QStringLiteral("record");
    const QString time = QDateTime::fromMSecsSinceEpoch(startUtcMs).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QStringLiteral("%1_%2.pdf").arg(serial, time);
}
