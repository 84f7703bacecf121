#include "uCommThread.h"

#include <QMetaObject>
#include <QPointer>

#include <chrono>

TCommThread* CommThread = nullptr;

namespace {
constexpr auto MonitorPeriod = std::chrono::milliseconds(100);
}

QString WeightCaption(char16_t status, std::int32_t weight)
{
    if (status == 0)
        return QString();
    return QChar(status) + QString::number(weight);
}

TCommThread::TCommThread(ICommView* view, std::unique_ptr<IInfoSound> sound)
    : FView(view), FSound(sound ? std::move(sound) : CreateInfoSound()), FGui(std::make_unique<QObject>())
{
    Com = std::make_unique<TComm>();
    Com->OnReceiveData = [this](TComm* sender, const std::uint8_t* buffer, std::uint16_t length) {
        CommReceiveData(sender, buffer, length);
    };
    Com->Inx_XonXoffFlow = false;
    Com->Outx_XonXoffFlow = false;
    Com->ReadIntervalTimeout = 5;
    Com->DtrControl = DtrDisable;
    Com->RtsControl = RtsDisable;
    Parser.WtCount = 0;
    Parser.bStable = false;
    bLastStable = false;
    ComActive = false;
    LastWeightStatus = 1;
    LastWeight = 100000000;
    FThread = std::thread([this] { Execute(); });
}

TCommThread::~TCommThread()
{
    Terminate();
    // FGui goes before the object's state: steps still queued to it are
    // dropped with it.
    FGui.reset();
}

void TCommThread::StartComm(const QString& commName, std::int32_t baudrate)
{
    Com->CommName = commName;
    Com->BaudRate = baudrate;
    Com->StartComm();
    ComActive = true;
}

void TCommThread::StopComm()
{
    Com->StopComm();
    ComActive = false;
}

bool TCommThread::WriteCommData(const std::uint8_t* pDataToWrite, std::uint16_t dwSizeofDataToWrite)
{
    SetRespond(scales::rspNone);
    return Com->WriteCommData(pDataToWrite, dwSizeofDataToWrite);
}

void TCommThread::CommReceiveData(TComm* /*sender*/, const std::uint8_t* buffer, std::uint16_t bufferLength)
{
    Parser.Parse(buffer, bufferLength);
    if (FView && FView->DebugChecked())
        FView->ShowBuffer(buffer, bufferLength, FView->RecHexChecked());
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
        lock.unlock();
        const char16_t status = Parser.WeightStatus.load();
        const std::int32_t weight = Parser.Weight.load();
        const bool stable = Parser.bStable.load();

        if (status != LastWeightStatus || weight != LastWeight) {
            if (!SynchronizeShowWeight(status, weight))
                break;
            LastWeightStatus = status;
            LastWeight = weight;
        }
        if (stable && !bLastStable)
            FSound->Play();
        bLastStable = stable;

        lock.lock();
        FWake.wait_for(lock, MonitorPeriod, [this] { return FTerminated; });
    }
}

bool TCommThread::SynchronizeShowWeight(char16_t status, std::int32_t weight)
{
    std::unique_lock lock(FLock);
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
