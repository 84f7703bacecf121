// One running module-sim for the wizard tests; its port under a fixed
// name, so a plug after a drop comes back where the window looks.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class TModuleSim {
public:
    TModuleSim(const QStringList& options, const QString& link);
    ~TModuleSim();

    // One line of the simulator's commands ("load 7500", "drop", "plug").
    void Command(const QString& line);

    QString Port;  // empty when it did not start

private:
    QProcess FProc;
};
