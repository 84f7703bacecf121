// The wizard's plan table: the weighing test's loads, and the optional
// repeatability and eccentricity rows its two switches add and take away.
#include "UniWizard.h"

#include "CalibrationTexts.h"

#include <QSignalBlocker>

using namespace scales;

namespace {

// Converts text to a std::string of its UTF-8 bytes, passing the length so the whole byte array is
// kept.
std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Repeatability and eccentricity rows are the optional ones; every other kind counts as a weighing
// row.
bool IsOptional(TRowKind kind) { return kind == TRowKind::Repeat || kind == TRowKind::Corner; }

}  // namespace

// A row's kind lives in its load cell under Qt::UserRole; a missing cell or one without that data
// reads as Up, so a row with no kind set counts as weighing.
TRowKind TfrmWizard::PlanRowKind(int row) const
{
    const QTableWidgetItem* item = FSettings.Loads->item(row, 0);
    const QVariant kind = item ? item->data(Qt::UserRole) : QVariant();
    return kind.isValid() ? static_cast<TRowKind>(kind.toInt()) : TRowKind::Up;
}

// Replaces both cells of row: the load cell carries the text plus kind and corner as item data,
// and the second cell is a read-only item left empty for LabelPlanRows.
void TfrmWizard::SetPlanRow(int row, const TPlanRow& plan, const QString& load)
{
    auto* item = new QTableWidgetItem(load);
    item->setData(Qt::UserRole, static_cast<int>(plan.Kind));
    item->setData(TSettingsPage::CornerRole, plan.Corner);
    FSettings.Loads->setItem(row, 0, item);
    auto* kind = new QTableWidgetItem;
    kind->setFlags(kind->flags() & ~Qt::ItemIsEditable);
    FSettings.Loads->setItem(row, 1, kind);
}

// The second column says what each row tests; the weighing rows' kinds
// follow from the loads' order, so they are not told apart here.
void TfrmWizard::LabelPlanRows()
{
    // Counts repeatability rows top-down, so with a RepeatCount of 3 the first reads 1/3 and the
    // second 2/3.
    int repeat = 0;
    for (int row = 0; row < FSettings.Loads->rowCount(); ++row) {
        QTableWidgetItem* label = FSettings.Loads->item(row, 1);
        // SetPlanRow always creates this cell, so only rows made some other way are skipped.
        if (!label)
            continue;
        const int corner = FSettings.Loads->item(row, 0)->data(TSettingsPage::CornerRole).toInt();
        switch (PlanRowKind(row)) {
        case TRowKind::Repeat:
            label->setText(tr("重复性 %1/%2").arg(++repeat).arg(TTestPlan::RepeatCount));
            break;
        case TRowKind::Corner:
            label->setText(tr("偏载 第 %1 角").arg(corner));
            break;
        default:
            label->setText(tr("称量"));
            break;
        }
    }
}

void TfrmWizard::FillPlan(const TTestPlan& plan)
{
    // Blocking both switches' signals keeps setChecked from emitting toggled while the table is
    // being replaced.
    const QSignalBlocker repeatability(FSettings.Repeatability);
    const QSignalBlocker eccentricity(FSettings.Eccentricity);
    FSettings.Repeatability->setChecked(plan.HasRepeatability());
    FSettings.Eccentricity->setChecked(plan.HasEccentricity());
    // Sizing first and then writing every row replaces all earlier rows, optional ones included.
    FSettings.Loads->setRowCount(static_cast<int>(plan.Size()));
    for (int row = 0; row < static_cast<int>(plan.Size()); ++row) {
        const TPlanRow& r = plan.Rows()[std::size_t(row)];
        SetPlanRow(row, r, QString::number(r.Load));
    }
    LabelPlanRows();
}

// A preset wins: combo index 2 gives Preset(1) and the boxes are ignored. Otherwise both boxes
// must hold whole numbers after trimming, e.g. "2" and "15000"; "2.5" or an empty box gives
// nothing.
std::optional<TScaleRange> TfrmWizard::RangeFromBoxes() const
{
    try {
        const int preset = FSettings.Preset->currentIndex();
        if (preset > 0)
            return TScaleRange::Preset(preset - 1);
        bool eOk = false;
        bool maxOk = false;
        const qlonglong e = FSettings.Division->text().trimmed().toLongLong(&eOk);
        const qlonglong max = FSettings.Capacity->text().trimmed().toLongLong(&maxOk);
        if (!eOk || !maxOk)
            return std::nullopt;
        return TScaleRange::Single(e, max);
    } catch (const ECalibrationError&) {
        return std::nullopt;
    }
}

void TfrmWizard::FillDefaultPlan()
{
    const std::optional<TScaleRange> range = RangeFromBoxes();
    if (!range)
        return;  // the boxes hold no range yet: the table stays as it is
    // Class index 0 is III and any other index IIII.
    const TAccuracyClass c = FModule.Class->currentIndex() == 0 ? TAccuracyClass::III : TAccuracyClass::IIII;
    // If Default refuses the plan, the table stays unchanged, just as when there is no range.
    try {
        FillPlan(TTestPlan::Default(*range, c, FSettings.Repeatability->isChecked(),
                                    FSettings.Eccentricity->isChecked()));
    } catch (const ECalibrationError&) {
    }
}

// A switch adds its rows (at the loads the range gives, the operator may
// edit them) or takes them away; every other row stays as typed.
void TfrmWizard::PlanSwitched()
{
    QTableWidget* table = FSettings.Loads;
    const bool bRepeat = FSettings.Repeatability->isChecked();
    const bool bCorner = FSettings.Eccentricity->isChecked();
    bool hasRepeat = false;
    bool hasCorner = false;
    // Walks from the last row up, so removing a row does not shift rows still to be visited.
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        const TRowKind kind = PlanRowKind(row);
        if ((kind == TRowKind::Repeat && !bRepeat) || (kind == TRowKind::Corner && !bCorner))
            table->removeRow(row);
        else if (kind == TRowKind::Repeat)
            hasRepeat = true;
        else if (kind == TRowKind::Corner)
            hasCorner = true;
    }
    // Read after the removals; without a range, the added rows get load 0 and an empty cell for
    // the operator to fill.
    const std::optional<TScaleRange> range = RangeFromBoxes();
    const auto add = [&](TRowKind kind, int at) {
        // The optional part's rows as the plan makes them, for their loads.
        std::vector<TPlanRow> rows;
        // FromLoads with no weighing loads and only this part switched on yields just that part's
        // rows; otherwise placeholder rows are built, with corners numbered from 1.
        if (range)
            rows = TTestPlan::FromLoads(*range, {}, kind == TRowKind::Repeat, kind == TRowKind::Corner).Rows();
        else
            for (int i = 0; i < (kind == TRowKind::Repeat ? TTestPlan::RepeatCount : TTestPlan::CornerCount); ++i)
                rows.push_back({kind, 0, kind == TRowKind::Corner ? i + 1 : 0});
        // Inserting at at and advancing it keeps the added rows in the order the plan gives.
        for (const TPlanRow& r : rows) {
            table->insertRow(at);
            SetPlanRow(at++, r, range ? QString::number(r.Load) : QString());
        }
    };
    // Repeatability rows go before the first eccentricity row, or at the end if there is none, so
    // they stay ahead of the corners.
    if (bRepeat && !hasRepeat) {
        int at = table->rowCount();
        for (int row = 0; row < table->rowCount(); ++row)
            if (PlanRowKind(row) == TRowKind::Corner) {
                at = row;
                break;
            }
        add(TRowKind::Repeat, at);
    }
    // Eccentricity rows go at the end.
    if (bCorner && !hasCorner)
        add(TRowKind::Corner, table->rowCount());
    LabelPlanRows();
}

// The table read into a plan; a clear message and nothing for a load that
// is refused, with that cell made current.
std::optional<TTestPlan> TfrmWizard::PlanFromTable(const TScaleRange& range)
{
    // Weighing loads and optional rows are gathered separately: the weighing loads build the plan,
    // then the optional rows are appended.
    std::vector<std::int64_t> loads;
    std::vector<TPlanRow> optional;
    for (int row = 0; row < FSettings.Loads->rowCount(); ++row) {
        const QTableWidgetItem* item = FSettings.Loads->item(row, 0);
        const std::string text = Utf8(item ? item->text() : QString());
        std::int64_t load = 0;
        try {
            // ParseLoad checks the cell's text against the range; the first refusal stops the
            // whole read.
            load = TTestPlan::ParseLoad(range, text);
        } catch (const ECalibrationError& e) {
            FSettings.Loads->setCurrentCell(row, 0);
            // Rows are numbered from 1 for the operator, so table row 0 is reported as row 1.
            ShowMessage(tr("第 %1 行: %2").arg(row + 1).arg(TCalibrationTexts::Translate(e.Message())));
            return std::nullopt;
        }
        const TRowKind kind = PlanRowKind(row);
        // An optional kind means the load cell exists, because a missing cell reads as Up, so item
        // is not null here.
        if (IsOptional(kind))
            optional.push_back({kind, load, item->data(TSettingsPage::CornerRole).toInt()});
        else
            loads.push_back(load);
    }
    // An empty table is refused before FromLoads is reached.
    if (loads.empty() && optional.empty()) {
        ShowMessage(tr("检定计划至少需要一行"));
        return std::nullopt;
    }
    TTestPlan plan = TTestPlan::FromLoads(range, loads);
    // Inserting each row at plan.Size() appends it, keeping the table's order among the optional
    // rows.
    for (const TPlanRow& r : optional)
        plan.Insert(range, plan.Size(), r);
    return plan;
}
