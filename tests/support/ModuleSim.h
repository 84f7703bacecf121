// A running module-sim and the port it prints. Given `--link PATH`, the port
// stays under that name, so a plug after a drop comes back where the program
// under test looks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class TModuleSim {
public:
    explicit TModuleSim(const QStringList& args = {});
    ~TModuleSim();
    bool IsValid() const { return !Port.isEmpty(); }
    // One line of the simulator's commands on its standard input ("load 7500", "drop", "plug").
    void Command(const QString& line);
    // Given `--verbose`: every frame the simulator received so far, as
    // bytes, in order; otherwise nothing (its log goes to the test's stderr).
    QList<QByteArray> Frames();
    // Of Frames(), those with this command code.
    int FramesWithCode(unsigned char code);

    QString Port;  // empty when it did not start

private:
    QProcess FProc;
    bool bVerbose = false;
    QByteArray FLog;  // its standard error, while verbose
};
