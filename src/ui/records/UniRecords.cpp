/*
 * Runs the records window: builds the filter controls, the paged list over TRecordTableModel and a
 * lower pane for one opened record, then wires them together. The controls become a filter in
 * FilterFromControls, and ApplyFilter hands it to the model and recounts. Choosing a row goes
 * through OpenRow, which fetches that record from the store again and shows it. SaveReport and
 * ExportCsv work from the opened record's id and from the model's last filter. The model's store
 * is the one current store; SetSource swaps it, and every user action runs through Guarded.
 */
#include "UniRecords.h"

#include "CalibrationTexts.h"
#include "ERecordStoreError.h"
#include "Exceptions.h"
#include "RecordCsv.h"
#include "RecordText.h"
#include "Report.h"
#include "ReportFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <limits>

// Every child widget gets this window as parent, so Qt deletes them with it; the initializer order
// follows the member declarations in the header.
TfrmRecords::TfrmRecords(IRecordStore* store, std::shared_ptr<IDialogs> dialogs, QWidget* parent,
                         TRecordSources sources)
    : QWidget(parent, Qt::Window),
      FStation(store),
      FSources(std::move(sources)),
      FDialogs(std::move(dialogs)),
      FModel(new TRecordTableModel(store, this)),
      FSource(new QComboBox(this)),
      FSerial(new QLineEdit(this)),
      FOperator(new QLineEdit(this)),
      FStationName(new QLineEdit(this)),
      FVerdict(new QComboBox(this)),
      FDates(new QCheckBox(this)),
      FFrom(new QDateEdit(QDate::currentDate(), this)),
      FTo(new QDateEdit(QDate::currentDate(), this)),
      FApply(new QPushButton(this)),
      FExport(new QPushButton(this)),
      FTable(new QTableView(this)),
      FCount(new QLabel(this)),
      FIntegrity(new QLabel(this)),
      FRecord(new QTextBrowser(this)),
      FSaveReport(new QPushButton(this)),
      FMessage(new QLabel(this)),
      FSerialLabel(new QLabel(this)),
      FOperatorLabel(new QLabel(this)),
      FStationLabel(new QLabel(this)),
      FVerdictLabel(new QLabel(this)),
      FSourceLabel(new QLabel(this)),
      FKeyLabel(new QLabel(this)),
      FKey(new QLineEdit(this)),
      FCopyKey(new QPushButton(this))
{
    // Fixed object names identify each control apart from its translated text.
    setObjectName(QStringLiteral("frmRecords"));
    FSerial->setObjectName(QStringLiteral("edtSerial"));
    FOperator->setObjectName(QStringLiteral("edtOperator"));
    FStationName->setObjectName(QStringLiteral("edtStation"));
    FVerdict->setObjectName(QStringLiteral("cbbVerdict"));
    FDates->setObjectName(QStringLiteral("chkDates"));
    FFrom->setObjectName(QStringLiteral("dtpFrom"));
    FTo->setObjectName(QStringLiteral("dtpTo"));
    FApply->setObjectName(QStringLiteral("btnApply"));
    FExport->setObjectName(QStringLiteral("btnExport"));
    FTable->setObjectName(QStringLiteral("grdRecords"));
    FRecord->setObjectName(QStringLiteral("txtRecord"));
    FSaveReport->setObjectName(QStringLiteral("btnSaveReport"));
    FIntegrity->setObjectName(QStringLiteral("lblIntegrity"));
    FMessage->setObjectName(QStringLiteral("lblMessage"));
    FSource->setObjectName(QStringLiteral("cbbSource"));
    FKey->setObjectName(QStringLiteral("edtStationKey"));
    FCopyKey->setObjectName(QStringLiteral("btnCopyKey"));
    FCount->setObjectName(QStringLiteral("lblCount"));
    // Two empty items whose texts come from Retranslate; index 0 is the station and 1 the line,
    // the same numbering SetSource uses.
    FSource->addItems({QString(), QString()});
    // Only a line with a shared database has records of its own to show.
    FSource->setVisible(FSources.Line != nullptr);
    FSourceLabel->setVisible(FSources.Line != nullptr);
    // Read only but still selectable; cursor position 0 keeps the start of a long key in view.
    FKey->setReadOnly(true);
    FKey->setText(FSources.PublicKey);
    FKey->setCursorPosition(0);
    // With no key the button stays off, and the field shows PublicKeyProblem as its placeholder,
    // set in Retranslate.
    FCopyKey->setEnabled(!FSources.PublicKey.isEmpty());
    for (QLabel* label : {FSerialLabel, FOperatorLabel, FStationLabel, FVerdictLabel, FSourceLabel, FKeyLabel})
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Buddies tie each label to its control for mnemonic focus and for assistive tools.
    FSerialLabel->setBuddy(FSerial);
    FOperatorLabel->setBuddy(FOperator);
    FStationLabel->setBuddy(FStationName);
    FVerdictLabel->setBuddy(FVerdict);
    FSourceLabel->setBuddy(FSource);
    FKeyLabel->setBuddy(FKey);

    // Both date edits start disabled to match the unchecked box; the two toggled connections turn
    // them on and off together.
    for (QDateEdit* date : {FFrom, FTo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setEnabled(false);
    }
    connect(FDates, &QCheckBox::toggled, FFrom, &QWidget::setEnabled);
    connect(FDates, &QCheckBox::toggled, FTo, &QWidget::setEnabled);
    // Four empty items, texted in Retranslate, in the order of the Verdicts table in
    // FilterFromControls.
    FVerdict->addItems({QString(), QString(), QString(), QString()});

    // The model must be set before connecting to selectionModel() further down, since setModel
    // replaces the selection model; an earlier connection would go to the old one.
    FTable->setModel(FModel);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    FRecord->setReadOnly(true);
    FRecord->setTabChangesFocus(true);  // Tab goes on to the report button
    // Stays off until ShowRecord has a record to open.
    FSaveReport->setEnabled(false);
    FMessage->setWordWrap(true);

    auto* source = new QHBoxLayout;
    source->addWidget(FSourceLabel);
    source->addWidget(FSource);
    source->addSpacing(12);
    source->addWidget(FKeyLabel);
    source->addWidget(FKey, 1);
    source->addWidget(FCopyKey);
    auto* filters = new QGridLayout;
    filters->addWidget(FSerialLabel, 0, 0);
    filters->addWidget(FSerial, 0, 1);
    filters->addWidget(FOperatorLabel, 0, 2);
    filters->addWidget(FOperator, 0, 3);
    filters->addWidget(FStationLabel, 0, 4);
    filters->addWidget(FStationName, 0, 5);
    filters->addWidget(FDates, 1, 0);
    filters->addWidget(FFrom, 1, 1);
    filters->addWidget(FTo, 1, 3);
    filters->addWidget(FVerdictLabel, 1, 4);
    filters->addWidget(FVerdict, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FCount, 1);
    buttons->addWidget(FApply);
    buttons->addWidget(FExport);

    // A splitter takes widgets, not layouts, so the check bar and the record page are wrapped in
    // one widget.
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* recordBar = new QHBoxLayout;
    recordBar->addWidget(FIntegrity, 1);
    recordBar->addWidget(FSaveReport);
    lowerLayout->addLayout(recordBar);
    lowerLayout->addWidget(FRecord);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(FTable);
    split->addWidget(lower);
    // The list gets three parts of extra height for every two the lower pane gets.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    layout->addWidget(FMessage);

    connect(FSource, &QComboBox::activated, this, [this](int index) { Guarded([&] { SetSource(index); }); });
    connect(FCopyKey, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(FKey->text()); });
    connect(FApply, &QPushButton::clicked, this, [this] { Guarded([this] { ApplyFilter(); }); });
    for (QLineEdit* edit : {FSerial, FOperator, FStationName})
        connect(edit, &QLineEdit::returnPressed, this, [this] { Guarded([this] { ApplyFilter(); }); });
    connect(FExport, &QPushButton::clicked, this, [this] { Guarded([this] { ExportClicked(); }); });
    connect(FSaveReport, &QPushButton::clicked, this, [this] { Guarded([this] { SaveReport(); }); });
    // Ctrl+S fires only while focus is inside this window, not from other windows of the
    // application.
    auto* saveReport = new QAction(this);
    saveReport->setShortcut(QKeySequence::Save);
    saveReport->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(saveReport);
    connect(saveReport, &QAction::triggered, this, [this] { Guarded([this] { SaveReport(); }); });
    // Enter or double click opens a row, and so does moving the current row; a cleared selection
    // reports row -1, which OpenRow ignores.
    connect(FTable, &QTableView::activated, this,
            [this](const QModelIndex& index) { Guarded([&] { OpenRow(index.row()); }); });
    connect(FTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { Guarded([&] { OpenRow(index.row()); }); });

    // Texts are set before the first read, so a store error from ApplyFilter lands in an already
    // labelled window.
    Retranslate();
    resize(900, 640);
    ApplyFilter();
}

TRecordFilter TfrmRecords::FilterFromControls() const
{
    // SerialPrefix is always set, even to an empty string; Operator and Station stay unset when
    // their fields are blank.
    TRecordFilter filter;
    filter.SerialPrefix = FSerial->text().trimmed();
    if (const QString person = FOperator->text().trimmed(); !person.isEmpty())
        filter.Operator = person;
    if (const QString station = FStationName->text().trimmed(); !station.isEmpty())
        filter.Station = station;
    static const char* const Verdicts[] = {"", "pass", "fail", "incomplete"};
    // Index 0 ("全部") and anything out of range leave Verdict unset.
    if (const int i = FVerdict->currentIndex(); i > 0 && i < 4)
        filter.Verdict = QString::fromLatin1(Verdicts[i]);
    if (FDates->isChecked()) {
        // Whole local days, the last one included.
        filter.StartedFromMs = FFrom->date().startOfDay().toMSecsSinceEpoch();
        // Ending at the start of the day after the "to" date keeps the whole last day: from day D
        // to day D gives [start of D, start of D+1).
        filter.StartedBeforeMs = FTo->date().addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return filter;
}

void TfrmRecords::ApplyFilter()
{
    // The lower pane is cleared first, since the opened record may not be in the new list.
    FMessage->clear();
    ShowRecord(std::nullopt);
    try {
        // Both SetFilter and the counts in ShowCount can throw ERecordStoreError; either way the
        // count is blanked and the message shown.
        FModel->SetFilter(FilterFromControls());
        ShowCount();
    } catch (const ERecordStoreError& e) {
        FCount->clear();
        FMessage->setText(e.Message());
    }
}

void TfrmRecords::ShowCount()
{
    IRecordStore* store = CurrentStore();
    if (!store)
        return;
    // A corrected record and its correction are one module: counted once,
    // the corrected ones said apart.
    TRecordFilter current = FModel->Filter();
    current.bWithoutSuperseded = true;
    const qint64 n = store->Count(current);
    const qint64 corrected = store->Count(FModel->Filter()) - n;
    // tr's %n takes an int, so counts beyond int's range are capped.
    const auto clip = [](qint64 v) { return int(qMin<qint64>(v, std::numeric_limits<int>::max())); };
    QString text = tr("共 %n 条记录", nullptr, clip(n));
    if (corrected > 0)
        text += tr("（另有 %n 条已被更正）", nullptr, clip(corrected));
    FCount->setText(text);
}

void TfrmRecords::OpenRow(int row)
{
    if (!CurrentStore() || row < 0 || row >= FModel->rowCount())
        return;
    FMessage->clear();
    try {
        // Fetched again by id rather than taken from the list, so the pane shows a fresh check; a
        // record removed since the page was read comes back empty.
        const std::optional<TFoundRecord> found = CurrentStore()->Fetch(FModel->Record(row).Record.Id);
        ShowRecord(found);
        if (!found)
            FMessage->setText(tr("记录不存在"));
    } catch (const ERecordStoreError& e) {
        FMessage->setText(e.Message());
    }
}

void TfrmRecords::ShowRecord(const std::optional<TFoundRecord>& found)
{
    // Everything is reset first, including a red style from an earlier changed record, so an empty
    // result leaves a blank pane with saving off.
    FOpenedId.reset();
    FSaveReport->setEnabled(false);
    FIntegrity->clear();
    FIntegrity->setStyleSheet(QString());
    FRecord->clear();
    if (!found)
        return;
    FOpenedId = found->Record.Id;
    FSaveReport->setEnabled(true);
    // Builds one line: the check word, then the problem after a colon, then either correction
    // link, e.g. the check text, "：" and the problem, then "；已由记录 … 更正".
    QString check = CheckText(found->Check);
    if (!found->Check.Problem.isEmpty())
        check = tr("%1：%2").arg(check, found->Check.Problem);
    if (!found->Record.Supersedes.isEmpty())
        check += tr("；更正记录 %1").arg(found->Record.Supersedes);
    if (!found->SupersededBy.isEmpty())
        check += tr("；已由记录 %1 更正").arg(found->SupersededBy);
    FIntegrity->setText(check);
    if (found->Integrity == TRecordIntegrity::Changed)
        FIntegrity->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    FRecord->setHtml(::RecordText(*found));
}

void TfrmRecords::SaveReport()
{
    if (!CurrentStore() || !FOpenedId)
        return;
    FMessage->clear();
    // Read and checked again: the report stands for what is stored now.
    std::optional<TFoundRecord> found;
    try {
        found = CurrentStore()->Fetch(*FOpenedId);
    } catch (const ERecordStoreError& e) {
        FDialogs->ShowError(this, e.Message());
        return;
    }
    ShowRecord(found);
    if (!found) {
        FDialogs->ShowError(this, tr("记录不存在"));
        return;
    }
    scales::TCalibrationRecord record;
    try {
        // The report is built from the stored canonical JSON; calibration errors get their
        // translated text, other exceptions their what() text.
        record = scales::TCalibrationRecord::FromJson(found->Record.CanonicalJson.toStdString());
    } catch (const scales::ECalibrationError& e) {
        FDialogs->ShowError(this, tr("记录内容无法读取：%1").arg(TCalibrationTexts::Translate(e.Message())));
        return;
    } catch (const std::exception& e) {
        FDialogs->ShowError(this, tr("记录内容无法读取：%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    const std::optional<IDialogs::TSaveTarget> target =
        FDialogs->AskSaveTarget(this, tr("保存报告"), ProposedReportPath(ReportFileName(found->Record)),
                                tr("PDF 文件 (*.pdf)"), {});
    if (!target)
        return;
    // The flag passed says whether the record's check found it changed; an empty result means
    // success, and only then is the folder remembered.
    const QString error =
        TReport::SavePdf(record, target->Path, found->Integrity == TRecordIntegrity::Changed);
    if (!error.isEmpty()) {
        FDialogs->ShowError(this, tr("无法保存报告 %1：%2").arg(target->Path, error));
    } else {
        RememberReportFolder(target->Path);
        FMessage->setText(tr("报告已保存：%1").arg(target->Path));
    }
}

QString TfrmRecords::ExportCsv(const QString& path)
{
    if (!CurrentStore())
        return tr("没有记录库");
    // QSaveFile only replaces the target on commit, so a failed or cancelled export leaves any
    // earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return tr("无法写入文件：%1").arg(file.errorString());
    try {
        // Exports with the model's last applied filter, not with whatever the controls hold now.
        const qint64 n = WriteRecordsCsv(*CurrentStore(), FModel->Filter(), file);
        if (!file.commit())
            return tr("无法写入文件：%1").arg(file.errorString());
        FMessage->setText(tr("已导出 %n 条记录", nullptr, int(qMin<qint64>(n, std::numeric_limits<int>::max()))));
        return {};
    } catch (const ERecordStoreError& e) {
        file.cancelWriting();
        return e.Message();
    }
}

void TfrmRecords::ExportClicked()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("导出 CSV"), QStringLiteral("records.csv"),
                                                      tr("CSV 文件 (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    if (const QString problem = ExportCsv(path); !problem.isEmpty())
        FMessage->setText(problem);
}

IRecordStore* TfrmRecords::CurrentStore() const
{
    // The model holds the store, so the list and the window always read from the same one.
    return FModel->Store();
}

void TfrmRecords::SetSource(int source)
{
    // Any index but 1, or 1 without a line, means the station; the box is set back to match, e.g.
    // index 1 with no line returns to 0.
    IRecordStore* store = source == 1 && FSources.Line ? FSources.Line : FStation;
    FSource->setCurrentIndex(store == FStation ? 0 : 1);
    // Choosing the current source again keeps the list and its selection.
    if (store == FModel->Store())
        return;
    FModel->SetStore(store);
    // The new store is read with the controls' current filter.
    ApplyFilter();
}

QString TfrmRecords::CountText() const
{
    return FCount->text();
}

QString TfrmRecords::IntegrityText() const
{
    return FIntegrity->text();
}

// The opened record as plain text, without its HTML.
QString TfrmRecords::RecordText() const
{
    return FRecord->toPlainText();
}

QString TfrmRecords::MessageText() const
{
    return FMessage->text();
}

void TfrmRecords::Retranslate()
{
    setWindowTitle(tr("校准记录"));
    FSerialLabel->setText(tr("序列号"));
    FOperatorLabel->setText(tr("操作员"));
    FStationLabel->setText(tr("工位"));
    FVerdictLabel->setText(tr("结论"));
    FDates->setText(tr("日期"));
    FApply->setText(tr("查询"));
    FExport->setText(tr("导出 CSV…"));
    FSaveReport->setText(tr("保存报告…"));
    FSaveReport->setToolTip(tr("保存这条记录的 PDF 报告 (Ctrl+S)"));
    FSerial->setPlaceholderText(tr("开头部分"));
    FVerdict->setItemText(0, tr("全部"));
    FVerdict->setItemText(1, tr("合格"));
    FVerdict->setItemText(2, tr("不合格"));
    FVerdict->setItemText(3, tr("未完成"));
    FSourceLabel->setText(tr("记录"));
    FSource->setItemText(0, tr("本工位"));
    FSource->setItemText(1, tr("线体"));
    FKeyLabel->setText(tr("本工位公钥"));
    FCopyKey->setText(tr("复制"));
    FCopyKey->setToolTip(tr("复制本工位的公钥，供管理员登记"));
    FKey->setPlaceholderText(FSources.PublicKeyProblem);
    // Must follow the label texts, since some accessible names copy them.
    NameControls();
    // Makes the view ask for every column header again, now in the new language.
    emit FModel->headerDataChanged(Qt::Horizontal, 0, TRecordTableModel::ColumnCount - 1);
}

// Every control by what it is for, so that a screen reader (and a test
// that drives the window as a user does) finds it.
void TfrmRecords::NameControls()
{
    setAccessibleName(windowTitle());
    FSource->setAccessibleName(tr("记录来源"));
    FSerial->setAccessibleName(tr("序列号开头"));
    FOperator->setAccessibleName(FOperatorLabel->text());
    FStationName->setAccessibleName(FStationLabel->text());
    FVerdict->setAccessibleName(FVerdictLabel->text());
    FDates->setAccessibleName(tr("按日期筛选"));
    FFrom->setAccessibleName(tr("起始日期"));
    FTo->setAccessibleName(tr("截止日期"));
    FApply->setAccessibleName(FApply->text());
    FExport->setAccessibleName(tr("导出 CSV"));
    FTable->setAccessibleName(tr("记录列表"));
    FCount->setAccessibleName(tr("记录条数"));
    FIntegrity->setAccessibleName(tr("记录校验"));
    FRecord->setAccessibleName(tr("记录内容"));
    FSaveReport->setAccessibleName(tr("保存报告"));
    FMessage->setAccessibleName(tr("消息"));
    FKey->setAccessibleName(FKeyLabel->text());
    FCopyKey->setAccessibleName(tr("复制公钥"));
}

void TfrmRecords::changeEvent(QEvent* event)
{
    // LanguageChange arrives when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWidget::changeEvent(event);
}
