/*
 * Turns a calibration record into an HTML report and writes it either as an A4 PDF or as the
 * record's canonical JSON. Html assembles the header, applied settings, zero and span steps,
 * verification rows, verdict, failures, note, and the record id with its SHA-256, escaping free
 * text taken from the record. Both savers write through QSaveFile and return an empty string on
 * success or the file's error text.
 */
#include "WizardReport.h"

#include <QDateTime>
#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

using namespace scales;

namespace {

// Record strings are escaped before going into the HTML, so characters such as < and & show as
// text.
QString Esc(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QString Cell(const QString& text) { return QStringLiteral("<td>%1</td>").arg(text); }

// Shows the acknowledgement's key as it stands, untranslated.
QString AckText(TAckResult result) { return QString::fromLatin1(AckKey(result)); }

}  // namespace

QString TWizardReport::Translate(const TCalibrationMessage& message)
{
    // Format calls back with each context and source text, which are translated through Qt and
    // returned as UTF-8.
    return QString::fromStdString(message.Format([](const char* context, const char* source) {
        return QCoreApplication::translate(context, source).toStdString();
    }));
}

QString TWizardReport::Grams(std::int64_t milligrams) { return QString::fromStdString(GramsText(milligrams)); }

QString TWizardReport::Utc(std::int64_t ms)
{
    // Always shown in UTC, whatever the local zone; for example, 0 gives 1970-01-01 00:00:00.000
    // UTC.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz 'UTC'"));
}

QString TWizardReport::Html(const TCalibrationRecord& r)
{
    QString h;
    h += QStringLiteral("<h1>%1</h1>").arg(tr("校准报告"));
    h += QStringLiteral("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">");
    const auto row = [&h](const QString& name, const QString& value) {
        h += QStringLiteral("<tr><th align=\"left\">%1</th><td>%2</td></tr>").arg(name, value);
    };
    row(tr("序列号"), Esc(r.Serial));
    row(tr("操作员"), Esc(r.Operator));
    row(tr("工位"), Esc(r.Station));
    row(tr("端口"), Esc(r.Port));
    row(tr("控制台版本"), Esc(r.ConsoleVersion));
    row(tr("开始"), Utc(r.StartUtcMs));
    row(tr("结束"), Utc(r.EndUtcMs));
    // Any class other than III prints as IIII.
    row(tr("准确度等级"), r.Class == TAccuracyClass::III ? QStringLiteral("III") : QStringLiteral("IIII"));
    row(tr("检定类型"), r.Kind == TVerificationKind::Initial ? tr("首次检定") : tr("使用中检验"));
    QStringList intervals;
    for (const TInterval& i : r.Range.Intervals())
        intervals << QStringLiteral("e = %1 g, Max = %2 g").arg(i.E).arg(i.Max);
    row(tr("分度值与最大秤量"), intervals.join(QStringLiteral("; ")));
    row(tr("记录编号"), Esc(r.Id));
    h += QStringLiteral("</table>");

    h += QStringLiteral("<h2>%1</h2><table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">").arg(tr("设置"));
    // One row per applied setting: command name, value, acknowledgement and time.
    for (const TSettingApplied& s : r.Settings)
        h += QStringLiteral("<tr>") + Cell(Translate(CommandName(s.Command))) + Cell(QString::number(s.Value)) +
             Cell(AckText(s.Result)) + Cell(Utc(s.UtcMs)) + QStringLiteral("</tr>");
    h += QStringLiteral("</table>");

    h += QStringLiteral("<h2>%1</h2><table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">").arg(tr("校准"));
    h += QStringLiteral("<tr><th></th><th>%1</th><th>%2</th><th>%3</th><th>%4</th><th>%5</th></tr>")
             .arg(tr("砝码重量 (g)"), tr("校准前 (g)"), tr("校准后 (g)"), tr("应答"), tr("结果"));
    // The after-value and the pass or fail column show "-" for a step that was not checked.
    const auto step = [&h](const QString& name, const TCalibrationStep& s) {
        h += QStringLiteral("<tr>") + Cell(name) + Cell(QString::number(s.Weight)) + Cell(QString::number(s.Before)) +
             Cell(s.bChecked ? QString::number(s.After) : QStringLiteral("-")) + Cell(AckText(s.Result)) +
             Cell(s.bChecked ? (s.bPass ? tr("合格") : tr("不合格")) : QStringLiteral("-")) + QStringLiteral("</tr>");
    };
    step(tr("零点校准"), r.Zero);
    step(tr("满重校准"), r.Span);
    h += QStringLiteral("</table>");

    h += QStringLiteral("<h2>%1</h2><table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">").arg(tr("检定"));
    h += QStringLiteral("<tr><th>%1</th><th>%2</th><th>%3</th><th>%4</th><th>%5</th><th>%6</th></tr>")
             .arg(tr("载荷 (g)"), tr("示值 (g)"), tr("误差 (g)"), tr("最大允许误差 (g)"), tr("结果"), tr("时间"));
    for (const TVerificationRow& v : r.Rows) {
        // Rows are tinted green when they pass and red otherwise.
        const QString colour = v.bPass ? QStringLiteral("#d8f5d8") : QStringLiteral("#f8d0d0");
        h += QStringLiteral("<tr bgcolor=\"%1\">").arg(colour) + Cell(QString::number(v.Load)) +
             Cell(QString::number(v.Indication)) + Cell(QString::number(v.Error)) +
             Cell(QStringLiteral("±") + Grams(v.Mpe.Milligrams())) + Cell(v.bPass ? tr("合格") : tr("不合格")) +
             Cell(Utc(v.CaptureUtcMs)) + QStringLiteral("</tr>");
    }
    h += QStringLiteral("</table>");

    // Anything but Pass or Fail reads as unfinished; VerdictName's text follows in brackets,
    // untranslated.
    const QString verdict = r.Verdict == TVerdict::Pass   ? tr("合格")
                            : r.Verdict == TVerdict::Fail ? tr("不合格")
                                                          : tr("未完成");
    h += QStringLiteral("<h2>%1: %2 (%3)</h2>").arg(tr("结论"), verdict, QLatin1String(VerdictName(r.Verdict)));
    // Failure messages are translated first, then escaped.
    for (const TCalibrationMessage& f : r.Failures())
        h += QStringLiteral("<p>%1</p>").arg(Translate(f).toHtmlEscaped());
    // The note line appears only when a note exists.
    if (!r.Note.empty())
        h += QStringLiteral("<p>%1: %2</p>").arg(tr("备注"), Esc(r.Note));
    h += QStringLiteral("<p>%1: <tt>%2</tt><br/>SHA-256:<br/><tt>%3</tt></p>").arg(tr("记录编号"), Esc(r.Id), Esc(r.Sha256()));
    return h;
}

QString TWizardReport::SavePdf(const TCalibrationRecord& record, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed save
    // leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        // The writer and document live in this block, so they are gone before the file is
        // committed.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 150 dpi; the document's page size is the printable rectangle in pixels at this
        // resolution, so the text is laid out to fit the page.
        writer.setResolution(150);
        writer.setTitle(tr("校准报告"));
        QTextDocument doc;
        doc.setHtml(Html(record));
        doc.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
        doc.print(&writer);
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString TWizardReport::SaveJson(const TCalibrationRecord& record, const QString& path)
{
    // The record's canonical JSON, written out as raw bytes.
    const std::string json = record.CanonicalJson();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(json.data(), static_cast<qint64>(json.size()));
    if (!file.commit())
        return file.errorString();
    return {};
}
