#include "ModuleSim.h"

TModuleSim::TModuleSim(const QStringList& args)
{
    FProc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProc.start(QStringLiteral(MODULE_SIM), args);
    if (FProc.waitForStarted(5000) && FProc.waitForReadyRead(5000))
        Port = QString::fromLocal8Bit(FProc.readLine().trimmed());
}

TModuleSim::~TModuleSim()
{
    FProc.write("quit\n");
    FProc.closeWriteChannel();
    if (!FProc.waitForFinished(5000))
        FProc.kill();
}

void TModuleSim::Command(const QString& line)
{
    FProc.write(line.toUtf8() + '\n');
    FProc.waitForBytesWritten(2000);
}
