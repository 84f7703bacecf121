/*
 * Shows a calibration record on the wizard's last page in one of two modes: review, before the
 * verdict, and result, after it. Show and ShowReview keep the record, and in review the
 * instruction, in FRecord and FInstruction, switch the mode with SetReview, then call ShowRecord.
 * ShowRecord rebuilds the table, verdict and failure list from that stored copy, which lets
 * Retranslate redraw everything after a language change. The buttons only emit signals, except
 * Retake, which turns the current row into its plan row through the item's UserRole data. Clear
 * drops everything so the page is empty for the next module.
 */
#include "WizardResultPage.h"

#include "CalibrationText.h"
#include "WizardControls.h"
#include "CalibrationTexts.h"
#include "TestPlan.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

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
      btnNewRun(Named<QPushButton>(this, "btnNewRun")),
      btnRetake(Named<QPushButton>(this, "btnRetake")),
      btnConclude(Named<QPushButton>(this, "btnConclude"))
{
    setObjectName(QStringLiteral("pageResult"));
    // Six columns, matching the six cells ShowRecord writes for each row and the six headers
    // Retranslate sets.
    tblRows->setColumnCount(6);
    tblRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Six columns in the page's width: each as wide as its contents.
    tblRows->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblRows->horizontalHeader()->setStretchLastSection(true);
    // One whole row at a time, so Retake can read the plan row from column 0 of the current row.
    tblRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblRows->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table; the arrows move within it.
    tblRows->setTabKeyNavigation(false);
    // The verdict is the page's headline: bold, and eight points larger than the label's default
    // size.
    QFont verdictFont = lblVerdict->font();
    verdictFont.setPointSize(verdictFont.pointSize() + 8);
    verdictFont.setBold(true);
    lblVerdict->setFont(verdictFont);
    lblStoreStatus->setStyleSheet(QStringLiteral("color: #b00000"));
    // Stays hidden until ShowStoreFailure gets a non-empty reason; the retry button follows the
    // same rule.
    lblStoreStatus->hide();
    btnStoreRecord->hide();
    // Retake and Conclude belong to review only; SetReview shows them.
    btnRetake->hide();
    btnConclude->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNewRun);
    buttons->addStretch(1);
    buttons->addWidget(btnRetake);
    buttons->addWidget(btnConclude);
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

    // Every button except Retake forwards straight to a signal for the wizard; Retake first goes
    // through a slot that checks the mode and the row.
    connect(btnStoreRecord, &QPushButton::clicked, this, &TWizardResultPage::StoreRequested);
    connect(btnSaveReport, &QPushButton::clicked, this, &TWizardResultPage::SaveReportRequested);
    connect(btnSaveRecord, &QPushButton::clicked, this, &TWizardResultPage::SaveRecordRequested);
    connect(btnNewRun, &QPushButton::clicked, this, &TWizardResultPage::NewRunRequested);
    connect(btnRetake, &QPushButton::clicked, this, &TWizardResultPage::Retake);
    connect(btnConclude, &QPushButton::clicked, this, &TWizardResultPage::ConcludeRequested);
    // Retake is enabled only in review with a row selected; SetReview repeats this test because a
    // change of mode fires no selection signal.
    connect(tblRows, &QTableWidget::itemSelectionChanged, this,
            [this] { btnRetake->setEnabled(bReview && !tblRows->selectedItems().isEmpty()); });
    // Retranslate also calls ShowRecord, which returns at once here because FRecord is still
    // empty.
    Retranslate();
}

// For a finished run. It drops any instruction left from an earlier review and leaves review
// before drawing, so ShowRecord shows the verdict rather than the pending text.
void TWizardResultPage::Show(const TCalibrationRecord& record)
{
    FRecord = record;
    FInstruction.reset();
    SetReview(false);
    ShowRecord();
}

void TWizardResultPage::ShowReview(const TCalibrationRecord& record, const TCalibrationMessage& instruction)
{
    // bFirst is true when the page enters review from outside it; the current row is read before
    // ShowRecord rewrites the table.
    const bool bFirst = !bReview;
    const int selected = tblRows->currentRow();
    FRecord = record;
    FInstruction = instruction;
    SetReview(true);
    ShowRecord();
    // On a later review, such as one after a retake, the same row is selected again if it still
    // exists, so row 4 stays row 4. On the first review, focus goes to Conclude instead.
    if (!bFirst && selected >= 0 && selected < tblRows->rowCount())
        tblRows->selectRow(selected);
    if (bFirst)
        btnConclude->setFocus();
}

// Review and result share the table; the saves and the note belong to a
// verdict, the retake and the confirmation to the time before it.
void TWizardResultPage::SetReview(bool bOn)
{
    bReview = bOn;
    btnRetake->setVisible(bOn);
    // Takes the enabled state from the current selection, since the selection lambda runs only
    // when the selection itself changes.
    btnRetake->setEnabled(bOn && !tblRows->selectedItems().isEmpty());
    btnConclude->setVisible(bOn);
    for (QWidget* w : std::initializer_list<QWidget*>{edtNote, btnSaveReport, btnSaveRecord, btnNewRun})
        w->setVisible(!bOn);
}

void TWizardResultPage::Retake()
{
    // Does nothing outside review, with no current row, or when column 0 has no item.
    const int row = tblRows->currentRow();
    if (!bReview || row < 0 || !tblRows->item(row, 0))
        return;
    // Emits the plan row, not the table row: a row taken again adds a table row that shares its
    // plan row.
    emit RetakeRequested(tblRows->item(row, 0)->data(Qt::UserRole).toInt());
}

void TWizardResultPage::FocusSaveReport() { btnSaveReport->setFocus(); }

void TWizardResultPage::ShowRecord()
{
    // There is nothing to draw before Show or ShowReview, or after Clear.
    if (!FRecord)
        return;
    const TCalibrationRecord& r = *FRecord;
    tblRows->setRowCount(static_cast<int>(r.Rows.size()));
    // What each row tests, as the report names it: five eccentricity rows or
    // three of repeatability carry one load and are told apart only here.
    std::vector<std::size_t> repeats;  // plan rows of repeatability, in order
    for (int i = 0; i < static_cast<int>(r.Rows.size()); ++i) {
        const TVerificationRow& v = r.Rows[std::size_t(i)];
        QString test = TCalibrationTexts::RowKind(v.Kind);
        if (v.Kind == TRowKind::Corner) {
            test += QLatin1Char(' ') + TCalibrationTexts::Position(v.Corner);
        } else if (v.Kind == TRowKind::Repeat) {
            // A repeat row is numbered by the order in which its plan row first appears among
            // repeat plan rows, so a capture taken again keeps its number. For example, plan rows
            // 7, 8 and 9, followed by a retake of 8, read 1, 2, 3 and then 2 again.
            const std::size_t planRow = r.PlanRowOf(std::size_t(i));
            auto at = std::find(repeats.begin(), repeats.end(), planRow);
            if (at == repeats.end())
                at = repeats.insert(repeats.end(), planRow);
            test += QStringLiteral(" %1/%2").arg(at - repeats.begin() + 1).arg(TTestPlan::RepeatCount);
        }
        // Overload takes precedence over the pass flag; the taken-anyway and retaken notes are
        // added to whichever result applies.
        QString result = v.bOverload ? tr("超载，不合格") : v.bPass ? tr("合格") : tr("不合格");
        if (v.bTakenAnyway)
            result += tr("（仍然记录）");
        if (v.bRepeated)
            result += tr("（已重测）");
        const QStringList cells{test, QString::number(v.Load), QString::number(v.Indication), QString::number(v.Error),
                                QStringLiteral("±") + TCalibrationTexts::Grams(v.Mpe.Milligrams()), result};
        // A capture taken again no longer counts: grey, whatever it was.
        const QColor back = v.bRepeated ? QColor(0xe4, 0xe4, 0xe4)
                            : v.bPass   ? QColor(0xd8, 0xf5, 0xd8)
                                        : QColor(0xf8, 0xd0, 0xd0);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(back);
            // Every cell carries the plan row, and Retake reads it from column 0.
            item->setData(Qt::UserRole, int(r.PlanRowOf(std::size_t(i))));
            tblRows->setItem(i, c, item);
        }
    }
    // In review the verdict is always the pending text, whatever the record holds; after review an
    // incomplete record shows as unfinished before any pass or fail.
    QString verdict;
    if (bReview)
        verdict = tr("待确认");
    else if (!r.bComplete)
        verdict = tr("未完成");
    else
        verdict = r.Verdict == TVerdict::Pass ? tr("合格") : tr("不合格");
    lblVerdict->setText(verdict);
    // Review uses the label's default colour. After review the verdict is green for Pass and red
    // for anything else, including an incomplete record.
    lblVerdict->setStyleSheet(bReview                        ? QString()
                              : r.Verdict == TVerdict::Pass ? QStringLiteral("color: #007000")
                                                            : QStringLiteral("color: #b00000"));
    QStringList failures;
    // The review instruction comes first, above the record's own failures, one per line.
    if (bReview && FInstruction)
        failures << CalibrationText(*FInstruction);
    for (const TCalibrationMessage& f : r.Failures())
        failures << CalibrationText(f);
    lblFailures->setText(failures.join(QLatin1Char('\n')));
}

QString TWizardResultPage::Note() const { return edtNote->text(); }

// An empty reason hides both the label and the retry button; Clear relies on this to reset them.
void TWizardResultPage::ShowStoreFailure(const QString& failure)
{
    lblStoreStatus->setText(failure);
    lblStoreStatus->setVisible(!failure.isEmpty());
    btnStoreRecord->setVisible(!failure.isEmpty());
}

void TWizardResultPage::Clear()
{
    // The stored record is dropped, so a later language change redraws nothing of the old module.
    FRecord.reset();
    FInstruction.reset();
    SetReview(false);
    tblRows->setRowCount(0);
    lblVerdict->clear();
    lblFailures->clear();
    ShowStoreFailure({});
    edtNote->clear();
}

void TWizardResultPage::changeEvent(QEvent* event)
{
    // A language change rewrites the texts and, through ShowRecord, the rows and verdict in the
    // new language.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWizardPage::changeEvent(event);
}

void TWizardResultPage::Retranslate()
{
    // The header order follows the cells in ShowRecord: test, load, indication, error, maximum
    // permissible error, result.
    tblRows->setHorizontalHeaderLabels(
        {tr("测试"), tr("载荷 (g)"), tr("示值 (g)"), tr("误差 (g)"), tr("最大允许误差 (g)"), tr("结果")});
    edtNote->setPlaceholderText(tr("备注"));
    btnStoreRecord->setText(tr("存入记录库"));
    btnSaveReport->setText(tr("保存报告"));
    btnSaveRecord->setText(tr("保存记录"));
    btnNewRun->setText(tr("下一台"));
    btnRetake->setText(tr("重测所选行"));
    btnConclude->setText(tr("确认结论"));
    // Gives the verdict label, table and other controls a fixed name for a screen reader, even
    // though their visible text changes.
    lblVerdict->setAccessibleName(tr("结论"));
    tblRows->setAccessibleName(tr("检定结果"));
    lblFailures->setAccessibleName(tr("不合格项"));
    edtNote->setAccessibleName(tr("备注"));
    lblStoreStatus->setAccessibleName(tr("记录库状态"));
    // Redraws the rows, verdict and failures, since their texts are translated too.
    ShowRecord();
}
