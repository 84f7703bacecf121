/*
 * Builds the window under test with recording boxes for it and for the trend window, a counting
 * sound, and the port list and clock the test set, and frees the global link object afterwards.
 * Records, Ports and Clock must be set before Create; FreeLink stops the port before releasing the
 * object.
 */
#include "WindowFixture.h"

#include "TestRunner.h"
#include "WidgetsTestApplication.h"

SCALES_TEST_APPLICATION(TWidgetsTestApplication);

TfrmMain* TWindowFixture::Create(IShell* shell, bool realDialogs)
{
    TFormEnv env;
    // The lambda reads Ports on each call, so a test that edits Ports after Create sees the change
    // on the next port listing.
    env.PortSource = [this] { return Ports; };
    env.Clock = Clock;
    // The link object holding the sound is freed before the count.
    env.SoundFactory = [beeps = Beeps] { return std::make_unique<TCountingSound>(*beeps); };
    Dialogs = nullptr;
    if (!realDialogs) {
        auto dialogs = std::make_unique<TRecordingDialogs>();
        Dialogs = dialogs.get();
        env.Dialogs = std::move(dialogs);
    }
    auto trendDialogs = std::make_unique<TRecordingDialogs>();
    TrendDialogs = trendDialogs.get();
    env.TrendDialogs = std::move(trendDialogs);
    Window = std::make_unique<TfrmMain>(shell, std::move(env));
    return Window.get();
}

void TWindowFixture::FreeLink()
{
    if (CommThread) {
        CommThread->StopComm();
        CommThread.reset();
    }
}

// For example "A" gives {"A", "/dev/ttyA", "adapter A"}.
std::vector<TPortEntry> NamedPorts(const QStringList& names)
{
    std::vector<TPortEntry> out;
    for (const QString& n : names)
        out.push_back({n, "/dev/tty" + n, "adapter " + n});
    return out;
}
