// The program's modal boxes behind one small interface, so tests can answer them.
#pragma once

#include <QString>

#include <memory>
#include <optional>

class QWidget;

class IDialogs {
public:
    struct TSaveTarget {
        QString Path;
        bool bRaw = false;  // the raw filter was chosen
    };

    virtual ~IDialogs() = default;
    // A message with the application's (empty) title, no icon and one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A masked one-line input with this caption and an empty prompt; nothing on Cancel.
    virtual std::optional<QString> InputPassword(const QString& caption) = 0;
    // A file to write, starting at suggested; the empty text on Cancel.
    virtual QString SaveFileName(const QString& caption, const QString& suggested, const QString& filter) = 0;

    // The boxes below sit over parent, which the caller names as it may not
    // be the window the boxes were made for.

    // A file to write, starting at suggested, as textFilter or, unless
    // rawFilter is empty, as rawFilter; nothing on Cancel.
    virtual std::optional<TSaveTarget> AskSaveTarget(QWidget* parent, const QString& caption, const QString& suggested,
                                                     const QString& textFilter, const QString& rawFilter) = 0;
    // ShowMessage's box over parent, a window of its own such as the wizard.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // A question with the application's title and Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    // As AskYesNo with No the default, for a step that is hard to take back.
    virtual bool AskYesNoDefaultNo(QWidget* parent, const QString& text) { return AskYesNo(parent, text); }
    // A warning with the application's title and one OK button.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// The real boxes, owned by parent's window.
std::unique_ptr<IDialogs> CreateStdDialogs(QWidget* parent);

constexpr int PasswordMaxLength = 255;
