/*
 * Reads what the program writes each time the master side turns readable, cuts it into requests
 * and replies to each one through Answer. A request that has only partly arrived waits in FPending
 * until the rest comes, while Received already holds every byte.
 */
#include "AnsweringModule.h"

#include "CommandFrame.h"

TAnsweringModule::TAnsweringModule() : FNotifier(FPty.MasterFd(), QSocketNotifier::Read)
{
    // Without a valid pty the notifier stays off, so ReadRequests never runs.
    FNotifier.setEnabled(FPty.IsValid());
    QObject::connect(&FNotifier, &QSocketNotifier::activated, [this] { ReadRequests(); });
}

void TAnsweringModule::ReadRequests()
{
    const QByteArray bytes = FPty.ReadAvailable();
    Received += bytes;
    FPending += bytes;
    const char frameLead = char(scales::FrameLead);
    const char legacyLead = char(scales::LegacyWeightRequest[0]);
    const qsizetype legacySize = qsizetype(scales::LegacyWeightRequest.size());
    for (;;) {
        qsizetype size = 0;
        // A frame or legacy request is taken only once it is whole; a byte that starts neither is
        // dropped as noise, one byte per pass.
        if (FPending.startsWith(frameLead) && FPending.size() >= scales::FrameSize)
            size = scales::FrameSize;
        else if (FPending.startsWith(legacyLead) && FPending.size() >= legacySize)
            size = legacySize;
        else if (!FPending.isEmpty() && !FPending.startsWith(frameLead) && !FPending.startsWith(legacyLead))
            size = 1;  // noise
        if (size == 0)
            break;
        const QByteArray request = FPending.left(size);
        FPending.remove(0, size);
        // Dropped noise is neither listed in Requests nor answered.
        if (size == 1)
            continue;
        Requests.append(request);
        const QByteArray answer = Answer(request);
        if (!answer.isEmpty())
            Send(answer);
    }
}
