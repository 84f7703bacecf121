/*
 * Builds the main window and joins its form to the helpers that do the work: the command wait, the
 * line view, the trend, the calibration wizard with its station, and the records host. The
 * constructor runs in a fixed order: defaults for the environment, the form and its fonts, the
 * helpers, the signal wiring, then FormCreate, and only then the idle-time action update. Button
 * handlers run only while no command is waiting for an acknowledgement, and each handler runs
 * inside Guarded. Retranslate swaps texts to the installed language while keeping what the
 * operator chose or typed.
 */
#include "UniMain.h"

#include "CalibrationGuard.h"
#include "Exceptions.h"
#include "TextToInt.h"
#include "WindowRules.h"
#include "ui_UniMain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>

// Set by the constructor; the destructor clears it only if it still points at that window.
TfrmMain* frmMain = nullptr;

namespace {

using namespace scales;

}  // namespace

TfrmMain::TfrmMain(IShell* shell, TFormEnv env, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()), FShell(shell), FEnv(std::move(env))
{
    frmMain = this;
    // Empty environment members get the real sources here, before any helper copies or uses them.
    if (!FEnv.PortSource)
        FEnv.PortSource = [] { return SerialPortEntries(); };
    if (!FEnv.Dialogs)
        FEnv.Dialogs = CreateStdDialogs(this);

    // Everything below reads ui members, so setupUi comes first; fonts are applied before labels
    // are fitted because the fitted sizes depend on them.
    ui->setupUi(this);
    ui->Memo1->SetDialogs(FEnv.Dialogs);
    ApplyDesignFonts(*this, *ui);
    FitAutoSizeLabels(*ui);
    FWeightLabel = new TWeightLabel(ui->lblWeight);
    // Retranslate compares the send box against this text to tell whether a frame has replaced the
    // design text.
    FSendBufferDesignText = ui->edtSendBuffer->text();
    // The link is looked up on each call, not captured: CommThread is created later, in
    // FormCreate, and Link() throws the stored failure message when it was never made.
    FCommands = std::make_unique<TCommandWait>(this, ui->edtSendBuffer, *FEnv.Dialogs,
                                               [this]() -> TCommThread& { return Link(); });

    // uic selects the index last, which would clear these typed texts.
    ui->cbbFilterLevel->setEditText(QStringLiteral("6"));
    ui->cbbEvalue->setEditText(QStringLiteral("10"));
    ui->cbbMaxWeight->setEditText(QStringLiteral("30000"));
    ui->cbbFullkg->setEditText(QStringLiteral("15000"));

    // The panels must exist before the line view writes into Panel0; FStatusPanels being set also
    // tells resizeEvent and changeEvent that the form is complete, so earlier events from setupUi
    // are skipped.
    FStatusPanels = std::make_unique<TStatusPanels>(ui->StatusBar1);
    FLine = std::make_unique<TLineView>(FStatusPanels->Panel0(), ui->lblWeight, FEnv.Clock);
    // The second argument hands the command wait a function giving the line view's current status
    // text.
    FCommands->SetStatusPanel(FStatusPanels->Panel0(), [this] { return FLine->StatusText(); });
    FTrend = std::make_unique<TTrendHost>(this, FStatusPanels->Panel1(), ui->cbbEvalue, std::move(FEnv.TrendDialogs));
    // A record is kept once the wizard reaches its verdict, or is ended
    // early; the wizard keeps its result on screen until it is stored.
    FStation = std::make_unique<TWindowStation>(*FCommands, *FLine, FPortName, FEnv.Records);
    // The three boxes are read when the wizard calls, so it sees their texts at that moment.
    FWizard = std::make_unique<TWizardHost>(this, FStatusPanels->Panel0(), *FStation, FEnv.Dialogs, [this] {
        return QStringList{ui->cbbEvalue->currentText(), ui->cbbMaxWeight->currentText(), ui->cbbFullkg->currentText()};
    });
    FRecords = std::make_unique<TRecordsHost>(this, FStatusPanels->Panel0(), FEnv.Records, FEnv.Dialogs);
    // A recording stops when the port closes; it waits out a lost one, which
    // leaves a gap in the trend. The wizard pauses on a lost port and ends on
    // a closed one.
    connect(FLine.get(), &TLineView::StateChanged, this, [this](TLineState state) {
        Guarded([&] {
            // The series is broken before SetPortOpen; Lost still counts as open, so only Closed
            // stops a recording.
            if (state == TLineState::Lost)
                FTrend->BreakSeries();
            FTrend->SetPortOpen(state != TLineState::Closed);
            FWizard->LineChanged(state);
        });
    });
    ConnectHandlers();
    ShowFocusAndPortName(*this, *ui);

    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    // FormCreate needs the port box, FCommands and FLine, so it runs after all of them exist.
    FormCreate();

    // Idle-time update of the action, from here on: the window is complete.
    FIdleUpdate = connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock,
                          this, [this] {
                              // aboutToBlock fires each time the event loop is about to wait;
                              // while an acknowledgement is awaited the update is skipped, so it
                              // cannot re-enable the commands mid-wait.
                              if (!FCommands->Waiting())
                                  Guarded([this] { actComUpdate(); });
                          });
}

TfrmMain::~TfrmMain()
{
    // After this body the members go in reverse declaration order: records, wizard, station,
    // trend, line, commands, panels, and the form last.
    FormDestroy();
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::ConnectHandlers()
{
    // Wires one button to one member handler.
    const auto onClick = [this](QAbstractButton* button, void (TfrmMain::*handler)()) {
        // One command waits at a time: a press meanwhile would take over its acknowledgement.
        connect(button, &QAbstractButton::clicked, this, [this, handler] {
            if (!FCommands->Waiting())
                Guarded([this, handler] { (this->*handler)(); });
        });
    };
    onClick(ui->btnZero, &TfrmMain::btnZeroClick);
    onClick(ui->btnTare, &TfrmMain::btnTareClick);
    onClick(ui->btnReset, &TfrmMain::btnResetClick);
    onClick(ui->btnDebug, &TfrmMain::btnDebugClick);
    onClick(ui->btnEvalue, &TfrmMain::btnEvalueClick);
    onClick(ui->btnMaxWeight, &TfrmMain::btnMaxWeightClick);
    onClick(ui->btnStudyFull, &TfrmMain::btnStudyFullClick);
    onClick(ui->btnStudyZero, &TfrmMain::btnStudyZeroClick);
    onClick(ui->btnCommonSpec, &TfrmMain::btnCommonSpecClick);
    onClick(ui->btnProtocol, &TfrmMain::btnProtocolClick);
    onClick(ui->btnFilterLevel, &TfrmMain::btnFilterLevelClick);
    onClick(ui->BtnJJWeight, &TfrmMain::BtnJJWeightClick);
    onClick(ui->btnDjGetWeight, &TfrmMain::btnDjGetWeightClick);

    // btnStartCom is the action's control: it shows the action's caption and
    // state and triggers it.
    connect(ui->btnStartCom, &QAbstractButton::clicked, ui->actCom, &QAction::trigger);
    // Mirrors the action onto btnStartCom whenever actComUpdate changes its text or enabled state.
    connect(ui->actCom, &QAction::changed, this, [this] {
        Guarded([this] {
            ui->btnStartCom->setText(ui->actCom->text());
            ui->btnStartCom->setEnabled(ui->actCom->isEnabled());
        });
    });
    connect(ui->actCom, &QAction::triggered, this, [this] {
        Guarded([this] {
            // The caption and enabling are refreshed from the state before the toggle; the next
            // idle update shows the new state.
            actComUpdate();
            actComExecute();
        });
    });

    connect(ui->ComboPort, &TDropDownComboBox::DropDown, this, [this] { Guarded([this] { ComboPortDropDown(); }); });
}

void TfrmMain::ShowMessage(const QString& text)
{
    FEnv.Dialogs->ShowMessage(text);
}

// ---- open/close action ----

void TfrmMain::OpenPort(const QString& name)
{
    // Triggering with a port open would close it, so an open port is left alone.
    if (FComOpened)
        return;
    ui->ComboPort->setEditText(name);
    ui->actCom->trigger();
}

void TfrmMain::actComExecute()
{
    // The flag flips only after StopComm or StartComm returns; if either throws, FComOpened keeps
    // its old value.
    if (FComOpened) {
        Link().StopComm();
        FComOpened = false;
    } else {
        FPortName = ui->ComboPort->currentText();
        FBaudRate = StrToInt(ui->ComboBaudRate->currentText());
        Link().StartComm(FPortName, FBaudRate);
        FComOpened = true;
        // A new opening drops the values acknowledged on the previous line, and the trend's
        // division with them.
        FCommands->ForgetAcknowledged();
        FTrend->SetAckedDivision(std::nullopt);
    }
}

void TfrmMain::actComUpdate()
{
    ui->actCom->setText(FComOpened ? tr("关闭串口") : tr("打开串口"));
    // A lost port has the closed port's set until it is back.
    FCommands->EnableCommands(FComOpened && FLine->State() == TLineState::Open);
}

void TfrmMain::FormResize()
{
    // For example, a frame 800 px wide makes the first panel 650 px wide.
    FStatusPanels->Fit(frameGeometry().width());
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Skipped during setupUi, before the panels exist.
    if (FStatusPanels)
        Guarded([this] { FormResize(); });
}

// ---- command actions ----

using C = TModuleCommand;

void TfrmMain::btnZeroClick() { FCommands->SendAndWait(CommandFrameFor(C::Zero)); }
void TfrmMain::btnTareClick() { FCommands->SendAndWait(CommandFrameFor(C::Tare)); }
void TfrmMain::btnResetClick() { FCommands->SendAndWait(CommandFrameFor(C::Reset)); }
void TfrmMain::btnDebugClick() { FCommands->SendAndWait(CommandFrameFor(C::Debug)); }

void TfrmMain::btnEvalueClick()
{
    FCommands->SendValue(ui->cbbEvalue, C::SetDivision);
    // Runs after SendValue returns; the trend gets whatever division is acknowledged then, which
    // may be none.
    FTrend->SetAckedDivision(FCommands->AckedDivision());
}

void TfrmMain::btnMaxWeightClick() { FCommands->SendValue(ui->cbbMaxWeight, C::SetCapacity); }

void TfrmMain::btnStudyFullClick()
{
    // The check runs before sending; false cancels the calibration.
    FCommands->SendValue(ui->cbbFullkg, C::CalibrateSpan, [this](std::int32_t weight) {
        if (!ReadingSuitsCalibration())
            return false;
        // What the module last took beats what the box says now.
        std::optional<std::int32_t> capacity = FCommands->AckedCapacity();
        // With no acknowledged capacity, the box's text is parsed and may give none.
        if (!capacity)
            capacity = TryStrToInt(ui->cbbMaxWeight->currentText());
        return TCalibrationGuard::ConfirmTestWeight(*FEnv.Dialogs, this, weight, capacity);
    });
}

void TfrmMain::btnStudyZeroClick()
{
    // The reading is checked only once authorisation succeeds.
    if (FCommands->Authorise() && ReadingSuitsCalibration())
        FCommands->SendAndWait(CommandFrameFor(C::CalibrateZero));
}

bool TfrmMain::ReadingSuitsCalibration()
{
    return TCalibrationGuard::ConfirmReading(*FEnv.Dialogs, this, Link().LatestReading(), FLine->ReadingFresh());
}

void TfrmMain::btnCommonSpecClick()
{
    // The trend's division changes only when the preset was sent.
    if (FCommands->SendPosition(SelectedPosition(ui->cbbCommonSpec), C::SetPreset))
        FTrend->SetAckedDivision(FCommands->AckedDivision());
}

void TfrmMain::btnProtocolClick() { FCommands->SendPosition(SelectedPosition(ui->cbbProtocol), C::SetProtocol); }

void TfrmMain::btnFilterLevelClick()
{
    // With no valid selection, item 1 is selected first so a position is sent.
    if (SelectedPosition(ui->cbbFilterLevel) < 0)
        ui->cbbFilterLevel->setCurrentIndex(1);
    FCommands->SendPosition(SelectedPosition(ui->cbbFilterLevel), C::SetFilter);
}

void TfrmMain::BtnJJWeightClick() { FCommands->Send(CommandFrameFor(C::ReadWeight)); }

void TfrmMain::btnDjGetWeightClick()
{
    // Raw bytes straight to the link, outside the command wait.
    Link().WriteCommData(LegacyWeightRequest.data(), static_cast<std::uint16_t>(LegacyWeightRequest.size()));
}

// ---- port list ----

void TfrmMain::RefreshPortList()
{
    QComboBox* box = ui->ComboPort;
    // RefreshedSelection takes the old index and the new item count to pick the selection.
    const int previous = box->currentIndex();
    box->clear();
    for (const TPortEntry& entry : FEnv.PortSource()) {
        box->addItem(entry.Name);
        box->setItemData(box->count() - 1, PortToolTip(entry), Qt::ToolTipRole);
    }
    const int selection = RefreshedSelection(previous, box->count());
    box->setCurrentIndex(selection);
    // With no selection, the typed text is cleared too, so no stale port name remains in the
    // field.
    if (selection < 0)
        box->setEditText(QString());
}

void TfrmMain::ComboPortDropDown() { RefreshPortList(); }

// ---- traffic view ----

bool TfrmMain::DebugChecked() const { return ui->chkDebug->isChecked(); }
bool TfrmMain::RecHexChecked() const { return ui->chkRecHex->isChecked(); }
void TfrmMain::DebugString(const QString& str) { ui->Memo1->AppendLine(str, scales::TLogClock::now()); }

// The receive time is taken here: the chunk is delivered as it arrives.
void TfrmMain::ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex)
{
    ui->Memo1->AppendChunk(buffer, len, bHex, scales::TLogClock::now());
}

const TTrafficView& TfrmMain::Log() const { return *ui->Memo1; }

void TfrmMain::FrameSent(const std::uint8_t* data, std::uint16_t n)
{
    ui->Memo1->AppendSent(data, n, scales::TLogClock::now());
}

void TfrmMain::ShowSendBuffer(const std::uint8_t* data, std::uint16_t n) { FCommands->ShowSendBuffer(data, n); }

// Runs as a display step queued by the monitor, which waits for it to finish.
void TfrmMain::ShowWeight(char16_t status, std::int32_t weight)
{
    Guarded([&] { FWeightLabel->SetText(WeightCaption(status, weight)); });
}

// The link's word on the line, shown at once: a wait for an acknowledgement
// holds back the idle-time update.
void TfrmMain::LineChanged(const TLineEvent& event)
{
    Guarded([&] {
        // Commands go off at once on a lost port, since the idle update is held back while an
        // acknowledgement is awaited.
        if (event.State == TLineState::Lost)
            FCommands->EnableCommands(false);
        FLine->Show(event);
    });
}

// ---- language reload ----

void TfrmMain::changeEvent(QEvent* event)
{
    // Language changes that arrive before the form is complete are ignored.
    if (event->type() == QEvent::LanguageChange && FStatusPanels)
        Guarded([this] { Retranslate(); });
    QMainWindow::changeEvent(event);
}

// Texts are re-applied in place; what the operator chose or typed, the send
// box, the log, the weight and the port button keep their state.
void TfrmMain::Retranslate()
{
    // One box's selection before retranslation, and whether its shown text was typed rather than
    // an item's.
    struct TComboState {
        QComboBox* Box;
        int Index;
        QString Text;
        bool Typed;
    };
    std::vector<TComboState> combos;
    for (QComboBox* box : ui->pnlMain->findChildren<QComboBox*>()) {
        const int index = box->currentIndex();
        const QString text = box->currentText();
        // Typed: an editable box whose shown text differs from its current item's text.
        combos.push_back({box, index, text, box->isEditable() && text != box->itemText(index)});
    }
    const bool bNoteShown = FCommands->NoteShown();
    const QString sendBuffer = ui->edtSendBuffer->text();
    const bool frameShown = sendBuffer != FSendBufferDesignText;

    // retranslateUi may reset indexes and replace typed texts, hence the states saved above.
    ui->retranslateUi(this);

    for (const TComboState& c : combos) {
        // The index is restored first, then the typed text over it, since setting the index
        // replaces the edit text.
        if (c.Box->currentIndex() != c.Index)
            c.Box->setCurrentIndex(c.Index);
        if (c.Typed)
            c.Box->setEditText(c.Text);
    }
    // The design text is taken again in the new language; a frame shown before is put back over
    // it.
    FSendBufferDesignText = ui->edtSendBuffer->text();
    if (frameShown)
        ui->edtSendBuffer->setText(sendBuffer);
    FitAutoSizeLabels(*ui);
    FLine->Retranslate();
    // The command note is retranslated only if it was showing.
    if (bNoteShown)
        FCommands->RetranslateStatus();
    if (FTrend)
        FTrend->Retranslate();
    if (FWizard)
        FWizard->Retranslate();
    if (FRecords)
        FRecords->Retranslate();
}
