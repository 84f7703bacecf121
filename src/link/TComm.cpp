#include "TComm.h"

#include "Exceptions.h"
#include "OpenFailure.h"
#include "PortMap.h"
#include "PortWorker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QSemaphore>

#include <utility>

static_assert(TComm::ReceiveChunkMax == TPortWorker::ReceiveChunkMax);

TComm::TComm(QObject* parent) : QObject(parent)
{
    // The worker wakes this thread once for whatever it queues until the
    // queue has been drained. The wake goes to this object: Qt drops it with
    // the object, and the port is closed before that.
    FWorker = new TPortWorker([this] { QMetaObject::invokeMethod(this, [this] { Drain(); }, Qt::QueuedConnection); });
    FWorker->moveToThread(&FThread);
    connect(&FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread.setObjectName(QStringLiteral("serial port"));
    FThread.start();
}

TComm::~TComm()
{
    OnReceiveData = nullptr;
    OnDeviceLost = nullptr;
    StopComm();
    FThread.quit();
    FThread.wait();
}

// Poked after the call is queued: the port thread may be waiting on the line
// rather than on its event loop.
template <class F>
void TComm::OnPortThread(F&& f)
{
    QSemaphore done;
    QMetaObject::invokeMethod(
        FWorker,
        [&] {
            f();
            done.release();
        },
        Qt::QueuedConnection);
    FWorker->Poke();
    done.acquire();
}

void TComm::StartComm()
{
    if (FOpen)
        throw ECommsError(QCoreApplication::translate("TComm", "此串口已经打开"));
    OpenDevice(CommName.isEmpty() ? QString() : PortLocation(CommName));
    FOpen = true;
}

void TComm::Reopen(const QString& location)
{
    if (!FOpen || !FLost)
        return;
    OpenDevice(location);
}

TPortSettings TComm::Settings() const
{
    TPortSettings s;
    s.BaudRate = BaudRate;
    s.bXonXoff = Inx_XonXoffFlow || Outx_XonXoffFlow;
    s.bDtr = DtrControl == DtrEnable;
    s.bRts = RtsControl == RtsEnable;
    s.ReadIntervalTimeout = ReadIntervalTimeout;
    return s;
}

// Opens are quick: this thread waits for the port thread's result, so a
// failure is thrown here, with the cause looked up as before.
void TComm::OpenDevice(const QString& location)
{
    const TPortSettings settings = Settings();
    TPortOpen opened;
    OnPortThread([&] { opened = FWorker->Open(location, settings); });
    FLocation = opened.Location;
    if (!opened.bOpen) {
        TOpenFailure failure = ProbeOpenFailure(location);
        if (failure.Cause == TOpenCause::Other && failure.SystemText.isEmpty())
            failure.SystemText = opened.SystemText;
        const QString cause = OpenFailureLine(failure);
        QString message = QCoreApplication::translate("TComm", "打开串口出错\r\n此串口不存在或被占用");
        if (!cause.isEmpty())
            message += QStringLiteral("\r\n") + cause;
        throw ECommsError(message, cause);
    }
    FLost = false;
}

void TComm::StopComm()
{
    if (!FOpen)
        return;
    FOpen = false;
    FLost = false;
    // Closed there first, so that nothing more is queued; then what is
    // queued goes unseen.
    OnPortThread([this] { FWorker->Close(); });
    FWorker->Discard();
}

bool TComm::WriteCommData(const std::uint8_t* data, std::uint16_t size)
{
    if (!FOpen || FLost || size == 0 || data == nullptr)
        return false;
    // Queued, in order, to the port thread: the window never waits for the line.
    QMetaObject::invokeMethod(
        FWorker, [worker = FWorker, bytes = QByteArray(reinterpret_cast<const char*>(data), size)] {
            worker->Write(bytes);
        },
        Qt::QueuedConnection);
    FWorker->Poke();
    return true;
}

void TComm::Drain()
{
    // One event at a time: a handler that runs an event loop of its own
    // takes the next ones there, still in order. It may also close the port,
    // which empties the queue, or destroy this component.
    const QPointer<TComm> alive(this);
    FDrainAgain = false;
    bool bDelivered = false;
    while (alive && FOpen) {
        bool bMore = false;
        std::optional<TPortEvent> event = FWorker->Take(bMore);
        if (!event)
            break;
        bDelivered = true;
        // The worker wakes this thread only for an empty queue. What waits
        // behind this event must still reach an event loop its handler runs.
        if (bMore && !FDrainAgain) {
            FDrainAgain = true;
            QMetaObject::invokeMethod(this, [this] { Drain(); }, Qt::QueuedConnection);
        }
        if (event->bLost) {
            FLost = true;
            if (OnDeviceLost)
                Guarded([this] { OnDeviceLost(this); });
        } else if (OnReceiveData) {
            Guarded([&] {
                OnReceiveData(this, reinterpret_cast<const std::uint8_t*>(event->Chunk.constData()),
                              static_cast<std::uint16_t>(event->Chunk.size()));
            });
        }
    }
    // What the chunks changed on screen is drawn in this wake-up. Left to the
    // next turn of the loop, the requests made meanwhile (a log scrolled on
    // the display's side) would go to the display in a write of their own
    // before the drawing's, and wake it twice for every record.
    if (bDelivered)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}
