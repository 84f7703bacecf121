// The trend window's statistics of the shown span, "统计（显示范围）": each
// value in digits of one width, right-aligned in a box wide enough for any
// value, so the numbers do not move as they change.
#pragma once

#include "TrendBuffer.h"

#include <QGroupBox>

#include <array>

class QLabel;

class TTrendStatsPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TTrendStatsPanel(QWidget* parent = nullptr);

    void Show(const scales::TTrendStats& stats);
    // Which division value "峰峰值（分度）" is counted in, beside its value.
    void ShowDivisionSource(std::optional<double> value, bool bAcknowledged);
    void Retranslate();

private:
    enum TStat { stCount, stRate, stMean, stStdDev, stMin, stMax, stPeakToPeak, stPeakToPeakDiv, stStableFor, StatCount };
    struct TRow {
        QLabel* Name;
        QLabel* Value;
    };
    std::array<TRow, StatCount> FRows{};
    scales::TTrendStats FShown;
    std::optional<double> FDivision;
    bool bDivisionAcknowledged = false;
};
