// The report's page: its sections in the order of an OIML R 76-2 test report.
#include "Report.h"

#include "CalibrationTexts.h"
#include "LocalTime.h"

using namespace scales;
using T = TCalibrationTexts;

namespace {

// Converts UTF-8 text and escapes it, so operator-typed values show as text rather than as markup.
QString Esc(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

QString OrDash(const std::string& text)
{
    // An empty value shows as an em dash so the cell is not left blank.
    return text.empty() ? QStringLiteral("—") : Esc(text);
}

QString Cell(const QString& text, const char* align = "right")
{
    // Cells are right-aligned by default for numbers; labels and names pass "left" and results
    // "center".
    return QStringLiteral("<td align=\"%1\">%2</td>").arg(QLatin1String(align), text);
}

// A table's heading row, drawn again at the top of a page the table goes on to.
QString Head(const QStringList& names)
{
    // Each name is inserted as given, unescaped; callers pass translated labels only.
    QString h = QStringLiteral("<thead><tr>");
    for (const QString& n : names)
        h += QStringLiteral("<th bgcolor=\"#e8e8e8\">%1</th>").arg(n);
    return h + QStringLiteral("</tr></thead>");
}

// Every table of the page opens this way: single borders, no spacing between cells, full width.
const QString Table = QStringLiteral("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"100%\">");

// The label and value cells of a two-column fact table.
class TFacts {
public:
    // Names and values are appended as a pair, so FCells always holds an even count.
    void Add(const QString& name, const QString& value) { FCells << name << value; }
    QString Html() const
    {
        QString h = Table;
        // Two name-value pairs per row: i steps four cells and j two. Five facts make three rows,
        // the last with one empty pair, and the widths 18+32+18+32 fill the row.
        for (qsizetype i = 0; i < FCells.size(); i += 4) {
            h += QStringLiteral("<tr>");
            for (qsizetype j = i; j < i + 4; j += 2) {
                const bool bHas = j < FCells.size();
                h += QStringLiteral("<th align=\"left\" bgcolor=\"#f2f2f2\" width=\"18%\">%1</th><td width=\"32%\">%2</td>")
                         .arg(bHas ? FCells[j] : QString(), bHas ? FCells[j + 1] : QString());
            }
            h += QStringLiteral("</tr>");
        }
        return h + QStringLiteral("</table>");
    }

private:
    QStringList FCells;
};

QString Section(const QString& title)
{
    return QStringLiteral("<h3>%1</h3>").arg(title);
}

// The maximum permissible error is shown with ± before its grams, read from milligrams.
QString Mpe(const TMpe& mpe)
{
    return QStringLiteral("±") + T::Grams(mpe.Milligrams());
}

QString RowColour(bool bPass)
{
    // Failing rows are shaded; passing rows get no attribute at all.
    return bPass ? QString() : QStringLiteral(" bgcolor=\"#f8d0d0\"");
}

// The weighing rows of one kind, the error before rounding where measured.
QString Rows(const std::vector<const TVerificationRow*>& rows, bool bPosition)
{
    // The three before-rounding columns are added to the whole table when any row has them; rows
    // without them get dashes.
    const bool bBefore = std::any_of(rows.begin(), rows.end(), [](const TVerificationRow* r) { return r->BeforeRounding.has_value(); });
    QStringList names;
    if (bPosition)
        names << TReport::tr("位置");
    names << TReport::tr("载荷 L (g)") << TReport::tr("示值 I (g)") << TReport::tr("误差 I−L (g)");
    if (bBefore)
        names << TReport::tr("附加载荷 ΔL (g)") << TReport::tr("化整前误差 E (g)") << TReport::tr("修正误差 Ec (g)");
    names << TReport::tr("最大允许误差 (g)") << TReport::tr("砝码") << TReport::tr("结果") << TReport::tr("时间");
    QString h = Table + Head(names);
    for (const TVerificationRow* r : rows) {
        h += QStringLiteral("<tr%1>").arg(RowColour(r->bPass));
        if (bPosition)
            h += Cell(T::Position(r->Corner), "left");
        h += Cell(QString::number(r->Load)) + Cell(QString::number(r->Indication)) + Cell(QString::number(r->Error));
        if (bBefore) {
            const auto& b = r->BeforeRounding;
            h += b ? Cell(T::Grams(b->AddedMg)) + Cell(T::Grams(b->ErrorMg)) + Cell(T::Grams(b->CorrectedMg))
                   : Cell(QStringLiteral("—")) + Cell(QStringLiteral("—")) + Cell(QStringLiteral("—"));
        }
        // A row with no weight pieces shows a dash in the weights column.
        h += Cell(Mpe(r->Mpe)) + Cell(r->Pieces.empty() ? QStringLiteral("—") : T::Pieces(r->Pieces), "left") +
             Cell(T::Pass(r->bPass), "center") + Cell(LocalTimeText(r->CaptureUtcMs).left(19).mid(11), "center") +
             QStringLiteral("</tr>");
    }
    return h + QStringLiteral("</table>");
}

// Pointers into r.Rows, valid while r lives; each is used only within the call that asked for it.
std::vector<const TVerificationRow*> OfKind(const TCalibrationRecord& r, TRowKind kind)
{
    std::vector<const TVerificationRow*> rows;
    for (const TVerificationRow& row : r.Rows)
        if (row.Kind == kind)
            rows.push_back(&row);
    return rows;
}

QString Instrument(const TCalibrationRecord& r)
{
    TFacts f;
    f.Add(TReport::tr("制造商"), OrDash(r.Maker));
    f.Add(TReport::tr("型号"), OrDash(r.Model));
    f.Add(TReport::tr("序列号"), Esc(r.Serial));
    f.Add(TReport::tr("准确度等级"), T::Class(r.Class));
    const auto& intervals = r.Range.Intervals();
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const TInterval& in = intervals[i];
        // Only an instrument with several intervals numbers each one's Max, e and n.
        const QString part = intervals.size() > 1 ? TReport::tr("（第 %1 分度区间）").arg(i + 1) : QString();
        f.Add(TReport::tr("最大秤量 Max") + part, T::GramsUnit(in.Max * 1000));
        f.Add(TReport::tr("检定分度值 e") + part, T::GramsUnit(std::int64_t(in.E) * 1000));
        // The number of divisions n is Max over e, e.g. Max 15000 and e 5 give 3000.
        f.Add(TReport::tr("检定分度数 n") + part, QString::number(in.Max / in.E));
    }
    f.Add(TReport::tr("最小秤量 Min"), T::GramsUnit(TToleranceTable::MinLoad(r.Range, r.Class) * 1000));
    f.Add(TReport::tr("端口"), Esc(r.Port));
    // The USB adapter appears only when recorded; its ids are four zero-padded hex digits, e.g.
    // 0x403 gives "0403".
    if (r.Usb)
        f.Add(TReport::tr("USB 适配器"), TReport::tr("厂商号 %1，产品号 %2，序列号 %3")
                                          .arg(QStringLiteral("%1").arg(r.Usb->VendorId, 4, 16, QLatin1Char('0')),
                                               QStringLiteral("%1").arg(r.Usb->ProductId, 4, 16, QLatin1Char('0')),
                                               OrDash(r.Usb->Serial)));
    return Section(TReport::tr("受检仪器")) + f.Html();
}

QString Conditions(const TCalibrationRecord& r)
{
    TFacts f;
    f.Add(TReport::tr("检定类型"), T::Kind(r.Kind));
    f.Add(TReport::tr("工位"), Esc(r.Station));
    f.Add(TReport::tr("开始"), LocalTimeText(r.StartUtcMs));
    f.Add(TReport::tr("结束"), LocalTimeText(r.EndUtcMs));
    const QString none = TReport::tr("未记录");
    f.Add(TReport::tr("开始时温度"), r.StartDeciCelsius ? T::Celsius(*r.StartDeciCelsius) : none);
    f.Add(TReport::tr("结束时温度"), r.EndDeciCelsius ? T::Celsius(*r.EndDeciCelsius) : none);
    if (r.StartDeciCelsius && r.EndDeciCelsius) {
        // The change is in tenths of a degree; a rise gets '+' written before it, while no change
        // gets no sign.
        const std::int32_t change = *r.EndDeciCelsius - *r.StartDeciCelsius;
        f.Add(TReport::tr("温度变化"), (change > 0 ? QStringLiteral("+") : QString()) + T::Celsius(change));
    }
    f.Add(TReport::tr("控制台版本"), Esc(r.ConsoleVersion));
    return Section(TReport::tr("检定条件")) + f.Html();
}

QString Weights(const TCalibrationRecord& r)
{
    // Without a weight set the section still appears, holding only its not-recorded note.
    if (!r.WeightSet)
        return Section(TReport::tr("标准砝码")) + QStringLiteral("<p>%1</p>").arg(TReport::tr("未记录"));
    TFacts f;
    f.Add(TReport::tr("砝码组编号"), Esc(r.WeightSet->Id));
    f.Add(TReport::tr("砝码等级"), QString::fromLatin1(WeightClassName(r.WeightSet->Class)));
    f.Add(TReport::tr("检定证书编号"), Esc(r.WeightSet->Certificate));
    f.Add(TReport::tr("有效期至"), Esc(r.WeightSet->DueDate));
    return Section(TReport::tr("标准砝码（OIML R 111）")) + f.Html();
}

QString Adjustment(const TCalibrationRecord& r)
{
    // Two tables: the settings applied with each acknowledgement, then the zero and span steps.
    // The second table's first heading is blank because its rows carry the step names.
    QString h = Section(TReport::tr("设置与校准")) + Table +
                Head({TReport::tr("项目"), TReport::tr("值"), TReport::tr("应答"), TReport::tr("时间")});
    for (const TSettingApplied& s : r.Settings)
        h += QStringLiteral("<tr>") + Cell(T::Command(s.Command), "left") + Cell(QString::number(s.Value)) +
             Cell(T::Ack(s.Result), "center") + Cell(LocalTimeText(s.UtcMs), "center") + QStringLiteral("</tr>");
    h += QStringLiteral("</table><br/>") + Table +
         Head({QString(), TReport::tr("砝码 (g)"), TReport::tr("校准前 (g)"), TReport::tr("校准后 (g)"),
               TReport::tr("应答"), TReport::tr("结果")});
    const auto step = [&h](const QString& name, const TCalibrationStep& s) {
        h += QStringLiteral("<tr>") + Cell(name, "left") + Cell(QString::number(s.Weight)) +
             Cell(QString::number(s.Before)) + Cell(s.bChecked ? QString::number(s.After) : QStringLiteral("—")) +
             Cell(T::Ack(s.Result), "center") + Cell(s.bChecked ? T::Pass(s.bPass) : QStringLiteral("—"), "center") +
             QStringLiteral("</tr>");
    };
    step(T::ZeroStep(), r.Zero);
    step(T::SpanStep(), r.Span);
    return h + QStringLiteral("</table>");
}

QString Tests(const TCalibrationRecord& r)
{
    QString h;
    // The zero point's error before rounding comes first, so the Ec = E − E0 correction in the
    // rows below can be followed.
    if (r.ZeroBeforeRounding)
        h += QStringLiteral("<p>%1</p>").arg(TReport::tr("零点的化整前误差 E0 = %1 g（附加载荷 ΔL = %2 g），用于修正各点：Ec = E − E0")
                                                 .arg(T::Grams(r.ZeroBeforeRounding->ErrorMg),
                                                      T::Grams(r.ZeroBeforeRounding->AddedMg)));
    // A section appears only when rows of its kind exist; only the corner section has a position
    // column.
    const auto part = [&](const QString& title, TRowKind kind, bool bPosition) {
        const auto rows = OfKind(r, kind);
        if (!rows.empty())
            h += Section(title) + Rows(rows, bPosition);
    };
    part(TReport::tr("称量测试：加载"), TRowKind::Up, false);
    part(TReport::tr("称量测试：卸载"), TRowKind::Down, false);
    part(TReport::tr("回零"), TRowKind::ZeroReturn, false);
    part(TReport::tr("重复性"), TRowKind::Repeat, false);
    // The repeatability summary follows the repeat rows, with load and spread as stored and the
    // limit in grams.
    if (const auto& rep = r.Repeatability)
        h += QStringLiteral("<p>%1</p>").arg(TReport::tr("重复性 %1 g：极差 %2 g，最大允许误差 %3 g，%4")
                                                 .arg(rep->Load)
                                                 .arg(rep->Spread)
                                                 .arg(T::Grams(rep->Mpe.Milligrams()), T::Pass(rep->bPass)));
    part(TReport::tr("偏载"), TRowKind::Corner, true);
    return h;
}

// One row, so that a page never parts the tester's line from the checker's.
QString Signatures()
{
    const QString line = QStringLiteral("______________________");
    // The five arguments fill %1 to %5 in order: the tester label, the long line, the date label,
    // the short line and the checker label. The left cell thus holds tester and checker, each with
    // a line, and the right cell two date lines.
    return QStringLiteral("<br/><table cellpadding=\"8\" width=\"100%\"><tr><td>%1 %2<br/><br/>%5 %2</td>"
                          "<td>%3 %4<br/><br/>%3 %4</td></tr></table>")
        .arg(TReport::tr("检定员："), line, TReport::tr("日期："), QStringLiteral("____________"), TReport::tr("核验员："));
}

}  // namespace

QString TReport::Html(const TCalibrationRecord& r, bool bChanged)
{
    // Built once and used twice, at the head of the page and again after the digest.
    const QString changed =
        bChanged ? QStringLiteral("<p><font color=\"#b00000\"><b>%1</b></font></p>").arg(tr("记录已被改动")) : QString();
    // The heading's title depends on whether the record has verification rows.
    QString h = QStringLiteral("<h1 align=\"center\">%1</h1>").arg(Title(r)) + changed;
    h += Instrument(r) + Conditions(r) + Weights(r) + Adjustment(r) + Tests(r);

    h += Section(tr("结论")) + QStringLiteral("<p><b>%1</b></p>").arg(T::Verdict(r.Verdict));
    // Each failure is translated and escaped into its own paragraph under the verdict.
    for (const TCalibrationMessage& f : r.Failures())
        h += QStringLiteral("<p>%1</p>").arg(T::Translate(f).toHtmlEscaped());
    // A note appears only when one was written.
    if (!r.Note.empty())
        h += QStringLiteral("<p>%1%2</p>").arg(tr("备注："), Esc(r.Note));

    TFacts f;
    f.Add(tr("操作员"), OrDash(r.Operator));
    h += Section(tr("记录")) + f.Html();
    // Whole lines, so that an id or a digest is never broken inside a cell.
    h += QStringLiteral("<p>") + tr("记录编号：%1").arg(Esc(r.Id));
    // The superseded record's id appears only on a correcting record.
    if (!r.Supersedes.empty())
        h += QStringLiteral("<br/>") + tr("更正记录：%1").arg(Esc(r.Supersedes));
    h += QStringLiteral("<br/>SHA-256: %1</p>").arg(Esc(r.Sha256()));
    // The changed notice is repeated after the digest, just above the signature lines.
    h += changed + Signatures();
    return h;
}
