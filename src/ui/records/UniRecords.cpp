#include "UniRecords.h"

#include "ERecordStoreError.h"
#include "Exceptions.h"
#include "RecordCsv.h"
#include "RecordText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

TfrmRecords::TfrmRecords(IRecordStore* store, QWidget* parent)
    : QWidget(parent, Qt::Window),
      FStore(store),
      FModel(new TRecordTableModel(store, this)),
      FSerial(new QLineEdit(this)),
      FOperator(new QLineEdit(this)),
      FStation(new QLineEdit(this)),
      FVerdict(new QComboBox(this)),
      FDates(new QCheckBox(this)),
      FFrom(new QDateEdit(QDate::currentDate(), this)),
      FTo(new QDateEdit(QDate::currentDate(), this)),
      FApply(new QPushButton(this)),
      FExport(new QPushButton(this)),
      FTable(new QTableView(this)),
      FCount(new QLabel(this)),
      FIntegrity(new QLabel(this)),
      FRecord(new QPlainTextEdit(this)),
      FMessage(new QLabel(this)),
      FSerialLabel(new QLabel(this)),
      FOperatorLabel(new QLabel(this)),
      FStationLabel(new QLabel(this)),
      FVerdictLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("frmRecords"));
    FSerial->setObjectName(QStringLiteral("edtSerial"));
    FOperator->setObjectName(QStringLiteral("edtOperator"));
    FStation->setObjectName(QStringLiteral("edtStation"));
    FVerdict->setObjectName(QStringLiteral("cbbVerdict"));
    FDates->setObjectName(QStringLiteral("chkDates"));
    FFrom->setObjectName(QStringLiteral("dtpFrom"));
    FTo->setObjectName(QStringLiteral("dtpTo"));
    FApply->setObjectName(QStringLiteral("btnApply"));
    FExport->setObjectName(QStringLiteral("btnExport"));
    FTable->setObjectName(QStringLiteral("grdRecords"));
    FRecord->setObjectName(QStringLiteral("txtRecord"));
    FIntegrity->setObjectName(QStringLiteral("lblIntegrity"));
    FMessage->setObjectName(QStringLiteral("lblMessage"));

    for (QDateEdit* date : {FFrom, FTo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setEnabled(false);
    }
    connect(FDates, &QCheckBox::toggled, FFrom, &QWidget::setEnabled);
    connect(FDates, &QCheckBox::toggled, FTo, &QWidget::setEnabled);
    FVerdict->addItems({QString(), QString(), QString(), QString()});

    FTable->setModel(FModel);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    FRecord->setReadOnly(true);
    FRecord->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMessage->setWordWrap(true);

    auto* filters = new QGridLayout;
    filters->addWidget(FSerialLabel, 0, 0);
    filters->addWidget(FSerial, 0, 1);
    filters->addWidget(FOperatorLabel, 0, 2);
    filters->addWidget(FOperator, 0, 3);
    filters->addWidget(FStationLabel, 0, 4);
    filters->addWidget(FStation, 0, 5);
    filters->addWidget(FDates, 1, 0);
    filters->addWidget(FFrom, 1, 1);
    filters->addWidget(FTo, 1, 3);
    filters->addWidget(FVerdictLabel, 1, 4);
    filters->addWidget(FVerdict, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FCount, 1);
    buttons->addWidget(FApply);
    buttons->addWidget(FExport);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(FIntegrity);
    lowerLayout->addWidget(FRecord);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(FTable);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    layout->addWidget(FMessage);

    connect(FApply, &QPushButton::clicked, this, [this] { Guarded([this] { ApplyFilter(); }); });
    for (QLineEdit* edit : {FSerial, FOperator, FStation})
        connect(edit, &QLineEdit::returnPressed, this, [this] { Guarded([this] { ApplyFilter(); }); });
    connect(FExport, &QPushButton::clicked, this, [this] { Guarded([this] { ExportClicked(); }); });
    connect(FTable, &QTableView::activated, this,
            [this](const QModelIndex& index) { Guarded([&] { OpenRow(index.row()); }); });
    connect(FTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { Guarded([&] { OpenRow(index.row()); }); });

    Retranslate();
    resize(900, 640);
    ApplyFilter();
}

TRecordFilter TfrmRecords::FilterFromControls() const
{
    TRecordFilter filter;
    filter.SerialPrefix = FSerial->text().trimmed();
    if (const QString person = FOperator->text().trimmed(); !person.isEmpty())
        filter.Operator = person;
    if (const QString station = FStation->text().trimmed(); !station.isEmpty())
        filter.Station = station;
    static const char* const Verdicts[] = {"", "pass", "fail", "incomplete"};
    if (const int i = FVerdict->currentIndex(); i > 0 && i < 4)
        filter.Verdict = QString::fromLatin1(Verdicts[i]);
    if (FDates->isChecked()) {
        // Whole local days, the last one included.
        filter.StartedFromMs = FFrom->date().startOfDay().toMSecsSinceEpoch();
        filter.StartedBeforeMs = FTo->date().addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return filter;
}

void TfrmRecords::ApplyFilter()
{
    FMessage->clear();
    FIntegrity->clear();
    FRecord->clear();
    try {
        FModel->SetFilter(FilterFromControls());
        ShowCount();
    } catch (const ERecordStoreError& e) {
        FCount->clear();
        FMessage->setText(e.Message());
    }
}

void TfrmRecords::ShowCount()
{
    if (!FStore)
        return;
    const qint64 n = FStore->Count(FModel->Filter());
    FCount->setText(tr("共 %n 条记录", nullptr, int(qMin<qint64>(n, std::numeric_limits<int>::max()))));
}

void TfrmRecords::OpenRow(int row)
{
    if (!FStore || row < 0 || row >= FModel->rowCount())
        return;
    FMessage->clear();
    try {
        const std::optional<TFoundRecord> found = FStore->Fetch(FModel->Record(row).Record.Id);
        if (!found) {
            FIntegrity->clear();
            FRecord->clear();
            FMessage->setText(tr("记录不存在"));
            return;
        }
        FIntegrity->setText(::IntegrityText(found->Integrity));
        FIntegrity->setStyleSheet(found->Integrity == TRecordIntegrity::Changed
                                      ? QStringLiteral("color: #b00000; font-weight: bold")
                                      : QString());
        FRecord->setPlainText(::RecordText(*found));
    } catch (const ERecordStoreError& e) {
        FMessage->setText(e.Message());
    }
}

QString TfrmRecords::ExportCsv(const QString& path)
{
    if (!FStore)
        return tr("没有记录库");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return tr("无法写入文件：%1").arg(file.errorString());
    try {
        const qint64 n = WriteRecordsCsv(*FStore, FModel->Filter(), file);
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
    if (path.isEmpty())
        return;
    if (const QString problem = ExportCsv(path); !problem.isEmpty())
        FMessage->setText(problem);
}

QString TfrmRecords::IntegrityText() const
{
    return FIntegrity->text();
}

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
    FSerial->setPlaceholderText(tr("开头部分"));
    FVerdict->setItemText(0, tr("全部"));
    FVerdict->setItemText(1, tr("合格"));
    FVerdict->setItemText(2, tr("不合格"));
    FVerdict->setItemText(3, tr("未完成"));
    emit FModel->headerDataChanged(Qt::Horizontal, 0, TRecordTableModel::ColumnCount - 1);
}

void TfrmRecords::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWidget::changeEvent(event);
}
