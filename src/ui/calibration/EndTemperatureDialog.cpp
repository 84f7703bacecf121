/*
 * Asks for the end-of-run temperature in a small dialog. OK runs Take, which parses the box into
 * tenths of a degree and accepts only on success; otherwise it names the text in red and stays
 * open. Skip rejects. AskEndTemperature runs the dialog modally and returns a value only when it
 * was accepted.
 */
#include "EndTemperatureDialog.h"

#include "Temperature.h"
#include "WizardControls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace scales;

TEndTemperatureDialog::TEndTemperatureDialog(QWidget* parent)
    : QDialog(parent),
      lblEndTemp(WrappedLabel(this, "lblEndTemp")),
      edtEndTemp(Named<QLineEdit>(this, "edtEndTemp")),
      lblEndTempProblem(WrappedLabel(this, "lblEndTempProblem")),
      btnEndTempOk(Named<QPushButton>(this, "btnEndTempOk")),
      btnEndTempSkip(Named<QPushButton>(this, "btnEndTempSkip"))
{
    setObjectName(QStringLiteral("dlgEndTemperature"));
    setWindowTitle(tr("结束时温度"));
    lblEndTemp->setText(tr("检定已结束。请输入现在的温度 (°C)："));
    lblEndTemp->setBuddy(edtEndTemp);
    edtEndTemp->setAccessibleName(tr("结束时温度 (°C)"));
    edtEndTemp->setPlaceholderText(tr("例如 21.0"));
    lblEndTempProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    lblEndTempProblem->setAccessibleName(tr("错误"));
    lblEndTempProblem->hide();
    btnEndTempOk->setText(tr("确定"));
    btnEndTempOk->setDefault(true);
    btnEndTempSkip->setText(tr("不填"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnEndTempOk);
    buttons->addWidget(btnEndTempSkip);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblEndTemp);
    layout->addWidget(edtEndTemp);
    layout->addWidget(lblEndTempProblem);
    layout->addLayout(buttons);
    connect(btnEndTempOk, &QPushButton::clicked, this, &TEndTemperatureDialog::Take);
    connect(btnEndTempSkip, &QPushButton::clicked, this, &QDialog::reject);
}

void TEndTemperatureDialog::Take()
{
    // The UTF-8 bytes must live in a named array, because the string_view handed to the parser
    // points into them.
    const QByteArray text = edtEndTemp->text().toUtf8();
    FValue = ParseDeciCelsius(std::string_view(text.constData(), std::size_t(text.size())));
    // A failed parse leaves FValue empty, so an earlier good value never survives a later bad
    // text.
    if (FValue) {
        accept();
        return;
    }
    lblEndTempProblem->setText(tr("“%1”不是 -100 到 100 之间、至多一位小数的摄氏度数").arg(edtEndTemp->text()));
    lblEndTempProblem->show();
}

std::optional<std::int32_t> AskEndTemperature(QWidget* parent)
{
    TEndTemperatureDialog dialog(parent);
    // Skip or closing the box returns none, even if the box holds a valid number.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Value();
}
