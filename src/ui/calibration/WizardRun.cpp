// The wizard's run: the procedure's host loop, its display, and the result.
#include "UniWizard.h"

#include "CalibrationTexts.h"
#include "Exceptions.h"
#include "Report.h"
#include "ReportFolder.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

using namespace scales;

namespace {

TCalTime Now() { return std::chrono::system_clock::now(); }


bool IsCalibration(TCalibrationCommand c)
{
    return c == TCalibrationCommand::CalibrateZero || c == TCalibrationCommand::CalibrateSpan;
}

constexpr int BusyRetryMs = 100;

}  // namespace

void TfrmWizard::StartRun()
{
    if (FLineState == TLineState::Closed)
        return ShowMessage(tr("请先打开串口"));
    std::optional<TCalibrationSetup> setup = ReadSetup();
    if (!setup)
        return;
    TRecordHeader header;
    header.Serial = FModule.Serial->text().trimmed().toStdString();
    header.Operator = FModule.Operator->text().toStdString();
    header.Station = FModule.Station->text().toStdString();
    header.ConsoleVersion = QCoreApplication::applicationVersion().toStdString();
    header.Port = (FPort.PortName ? FPort.PortName() : QString()).toStdString();
    // A USB adapter names itself; a pseudo-terminal or a built-in port does not.
    if (const TSerialDevice adapter = FPort.Adapter ? FPort.Adapter() : TSerialDevice{}; adapter.VendorId != 0)
        header.Usb = TUsbIdentity{adapter.VendorId, adapter.ProductId, adapter.SerialNumber.toStdString()};
    if (auto fault = header.Check())
        return ShowMessage(TCalibrationTexts::Translate(*fault));
    FProc = std::make_unique<TCalibrationProcedure>(std::move(*setup));
    FProc->Start(header, Now());
    bHandedOver = false;
    FPending.reset();
    FKept.reset();
    FUnstored.reset();
    FRun.Status->clear();
    FStack->setCurrentIndex(PageRun);
    if (bLineLost)
        FProc->LineLost();
    Pump();
    Refresh();
}

// Sends what the procedure asks for, one command at a time through the
// window's wait. The wait runs the event loop, so readings (and this) come
// in meanwhile; the guard keeps to one command.
void TfrmWizard::Pump()
{
    if (bPumping || !FProc)
        return;
    bPumping = true;
    while (FProc && !FProc->Finished()) {
        if (!FPending)
            FPending = FProc->TakeRequest();
        if (!FPending)
            break;
        if (FPort.Busy()) {
            // The window's own command waits; ours goes once it is answered.
            QTimer::singleShot(BusyRetryMs, this, [this] { Guarded([this] { Pump(); }); });
            break;
        }
        const TCommandRequest request = *FPending;
        std::optional<TAckResult> result = TAckResult::NotSent;
        if (!IsCalibration(request.Command) || FPort.Authorise())
            result = FPort.SendAndWait(FrameFor(request));
        if (!result) {
            QTimer::singleShot(BusyRetryMs, this, [this] { Guarded([this] { Pump(); }); });
            break;
        }
        FPending.reset();
        if (FProc)
            FProc->Acknowledged(*result, Now());
        Refresh();
    }
    bPumping = false;
}

void TfrmWizard::Reading(const TReading& reading, TCalTime received)
{
    if (FProc && FProc->Started() && !FProc->Finished()) {
        FProc->Reading(reading, received);
        Pump();
    }
    if (FStack->currentIndex() == PageRun)
        Refresh();
}

void TfrmWizard::LineChanged(TLineState state)
{
    bLineLost = state == TLineState::Lost;
    FLineState = state;
    if (FProc && FProc->Started() && !FProc->Finished()) {
        if (state == TLineState::Lost)
            FProc->LineLost();
        else if (state == TLineState::Open)
            FProc->LineBack();
        else
            FProc->Abort(Now());
    }
    Refresh();
    Pump();
}

void TfrmWizard::Refresh()
{
    if (!FProc)
        return;
    if (FProc->Finished()) {
        if (!bHandedOver) {
            bHandedOver = true;
            ShowResult();
            if (ApplyNote())
                if (const QString failure = StoreKept(); !failure.isEmpty())
                    ShowMessage(failure);
            emit RecordFinished(FProc->Record());
        }
        return;
    }
    switch (FProc->Step()) {
    case TProcedureStep::NotStarted:
    case TProcedureStep::Settings:
        FRun.Title->setText(tr("设置"));
        break;
    case TProcedureStep::ZeroEmpty:
    case TProcedureStep::ZeroCommand:
    case TProcedureStep::ZeroCheck:
        FRun.Title->setText(tr("零点校准"));
        break;
    case TProcedureStep::SpanLoad:
    case TProcedureStep::SpanCommand:
    case TProcedureStep::SpanCheck:
        FRun.Title->setText(tr("满重校准"));
        break;
    default:
        FRun.Title->setText(
            tr("检定 %1/%2").arg(FProc->RowIndex() + 1).arg(FProc->Setup().Plan.Size()));
        break;
    }
    const auto& latest = FProc->LatestReading();
    FRun.Weight->setText(latest ? QStringLiteral("%1 g").arg(latest->Weight) : QStringLiteral("-"));
    FRun.Instruction->setText(TCalibrationTexts::Translate(FProc->Instruction()));
    const TStabilityProgress& p = FProc->Progress();
    const auto window = std::max<std::int64_t>(1, p.Window.count());
    FRun.Progress->setValue(static_cast<int>(std::min<std::int64_t>(100, p.StableFor.count() * 100 / window)));
    // The line's own text while paused, the step's reason while stopped.
    const bool paused = FProc->Paused();
    if (paused)
        FRun.Status->setText(FPort.LineText ? FPort.LineText() : QString());
    else if (FProc->Stopped())
        FRun.Status->setText(TCalibrationTexts::Translate(FProc->StopReason()));
    else if (FRun.Status->property("paused").toBool())
        FRun.Status->clear();
    FRun.Status->setProperty("paused", paused);
    FRun.Retry->setVisible(FProc->Stopped());
    FRun.Capture->setEnabled(!FProc->AutoAdvance() && !FProc->Stopped() && !FProc->Paused());
}

void TfrmWizard::ShowResult()
{
    const TCalibrationRecord& r = FProc->Record();
    FResult.Rows->setRowCount(static_cast<int>(r.Rows.size()));
    for (int i = 0; i < static_cast<int>(r.Rows.size()); ++i) {
        const TVerificationRow& v = r.Rows[std::size_t(i)];
        const QStringList cells{QString::number(v.Load), QString::number(v.Indication), QString::number(v.Error),
                                QStringLiteral("±") + TCalibrationTexts::Grams(v.Mpe.Milligrams()),
                                v.bPass ? tr("合格") : tr("不合格")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(v.bPass ? QColor(0xd8, 0xf5, 0xd8) : QColor(0xf8, 0xd0, 0xd0));
            FResult.Rows->setItem(i, c, item);
        }
    }
    QString verdict;
    if (!r.bComplete)
        verdict = tr("未完成");
    else
        verdict = r.Verdict == TVerdict::Pass ? tr("合格") : tr("不合格");
    FResult.Verdict->setText(verdict);
    FResult.Verdict->setStyleSheet(r.Verdict == TVerdict::Pass ? QStringLiteral("color: #007000")
                                                               : QStringLiteral("color: #b00000"));
    QStringList failures;
    for (const TCalibrationMessage& f : r.Failures())
        failures << TCalibrationTexts::Translate(f);
    FResult.Failures->setText(failures.join(QLatin1Char('\n')));
    FStack->setCurrentIndex(PageResult);
    FResult.SaveReport->setFocus();
}

bool TfrmWizard::ApplyNote()
{
    if (auto fault = FProc->SetNote(FResult.Note->text().toStdString())) {
        ShowMessage(TCalibrationTexts::Translate(*fault));
        return false;
    }
    return true;
}

// Keeps the run's record in the station's records as the note now stands:
// the procedure's own first; after a change of the note a correction that
// names the record kept before, which stays as it was. Empty when the
// records hold it (or none are kept in this run), else why not; the result
// stays on screen then, with a control to try again.
QString TfrmWizard::StoreKept()
{
    if (!FPort.StoreRecord || !FProc || !FProc->Finished())
        return {};
    const std::string& note = FProc->Record().Note;
    if (FUnstored && FKept && FKept->Note == note)
        FUnstored.reset();  // the note is back to the kept one's
    else if (FUnstored)
        FUnstored->Note = note;  // never stored: it may still change
    else if (!FKept)
        FUnstored = FProc->Record();
    else if (FKept->Note != note)
        FUnstored = FKept->Correction(note);
    QString failure;
    if (FUnstored) {
        failure = FPort.StoreRecord(*FUnstored);
        if (failure.isEmpty()) {
            FKept = std::move(FUnstored);
            FUnstored.reset();
        }
    }
    FResult.StoreStatus->setText(failure);
    FResult.StoreStatus->setVisible(!failure.isEmpty());
    FResult.StoreRecord->setVisible(!failure.isEmpty());
    return failure;
}

void TfrmWizard::StoreAgain()
{
    if (!FProc || !FProc->Finished() || !ApplyNote())
        return;
    if (const QString failure = StoreKept(); !failure.isEmpty())
        ShowMessage(failure);
}

// The record the report and the JSON file name: the one kept, or the one
// waiting to be; without records, the procedure's own.
const TCalibrationRecord& TfrmWizard::Shown() const
{
    if (FUnstored)
        return *FUnstored;
    if (FKept)
        return *FKept;
    return FProc->Record();
}

void TfrmWizard::SaveReport()
{
    if (!FProc || !FProc->Finished() || !ApplyNote())
        return;
    if (const QString failure = StoreKept(); !failure.isEmpty())
        ShowMessage(failure);
    const QString name = TReport::FileName(QString::fromStdString(Shown().Serial), Shown().StartUtcMs);
    const QString path = FDialogs->SaveFileName(tr("保存报告"), ProposedReportPath(name), tr("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    const QString error = TReport::SavePdf(Shown(), path);
    if (!error.isEmpty())
        ShowMessage(tr("无法保存 %1: %2").arg(path, error));
    else
        RememberReportFolder(path);
}

void TfrmWizard::SaveRecord()
{
    if (!FProc || !FProc->Finished() || !ApplyNote())
        return;
    if (const QString failure = StoreKept(); !failure.isEmpty())
        ShowMessage(failure);
    const QString path = FDialogs->SaveFileName(
        tr("保存记录"), QString::fromStdString(Shown().Id) + QStringLiteral(".json"), tr("JSON 文件 (*.json)"));
    if (path.isEmpty())
        return;
    try {
        const QString error = TReport::SaveJson(Shown(), path);
        if (!error.isEmpty())
            ShowMessage(tr("无法保存 %1: %2").arg(path, error));
    } catch (const ECalibrationError& e) {
        ShowMessage(TCalibrationTexts::Translate(e.Message()));
    }
}

void TfrmWizard::NewRun()
{
    if (FProc && !FProc->Finished())
        return;
    if (FProc) {
        if (!ApplyNote())
            return;
        // Nothing is dropped unasked: a record the records could not take
        // goes only when the operator says so.
        if (const QString failure = StoreKept();
            !failure.isEmpty() && !FDialogs->AskYesNoDefaultNo(this, tr("%1\n仍然开始下一台？").arg(failure)))
            return;
    }
    FProc.reset();
    FPending.reset();
    FKept.reset();
    FUnstored.reset();
    FResult.StoreStatus->hide();
    FResult.StoreRecord->hide();
    FModule.Serial->clear();
    FResult.Note->clear();
    FStack->setCurrentIndex(PageModule);
    FModule.Serial->setFocus();
}

void TfrmWizard::Retranslate()
{
    setWindowTitle(tr("校准向导"));
    FModule.Retranslate();
    FSettings.Retranslate();
    FRun.Retranslate();
    FResult.Retranslate();
    Refresh();
}

void TfrmWizard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Guarded([this] { Retranslate(); });
    QWidget::changeEvent(event);
}

// Closing only hides: a run goes on, and the window comes back as it was.
// Leaving a result keeps a note typed after the verdict.
void TfrmWizard::closeEvent(QCloseEvent* event)
{
    Guarded([this] {
        if (FProc && FProc->Finished() && ApplyNote())
            if (const QString failure = StoreKept(); !failure.isEmpty())
                ShowMessage(failure);
    });
    QWidget::closeEvent(event);
}
