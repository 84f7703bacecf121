// The window's commands to the module: the send box, the wait for the
// module's acknowledgement, the calibration lock, and the enable set of the
// command controls.
#pragma once

#include "CalibrationCommand.h"
#include "CommandFrame.h"
#include "CommandTable.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class IDialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TCommThread;

// The controls the port's state switches, by object name; btnStudyFull
// follows them once the calibration lock is open.
inline constexpr std::array<const char*, 10> CommandControls{
    "btnEvalue", "btnMaxWeight", "btnStudyZero", "btnTare", "btnZero",
    "lblWeight", "btnCommonSpec", "btnProtocol", "btnDebug", "btnFilterLevel"};

class TCommandWait {
    // Its texts are the window's.
    Q_DECLARE_TR_FUNCTIONS(TfrmMain)

public:
    static constexpr int AckTimeoutMs = 5000;
    // Why the last acknowledgement wait failed.
    enum class TFailure { None, ModuleError, NoAnswer, PortClosed, PortLost };
    using TLinkAccess = std::function<TCommThread&()>;  // throws when there is no link object

    // form holds the command controls and sendBox; dialogs and what link
    // returns must outlive this object.
    TCommandWait(QWidget* form, QLineEdit* sendBox, IDialogs& dialogs, TLinkAccess link);

    // The command controls for an open (true) or closed port.
    void EnableCommands(bool bOpen);

    // The frame in the send box, then on the line.
    void ShowSendBuffer(const std::uint8_t* data, std::uint16_t n);
    void Send(const scales::CommandFrame& frame);
    // Send, the command controls off until the next update, then the
    // acknowledgement awaited; "ERROR!" for ER, none in time, or a lost
    // device. Send and SendAndWait do nothing while a command waits.
    void SendAndWait(const scales::CommandFrame& frame);
    // As SendAndWait, with the outcome handed back instead of a box:
    // nothing (and nothing sent) while a command waits.
    std::optional<scales::TAckResult> SendForResult(const scales::CommandFrame& frame);
    // The box's text as a value the command table accepts for command;
    // otherwise the table's refusal, and nothing is sent. Nothing happens
    // while a command waits. confirm, when given, sees the value last and
    // may still refuse it.
    void SendValue(const QComboBox* box, scales::TModuleCommand command,
                   const std::function<bool(std::int32_t)>& confirm = {});
    // A position picked from a list box (-1: none), checked by the table;
    // true when it was sent.
    bool SendPosition(int position, scales::TModuleCommand command);
    // The table's refusal of value for command, translated; empty when it
    // is accepted.
    static QString Refusal(scales::TModuleCommand command, std::int64_t value);

    // The division and capacity the module last acknowledged since the port
    // was opened; forgotten when it is opened again.
    const std::optional<std::int32_t>& AckedDivision() const { return FAckedDivision; }
    const std::optional<std::int32_t>& AckedCapacity() const { return FAckedCapacity; }
    void ForgetAcknowledged();

    // Asked once per run; true when the lock is open. The right password
    // also unlocks full-span calibration.
    bool Authorise();
    bool IsAuthorised() const { return FAuthorised; }
    void Unlock() { FAuthorised = true; }  // test hook: as if the password was typed
    const QString& CalPassword() const { return FCalPassword; }
    void SetCalPassword(const QString& setting) { FCalPassword = setting; }

    // Where the reason for a failed command, or for a refused password, is
    // told; it stays until the next command, whoever sends it (the wizard
    // too), and then gives way to `idle`, the line's own text. Without a
    // panel, nowhere.
    void SetStatusPanel(QLabel* panel, std::function<QString()> idle = {})
    {
        FStatusPanel = panel;
        FIdleText = std::move(idle);
    }
    TFailure LastFailure() const { return FFailure; }
    // The panel shows this object's text; then RetranslateStatus shows it
    // again in the language now installed.
    bool NoteShown() const;
    void RetranslateStatus();

    // The acknowledgement wait on the one timer.
    void StartTimer(int AMs);
    bool WaitResult(int AMs);
    void Timer1Timer();
    bool Waiting() const { return FWaitDepth > 0; }
    const QTimer& Timer1() const { return FTimer1; }
    void StopTimer() { FTimer1.stop(); }

private:
    scales::TAckResult WaitOutcome(int AMs);
    void ShowMessage(const QString& text);
    enum class TNote { None, Failure, NoPassword };
    void ShowNote(TNote note);
    QString NoteText() const;


    std::vector<QWidget*> FCommandControls;  // as CommandControls
    QWidget* FStudyFull;
    QLineEdit* FSendBox;
    IDialogs& FDialogs;
    TLinkAccess FLink;
    QTimer FTimer1;
    int FWaitDepth = 0;  // nested WaitResult calls running
    bool FAuthorised = false;
    QString FCalPassword;
    std::optional<std::int32_t> FAckedDivision;
    std::optional<std::int32_t> FAckedCapacity;
    QLabel* FStatusPanel = nullptr;
    std::function<QString()> FIdleText;
    TFailure FFailure = TFailure::None;
    TNote FNote = TNote::None;
    QString FNoteShown;  // the panel's text as this object set it
};
