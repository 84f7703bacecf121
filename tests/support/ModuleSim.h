// A running module-sim and the port it prints. Given `--link PATH`, the port
// stays under that name, so a plug after a drop comes back where the program
// under test looks.
#pragma once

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

    QString Port;  // empty when it did not start

private:
    QProcess FProc;
};
