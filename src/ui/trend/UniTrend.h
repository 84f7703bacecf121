// The weight trend window "重量曲线": every reading on a time axis with its
// status told apart by colour, the statistics of the shown span, and the CSV
// recording. Non-modal; fed by AddReading, the link's reading listener, so it
// needs no port to be driven.
#pragma once

#include "Dialogs.h"
#include "TrendBuffer.h"
#include "TrendPlot.h"
#include "TrendRecorder.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QValueAxis;
class TTrendCurve;
class TTrendStatsPanel;

// What the window takes from outside; every member left empty means the
// real thing. Tests fill them.
struct TTrendEnv {
    std::function<scales::TTrendTime()> Clock;  // the system clock
    std::unique_ptr<IDialogs> Dialogs;          // QMessageBox, QFileDialog over this window
};

class TfrmTrend : public QWidget {
    Q_OBJECT
public:
    // Ten redraws a second, however fast readings come: at 20 a redraw's
    // cost doubled the window's share of a core at the line rate.
    static constexpr int RedrawIntervalMs = 100;
    enum TSpan { spn10s, spn60s, spn10min };

    explicit TfrmTrend(TTrendEnv env = {}, QWidget* parent = nullptr);
    ~TfrmTrend() override;  // a running recording is written out and closed

    // One decoded reading and its chunk's receive time; GUI thread. Feeds
    // the plot's buffer and a running recording, shown or not.
    void AddReading(const scales::TReading& reading, std::chrono::system_clock::time_point received);
    // The division value to count "峰峰值（分度）" and the stable run by:
    // the one the module acknowledged, or else the box's when it holds a
    // valid one.
    void SetDivisionValue(std::optional<double> value, bool bAcknowledged = false);
    // Recording needs an open port; closing it stops a recording. Opening
    // a closed port starts a new series: another module may be on it.
    void SetPortOpen(bool bOpen);
    // The port was lost: the readings after it are not joined to those before.
    void BreakSeries()
    {
        FBuffer.Break();
        FDirty = true;
    }

    void SetSpan(TSpan span);
    // Builds the plot and the statistics for the clock's present; the
    // window's timer runs it while the window is shown.
    void Redraw();
    void btnRecordClick();

    // What the last Redraw drew, for tests and the benchmark.
    const QList<QPointF>& MarkPoints(scales::TStatusClass c) const;
    const QList<QPointF>& LinePoints() const;
    const scales::TTrendStats& Stats() const { return FStats; }
    TTrendRecorder& Recorder() { return FRecorder; }
    std::uint64_t Redraws() const { return FRedraws; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    void Retranslate();
    std::chrono::nanoseconds SpanLength() const;
    void UpdateAxes();
    void ShowRecordState();
    void FixedRangeToggled(bool bOn);
    void FixedRangeEdited();
    void RecordingFailed(const QString& reason);
    QString SuggestedPath() const;

    TTrendEnv FEnv;
    scales::TTrendBuffer FBuffer;
    scales::TTrendEnvelope FEnvelope;
    scales::TTrendPlot FPlot;
    scales::TTrendStats FStats;
    TTrendRecorder FRecorder;
    std::optional<double> FDivisionValue;
    bool FPortOpen = false;
    int FFixedLow = 0;     // the fixed range last accepted
    int FFixedHigh = 100;
    bool FDirty = true;      // readings or settings changed since the last redraw
    bool FDrewAny = false;   // the last redraw showed readings: the next one scrolls them
    std::uint64_t FRedraws = 0;
    QString FLastDir;
    QTimer FRedrawTimer;

    QChart* FChart = nullptr;
    QChartView* chtTrend = nullptr;
    QValueAxis* FAxisX = nullptr;
    QValueAxis* FAxisY = nullptr;
    TTrendCurve* FCurve = nullptr;
    QList<QPointF> FLinePoints;
    std::array<QList<QPointF>, scales::StatusClassCount> FMarkPoints;

    QLabel* lblSpan = nullptr;
    QComboBox* cbbSpan = nullptr;
    QCheckBox* chkFixedRange = nullptr;
    QLabel* lblLow = nullptr;
    QSpinBox* edtLow = nullptr;
    QLabel* lblHigh = nullptr;
    QSpinBox* edtHigh = nullptr;
    QPushButton* btnRecord = nullptr;
    QLabel* lblRecord = nullptr;
    TTrendStatsPanel* grpStats = nullptr;
    std::array<QLabel*, scales::StatusClassCount> FLegend{};
};
