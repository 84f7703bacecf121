/*
 * Starts module-sim as a child, takes its port from the first line it prints, and drives it
 * through commands on its standard input. When verbose, its standard error log is parsed into the
 * frames it received. FLog keeps everything read so far, so each Frames call parses the whole log
 * again.
 */
#include "ModuleSim.h"

TModuleSim::TModuleSim(const QStringList& args)
{
    bVerbose = args.contains(QStringLiteral("-v")) || args.contains(QStringLiteral("--verbose"));
    FProc.setProcessChannelMode(bVerbose ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    FProc.start(QStringLiteral(MODULE_SIM), args);
    // When it does not start or prints nothing within 5 s, Port stays empty and IsValid is false.
    if (FProc.waitForStarted(5000) && FProc.waitForReadyRead(5000))
        Port = QString::fromLocal8Bit(FProc.readLine().trimmed());
}

TModuleSim::~TModuleSim()
{
    // Asks the simulator to quit and closes its input; if it has not exited within 5 s it is
    // killed.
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

QList<QByteArray> TModuleSim::Frames()
{
    if (bVerbose)
        FLog += FProc.readAllStandardError();
    // "module-sim: rx 01 27 98 3A 00 00 84 -> applied"
    QList<QByteArray> frames;
    for (const QByteArray& line : FLog.split('\n')) {
        const int at = line.indexOf("module-sim: rx ");
        const int end = line.indexOf("->");
        if (at < 0 || end < 0 || line.contains("rx junk"))
            continue;
        // The hex starts just past the marker (sizeof counts the closing NUL, hence the -1) and
        // ends at the arrow; the sample line gives seven bytes. Lines with "rx junk" are skipped.
        const int from = at + int(sizeof "module-sim: rx ") - 1;
        frames << QByteArray::fromHex(line.mid(from, end - from).simplified().replace(' ', QByteArray()));
    }
    return frames;
}

int TModuleSim::FramesWithCode(unsigned char code)
{
    int n = 0;
    for (const QByteArray& frame : Frames())
        n += frame.size() > 1 && static_cast<unsigned char>(frame[1]) == code ? 1 : 0;
    return n;
}
