#include "WizardModulePage.h"

#include "WizardControls.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace scales;

TWizardModulePage::TWizardModulePage(QWidget* parent)
    : QWizardPage(parent),
      lblSerial(Named<QLabel>(this, "lblSerial")),
      edtSerial(Named<QLineEdit>(this, "edtSerial")),
      lblOperator(Named<QLabel>(this, "lblOperator")),
      edtOperator(Named<QLineEdit>(this, "edtOperator")),
      lblStation(Named<QLabel>(this, "lblStation")),
      edtStation(Named<QLineEdit>(this, "edtStation")),
      lblProfile(Named<QLabel>(this, "lblProfile")),
      cbbProfile(Named<QComboBox>(this, "cbbProfile")),
      btnLoadProfile(Named<QPushButton>(this, "btnLoadProfile")),
      btnSaveProfile(Named<QPushButton>(this, "btnSaveProfile")),
      lblClass(Named<QLabel>(this, "lblClass")),
      cbbClass(Named<QComboBox>(this, "cbbClass")),
      lblKind(Named<QLabel>(this, "lblKind")),
      cbbKind(Named<QComboBox>(this, "cbbKind")),
      btnModuleNext(Named<QPushButton>(this, "btnModuleNext"))
{
    setObjectName(QStringLiteral("pageModule"));
    cbbProfile->setEditable(true);
    cbbProfile->setInsertPolicy(QComboBox::NoInsert);
    cbbClass->addItems({QStringLiteral("III"), QStringLiteral("IIII")});
    cbbKind->addItems({QString(), QString()});

    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(cbbProfile, 1);
    profileRow->addWidget(btnLoadProfile);
    profileRow->addWidget(btnSaveProfile);
    auto* form = new QFormLayout;
    form->addRow(lblSerial, edtSerial);
    form->addRow(lblOperator, edtOperator);
    form->addRow(lblStation, edtStation);
    form->addRow(lblProfile, profileRow);
    form->addRow(lblClass, cbbClass);
    form->addRow(lblKind, cbbKind);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(btnModuleNext, 0, Qt::AlignRight);

    for (QLineEdit* e : {edtSerial, edtOperator, edtStation})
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

TAccuracyClass TWizardModulePage::Class() const
{
    return cbbClass->currentIndex() == 0 ? TAccuracyClass::III : TAccuracyClass::IIII;
}

void TWizardModulePage::SetClass(TAccuracyClass c) { cbbClass->setCurrentIndex(c == TAccuracyClass::III ? 0 : 1); }

TVerificationKind TWizardModulePage::Kind() const
{
    return cbbKind->currentIndex() == 0 ? TVerificationKind::Initial : TVerificationKind::InService;
}

QString TWizardModulePage::ProfileName() const { return cbbProfile->currentText(); }

void TWizardModulePage::ListProfiles(const std::vector<std::string>& names)
{
    const QString typed = cbbProfile->currentText();
    cbbProfile->clear();
    for (const std::string& name : names)
        cbbProfile->addItem(QString::fromStdString(name));
    cbbProfile->setEditText(typed);
}

void TWizardModulePage::ClearSerial() { edtSerial->clear(); }
void TWizardModulePage::FocusSerial() { edtSerial->setFocus(); }

void TWizardModulePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWizardPage::changeEvent(event);
}

void TWizardModulePage::Retranslate()
{
    lblSerial->setText(tr("序列号"));
    lblOperator->setText(tr("操作员"));
    lblStation->setText(tr("工位"));
    lblProfile->setText(tr("配置"));
    lblClass->setText(tr("准确度等级"));
    lblKind->setText(tr("检定类型"));
    edtSerial->setPlaceholderText(tr("扫描或输入序列号，回车继续"));
    btnLoadProfile->setText(tr("载入配置"));
    btnSaveProfile->setText(tr("保存配置"));
    cbbKind->setItemText(0, tr("首次检定"));
    cbbKind->setItemText(1, tr("使用中检验"));
    btnModuleNext->setText(tr("下一步"));
}
