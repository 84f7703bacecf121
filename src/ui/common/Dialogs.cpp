/*
 * Puts IDialogs on Qt's standard modal boxes through TStdDialogs, which keeps the window it was
 * made for. The boxes without a parent argument sit over that window, and the ones that take a
 * parent use the caller's widget. ShowMessage falls back to the stored window when parent is null.
 * Each method returns only once its box has closed.
 */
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

    void ShowMessage(const QString& text) override { ShowMessage(FParent, text); }

    void ShowMessage(QWidget* parent, const QString& text) override
    {
        // A null parent falls back to the stored window; data() is null once that window is gone,
        // and the box then has no parent.
        QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                        parent ? parent : FParent.data());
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
        // Cancel gives nullopt, so an empty password that was typed and accepted stays distinct
        // from no answer.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    QString SaveFileName(const QString& caption, const QString& suggested, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(FParent, caption, suggested, filter);
    }

    std::optional<TSaveTarget> AskSaveTarget(QWidget* parent, const QString& caption, const QString& suggested,
                                             const QString& textFilter, const QString& rawFilter) override
    {
        // An empty rawFilter offers only the text filter. Example: "Text (*.txt)" and "Raw
        // (*.bin)" are joined as "Text (*.txt);;Raw (*.bin)", and bRaw is true only when the
        // dialog reports the second filter as selected.
        const bool bAllowRaw = !rawFilter.isEmpty();
        // Preselects the text filter; the dialog writes the filter it ends on back into this
        // string.
        QString selected = textFilter;
        const QString path = QFileDialog::getSaveFileName(parent, caption, suggested,
                                                          bAllowRaw ? textFilter + ";;" + rawFilter : textFilter,
                                                          &selected);
        if (path.isEmpty())
            return std::nullopt;
        return TSaveTarget{path, bAllowRaw && selected == rawFilter};
    }

    bool AskYesNo(QWidget* parent, const QString& text) override
    {
        return QMessageBox::question(parent, QGuiApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }

    bool AskYesNoDefaultNo(QWidget* parent, const QString& text) override
    {
        return QMessageBox::question(parent, QGuiApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }

    void ShowError(QWidget* parent, const QString& text) override
    {
        QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), text);
    }

private:
    // QPointer, so that a destroyed window reads as null instead of dangling.
    QPointer<QWidget> FParent;
};

}  // namespace

std::unique_ptr<IDialogs> CreateStdDialogs(QWidget* parent)
{
    return std::make_unique<TStdDialogs>(parent);
}
