// The console's only window: port choice, open/close action, factory
// settings and calibration commands, live weight, send box and log.
#pragma once

#include "CommandFrame.h"
#include "Dialogs.h"
#include "PortMap.h"
#include "Shell.h"
#include "uCommThread.h"

#include <QComboBox>
#include <QMainWindow>
#include <QMetaObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace Ui {
class TfrmMain;
}

// What the window takes from outside besides the shell; every member left
// empty means the real thing. Tests fill them.
struct TFormEnv {
    std::function<std::vector<TPortEntry>()> PortSource;          // SerialPortEntries
    std::function<std::unique_ptr<IInfoSound>()> SoundFactory;     // the desktop's sound
    std::unique_ptr<IDialogs> Dialogs;                             // QMessageBox, QInputDialog
};

class TfrmMain : public QMainWindow, public ICommView {
    Q_OBJECT
public:
    static constexpr int AckTimeoutMs = 5000;

    // Runs FormCreate. shell may be nullptr: all defaults, no language module.
    explicit TfrmMain(IShell* shell, TFormEnv env = {}, QWidget* parent = nullptr);
    // Runs FormDestroy while the controls still exist.
    ~TfrmMain() override;

    // State (see FormCreate for where each comes from).
    bool ComOpened = false;
    QString PortName;
    std::int32_t BaudRate = 0;
    bool bAuthorised = false;
    QString ExePath;
    std::uint32_t Language = 1033;
    QString CalPassword;

    // Open/close action.
    void actComExecute();
    void actComUpdate();
    void DisableAllButton();
    void EnableAllButton();
    void FormResize();

    // Acknowledgement wait.
    void StartTimer(int AMs);
    bool WaitResult(int AMs);
    void Timer1Timer();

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

    QTimer Timer1;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void ReadStartupSettings();
    void ApplyDesignFonts();
    void FitAutoSizeLabels();
    void ConnectHandlers();
    void Retranslate();
    TCommThread& Link() const;
    void ShowMessage(const QString& text);
    void SendAndWait(const scales::CommandFrame& frame);
    void SendPositive(const QComboBox* box, const QString& message, std::uint8_t code, scales::TParamWidth width);

    std::unique_ptr<Ui::TfrmMain> ui;
    IShell* FShell;
    TFormEnv FEnv;
    QLabel* FStatusPanel0 = nullptr;
    QLabel* FStatusPanel1 = nullptr;
    QMetaObject::Connection FIdleUpdate;
    int FWaitDepth = 0;            // nested WaitResult calls running
    bool FLogStarted = false;      // a line has been added to Memo1
    QString FSendBufferDesignText; // the send box's text as the form set it
    QString FLinkFailure;          // why CommThread could not be created
};

// The process-wide window, set while it exists.
extern TfrmMain* frmMain;
