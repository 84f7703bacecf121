// scales-cli as a script runs it: a copy of the program in a station folder
// of its own (iap.ini beside it, its own configuration folder), started as a
// process while the test's event loop runs, so that a module played on a
// pseudo-terminal in the test answers it; and module-sim as a process.
#pragma once

#include "ModuleSim.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

struct TCliResult {
    bool bFinished = false;
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;

    QList<QByteArray> OutLines() const;  // without the line feeds; no empty last one
    QString ErrText() const { return QString::fromUtf8(Err); }
};

class TCliStation {
public:
    TCliStation();  // copies the program; see IsValid()
    bool IsValid() const { return FValid; }

    QString BinDir() const { return FDir.filePath(QStringLiteral("bin")); }
    QString Program() const { return BinDir() + QStringLiteral("/scales-cli"); }
    QString ConfigDir() const { return FDir.filePath(QStringLiteral("config")); }
    QString FilePath(const QString& name) const { return FDir.filePath(name); }

    // iap.ini beside the program; empty text removes it.
    bool WriteSettings(const QByteArray& text) const;
    // $XDG_CONFIG_HOME/quorvane-scales/profiles/<name>.ini
    bool WriteProfile(const QString& name, const QByteArray& text) const;

    // The locale and the station's folders; nothing of the caller's own.
    QProcessEnvironment Environment(const QString& locale = QStringLiteral("C")) const;

    // Prepared, not started: for a test that talks to the process meanwhile.
    std::unique_ptr<QProcess> Process(const QStringList& args, const QString& locale = QStringLiteral("C")) const;
    // Runs to its end (or the time-out), the event loop running meanwhile.
    TCliResult Run(const QStringList& args, const QString& locale = QStringLiteral("C"), int timeoutMs = 30000) const;

private:
    QTemporaryDir FDir;
    bool FValid = false;
};

// Waits for the process to end, the event loop running; the result.
TCliResult Finish(QProcess& process, int timeoutMs = 30000);

// A file that is not what a program asked for: "fifo", "device" (a link to
// /dev/zero), "folder", or "large" (large's bytes, mode 0600). True when made.
bool MakeOddFile(const QString& path, const QString& kind, const QByteArray& large);

// The frame's bytes from "01 22 00 00 00 00 23".
QByteArray Hex(const char* spaced);
