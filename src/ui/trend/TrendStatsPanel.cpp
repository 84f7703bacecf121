/*
 * Builds a grid of name and value labels, one row per statistic in TStat order, and fills the
 * values from a TTrendStats snapshot. Show and ShowDivisionSource keep their last arguments in
 * FShown, FDivision and bDivisionAcknowledged. Retranslate can then rebuild every title, name,
 * tooltip and value text in the current language without new data. A value that cannot be computed
 * shows a dash.
 */
#include "TrendStatsPanel.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>

#include <chrono>

namespace {

// Shown in place of any value that has no readings behind it.
const QString Dash = QStringLiteral("\u2014");

}  // namespace

TTrendStatsPanel::TTrendStatsPanel(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("grpStats"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setStyleHint(QFont::Monospace);
    // Metrics of the fixed-width font, used to size every value box alike.
    const QFontMetrics metrics(mono);
    auto* grid = new QGridLayout(this);
    // Object names in TStat order, one per row.
    const char* const valueNames[StatCount] = {"lblCount", "lblRate",       "lblMean",          "lblStdDev",   "lblMin",
                                                "lblMax",   "lblPeakToPeak", "lblPeakToPeakDiv", "lblStableFor"};
    for (int i = 0; i < StatCount; ++i) {
        TRow& row = FRows[std::size_t(i)];
        row.Name = new QLabel(this);
        row.Value = new QLabel(Dash, this);
        row.Value->setObjectName(QLatin1String(valueNames[i]));
        row.Value->setFont(mono);
        row.Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Opaque and of a fixed size: a new value repaints no more than
        // itself and lays nothing out again.
        row.Value->setBackgroundRole(QPalette::Base);
        row.Value->setAutoFillBackground(true);
        // Wide enough for a sign, eight digits, three decimals and a seconds unit, plus 4 pixels;
        // one line high plus 4.
        row.Value->setFixedSize(metrics.horizontalAdvance(QStringLiteral("-00000000.000 s")) + 4, metrics.height() + 4);
        grid->addWidget(row.Name, i, 0);
        grid->addWidget(row.Value, i, 1);
    }
    // Sets the names and title, and through Show puts the dash in every value of the still empty
    // FShown.
    Retranslate();
}

void TTrendStatsPanel::Show(const scales::TTrendStats& s)
{
    FShown = s;
    // With no readings, every value but the count, which shows 0, becomes a dash.
    const bool any = s.Count > 0;
    const auto fixed = [&](double v, int decimals) { return any ? QString::number(v, 'f', decimals) : Dash; };
    const auto whole = [&](std::int64_t v) { return any ? QString::number(v) : Dash; };
    // The standard deviation needs two readings; the division count and the stable time show only
    // when present. Example: a StableFor of 2500 ms gives 2.5 seconds, shown with one decimal.
    const QString values[StatCount] = {
        QString::number(s.Count),
        fixed(s.ReadingsPerSecond, 1),
        fixed(s.Mean, 2),
        s.Count > 1 ? QString::number(s.StdDev, 'f', 3) : Dash,
        whole(s.Min),
        whole(s.Max),
        whole(s.PeakToPeak),
        s.PeakToPeakDivisions ? QString::number(*s.PeakToPeakDivisions, 'f', 2) : Dash,
        s.StableFor ? tr("%1 秒").arg(std::chrono::duration<double>(*s.StableFor).count(), 0, 'f', 1) : Dash,
    };
    for (int i = 0; i < StatCount; ++i)
        FRows[std::size_t(i)].Value->setText(values[i]);
}

void TTrendStatsPanel::ShowDivisionSource(std::optional<double> value, bool bAcknowledged)
{
    FDivision = value;
    bDivisionAcknowledged = bAcknowledged;
    QString text;
    // With no value the tooltip is empty, which clears an earlier one.
    if (value) {
        text = bAcknowledged ? tr("按模块已确认的分度值 %1").arg(*value) : tr("按分度值输入框的 %1").arg(*value);
    }
    // The name and the value of the division row carry the same tooltip.
    for (QLabel* label : {FRows[stPeakToPeakDiv].Name, FRows[stPeakToPeakDiv].Value})
        label->setToolTip(text);
}

void TTrendStatsPanel::Retranslate()
{
    // Rebuilds the tooltip in the new language from the stored value.
    ShowDivisionSource(FDivision, bDivisionAcknowledged);
    setTitle(tr("统计（显示范围）"));
    const QString names[StatCount] = {tr("读数"),   tr("读数/秒"), tr("平均值"), tr("标准差"),         tr("最小值"),
                                      tr("最大值"), tr("峰峰值"),  tr("峰峰值（分度）"), tr("稳定时间")};
    for (int i = 0; i < StatCount; ++i)
        FRows[std::size_t(i)].Name->setText(names[i]);
    // Shows the stored statistics again, so the seconds unit follows the language too.
    Show(FShown);
}
