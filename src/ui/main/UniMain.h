// The console's only window: port choice, open/close action, factory
// settings and calibration commands, live weight, send box and log.
#pragma once

#include "CommandWait.h"
#include "Dialogs.h"
#include "FormStyle.h"
#include "LineView.h"
#include "PortMap.h"
#include "RecordsHost.h"
#include "Shell.h"
#include "TrafficView.h"
#include "TrendHost.h"
#include "WeightLabel.h"
#include "WindowStation.h"
#include "WizardHost.h"
#include "uCommThread.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TfrmMain;
}

// What the window takes from outside besides the shell; every member left
// empty means the real thing. Tests fill them.
struct TFormEnv {
    std::function<std::vector<TPortEntry>()> PortSource;          // SerialPortEntries
    std::function<std::unique_ptr<IInfoSound>()> SoundFactory;     // the desktop's sound
    std::shared_ptr<IDialogs> Dialogs;                             // QMessageBox, QInputDialog; the log's too
    TLineView::TClock Clock;                                       // steady_clock, for the weight's age
    std::unique_ptr<IDialogs> TrendDialogs;                        // the trend window's own
    // The station's records, made by main() and freed after the window;
    // nullptr: none kept (the records window opens empty).
    TStationRecords* Records = nullptr;
};

class TfrmMain : public QMainWindow, public ICommView {
    Q_OBJECT
public:
    static constexpr int AckTimeoutMs = TCommandWait::AckTimeoutMs;

    // Runs FormCreate. shell may be nullptr: all defaults, no language module.
    explicit TfrmMain(IShell* shell, TFormEnv env = {}, QWidget* parent = nullptr);
    // Runs FormDestroy while the controls still exist.
    ~TfrmMain() override;

    // State (see FormCreate for where each comes from).
    bool ComOpened() const { return FComOpened; }
    const QString& PortName() const { return FPortName; }  // as last opened
    std::int32_t BaudRate() const { return FBaudRate; }
    const QString& ExePath() const { return FExePath; }
    std::uint32_t Language() const { return FLanguage; }
    const QString& CalPassword() const { return FCommands->CalPassword(); }
    bool IsAuthorised() const { return FCommands->IsAuthorised(); }

    // Test hooks: the calibration setting, and the lock opened as if the
    // password was typed.
    void SetCalPassword(const QString& setting) { FCommands->SetCalPassword(setting); }
    void Unlock() { FCommands->Unlock(); }

    // The acknowledgement wait's timer and the traffic log, to look at.
    const QTimer& Timer1() const { return FCommands->Timer1(); }
    const TTrafficView& Log() const;
    // The line's state as shown; its StateChanged signal tells of a lost,
    // returned or closed port.
    TLineView& LineView() const { return *FLine; }
    // The weight trend's controls and window (made at its first opening).
    TTrendHost& Trend() const { return *FTrend; }
    // The calibration wizard's controls and window (made at its first opening).
    TWizardHost& Wizard() const { return *FWizard; }
    // The records window's button, shortcut and upload status.
    TRecordsHost& Records() const { return *FRecords; }

    // Open/close action. OpenPort: the name typed into the port box and the
    // port opened, as the command line's --port asks.
    void OpenPort(const QString& name);
    void actComExecute();
    void actComUpdate();
    void FormResize();

    // Command actions.
    void btnZeroClick();
    void btnTareClick();
    void btnResetClick();
    void btnDebugClick();
    void btnEvalueClick();
    void btnMaxWeightClick();
    void btnStudyFullClick();
    void btnStudyZeroClick();
    void btnCommonSpecClick();
    void btnProtocolClick();
    void btnFilterLevelClick();
    void BtnJJWeightClick();
    void btnDjGetWeightClick();

    // Port list.
    void RefreshPortList();
    void ComboPortDropDown();

    // Traffic view.
    void DebugString(const QString& str);
    void ShowSendBuffer(const std::uint8_t* data, std::uint16_t n);

    // ICommView
    bool DebugChecked() const override;
    bool RecHexChecked() const override;
    void ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex) override;
    void ShowWeight(char16_t status, std::int32_t weight) override;
    void LineChanged(const TLineEvent& event) override;
    void FrameSent(const std::uint8_t* data, std::uint16_t n) override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void ReadStartupSettings();
    void ConnectHandlers();
    void Retranslate();
    TCommThread& Link() const;
    void ShowMessage(const QString& text);
    // The latest reading is fresh and stable, or the operator says go on.
    bool ReadingSuitsCalibration();

    std::unique_ptr<Ui::TfrmMain> ui;
    IShell* FShell;
    TFormEnv FEnv;
    std::unique_ptr<TStatusPanels> FStatusPanels;  // set once the form is complete
    std::unique_ptr<TCommandWait> FCommands;
    std::unique_ptr<TLineView> FLine;
    TWeightLabel* FWeightLabel = nullptr;  // owned by lblWeight
    std::uint64_t FFreshListener = 0;  // reading listener that keeps the weight live
    std::unique_ptr<TTrendHost> FTrend;
    std::unique_ptr<TWindowStation> FStation;  // the wizard's; outlives it
    std::unique_ptr<TWizardHost> FWizard;
    std::unique_ptr<TRecordsHost> FRecords;
    QMetaObject::Connection FIdleUpdate;
    bool FComOpened = false;
    QString FPortName;
    std::int32_t FBaudRate = 0;
    QString FExePath;
    std::uint32_t FLanguage = 1033;
    QString FSendBufferDesignText; // the send box's text as the form set it
    QString FLinkFailure;          // why CommThread could not be created
};

// The process-wide window, set while it exists.
extern TfrmMain* frmMain;
