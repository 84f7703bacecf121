// Stand-ins for what the program's parts get from outside: the sound, the
// modal boxes, the application shell and the top-level error box.
#pragma once

#include "Dialogs.h"
#include "SoundFakes.h"
#include "PortMap.h"
#include "Shell.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct TFormEnv;

// Notes what the boxes would show and answers the password dialog from a
// list, both save dialogs with SavePath and each question with bYes.
class TRecordingDialogs final : public IDialogs {
public:
    QStringList Messages;
    QStringList Captions;                     // of each password dialog
    QList<std::optional<QString>> Passwords;  // answers in turn; none left is Cancel
    std::function<void(const QString&)> OnMessage;
    QString SavePath;       // the save dialogs' answer; empty: Cancel
    QStringList Suggestions;  // what each save dialog offered first
    bool bSaveRaw = false;  // the raw form chosen, where it is offered
    QStringList Questions;
    bool bYes = false;      // the questions' answer
    QList<QWidget*> Parents;  // of each message and question that names one, in turn
    QStringList Errors;

    void ShowMessage(const QString& text) override;
    // Noted in Messages too, its parent in Parents and MessageParents.
    void ShowMessage(QWidget* parent, const QString& text) override;
    QList<QWidget*> MessageParents;  // of each message shown over a window
    std::optional<QString> InputPassword(const QString& caption) override;
    QString SaveFileName(const QString& caption, const QString& suggested, const QString& filter) override;
    std::optional<TSaveTarget> AskSaveTarget(QWidget* parent, const QString& caption, const QString& suggested,
                                             const QString& textFilter, const QString& rawFilter) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
};

// Stands in for the application shell and notes each call, with what the
// caller looked like at that moment.
class TRecordingShell final : public IShell {
public:
    TStartupSettings Settings;  // what ReadSettings gives
    QString ReadError;          // set: ReadSettings throws it
    QString LoadError;          // set: LoadLanguageModule throws it
    bool ThrowOnWrite = false;  // WriteCommSettings throws "Unable to write to <path>", as the shell does
    bool ModuleFound = false;   // LoadLanguageModule's answer

    // "ReadSettings <path>", "WriteCommSettings <path> <com> <baud>",
    // "LoadLanguageModule <locale>", "ReloadAllForms"; each followed by what
    // Snapshot says then, after a space, unless it says nothing.
    QStringList Calls;
    std::function<QString(const QString& call)> Snapshot;
    struct TWrite {
        QString Path, Com, BaudRate;
    };
    std::vector<TWrite> Writes;

    TStartupSettings ReadSettings(const QString& iniPath) override;
    void WriteCommSettings(const QString& iniPath, const QString& com, const QString& baudRate) override;
    bool LoadLanguageModule(std::uint32_t localeId) override;
    void ReloadAllForms() override;

private:
    void Note(const QString& call, const QString& arguments);
};

// What reached the top-level error box, once installed as the handler, as
// the box words it.
struct TErrorLog {
    QStringList Messages;
    void Install();
};

// A window's surroundings without devices: these ports, a silent sound and
// boxes that answer nothing.
TFormEnv TestFormEnv(std::vector<TPortEntry> ports = {});
