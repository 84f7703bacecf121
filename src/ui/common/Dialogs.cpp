#include "Dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

namespace {

class TStdDialogs final : public IDialogs {
public:
    explicit TStdDialogs(QWidget* parent) : FParent(parent) {}

    void ShowMessage(const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                        FParent);
        box.exec();
    }

    std::optional<QString> InputPassword(const QString& caption) override
    {
        QInputDialog dialog(FParent);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(QString());
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setTextValue(QString());
        // QInputDialog has no length limit of its own; its one line edit exists
        // once the echo mode is set.
        if (auto* edit = dialog.findChild<QLineEdit*>())
            edit->setMaxLength(PasswordMaxLength);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    QString SaveFileName(const QString& caption, const QString& suggested, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(FParent, caption, suggested, filter);
    }

private:
    QPointer<QWidget> FParent;
};

}  // namespace

std::unique_ptr<IDialogs> CreateStdDialogs(QWidget* parent)
{
    return std::make_unique<TStdDialogs>(parent);
}
