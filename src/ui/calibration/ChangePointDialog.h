// The change-point method on screen: when the run waits for the error
// before rounding (E0 on the empty platform, E after a row), the operator
// puts 0.1 e pieces on one at a time, pressing Enter after each, until the
// indication steps by e; the result goes to the procedure, which judges
// the row on Ec. Window-modal over the wizard, so nothing else is pressed
// meanwhile; readings keep flowing to the procedure, which takes no row
// while the measurement is due.
#pragma once

#include "CalibrationProcedure.h"
#include "CalibrationStation.h"
#include "ChangePoint.h"
#include "StabilityJudge.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

class TChangePointDialog : public QDialog {
    Q_OBJECT
public:
    // The run is always procedure()'s, which may be none.
    using TProcedureSource = std::function<scales::TCalibrationProcedure*()>;

    TChangePointDialog(ICalibrationStation& station, TProcedureSource procedure, QWidget* parent);
    ~TChangePointDialog() override;

    // After every change of the run: opens on a measurement due, closes
    // when the run has ended.
    void Follow();
    // Every decoded reading while a measurement is open (its listener's).
    void Reading(const scales::TReading& reading, scales::TCalTime received);

signals:
    // A result was handed to the procedure: the run may have gone on.
    void Measured();
    // "中止校准": the wizard ends the run as its own abort does.
    void AbortRequested();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Escape leaves no measurement half done: the run would wait for it.
    void reject() override {}

private:
    enum class TPhase {
        Idle,     // nothing due
        Settle,   // waiting for a stable reading at I before the first piece
        Measure,  // TChangePoint under way (or failed)
        Result,   // handed over; shown until the operator goes on
    };

    void Begin(const scales::TBeforeRoundingDue& due);
    void End();
    void PieceAdded();
    void Again();
    void Continue();
    void Primary();  // what Enter does now
    void HandOver();
    void Show();
    QString Outcome() const;

    ICalibrationStation& FStation;
    TProcedureSource FProcedure;
    std::uint64_t FListener = 0;
    TPhase FPhase = TPhase::Idle;
    std::optional<scales::TBeforeRoundingDue> FDue;
    std::optional<scales::TChangePoint> FPoint;
    scales::TStabilityJudge FJudge;  // afresh after each piece: only readings with it on count
    std::optional<scales::TChangePointResult> FResult;
    std::optional<scales::TCalibrationMessage> FRefusal;  // the procedure did not take the result
    std::optional<std::int32_t> FWeight;                  // the latest reading

    QLabel* lblChangePointTitle;
    QLabel* lblChangePointWeight;
    QLabel* lblChangePointInstruction;
    QLabel* lblChangePointStatus;
    QPushButton* btnPieceAdded;
    QPushButton* btnChangePointAgain;
    QPushButton* btnChangePointContinue;
    QPushButton* btnChangePointAbort;
};
