/*
 * Builds and serves the wizard's first page. It holds the module's serial, operator, station,
 * maker and model boxes, the profile picker with its load and save buttons and status line, and
 * the class and verification-kind combos. The page runs no workflow of its own: next, load and
 * save are only emitted as signals, and the wizard reads the fields through the getters. Problem()
 * checks serial and operator first, then the record header built from the boxes. Enter in a box
 * emits NextRequested, and keyPressEvent stops Enter from going any further.
 */
#include "WizardModulePage.h"

#include "CalibrationProcedure.h"
#include "CalibrationText.h"
#include "WizardControls.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

using namespace scales;

TWizardModulePage::TWizardModulePage(QWidget* parent)
    : QWizardPage(parent),
      lblSerial(Named<QLabel>(this, "lblSerial")),
      edtSerial(Named<QLineEdit>(this, "edtSerial")),
      lblOperator(Named<QLabel>(this, "lblOperator")),
      edtOperator(Named<QLineEdit>(this, "edtOperator")),
      lblStation(Named<QLabel>(this, "lblStation")),
      edtStation(Named<QLineEdit>(this, "edtStation")),
      lblMaker(Named<QLabel>(this, "lblMaker")),
      edtMaker(Named<QLineEdit>(this, "edtMaker")),
      lblModel(Named<QLabel>(this, "lblModel")),
      edtModel(Named<QLineEdit>(this, "edtModel")),
      lblProfile(Named<QLabel>(this, "lblProfile")),
      cbbProfile(Named<QComboBox>(this, "cbbProfile")),
      btnLoadProfile(Named<QPushButton>(this, "btnLoadProfile")),
      btnSaveProfile(Named<QPushButton>(this, "btnSaveProfile")),
      lblProfileStatus(WrappedLabel(this, "lblProfileStatus")),
      lblClass(Named<QLabel>(this, "lblClass")),
      cbbClass(Named<QComboBox>(this, "cbbClass")),
      lblKind(Named<QLabel>(this, "lblKind")),
      cbbKind(Named<QComboBox>(this, "cbbKind")),
      btnModuleNext(Named<QPushButton>(this, "btnModuleNext"))
{
    setObjectName(QStringLiteral("pageModule"));
    // Editable so a new profile name can be typed; NoInsert keeps typed names out of the list,
    // which only ListProfiles fills.
    cbbProfile->setEditable(true);
    cbbProfile->setInsertPolicy(QComboBox::NoInsert);
    // Row 0 is III and row 1 is IIII; Class and SetClass map by these rows.
    cbbClass->addItems({QStringLiteral("III"), QStringLiteral("IIII")});
    // Two rows whose texts Retranslate sets; in Kind(), row 0 is Initial and row 1 is InService.
    cbbKind->addItems({QString(), QString()});

    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(cbbProfile, 1);
    profileRow->addWidget(btnLoadProfile);
    profileRow->addWidget(btnSaveProfile);
    auto* form = new QFormLayout;
    form->addRow(lblSerial, edtSerial);
    form->addRow(lblOperator, edtOperator);
    form->addRow(lblStation, edtStation);
    form->addRow(lblMaker, edtMaker);
    form->addRow(lblModel, edtModel);
    form->addRow(lblProfile, profileRow);
    // The status line sits under the profile row, with no label of its own.
    form->addRow(QString(), lblProfileStatus);
    form->addRow(lblClass, cbbClass);
    form->addRow(lblKind, cbbKind);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(btnModuleNext, 0, Qt::AlignRight);

    // Selectable so a saved path or a load error can be copied; it stays hidden until
    // ShowProfileStatus gets text.
    lblProfileStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblProfileStatus->hide();
    // A scanner ends the serial number with Enter: on to the operator while
    // that box is empty, so that no run goes without one.
    connect(edtSerial, &QLineEdit::returnPressed, this, [this] {
        if (edtOperator->text().trimmed().isEmpty())
            edtOperator->setFocus();
        else
            emit NextRequested();
    });
    // Enter in these boxes emits NextRequested straight away; only the serial box sends focus to
    // an empty operator box first.
    for (QLineEdit* e : {edtOperator, edtStation, edtMaker, edtModel})
        connect(e, &QLineEdit::returnPressed, this, &TWizardModulePage::NextRequested);
    connect(btnModuleNext, &QPushButton::clicked, this, &TWizardModulePage::NextRequested);
    connect(btnLoadProfile, &QPushButton::clicked, this, &TWizardModulePage::LoadProfileRequested);
    connect(btnSaveProfile, &QPushButton::clicked, this, &TWizardModulePage::SaveProfileRequested);
    Retranslate();
}

QString TWizardModulePage::Serial() const { return edtSerial->text(); }
QString TWizardModulePage::Operator() const { return edtOperator->text(); }
QString TWizardModulePage::Station() const { return edtStation->text(); }
void TWizardModulePage::SetStation(const QString& station) { edtStation->setText(station); }
void TWizardModulePage::SetOperator(const QString& name) { edtOperator->setText(name); }
void TWizardModulePage::FocusOperator() { edtOperator->setFocus(); }
// Maker and Model come back trimmed; Serial, Operator and Station return the text as typed.
QString TWizardModulePage::Maker() const { return edtMaker->text().trimmed(); }
QString TWizardModulePage::Model() const { return edtModel->text().trimmed(); }

void TWizardModulePage::SetInstrument(const QString& maker, const QString& model)
{
    edtMaker->setText(maker);
    edtModel->setText(model);
}

void TWizardModulePage::SetProfileName(const QString& name) { cbbProfile->setEditText(name); }

void TWizardModulePage::ShowProfileStatus(const QString& text)
{
    lblProfileStatus->setText(text);
    // Empty text hides the line, so no blank row is left.
    lblProfileStatus->setVisible(!text.isEmpty());
}

TAccuracyClass TWizardModulePage::Class() const
{
    // Any row other than 0, including -1 for no row, reads as IIII.
    return cbbClass->currentIndex() == 0 ? TAccuracyClass::III : TAccuracyClass::IIII;
}

void TWizardModulePage::SetClass(TAccuracyClass c) { cbbClass->setCurrentIndex(c == TAccuracyClass::III ? 0 : 1); }

TVerificationKind TWizardModulePage::Kind() const
{
    // The same rule: only row 0 is Initial.
    return cbbKind->currentIndex() == 0 ? TVerificationKind::Initial : TVerificationKind::InService;
}

QString TWizardModulePage::ProfileName() const { return cbbProfile->currentText(); }

void TWizardModulePage::ListProfiles(const std::vector<std::string>& names)
{
    // clear() also empties the edit text, so the typed name is saved and put back. For example,
    // with A typed and names {B, C}, the list becomes B, C and the box still shows A.
    const QString typed = cbbProfile->currentText();
    cbbProfile->clear();
    for (const std::string& name : names)
        cbbProfile->addItem(QString::fromStdString(name));
    cbbProfile->setEditText(typed);
}

QString TWizardModulePage::Problem()
{
    // The checks run in order and the first fault wins: an empty serial, then an empty operator,
    // each putting focus in its box. After those comes the header's own Check on all five texts,
    // which moves no focus.
    if (edtSerial->text().trimmed().isEmpty()) {
        edtSerial->setFocus();
        return tr("请输入序列号");
    }
    // Who tested is part of the record and the report: never left out.
    if (edtOperator->text().trimmed().isEmpty()) {
        edtOperator->setFocus();
        return tr("请输入操作员姓名：记录和报告都要写明由谁检定");
    }
    TRecordHeader header;
    header.Serial = Serial().toStdString();
    header.Operator = Operator().toStdString();
    header.Station = Station().toStdString();
    header.Maker = Maker().toStdString();
    header.Model = Model().toStdString();
    if (auto fault = header.Check())
        return CalibrationText(*fault);
    // An empty result means the page may be left.
    return {};
}

void TWizardModulePage::ClearSerial() { edtSerial->clear(); }
void TWizardModulePage::FocusSerial() { edtSerial->setFocus(); }

void TWizardModulePage::changeEvent(QEvent* event)
{
    // Labels and the kind rows are set again when the language changes.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWizardPage::changeEvent(event);
}

void TWizardModulePage::keyPressEvent(QKeyEvent* event)
{
    // QLineEdit emits returnPressed and then lets Return pass up to the page. Accepting it here
    // keeps it from reaching the wizard.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWizardPage::keyPressEvent(event);
}

void TWizardModulePage::Retranslate()
{
    lblSerial->setText(tr("序列号"));
    lblOperator->setText(tr("操作员"));
    lblStation->setText(tr("工位"));
    lblMaker->setText(tr("制造商"));
    lblModel->setText(tr("型号"));
    lblProfile->setText(tr("配置"));
    lblClass->setText(tr("准确度等级"));
    lblKind->setText(tr("检定类型"));
    edtSerial->setPlaceholderText(tr("扫描或输入序列号，回车继续"));
    btnLoadProfile->setText(tr("载入配置"));
    btnSaveProfile->setText(tr("保存配置"));
    cbbKind->setItemText(0, tr("首次检定"));
    cbbKind->setItemText(1, tr("使用中检验"));
    btnModuleNext->setText(tr("下一步"));
    // A screen reader names each box by its label, not by its value.
    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{lblSerial, edtSerial}, {lblOperator, edtOperator},
                                       {lblStation, edtStation}, {lblMaker, edtMaker}, {lblModel, edtModel},
                                       {lblProfile, cbbProfile}, {lblClass, cbbClass}, {lblKind, cbbKind}})
        field->setAccessibleName(label->text());
    // An editable combo's focus sits in its line edit, so that line edit gets the label's name
    // too.
    cbbProfile->lineEdit()->setAccessibleName(lblProfile->text());
    lblProfileStatus->setAccessibleName(tr("配置状态"));
}
