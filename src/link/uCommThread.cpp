#include "uCommThread.h"

#include "Exceptions.h"
#include "OpenFailure.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

std::unique_ptr<TCommThread> CommThread;

namespace {
// Readings are shown at most once a period on average. One that comes
// within the slack before its turn is shown at once: records a period apart
// arrive a little early as often as late, and each early one would otherwise
// wait for a showing of its own.
constexpr auto MonitorPeriod = std::chrono::milliseconds(100);
constexpr auto MonitorSlack = std::chrono::milliseconds(30);
}

TCommThread::TCommThread(ICommView* view, std::unique_ptr<IInfoSound> sound)
    : FCom(std::make_unique<TComm>()),
      FView(view),
      FSound(sound ? std::move(sound) : CreateInfoSound()),
      FGui(std::make_unique<QObject>())
{
    FCom->OnReceiveData = [this](TComm* sender, const std::uint8_t* buffer, std::uint16_t length) {
        CommReceiveData(sender, buffer, length);
    };
    FCom->OnDeviceLost = [this](TComm*) { DeviceLost(); };
    FDevices = [] { return SerialDevices(); };
    FReopenTimer = std::make_unique<QTimer>();
    FReopenTimer->setInterval(ReopenPollMs);
    QObject::connect(FReopenTimer.get(), &QTimer::timeout, FReopenTimer.get(), [this] { Guarded([this] { TryReopen(); }); });
    FCom->Inx_XonXoffFlow = false;
    FCom->Outx_XonXoffFlow = false;
    FCom->ReadIntervalTimeout = 5;
    FCom->DtrControl = DtrDisable;
    FCom->RtsControl = RtsDisable;
    FThread = std::thread([this] { Execute(); });
}

TCommThread::~TCommThread()
{
    FReopenTimer.reset();
    FCom->OnDeviceLost = nullptr;
    Terminate();
    // FGui goes before the object's state: steps still queued to it are
    // dropped with it.
    FGui.reset();
}

void TCommThread::StartComm(const QString& commName, std::int32_t baudrate)
{
    if (FCom->IsOpen()) {
        FCom->StartComm();  // says it is open already
        return;
    }
    FCom->CommName = commName;
    FCom->BaudRate = baudrate;
    FCom->StartComm();
    FComActive = true;
    FCommName = commName;
    FLastCause.clear();
    // The adapter's identity now, while it is there: once pulled it is no
    // longer listed.
    FAdapter = TSerialDevice{};
    for (const TSerialDevice& d : FDevices()) {
        if (d.Location == FCom->Location() || QFileInfo(d.Location).canonicalFilePath() == FCom->Location()) {
            FAdapter = d;
            break;
        }
    }
    FState = TLineState::Open;
    Tell({TLineState::Open, commName, {}, false});
}

void TCommThread::StopComm()
{
    FReopenTimer->stop();
    FCom->StopComm();
    FComActive = false;
    if (FState == TLineState::Closed)
        return;
    FState = TLineState::Closed;
    Tell({TLineState::Closed, FCommName, {}, false});
}

void TCommThread::DeviceLost()
{
    if (FState != TLineState::Open)
        return;
    FState = TLineState::Lost;
    FLastCause.clear();
    FReopenTimer->start();
    Tell({TLineState::Lost, FCommName, {}, false});
}

QString TCommThread::ReturnedLocation() const
{
    // A known adapter is looked for by its identity under any name, and
    // only there: another adapter now at the old name is another module.
    if (FAdapter.HasIdentity()) {
        for (const TSerialDevice& d : FDevices()) {
            if (d.SameAdapter(FAdapter))
                return d.Location;
        }
        return {};
    }
    // The name as given, a symbolic link followed anew.
    return QFileInfo(PortLocation(FCommName)).canonicalFilePath();
}

void TCommThread::TryReopen()
{
    if (FState != TLineState::Lost)
        return;
    const QString location = ReturnedLocation();
    if (location.isEmpty())
        return;
    try {
        FCom->Reopen(location);
    } catch (const ECommsError& e) {
        // Busy or refused: still waiting, and saying why, once per cause. A
        // device node not yet usable is just not back.
        const QString cause = e.Cause() == OpenFailureLine({TOpenCause::NoDevice}) ? QString() : e.Cause();
        if (cause != FLastCause) {
            FLastCause = cause;
            Tell({TLineState::Lost, FCommName, FLastCause, false});
        }
        return;
    }
    FReopenTimer->stop();
    FState = TLineState::Open;
    FLastCause.clear();
    // Under another name the operator is told which.
    const bool sameName = !FAdapter.HasIdentity() || location == QFileInfo(PortLocation(FCommName)).canonicalFilePath();
    Tell({TLineState::Open, sameName ? FCommName : location, {}, true});
}

void TCommThread::Tell(const TLineEvent& event)
{
    if (FView)
        FView->LineChanged(event);
}

bool TCommThread::WriteCommData(const std::uint8_t* pDataToWrite, std::uint16_t dwSizeofDataToWrite)
{
    SetRespond(scales::rspNone);
    const bool bWritten = FCom->WriteCommData(pDataToWrite, dwSizeofDataToWrite);
    if (bWritten && FView)
        FView->FrameSent(pDataToWrite, dwSizeofDataToWrite);
    return bWritten;
}

void TCommThread::CommReceiveData(TComm* /*sender*/, const std::uint8_t* buffer, std::uint16_t bufferLength)
{
    if (FListeners.empty()) {
        FParser.Parse(buffer, bufferLength);
    } else {
        const auto received = std::chrono::system_clock::now();
        // A copy of the list: listeners may add or remove listeners meanwhile.
        const auto listeners = FListeners;
        FParser.Parse(buffer, bufferLength, [&](const scales::TReading& r) { Notify(listeners, r, received); });
    }
    Publish(FParser.Latest());
    if (FView && FView->DebugChecked())
        FView->ShowBuffer(buffer, bufferLength, FView->RecHexChecked());
}

// A reading that changes what the label shows is shown here, in the wake-up
// that brought it, when the pace allows: handing it to the monitor and back
// would cost three thread switches and a drawing of its own, where here it is
// drawn together with its log line. The monitor shows what the pace held
// back, and plays the beep.
void TCommThread::Publish(const scales::TReading& latest)
{
    {
        std::lock_guard lock(FReadingLock);
        if (latest == FLatest)
            return;
        FLatest = latest;
    }
    bool bShow = false;
    bool bWake = false;
    {
        std::lock_guard lock(FLock);
        if (FTerminated)
            return;
        if (latest.bStable && !FLastStable)
            bWake = FBeepDue = true;
        FLastStable = latest.bStable;
        if (latest.Status != FLastWeightStatus || latest.Weight != FLastWeight) {
            const auto now = std::chrono::steady_clock::now();
            // The monitor's first showing goes first, and none is pending.
            if (FStepPosted > 0 && FStepDone == FStepPosted && now + MonitorSlack >= FNextShow) {
                Shown(latest, now);
                FShowDue = false;
                bShow = true;
            } else if (!FShowDue) {
                bWake = FShowDue = true;
            }
        }
    }
    if (bWake)
        FWake.notify_all();
    if (bShow)
        ShowWeight(latest.Status, latest.Weight);
}

void TCommThread::Shown(const scales::TReading& reading, std::chrono::steady_clock::time_point arrived)
{
    FLastWeightStatus = reading.Status;
    FLastWeight = reading.Weight;
    FNextShow = std::max(FNextShow, arrived) + MonitorPeriod;
}

void TCommThread::Notify(const TListeners& listeners, const scales::TReading& reading,
                         std::chrono::system_clock::time_point received)
{
    for (const auto& [id, listener] : listeners) {
        if (!listener->bRemoved)
            listener->Call(reading, received);
    }
}

std::uint64_t TCommThread::AddReadingListener(TReadingListener listener)
{
    const std::uint64_t id = ++FLastListenerId;
    FListeners.emplace_back(id, std::make_shared<TListener>(TListener{std::move(listener)}));
    return id;
}

void TCommThread::RemoveReadingListener(std::uint64_t id)
{
    const auto it = std::find_if(FListeners.begin(), FListeners.end(), [id](const auto& l) { return l.first == id; });
    if (it == FListeners.end())
        return;
    it->second->bRemoved = true;
    FListeners.erase(it);
}

scales::TReading TCommThread::LatestReading() const
{
    std::lock_guard lock(FReadingLock);
    return FLatest;
}

void TCommThread::InjectReading(const scales::TReading& reading)
{
    Publish(reading);
    if (!FListeners.empty())
        Notify(TListeners(FListeners), reading, std::chrono::system_clock::now());
}

void TCommThread::Terminate()
{
    // The port outlives the window: received chunks are still parsed but no
    // longer reach its log.
    FView = nullptr;
    {
        std::lock_guard lock(FLock);
        FTerminated = true;
    }
    FWake.notify_all();
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
}

void TCommThread::Execute()
{
    WatchWeight();
}

void TCommThread::WatchWeight()
{
    std::unique_lock lock(FLock);
    while (!FTerminated) {
        // A steady weight, or one the GUI thread shows itself, wakes nobody.
        FWake.wait(lock, [this] { return FTerminated || FBeepDue || FShowDue; });
        if (FTerminated)
            break;
        if (FBeepDue) {
            FBeepDue = false;
            lock.unlock();
            FSound->Play();
            lock.lock();
            continue;
        }
        // Held back by the pace: shown when it allows, unless a chunk that
        // came meanwhile showed a reading first.
        FWake.wait_until(lock, FNextShow, [this] { return FTerminated || FBeepDue || !FShowDue; });
        if (FTerminated || !FShowDue || FBeepDue)
            continue;
        FShowDue = false;
        const scales::TReading reading = LatestReading();
        if (reading.Status == FLastWeightStatus && reading.Weight == FLastWeight)
            continue;
        Shown(reading, std::chrono::steady_clock::now());
        // Posted under the same lock: the GUI thread shows nothing newer of
        // its own before this step has run.
        if (!SynchronizeShowWeight(lock, reading.Status, reading.Weight))
            break;
    }
}

bool TCommThread::SynchronizeShowWeight(std::unique_lock<std::mutex>& lock, char16_t status, std::int32_t weight)
{
    if (FTerminated)
        return false;
    const std::uint64_t step = ++FStepPosted;
    lock.unlock();

    QMetaObject::invokeMethod(
        FGui.get(),
        [this, step, status, weight] {
            {
                std::lock_guard guard(FLock);
                if (FTerminated || step != FStepPosted)
                    return;  // withdrawn
            }
            // The window may go away from inside its own handler.
            QPointer<QObject> alive(FGui.get());
            ShowWeight(status, weight);
            if (!alive)
                return;
            {
                std::lock_guard guard(FLock);
                FStepDone = step;
            }
            FWake.notify_all();
        },
        Qt::QueuedConnection);

    lock.lock();
    FWake.wait(lock, [&] { return FTerminated || FStepDone == step; });
    return !FTerminated;
}

void TCommThread::ShowWeight(char16_t status, std::int32_t weight)
{
    if (FView)
        FView->ShowWeight(status, weight);
}
