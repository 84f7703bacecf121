/*
 * Implements the plan as its own table widget with two columns: the editable load in grams and a
 * read-only label saying what the row tests. Fill replaces every row from a plan. Switch adds or
 * removes the repeatability and eccentricity rows. Plan reads the rows back against a range and
 * reports a refused load through problem. Each row's kind and corner are stored as item data on
 * its load cell, written by SetRow and read by RowKind, and LabelRows derives the second column
 * from them, again on every language change.
 */
#include "WizardPlanTable.h"

#include "CalibrationText.h"

#include <QEvent>
#include <QHeaderView>

using namespace scales;

namespace {

std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool IsOptional(TRowKind kind) { return kind == TRowKind::Repeat || kind == TRowKind::Corner; }

}  // namespace

TWizardPlanTable::TWizardPlanTable(QWidget* parent) : QTableWidget(0, 2, parent)
{
    setObjectName(QStringLiteral("tblLoads"));
    // The label column takes whatever width remains.
    horizontalHeader()->setStretchLastSection(true);
    // The load's heading in full in every language ("Verification load (g)").
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Sets the headings at construction, while the table still has no rows.
    Retranslate();
}

TRowKind TWizardPlanTable::RowKind(int row) const
{
    const QTableWidgetItem* load = item(row, 0);
    const QVariant kind = load ? load->data(Qt::UserRole) : QVariant();
    // No item or no kind data reads as Up, a weighing row.
    return kind.isValid() ? static_cast<TRowKind>(kind.toInt()) : TRowKind::Up;
}

void TWizardPlanTable::SetRow(int row, const TPlanRow& plan, const QString& load)
{
    auto* loadItem = new QTableWidgetItem(load);
    loadItem->setData(Qt::UserRole, static_cast<int>(plan.Kind));
    // Stored with the kind; LabelRows shows 0 on an eccentricity row as the centre and any other
    // value as that corner's number.
    loadItem->setData(CornerRole, plan.Corner);
    setItem(row, 0, loadItem);
    auto* kind = new QTableWidgetItem;
    kind->setFlags(kind->flags() & ~Qt::ItemIsEditable);
    setItem(row, 1, kind);
}

// The second column says what each row tests; the weighing rows' kinds
// follow from the loads' order, so they are not told apart here.
void TWizardPlanTable::LabelRows()
{
    int repeat = 0;
    // Numbers repeatability rows top-down as 1 of RepeatCount, 2 of RepeatCount and so on.
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem* label = item(row, 1);
        if (!label)
            continue;
        // SetRow always creates both cells, so a row that has a label also has a load cell.
        const int corner = item(row, 0)->data(CornerRole).toInt();
        switch (RowKind(row)) {
        case TRowKind::Repeat:
            label->setText(tr("重复性 %1/%2").arg(++repeat).arg(TTestPlan::RepeatCount));
            break;
        case TRowKind::Corner:
            label->setText(corner == 0 ? tr("偏载 中心") : tr("偏载 第 %1 角").arg(corner));
            break;
        default:
            label->setText(tr("称量"));
            break;
        }
    }
}

void TWizardPlanTable::Fill(const TTestPlan& plan)
{
    // Resizing and then rewriting every row drops all earlier rows; the switches are not consulted
    // here.
    setRowCount(static_cast<int>(plan.Size()));
    for (int row = 0; row < static_cast<int>(plan.Size()); ++row) {
        const TPlanRow& r = plan.Rows()[std::size_t(row)];
        SetRow(row, r, QString::number(r.Load));
    }
    LabelRows();
}

void TWizardPlanTable::Switch(bool bRepeat, bool bCorner, const std::optional<TScaleRange>& range)
{
    bool hasRepeat = false;
    bool hasCorner = false;
    // Walks from the last row up, so removing a row does not shift rows still to be visited.
    for (int row = rowCount() - 1; row >= 0; --row) {
        const TRowKind kind = RowKind(row);
        if ((kind == TRowKind::Repeat && !bRepeat) || (kind == TRowKind::Corner && !bCorner))
            removeRow(row);
        else if (kind == TRowKind::Repeat)
            hasRepeat = true;
        else if (kind == TRowKind::Corner)
            hasCorner = true;
    }
    const auto add = [&](TRowKind kind, int at) {
        // The optional part's rows as the plan makes them, for their loads.
        std::vector<TPlanRow> rows;
        // With a range, that part's rows come at the range's loads. Without one, corners come from
        // EccentricityRows(0), repeatability becomes RepeatCount rows at load 0, and all their
        // cells are left empty.
        if (range)
            rows = TTestPlan::FromLoads(*range, {}, kind == TRowKind::Repeat, kind == TRowKind::Corner).Rows();
        else if (kind == TRowKind::Corner)
            rows = TTestPlan::EccentricityRows(0);
        else
            rows.assign(TTestPlan::RepeatCount, TPlanRow{kind, 0});
        for (const TPlanRow& r : rows) {
            insertRow(at);
            SetRow(at++, r, range ? QString::number(r.Load) : QString());
        }
    };
    // Repeatability rows go before the first eccentricity row, or at the end, so they stay ahead
    // of the corners.
    if (bRepeat && !hasRepeat) {
        int at = rowCount();
        for (int row = 0; row < rowCount(); ++row)
            if (RowKind(row) == TRowKind::Corner) {
                at = row;
                break;
            }
        add(TRowKind::Repeat, at);
    }
    if (bCorner && !hasCorner)
        add(TRowKind::Corner, rowCount());
    LabelRows();
}

std::optional<TTestPlan> TWizardPlanTable::Plan(const TScaleRange& range, QString& problem)
{
    std::vector<std::int64_t> loads;
    std::vector<TPlanRow> optional;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* load = item(row, 0);
        const std::string text = Utf8(load ? load->text() : QString());
        std::int64_t grams = 0;
        try {
            grams = TTestPlan::ParseLoad(range, text);
        } catch (const ECalibrationError& e) {
            setCurrentCell(row, 0);
            // The same text the window shows, handed back through problem for the caller to
            // display.
            problem = tr("第 %1 行: %2").arg(row + 1).arg(CalibrationText(e.Message()));
            return std::nullopt;
        }
        const TRowKind kind = RowKind(row);
        // An optional kind means the load cell exists, so load is not null here.
        if (IsOptional(kind))
            optional.push_back({kind, grams, load->data(CornerRole).toInt()});
        else
            loads.push_back(grams);
    }
    if (loads.empty() && optional.empty()) {
        problem = tr("检定计划至少需要一行");
        return std::nullopt;
    }
    TTestPlan plan = TTestPlan::FromLoads(range, loads);
    // Appending at plan.Size() keeps the table's order among the optional rows.
    for (const TPlanRow& r : optional)
        plan.Insert(range, plan.Size(), r);
    return plan;
}

void TWizardPlanTable::changeEvent(QEvent* event)
{
    // A language change relabels headings and rows before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QTableWidget::changeEvent(event);
}

void TWizardPlanTable::Retranslate()
{
    setHorizontalHeaderLabels({tr("检定载荷 (g)"), tr("测试")});
    setAccessibleName(tr("检定计划"));
    // Relabels the existing rows too, so they follow the new language.
    LabelRows();
}
