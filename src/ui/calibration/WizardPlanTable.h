// The verification's plan as a table: one row per load in grams (editable)
// and what the row tests; the optional repeatability and eccentricity rows
// come and go with their switches, every other row stays as typed.
#pragma once

#include "ScaleRange.h"
#include "TestPlan.h"

#include <QTableWidget>

#include <optional>

class TWizardPlanTable : public QTableWidget {
    Q_OBJECT
public:
    explicit TWizardPlanTable(QWidget* parent = nullptr);

    void Fill(const scales::TTestPlan& plan);
    // Adds a switched-on part's rows (at the loads range gives, empty
    // without one) or takes a switched-off part's away.
    void Switch(bool bRepeatability, bool bEccentricity, const std::optional<scales::TScaleRange>& range);
    // The rows read into a plan; nothing, with the reason in problem and the
    // refused cell made current, for a load range does not allow.
    // Throws scales::ECalibrationError for loads the plan cannot take.
    std::optional<scales::TTestPlan> Plan(const scales::TScaleRange& range, QString& problem);

protected:
    void changeEvent(QEvent* event) override;

private:
    static constexpr int CornerRole = Qt::UserRole + 1;  // the load item's corner; its kind in Qt::UserRole

    scales::TRowKind RowKind(int row) const;
    void SetRow(int row, const scales::TPlanRow& plan, const QString& load);
    void LabelRows();
    void Retranslate();
};
