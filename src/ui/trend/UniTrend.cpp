/*
 * Builds the trend window: a chart with one line and per-status marks, span and fixed-range
 * controls, a statistics panel, a legend and a recording button. AddReading feeds the buffer and
 * the recorder and only marks the window dirty. The 100 ms timer runs only while the window is
 * shown and calls Redraw, which builds the plot envelope for the clock's present, converts it to
 * chart points, computes the statistics and then sets the Y axis. Setting changes likewise mark
 * the window dirty, and every slot runs its work through Guarded.
 */
#include "UniTrend.h"

#include "Exceptions.h"
#include "TrendCurve.h"
#include "TrendStatsPanel.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace scales;

namespace {

// Example: a plot area 600 pixels wide gives 200 columns; Redraw never asks for fewer than 50.
constexpr int ColumnPixels = 3;  // plot width of one column of readings
constexpr int WeightLimit = 9999999;  // beyond any six-digit record

// 1, 2 or 5 times a power of ten, at least raw and at least 1.
double NiceStep(double raw)
{
    if (raw <= 1)
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
}

void Convert(const std::vector<TPlotPoint>& from, QList<QPointF>& to)
{
    // The list is rebuilt whole at each redraw; reserve sizes it once.
    to.clear();
    to.reserve(qsizetype(from.size()));
    for (const TPlotPoint& p : from)
        to.append(QPointF(p.X, p.Y));
}

}  // namespace

TfrmTrend::TfrmTrend(TTrendEnv env, QWidget* parent) : QWidget(parent, Qt::Window), FEnv(std::move(env))
{
    setObjectName(QStringLiteral("frmTrend"));
    // Empty members are filled here: the system clock, and the standard dialogs over this window.
    if (!FEnv.Clock)
        FEnv.Clock = [] { return std::chrono::system_clock::now(); };
    if (!FEnv.Dialogs)
        FEnv.Dialogs = CreateStdDialogs(this);

    // Controls must exist before Retranslate names them. addItems left the span box at index 0, so
    // SetSpan(spn60s) changes the index, and the signal brings it back into SetSpan, which then
    // sets the X range; nothing is drawn, as the window is not shown yet.
    BuildControls();
    Retranslate();
    SetSpan(spn60s);

    // Failures found by the recorder's timer or Stop come back here as a message.
    FRecorder.OnFailed = [this](const QString& reason) { RecordingFailed(reason); };
    FRedrawTimer.setInterval(RedrawIntervalMs);
    connect(&FRedrawTimer, &QTimer::timeout, this, [this] {
        Guarded([this] {
            // A redraw runs when something changed, or when the last one showed readings: they
            // scroll left with the clock even without a new one.
            if (FDirty || FDrewAny)
                Redraw();
        });
    });
    resize(980, 600);
}

TfrmTrend::~TfrmTrend()
{
    // Cleared first, so the last Stop shows no message from a window being destroyed.
    FRecorder.OnFailed = nullptr;
    FRecorder.Stop();
}

void TfrmTrend::BuildControls()
{
    FChart = new QChart();
    FChart->legend()->hide();
    FChart->setMargins(QMargins(4, 4, 4, 4));
    FChart->setBackgroundRoundness(0);
    FChart->setAnimationOptions(QChart::NoAnimation);

    FAxisX = new QValueAxis(FChart);
    FAxisX->setTickType(QValueAxis::TicksDynamic);
    // With dynamic ticks anchored at 0, ticks fall on whole multiples of the interval, so the X
    // axis reads 0 at its right edge.
    FAxisX->setTickAnchor(0);
    FAxisX->setLabelFormat(QStringLiteral("%.0f"));
    FAxisY = new QValueAxis(FChart);
    FAxisY->setTickType(QValueAxis::TicksDynamic);
    FAxisY->setTickAnchor(0);
    FAxisY->setLabelFormat(QStringLiteral("%.0f"));
    // The range shown until the first readings, the same as the fixed range's defaults.
    FAxisY->setRange(0, 100);
    FAxisY->setTickInterval(20);
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);

    // The line joins all readings in time order; the marks over it carry the
    // status.
    FCurve = new TTrendCurve(FChart, FAxisX, FAxisY);

    chtTrend = new QChartView(FChart, this);
    chtTrend->setObjectName(QStringLiteral("chtTrend"));
    chtTrend->setRenderHint(QPainter::Antialiasing, false);
    chtTrend->viewport()->setAutoFillBackground(false);  // the chart's background covers it
    chtTrend->setMinimumSize(420, 260);

    lblSpan = new QLabel(this);
    cbbSpan = new QComboBox(this);
    cbbSpan->setObjectName(QStringLiteral("cbbSpan"));
    // One empty item per TSpan, in its order; Retranslate gives them their texts.
    cbbSpan->addItems({QString(), QString(), QString()});
    lblSpan->setBuddy(cbbSpan);
    chkFixedRange = new QCheckBox(this);
    chkFixedRange->setObjectName(QStringLiteral("chkFixedRange"));
    lblLow = new QLabel(this);
    edtLow = new QSpinBox(this);
    edtLow->setObjectName(QStringLiteral("edtLow"));
    lblHigh = new QLabel(this);
    edtHigh = new QSpinBox(this);
    edtHigh->setObjectName(QStringLiteral("edtHigh"));
    // The boxes stay disabled until the fixed range is on; without keyboard tracking a value
    // arrives only when editing ends, so a half-typed number is not checked against the other
    // bound.
    for (QSpinBox* box : {edtLow, edtHigh}) {
        box->setRange(-WeightLimit, WeightLimit);
        box->setEnabled(false);
        box->setKeyboardTracking(false);
    }
    edtHigh->setValue(100);
    lblLow->setBuddy(edtLow);
    lblHigh->setBuddy(edtHigh);

    auto* top = new QHBoxLayout;
    top->addWidget(lblSpan);
    top->addWidget(cbbSpan);
    top->addSpacing(16);
    top->addWidget(chkFixedRange);
    top->addWidget(lblLow);
    top->addWidget(edtLow);
    top->addWidget(lblHigh);
    top->addWidget(edtHigh);
    top->addStretch(1);

    auto* legend = new QHBoxLayout;
    // Each status class gets a swatch in its colour and a label that Retranslate fills.
    for (int c = 0; c < StatusClassCount; ++c) {
        auto* swatch = new QLabel(this);
        swatch->setPixmap(TTrendCurve::Mark(TTrendCurve::Colours()[std::size_t(c)]));
        auto* text = new QLabel(this);
        text->setObjectName(QStringLiteral("lblLegend%1").arg(c));
        legend->addWidget(swatch);
        legend->addWidget(text);
        legend->addSpacing(10);
        FLegend[std::size_t(c)] = text;
    }
    legend->addStretch(1);

    grpStats = new TTrendStatsPanel(this);

    btnRecord = new QPushButton(this);
    btnRecord->setObjectName(QStringLiteral("btnRecord"));
    connect(btnRecord, &QPushButton::clicked, this, [this] { Guarded([this] { btnRecordClick(); }); });
    lblRecord = new QLabel(this);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblRecord->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* side = new QVBoxLayout;
    side->addWidget(grpStats);
    side->addSpacing(8);
    side->addWidget(btnRecord);
    side->addWidget(lblRecord);
    side->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(chtTrend, 1);
    middle->addLayout(side);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(middle, 1);
    root->addLayout(legend);

    // The clamp keeps an index of -1 or beyond the last item inside TSpan.
    connect(cbbSpan, &QComboBox::currentIndexChanged, this, [this](int index) {
        Guarded([this, index] { SetSpan(TSpan(std::clamp(index, 0, 2))); });
    });
    connect(chkFixedRange, &QCheckBox::toggled, this, [this](bool bOn) { Guarded([this, bOn] { FixedRangeToggled(bOn); }); });
    for (QSpinBox* box : {edtLow, edtHigh})
        connect(box, &QSpinBox::valueChanged, this, [this] { Guarded([this] { FixedRangeEdited(); }); });
}

void TfrmTrend::Retranslate()
{
    setWindowTitle(tr("重量曲线"));
    lblSpan->setText(tr("时间范围："));
    cbbSpan->setItemText(spn10s, tr("10 秒"));
    cbbSpan->setItemText(spn60s, tr("60 秒"));
    cbbSpan->setItemText(spn10min, tr("10 分钟"));
    chkFixedRange->setText(tr("固定范围"));
    lblLow->setText(tr("下限："));
    lblHigh->setText(tr("上限："));
    FAxisX->setTitleText(tr("时间（秒）"));
    FAxisY->setTitleText(tr("重量"));
    const QString legend[StatusClassCount] = {tr("S 稳定"),   tr("U 不稳定"),   tr("O 超出量程"), tr("I 初始化中"),
                                              tr("C 校准中"), tr("D 调试状态"), tr("其他状态")};
    for (int c = 0; c < StatusClassCount; ++c)
        FLegend[std::size_t(c)]->setText(legend[c]);
    btnRecord->setToolTip(tr("把每个读数写入 CSV 文件；需要打开串口"));
    grpStats->Retranslate();
    // Two lines as wide as the statistics, whatever they say: the count
    // changing with each redraw lays nothing out again.
    lblRecord->setFixedSize(grpStats->sizeHint().width(), 2 * lblRecord->fontMetrics().lineSpacing() + 4);
    ShowRecordState();
}

void TfrmTrend::changeEvent(QEvent* event)
{
    // The null check skips a language change that arrives before BuildControls has made the
    // controls.
    if (event->type() == QEvent::LanguageChange && btnRecord)
        Guarded([this] { Retranslate(); });
    QWidget::changeEvent(event);
}

void TfrmTrend::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer first fires after 100 ms; FDirty makes that tick redraw, as nothing was drawn
    // while hidden.
    FRedrawTimer.start();
    FDirty = true;
}

void TfrmTrend::hideEvent(QHideEvent* event)
{
    // A hidden window does not redraw, but AddReading still fills the buffer and the recording.
    FRedrawTimer.stop();
    QWidget::hideEvent(event);
}

void TfrmTrend::AddReading(const TReading& reading, std::chrono::system_clock::time_point received)
{
    FBuffer.Append(reading, received);
    // The recorder ignores the reading when no recording runs.
    FRecorder.Append(reading, received);
    FDirty = true;
}

void TfrmTrend::SetDivisionValue(std::optional<double> value, bool bAcknowledged)
{
    // Zero, negative and NaN values become none: !(x > 0) holds for NaN.
    if (value && !(*value > 0))
        value.reset();
    // The buffer and the panel take the value at every call, as the acknowledged flag may change
    // alone; only a new value forces a redraw.
    FBuffer.SetStableStep(value);
    grpStats->ShowDivisionSource(value, bAcknowledged);
    if (value != FDivisionValue) {
        FDivisionValue = value;
        FDirty = true;
    }
}

void TfrmTrend::SetPortOpen(bool bOpen)
{
    // Only a closed-to-open change clears the buffer; a repeated open keeps the series.
    if (bOpen && !FPortOpen) {
        FBuffer.Clear();
        FDirty = true;
    }
    FPortOpen = bOpen;
    // Stopping writes out what is pending before the file closes.
    if (!bOpen)
        FRecorder.Stop();
    ShowRecordState();
}

std::chrono::nanoseconds TfrmTrend::SpanLength() const
{
    using namespace std::chrono;
    // Any index other than the two named gives 60 seconds.
    switch (cbbSpan->currentIndex()) {
    case spn10s: return seconds(10);
    case spn10min: return minutes(10);
    default: return seconds(60);
    }
}

void TfrmTrend::SetSpan(TSpan span)
{
    // Changing the index emits currentIndexChanged, whose slot calls SetSpan again with the same
    // span; that call passes this check and does the work, so this one returns.
    if (cbbSpan->currentIndex() != span) {
        cbbSpan->setCurrentIndex(span);  // comes back here
        return;
    }
    const double seconds = std::chrono::duration<double>(SpanLength()).count();
    // Seconds before now: the 10-minute span gives -600 to 0 with a tick every 60.
    FAxisX->setRange(-seconds, 0);
    FAxisX->setTickInterval(span == spn10s ? 1 : span == spn60s ? 10 : 60);
    FDirty = true;
    // Hidden, the window leaves the redraw to the timer once it is shown.
    if (isVisible())
        Redraw();
}

void TfrmTrend::FixedRangeToggled(bool bOn)
{
    // The fixed range starts where the automatic one stands.
    if (bOn) {
        // Blocked, so setting one box does not call FixedRangeEdited with a half-updated pair;
        // int() cuts the axis bounds toward zero.
        const QSignalBlocker blockLow(edtLow);
        const QSignalBlocker blockHigh(edtHigh);
        edtLow->setValue(int(FAxisY->min()));
        edtHigh->setValue(int(FAxisY->max()));
        FFixedLow = edtLow->value();
        FFixedHigh = edtHigh->value();
    }
    // Unchecked, the boxes keep their values for the next time.
    edtLow->setEnabled(bOn);
    edtHigh->setEnabled(bOn);
    FDirty = true;
    UpdateAxes();
}

// A range whose lower bound is not below its upper one is refused, and
// the one before it stays.
void TfrmTrend::FixedRangeEdited()
{
    // Example: with 50 and 100 accepted, setting the upper bound to 40 is refused and it goes back
    // to 100; signals are blocked so the restore does not come back here.
    if (edtLow->value() >= edtHigh->value()) {
        {
            const QSignalBlocker blockLow(edtLow);
            const QSignalBlocker blockHigh(edtHigh);
            edtLow->setValue(FFixedLow);
            edtHigh->setValue(FFixedHigh);
        }
        FEnv.Dialogs->ShowMessage(tr("固定范围的下限必须小于上限。"));
        return;
    }
    FFixedLow = edtLow->value();
    FFixedHigh = edtHigh->value();
    FDirty = true;
    UpdateAxes();
}

void TfrmTrend::Redraw()
{
    const TTrendTime now = FEnv.Clock();
    const std::chrono::nanoseconds span = SpanLength();
    const int columns = std::max(50, int(FChart->plotArea().width() / ColumnPixels));
    // The plot covers the span ending now, in columns of readings.
    FEnvelope.Build(FBuffer, now, span, columns, FPlot);

    Convert(FPlot.Line, FLinePoints);
    for (int c = 0; c < StatusClassCount; ++c)
        Convert(FPlot.Marks[std::size_t(c)], FMarkPoints[std::size_t(c)]);
    FCurve->SetPoints(FLinePoints, FMarkPoints);
    FCurve->CacheChartItems();

    // Statistics over the same span, with peak-to-peak counted in FDivisionValue.
    FStats = FBuffer.Statistics(now - span, now, FDivisionValue);
    // After the statistics, as the automatic range is taken from them.
    UpdateAxes();
    grpStats->Show(FStats);
    ShowRecordState();
    FDrewAny = !FPlot.Line.empty();
    FDirty = false;
    ++FRedraws;
}

void TfrmTrend::UpdateAxes()
{
    double lo;
    double hi;
    double step;
    if (chkFixedRange->isChecked()) {
        lo = edtLow->value();
        // The upper bound is kept at least one above the lower; the step is a tenth of the range,
        // rounded up by NiceStep: 0 to 100 gives 10.
        hi = std::max(double(edtHigh->value()), lo + 1);
        step = NiceStep((hi - lo) / 10);
    } else {
        if (FStats.Count == 0)
            return;  // keep the last range
        // Round outwards to whole steps, so the range moves only when the
        // readings cross a step.
        const double pad = std::max(1.0, double(FStats.PeakToPeak) * 0.05);
        step = NiceStep((double(FStats.PeakToPeak) + 2 * pad) / 10);
        lo = std::floor((FStats.Min - pad) / step) * step;
        hi = std::ceil((FStats.Max + pad) / step) * step;
    }
    // An unchanged range leaves the axis alone.
    if (FAxisY->min() == lo && FAxisY->max() == hi)
        return;
    // Ticks follow each of the two at once: the wider step goes first, or a
    // new range under the old step may ask for a million of them.
    if (step > FAxisY->tickInterval()) {
        FAxisY->setTickInterval(step);
        FAxisY->setRange(lo, hi);
    } else {
        FAxisY->setRange(lo, hi);
        FAxisY->setTickInterval(step);
    }
}

void TfrmTrend::ShowRecordState()
{
    // The button stays enabled while recording, so it can stop, and otherwise only while the port
    // is open.
    const bool recording = FRecorder.IsRecording();
    btnRecord->setText(recording ? tr("停止记录") : tr("开始记录"));
    btnRecord->setEnabled(recording || FPortOpen);
    const QString records = QString::number(FRecorder.Records());
    QString text;
    // Before the first recording the first line stays empty; afterwards it shows the running
    // count, the lines kept after a failure, or the lines saved.
    if (recording)
        text = tr("记录中：%1 条").arg(records);
    else if (!FRecorder.Failure().isEmpty())
        text = tr("记录失败，已保留 %1 条").arg(records);
    else if (!FRecorder.Path().isEmpty())
        text = tr("已保存 %1 条").arg(records);
    // The second line is the file name, shortened in the middle to the label's width.
    if (!FRecorder.Path().isEmpty())
        text += QLatin1Char('\n') + lblRecord->fontMetrics().elidedText(QFileInfo(FRecorder.Path()).fileName(),
                                                                       Qt::ElideMiddle, lblRecord->width());
    lblRecord->setText(text);
    lblRecord->setToolTip(QDir::toNativeSeparators(FRecorder.Path()));
}

QString TfrmTrend::SuggestedPath() const
{
    // The last folder used, else the documents folder, else home.
    QString dir = FLastDir;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::homePath();
    // The stamp comes from the clock in FEnv, shown in local time.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(FEnv.Clock().time_since_epoch()).count();
    const QString stamp = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(dir).filePath(QStringLiteral("weight-%1.csv").arg(stamp));
}

void TfrmTrend::btnRecordClick()
{
    // While recording, the same button stops it.
    if (FRecorder.IsRecording()) {
        FRecorder.Stop();
        ShowRecordState();
        return;
    }
    if (!FPortOpen)
        return;
    const QString path =
        FEnv.Dialogs->SaveFileName(tr("保存记录"), SuggestedPath(), tr("CSV 文件 (*.csv);;所有文件 (*)"));
    // The port may have closed while the dialog was open.
    if (path.isEmpty() || !FPortOpen)
        return;
    // Remembered for the next suggestion even if Start fails.
    FLastDir = QFileInfo(path).absolutePath();
    // On failure the message gives the path and the system's reason; the state is shown again
    // either way.
    if (const std::optional<QString> failure = FRecorder.Start(path))
        FEnv.Dialogs->ShowMessage(
            tr("无法创建记录文件 %1：\n%2").arg(QDir::toNativeSeparators(path), *failure));
    ShowRecordState();
}

void TfrmTrend::RecordingFailed(const QString& reason)
{
    // Called through OnFailed after the recorder has closed the file, so the state shows the lines
    // kept.
    ShowRecordState();
    FEnv.Dialogs->ShowMessage(tr("记录已停止：写入 %1 失败（%2）。\n已写入的记录保留在文件中。")
                                  .arg(QDir::toNativeSeparators(FRecorder.Path()), reason));
}

const QList<QPointF>& TfrmTrend::MarkPoints(TStatusClass c) const
{
    return FMarkPoints[std::size_t(c)];
}

const QList<QPointF>& TfrmTrend::LinePoints() const
{
    return FLinePoints;
}
