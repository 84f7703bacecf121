#include "UniMain.h"

#include "CalPassword.h"
#include "Exceptions.h"
#include "TextToInt.h"
#include "TrafficRendering.h"
#include "ui_UniMain.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>

#include <algorithm>
#include <string>

TfrmMain* frmMain = nullptr;

namespace {

using namespace scales;

// Families the form was designed with, each followed by installed stand-ins:
// a metric or style match first, then a CJK family so Chinese texts get real
// glyphs. The design name stays first, so a machine that has it uses it.
struct TFamilyFallback {
    const char* Design;
    const char* Stand;
    const char* Cjk;
};
constexpr TFamilyFallback FamilyFallbacks[] = {
    {"Courier New", "Liberation Mono", "Noto Sans Mono CJK SC"},
    {"Consolas", "DejaVu Sans Mono", "Noto Sans Mono CJK SC"},
    {"MS Sans Serif", "DejaVu Sans", "Noto Sans CJK SC"},
};

void SetPixelSize(QWidget* w, int px)
{
    QFont f = w->font();
    f.setPixelSize(px);
    w->setFont(f);
}

// What the log shows of a line: a NUL ends it.
QLatin1String ShownPart(const std::string& line)
{
    const auto nul = line.find('\0');
    return QLatin1String(line.data(), static_cast<qsizetype>(nul == std::string::npos ? line.size() : nul));
}

// The information sound; where the desktop cannot play it, the display's
// bell, rung on the GUI thread since the monitor thread plays the sound.
std::unique_ptr<IInfoSound> DesktopSound()
{
    return CreateInfoSound([] {
        QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
    });
}

// An editable box keeps its list position while the operator types over it
// (inline completion included), so the position alone may name an item the
// box no longer shows. Typed over a selection, the box selects the item whose
// text it now shows, or none.
int SelectedPosition(const QComboBox* box)
{
    const int index = box->currentIndex();
    if (index < 0 || box->currentText() == box->itemText(index))
        return index;
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

struct TWaitDepth {
    explicit TWaitDepth(int& depth) : FDepth(depth) { ++FDepth; }
    ~TWaitDepth() { --FDepth; }
    int& FDepth;
};

}  // namespace

TfrmMain::TfrmMain(IShell* shell, TFormEnv env, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()), FShell(shell), FEnv(std::move(env))
{
    frmMain = this;
    if (!FEnv.PortSource)
        FEnv.PortSource = [] { return SerialPortEntries(); };
    if (!FEnv.Dialogs)
        FEnv.Dialogs = CreateStdDialogs(this);

    ui->setupUi(this);
    ApplyDesignFonts();
    FitAutoSizeLabels();
    FSendBufferDesignText = ui->edtSendBuffer->text();

    // uic selects the index last, which would clear these typed texts.
    ui->cbbFilterLevel->setEditText(QStringLiteral("6"));
    ui->cbbEvalue->setEditText(QStringLiteral("10"));
    ui->cbbMaxWeight->setEditText(QStringLiteral("30000"));
    ui->cbbFullkg->setEditText(QStringLiteral("15000"));

    FStatusPanel0 = new QLabel(ui->StatusBar1);
    FStatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    FStatusPanel0->setFixedWidth(50);
    FStatusPanel1 = new QLabel(ui->StatusBar1);
    FStatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    FStatusPanel1->setFixedWidth(50);
    ui->StatusBar1->addWidget(FStatusPanel0);
    ui->StatusBar1->addWidget(FStatusPanel1);

    // A wait must never end early: coarse timers may fire up to 5 % ahead.
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(1000);
    Timer1.start();

    ConnectHandlers();

    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    FormCreate();

    // Idle-time update of the action, from here on: the window is complete.
    FIdleUpdate = connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock,
                          this, [this] {
                              if (FWaitDepth == 0)
                                  Guarded([this] { actComUpdate(); });
                          });
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::ApplyDesignFonts()
{
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets.prepend(this);
    for (QWidget* w : widgets) {
        if (!w->testAttribute(Qt::WA_SetFont))
            continue;
        const QFont own = w->font();
        for (const auto& fb : FamilyFallbacks) {
            if (own.family() != QLatin1String(fb.Design))
                continue;
            // Only what the form set: the rest (the size) stays inherited.
            QFont f;
            f.setFamilies({QString::fromLatin1(fb.Design), QString::fromLatin1(fb.Stand), QString::fromLatin1(fb.Cjk)});
            f.setBold(own.bold());
            w->setFont(f);
            break;
        }
    }
    // Designer fonts carry point sizes only; the design sizes are pixels.
    SetPixelSize(this, 13);
    for (QWidget* group : {static_cast<QWidget*>(ui->grpPort), static_cast<QWidget*>(ui->grpFactory),
                           static_cast<QWidget*>(ui->grpWeight)})
        SetPixelSize(group, 15);
    SetPixelSize(ui->lblWeight, 133);
    SetPixelSize(ui->Memo1, 19);
}

void TfrmMain::FitAutoSizeLabels()
{
    for (QLabel* l : {ui->Label1, ui->Label2, ui->lblEvalueUnit, ui->lblMaxWeight, ui->lblkg})
        l->adjustSize();
}

void TfrmMain::ConnectHandlers()
{
    const auto onClick = [this](QAbstractButton* button, void (TfrmMain::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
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
    connect(ui->actCom, &QAction::changed, this, [this] {
        Guarded([this] {
            ui->btnStartCom->setText(ui->actCom->text());
            ui->btnStartCom->setEnabled(ui->actCom->isEnabled());
        });
    });
    connect(ui->actCom, &QAction::triggered, this, [this] {
        Guarded([this] {
            actComUpdate();
            actComExecute();
        });
    });

    connect(ui->ComboPort, &TDropDownComboBox::DropDown, this, [this] { Guarded([this] { ComboPortDropDown(); }); });
    connect(&Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
}

// Creation order: executable folder, status bar, port list, settings,
// language module, link object, calibration lock. A failing step is shown and
// the next one runs, so the link object exists once the window is open.
void TfrmMain::FormCreate()
{
    Guarded([this] { ExePath = QCoreApplication::applicationDirPath() + QLatin1Char('/'); });
    Guarded([this] { FormResize(); });
    Guarded([this] { RefreshPortList(); });
    Guarded([this] { ReadStartupSettings(); });
    Guarded([this] {
        // The locale read from LANGUAGE, so that the setting means what it says.
        if (FShell && FShell->LoadLanguageModule(Language))
            FShell->ReloadAllForms();
    });
    try {
        CommThread = new TCommThread(this, FEnv.SoundFactory ? FEnv.SoundFactory() : DesktopSound());
    } catch (const std::exception& e) {
        FLinkFailure = QString::fromLocal8Bit(e.what());
        HandleCurrentException();
    } catch (...) {
        HandleCurrentException();
    }
    bAuthorised = false;
}

void TfrmMain::ReadStartupSettings()
{
    const TStartupSettings settings = FShell ? FShell->ReadSettings(ExePath + QStringLiteral("iap.ini"))
                                             : TStartupSettings{};

    int port = -1;
    for (int i = 0; i < ui->ComboPort->count(); ++i) {
        if (ui->ComboPort->itemText(i).compare(settings.Com, Qt::CaseInsensitive) == 0) {
            port = i;
            break;
        }
    }
    ui->ComboPort->setCurrentIndex(port);
    if (port < 0)
        ui->ComboPort->setEditText(QString());

    int baud = -1;
    for (int i = 0; i < ui->ComboBaudRate->count(); ++i) {
        if (ui->ComboBaudRate->itemText(i).compare(settings.BaudRate, Qt::CaseInsensitive) == 0) {
            baud = i;
            break;
        }
    }
    ui->ComboBaudRate->setCurrentIndex(baud);

    Language = settings.Language;
    CalPassword = settings.CalPassword;
}

// Save the port choice, then stop the monitor before the controls go away;
// the second step runs whatever the first did.
void TfrmMain::FormDestroy()
{
    disconnect(FIdleUpdate);
    Timer1.stop();
    Guarded([this] {
        if (FShell)
            FShell->WriteCommSettings(ExePath + QStringLiteral("iap.ini"), ui->ComboPort->currentText(),
                                      ui->ComboBaudRate->currentText());
    });
    Guarded([] {
        if (CommThread)
            CommThread->Terminate();
    });
}

TCommThread& TfrmMain::Link() const
{
    if (!CommThread)
        throw Exception(FLinkFailure);
    return *CommThread;
}

void TfrmMain::ShowMessage(const QString& text)
{
    FEnv.Dialogs->ShowMessage(text);
}

// ---- open/close action and enable sets ----

void TfrmMain::actComExecute()
{
    if (ComOpened) {
        Link().StopComm();
        ComOpened = false;
    } else {
        PortName = ui->ComboPort->currentText();
        BaudRate = StrToInt(ui->ComboBaudRate->currentText());
        Link().StartComm(PortName, BaudRate);
        ComOpened = true;
    }
}

void TfrmMain::actComUpdate()
{
    if (ComOpened) {
        ui->actCom->setText(tr("关闭串口"));
        EnableAllButton();
    } else {
        ui->actCom->setText(tr("打开串口"));
        DisableAllButton();
    }
}

void TfrmMain::DisableAllButton()
{
    ui->btnEvalue->setEnabled(false);
    ui->btnMaxWeight->setEnabled(false);
    ui->btnStudyZero->setEnabled(false);
    ui->btnStudyFull->setEnabled(false);
    ui->btnTare->setEnabled(false);
    ui->btnZero->setEnabled(false);
    ui->lblWeight->setEnabled(false);
    ui->btnCommonSpec->setEnabled(false);
    ui->btnProtocol->setEnabled(false);
    ui->btnDebug->setEnabled(false);
    ui->btnFilterLevel->setEnabled(false);
}

void TfrmMain::EnableAllButton()
{
    ui->btnEvalue->setEnabled(true);
    ui->btnMaxWeight->setEnabled(true);
    ui->btnStudyZero->setEnabled(true);
    ui->btnStudyFull->setEnabled(bAuthorised);
    ui->btnTare->setEnabled(true);
    ui->btnZero->setEnabled(true);
    ui->lblWeight->setEnabled(true);
    ui->btnCommonSpec->setEnabled(true);
    ui->btnProtocol->setEnabled(true);
    ui->btnDebug->setEnabled(true);
    ui->btnFilterLevel->setEnabled(true);
}

void TfrmMain::FormResize()
{
    FStatusPanel0->setFixedWidth(std::max(0, frameGeometry().width() - 150));
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (FStatusPanel0)
        Guarded([this] { FormResize(); });
}

// ---- acknowledgement wait ----

void TfrmMain::StartTimer(int AMs)
{
    Timer1.stop();
    Timer1.setInterval(AMs);
    Timer1.start();
}

// Blocks on events rather than spinning: a received chunk and the timer are
// both events, so either wakes the loop. A wait started inside this one
// restarts the shared timer, and this one goes on with it.
bool TfrmMain::WaitResult(int AMs)
{
    StartTimer(AMs);
    const TWaitDepth depth(FWaitDepth);
    while (Timer1.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const std::int32_t respond = Link().Respond();
        if (respond == rspOK)
            return true;
        if (respond == rspError)
            return false;
    }
    return false;
}

void TfrmMain::Timer1Timer()
{
    Timer1.stop();
}

// ---- command actions ----

void TfrmMain::SendAndWait(const CommandFrame& frame)
{
    ShowSendBuffer(frame.data(), FrameSize);
    Link().WriteCommData(frame.data(), FrameSize);
    DisableAllButton();
    if (!WaitResult(AckTimeoutMs))
        ShowMessage(tr("ERROR!"));
}

void TfrmMain::btnZeroClick()
{
    SendAndWait(BuildFrame(cmdZero, TParamWidth::None));
}

void TfrmMain::btnTareClick()
{
    SendAndWait(BuildFrame(cmdTare, TParamWidth::None));
}

void TfrmMain::btnResetClick()
{
    SendAndWait(BuildFrame(cmdReset, TParamWidth::None));
}

void TfrmMain::btnDebugClick()
{
    SendAndWait(BuildFrame(cmdDebug, TParamWidth::Bits16, DebugParameter));
}

// The box's text as a value above zero; otherwise its message, and nothing is sent.
void TfrmMain::SendPositive(const QComboBox* box, const QString& message, std::uint8_t code, TParamWidth width)
{
    const std::int32_t value = StrToInt(box->currentText());
    if (value <= 0) {
        ShowMessage(message);
        return;
    }
    SendAndWait(BuildFrame(code, width, value));
}

void TfrmMain::btnEvalueClick()
{
    SendPositive(ui->cbbEvalue, tr("分度值不能为小于等于零"), cmdSetDivision, TParamWidth::Bits16);
}

void TfrmMain::btnMaxWeightClick()
{
    SendPositive(ui->cbbMaxWeight, tr("最大秤量不能小于等于0！"), cmdSetCapacity, TParamWidth::Bits32);
}

void TfrmMain::btnStudyFullClick()
{
    SendPositive(ui->cbbFullkg, tr("砝码重量不能小于等于0！！！"), cmdCalibrateSpan, TParamWidth::Bits32);
}

// Asked once per run; the right password also unlocks full-span calibration.
void TfrmMain::btnStudyZeroClick()
{
    if (!bAuthorised) {
        const std::optional<QString> typed = FEnv.Dialogs->InputPassword(tr("请输入标定密码"));
        if (!typed)
            return;
        if (!CalPasswordMatches(CalPassword, *typed)) {
            ShowMessage(tr("密码错误"));
            return;
        }
        bAuthorised = true;
    }
    SendAndWait(BuildFrame(cmdCalibrateZero, TParamWidth::None));
}

void TfrmMain::btnCommonSpecClick()
{
    const int position = SelectedPosition(ui->cbbCommonSpec);
    if (position < 0) {
        ShowMessage(tr("未选择分度值与最大秤量!"));
        return;
    }
    SendAndWait(BuildFrame(cmdSetPreset, TParamWidth::Bits16, position));
}

void TfrmMain::btnProtocolClick()
{
    const int position = SelectedPosition(ui->cbbProtocol);
    if (position < 0) {
        ShowMessage(tr("请选择通信协议"));
        return;
    }
    SendAndWait(BuildFrame(cmdSetProtocol, TParamWidth::Bits32, position));
}

void TfrmMain::btnFilterLevelClick()
{
    int position = SelectedPosition(ui->cbbFilterLevel);
    if (position < 0) {
        ui->cbbFilterLevel->setCurrentIndex(1);
        position = 1;
    }
    SendAndWait(BuildFrame(cmdSetFilter, TParamWidth::Bits16, position));
}

void TfrmMain::BtnJJWeightClick()
{
    const CommandFrame frame = BuildFrame(cmdReadWeight, TParamWidth::None);
    ShowSendBuffer(frame.data(), FrameSize);
    Link().WriteCommData(frame.data(), FrameSize);
}

void TfrmMain::btnDjGetWeightClick()
{
    Link().WriteCommData(LegacyWeightRequest.data(), static_cast<std::uint16_t>(LegacyWeightRequest.size()));
}

// ---- port list ----

void TfrmMain::RefreshPortList()
{
    QComboBox* box = ui->ComboPort;
    const int previous = box->currentIndex();
    box->clear();
    for (const TPortEntry& entry : FEnv.PortSource()) {
        box->addItem(entry.Name);
        box->setItemData(box->count() - 1, PortToolTip(entry), Qt::ToolTipRole);
    }
    const int selection = RefreshedSelection(previous, box->count());
    box->setCurrentIndex(selection);
    if (selection < 0)
        box->setEditText(QString());
}

void TfrmMain::ComboPortDropDown()
{
    RefreshPortList();
}

// ---- traffic view ----

bool TfrmMain::DebugChecked() const
{
    return ui->chkDebug->isChecked();
}

bool TfrmMain::RecHexChecked() const
{
    return ui->chkRecHex->isChecked();
}

void TfrmMain::DebugString(const QString& str)
{
    const qsizetype nul = str.indexOf(QChar(0));
    QString line = nul < 0 ? str : str.left(nul);
    // appendPlainText adds no block to an empty document, which would merge
    // an empty first line with the next one.
    if (FLogStarted && ui->Memo1->document()->isEmpty())
        line.prepend(QLatin1Char('\n'));
    ui->Memo1->appendPlainText(line);
    FLogStarted = true;
}

// One insertion per chunk: appending line by line costs about ten times the
// CPU at full line rate.
void TfrmMain::ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex)
{
    const std::vector<std::string> lines = ChunkLogLines(buffer, len, bHex);
    if (lines.empty())
        return;
    qsizetype size = 0;
    for (const std::string& l : lines)
        size += static_cast<qsizetype>(l.size()) + 1;
    QString text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += ShownPart(lines[i]);
    }
    if (FLogStarted && ui->Memo1->document()->isEmpty())
        text.prepend(QLatin1Char('\n'));
    ui->Memo1->appendPlainText(text);
    FLogStarted = true;
}

void TfrmMain::ShowSendBuffer(const std::uint8_t* data, std::uint16_t n)
{
    const std::string line = SendBufferLine(data, n);
    ui->edtSendBuffer->setText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
}

// Runs as a display step queued by the monitor, which waits for it to finish.
void TfrmMain::ShowWeight(char16_t status, std::int32_t weight)
{
    Guarded([&] { ui->lblWeight->setText(WeightCaption(status, weight)); });
}

// ---- language reload ----

void TfrmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && FStatusPanel0)
        Guarded([this] { Retranslate(); });
    QMainWindow::changeEvent(event);
}

// Texts are re-applied in place; what the operator chose or typed, the send
// box, the log, the weight and the port button keep their state.
void TfrmMain::Retranslate()
{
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
        combos.push_back({box, index, text, box->isEditable() && text != box->itemText(index)});
    }
    const QString sendBuffer = ui->edtSendBuffer->text();
    const bool frameShown = sendBuffer != FSendBufferDesignText;

    ui->retranslateUi(this);

    for (const TComboState& c : combos) {
        if (c.Box->currentIndex() != c.Index)
            c.Box->setCurrentIndex(c.Index);
        if (c.Typed)
            c.Box->setEditText(c.Text);
    }
    FSendBufferDesignText = ui->edtSendBuffer->text();
    if (frameShown)
        ui->edtSendBuffer->setText(sendBuffer);
    FitAutoSizeLabels();
}
