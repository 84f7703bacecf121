/*
 * Edits one weight set in a form and writes it to the weight sets' folder. The constructor builds
 * the boxes through Named, fills them from an existing set when one is given, and wires Save and
 * Cancel. Save calls Read, which parses the pieces box through the set's own INI reader, fills
 * every other field from the boxes and then runs the set's Check. The set is kept in FSaved and
 * the dialog accepted only when the set's own Save into FFolder also succeeds. Any fault shows in
 * the red label and the dialog stays open.
 */
#include "WeightSetDialog.h"

#include "CalibrationText.h"
#include "WizardControls.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <string>
#include <utility>

using namespace scales;

namespace {

// Row i of the class combo is Classes[i]; the constructor and Read both convert between a class
// and a combo index through this array.
constexpr TWeightClass Classes[] = {TWeightClass::E2, TWeightClass::F1, TWeightClass::F2, TWeightClass::M1,
                                    TWeightClass::M2};

// Converts a QString to a UTF-8 std::string sized by the byte count rather than by a terminator.
std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

}  // namespace

TWeightSetDialog::TWeightSetDialog(std::filesystem::path folder, const std::optional<TWeightSet>& set, QWidget* parent)
    : QDialog(parent),
      FFolder(std::move(folder)),
      edtWeightSetId(Named<QLineEdit>(this, "edtWeightSetId")),
      cbbWeightClass(Named<QComboBox>(this, "cbbWeightClass")),
      edtCertificate(Named<QLineEdit>(this, "edtCertificate")),
      dteDueDate(Named<QDateEdit>(this, "dteDueDate")),
      edtPieces(Named<QLineEdit>(this, "edtPieces")),
      lblWeightSetProblem(WrappedLabel(this, "lblWeightSetProblem")),
      btnSaveWeightSet(Named<QPushButton>(this, "btnSaveWeightSet")),
      btnCancelWeightSet(Named<QPushButton>(this, "btnCancelWeightSet"))
{
    setObjectName(QStringLiteral("dlgWeightSet"));
    setWindowTitle(tr("砝码组"));
    for (TWeightClass c : Classes)
        cbbWeightClass->addItem(QString::fromLatin1(WeightClassName(c)));
    cbbWeightClass->setCurrentIndex(3);  // M1, the usual class for a scale of this size
    dteDueDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dteDueDate->setCalendarPopup(true);
    // A new set's due date starts one year from today.
    dteDueDate->setDate(QDate::currentDate().addYears(1));
    edtPieces->setPlaceholderText(QStringLiteral("10000x1,5000x1,2000x2,1000x1,500x1,200x2,100x1"));
    lblWeightSetProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    lblWeightSetProblem->hide();
    if (set) {
        edtWeightSetId->setText(QString::fromStdString(set->Id));
        edtWeightSetId->setReadOnly(true);  // the id is the file's name
        // Picks the combo row whose class matches; a class not in Classes leaves the M1 default.
        for (int i = 0; i < int(std::size(Classes)); ++i)
            if (Classes[i] == set->Class)
                cbbWeightClass->setCurrentIndex(i);
        edtCertificate->setText(QString::fromStdString(set->Certificate));
        // The std::chrono month and day convert to int through unsigned.
        dteDueDate->setDate(QDate(int(set->DueDate.year()), int(unsigned(set->DueDate.month())),
                                  int(unsigned(set->DueDate.day()))));
        // Rebuilds the pieces text as comma-separated grams x count, the same form Read parses
        // back.
        QStringList pieces;
        for (const TWeightPiece& p : set->Pieces)
            pieces << QStringLiteral("%1x%2").arg(QString::fromStdString(GramsText(p.NominalMg))).arg(p.Count);
        edtPieces->setText(pieces.join(QLatin1Char(',')));
    }

    auto* form = new QFormLayout;
    const std::pair<QString, QWidget*> rows[] = {{tr("编号"), edtWeightSetId},
                                                 {tr("等级 (OIML R 111)"), cbbWeightClass},
                                                 {tr("检定证书编号"), edtCertificate},
                                                 {tr("检定有效期至"), dteDueDate},
                                                 {tr("砝码 (克数x个数，逗号分隔)"), edtPieces}};
    for (const auto& [label, field] : rows) {
        form->addRow(label, field);
        field->setAccessibleName(label);
    }
    // Makes the box wide enough for the placeholder example plus 24 pixels, so the example shows
    // uncut.
    edtPieces->setMinimumWidth(fontMetrics().horizontalAdvance(edtPieces->placeholderText()) + 24);
    btnSaveWeightSet->setText(tr("保存"));
    btnCancelWeightSet->setText(tr("取消"));
    // Enter in any box presses Save; Named turns off autoDefault on both buttons, so a focused
    // Cancel does not take Enter instead.
    btnSaveWeightSet->setDefault(true);
    lblWeightSetProblem->setAccessibleName(tr("错误"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSaveWeightSet);
    buttons->addWidget(btnCancelWeightSet);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblWeightSetProblem);
    layout->addLayout(buttons);
    connect(btnSaveWeightSet, &QPushButton::clicked, this, &TWeightSetDialog::Save);
    connect(btnCancelWeightSet, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<TWeightSet> TWeightSetDialog::Read(QString& problem) const
{
    const QString pieces = edtPieces->text().trimmed();
    // The pieces go through the file's own reader, which takes one line.
    if (pieces.contains(QLatin1Char('\n')) || pieces.contains(QLatin1Char('\r'))) {
        problem = tr("砝码一栏只能有一行");
        return std::nullopt;
    }
    try {
        // The other keys hold placeholder values only so the reader accepts the text. Each is
        // overwritten from the boxes below, so Check sees the real values. A fault in the pieces
        // throws ECalibrationError, which is caught below.
        TWeightSet set = TWeightSet::FromIniText(
            "[WEIGHTSET]\nID=x\nCLASS=M1\nCERTIFICATE=x\nDUE=2000-01-01\nPIECES=" + Utf8(pieces) + "\n", "x");
        set.Id = Utf8(edtWeightSetId->text().trimmed());
        // currentIndex is -1 when the combo has no row; clamping to 0 then picks Classes[0]
        // instead of reading before the array.
        set.Class = Classes[std::max(0, cbbWeightClass->currentIndex())];
        set.Certificate = Utf8(edtCertificate->text().trimmed());
        const QDate due = dteDueDate->date();
        set.DueDate = std::chrono::year_month_day{std::chrono::year(due.year()), std::chrono::month(unsigned(due.month())),
                                                  std::chrono::day(unsigned(due.day()))};
        // Check runs on the finished set, so its fault may concern any field, not only the pieces.
        if (auto fault = set.Check()) {
            problem = CalibrationText(*fault);
            return std::nullopt;
        }
        return set;
    } catch (const ECalibrationError& e) {
        problem = CalibrationText(e.Message());
        return std::nullopt;
    }
}

void TWeightSetDialog::Save()
{
    QString problem;
    // FSaved is set only after the file is written, so Saved() stays empty when Read or the set's
    // Save fails.
    std::optional<TWeightSet> set = Read(problem);
    if (set) {
        try {
            set->Save(FFolder);
            FSaved = std::move(set);
            accept();
            return;
        } catch (const ECalibrationError& e) {
            problem = CalibrationText(e.Message());
        }
    }
    // Reached on either failure; the dialog stays open and shows the reason.
    lblWeightSetProblem->setText(problem);
    lblWeightSetProblem->show();
}
