#include "WizardResultPage.h"

#include "CalibrationText.h"
#include "WizardControls.h"
#include "CalibrationTexts.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace scales;

TWizardResultPage::TWizardResultPage(QWidget* parent)
    : QWizardPage(parent),
      lblVerdict(WrappedLabel(this, "lblVerdict")),
      tblRows(Named<QTableWidget>(this, "tblRows")),
      lblFailures(WrappedLabel(this, "lblFailures")),
      edtNote(Named<QLineEdit>(this, "edtNote")),
      lblStoreStatus(WrappedLabel(this, "lblStoreStatus")),
      btnStoreRecord(Named<QPushButton>(this, "btnStoreRecord")),
      btnSaveReport(Named<QPushButton>(this, "btnSaveReport")),
      btnSaveRecord(Named<QPushButton>(this, "btnSaveRecord")),
      btnNewRun(Named<QPushButton>(this, "btnNewRun"))
{
    setObjectName(QStringLiteral("pageResult"));
    tblRows->setColumnCount(5);
    tblRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblRows->horizontalHeader()->setStretchLastSection(true);
    QFont verdictFont = lblVerdict->font();
    verdictFont.setPointSize(verdictFont.pointSize() + 8);
    verdictFont.setBold(true);
    lblVerdict->setFont(verdictFont);
    lblStoreStatus->setStyleSheet(QStringLiteral("color: #b00000"));
    lblStoreStatus->hide();
    btnStoreRecord->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNewRun);
    buttons->addStretch(1);
    buttons->addWidget(btnStoreRecord);
    buttons->addWidget(btnSaveReport);
    buttons->addWidget(btnSaveRecord);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblVerdict);
    layout->addWidget(tblRows, 1);
    layout->addWidget(lblFailures);
    layout->addWidget(edtNote);
    layout->addWidget(lblStoreStatus);
    layout->addLayout(buttons);

    connect(btnStoreRecord, &QPushButton::clicked, this, &TWizardResultPage::StoreRequested);
    connect(btnSaveReport, &QPushButton::clicked, this, &TWizardResultPage::SaveReportRequested);
    connect(btnSaveRecord, &QPushButton::clicked, this, &TWizardResultPage::SaveRecordRequested);
    connect(btnNewRun, &QPushButton::clicked, this, &TWizardResultPage::NewRunRequested);
    Retranslate();
}

void TWizardResultPage::Show(const TCalibrationRecord& record)
{
    FRecord = record;
    ShowRecord();
}

void TWizardResultPage::FocusSaveReport() { btnSaveReport->setFocus(); }

void TWizardResultPage::ShowRecord()
{
    if (!FRecord)
        return;
    const TCalibrationRecord& r = *FRecord;
    tblRows->setRowCount(static_cast<int>(r.Rows.size()));
    for (int i = 0; i < static_cast<int>(r.Rows.size()); ++i) {
        const TVerificationRow& v = r.Rows[std::size_t(i)];
        const QStringList cells{QString::number(v.Load), QString::number(v.Indication), QString::number(v.Error),
                                QStringLiteral("±") + TCalibrationTexts::Grams(v.Mpe.Milligrams()),
                                v.bPass ? tr("合格") : tr("不合格")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(v.bPass ? QColor(0xd8, 0xf5, 0xd8) : QColor(0xf8, 0xd0, 0xd0));
            tblRows->setItem(i, c, item);
        }
    }
    QString verdict;
    if (!r.bComplete)
        verdict = tr("未完成");
    else
        verdict = r.Verdict == TVerdict::Pass ? tr("合格") : tr("不合格");
    lblVerdict->setText(verdict);
    lblVerdict->setStyleSheet(r.Verdict == TVerdict::Pass ? QStringLiteral("color: #007000")
                                                          : QStringLiteral("color: #b00000"));
    QStringList failures;
    for (const TCalibrationMessage& f : r.Failures())
        failures << CalibrationText(f);
    lblFailures->setText(failures.join(QLatin1Char('\n')));
}

QString TWizardResultPage::Note() const { return edtNote->text(); }

void TWizardResultPage::ShowStoreFailure(const QString& failure)
{
    lblStoreStatus->setText(failure);
    lblStoreStatus->setVisible(!failure.isEmpty());
    btnStoreRecord->setVisible(!failure.isEmpty());
}

void TWizardResultPage::Clear()
{
    FRecord.reset();
    tblRows->setRowCount(0);
    lblVerdict->clear();
    lblFailures->clear();
    ShowStoreFailure({});
    edtNote->clear();
}

void TWizardResultPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWizardPage::changeEvent(event);
}

void TWizardResultPage::Retranslate()
{
    tblRows->setHorizontalHeaderLabels(
        {tr("载荷 (g)"), tr("示值 (g)"), tr("误差 (g)"), tr("最大允许误差 (g)"), tr("结果")});
    edtNote->setPlaceholderText(tr("备注"));
    btnStoreRecord->setText(tr("存入记录库"));
    btnSaveReport->setText(tr("保存报告"));
    btnSaveRecord->setText(tr("保存记录"));
    btnNewRun->setText(tr("下一台"));
    ShowRecord();
}
