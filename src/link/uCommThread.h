// The link object: owns the serial port, routes received bytes into the reply
// parser and the log, publishes the readings, and runs the weight monitor on
// its own thread.
#pragma once

#include "InfoSound.h"
#include "PortMap.h"
#include "ReplyParser.h"
#include "TComm.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The line as the link object sees it. Open: the device is there. Lost:
// the operator opened it, the device went away, and the link polls for its
// return. Closed: the operator closed it, or never opened it.
enum class TLineState { Closed, Open, Lost };

struct TLineEvent {
    TLineState State = TLineState::Closed;
    QString PortName;      // Open, Lost: the name opened or waited for
    QString Cause;         // Lost: why the last reopen failed; empty when the device is simply absent
    bool bReturned = false;  // Open: reopened by itself after a loss
};

// What the link object needs of the window; the window implements it.
class ICommView {
public:
    virtual ~ICommView() = default;
    virtual bool DebugChecked() const = 0;   // chkDebug
    virtual bool RecHexChecked() const = 0;  // chkRecHex
    virtual void ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex) = 0;
    virtual void ShowWeight(char16_t status, std::int32_t weight) = 0;  // GUI thread
    // Every change of the line's state, and each failed reopen with a new
    // cause; GUI thread, at once.
    virtual void LineChanged(const TLineEvent& /*event*/) {}
    // A frame written to the port, as written; GUI thread.
    virtual void FrameSent(const std::uint8_t* /*data*/, std::uint16_t /*n*/) {}
};

class TCommThread {
public:
    // Called on the GUI thread for each reading decoded, with its chunk's receive time.
    using TReadingListener =
        std::function<void(const scales::TReading&, std::chrono::system_clock::time_point received)>;

    // Starts the monitor at once. The thread that constructs the object is
    // the GUI thread: received data and display steps are delivered there.
    // Without a sound, CreateInfoSound() is used. view must live until
    // Terminate().
    TCommThread(ICommView* view, std::unique_ptr<IInfoSound> sound = nullptr);
    ~TCommThread();  // terminates the monitor; closes a port still open

    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    // How often a lost port is looked for.
    static constexpr int ReopenPollMs = 500;
    using TDeviceSource = std::function<std::vector<TSerialDevice>()>;

    void StartComm(const QString& commName, std::int32_t baudrate);  // throws ECommsError
    // Closes for good: also ends the wait for a lost port.
    void StopComm();
    TLineState LineState() const { return FState; }
    // Where a USB adapter's identity and its new name are looked up; SerialDevices by default.
    void SetDeviceSource(TDeviceSource source) { FDevices = std::move(source); }
    // The device last opened, as the system listed it at the open (a USB
    // adapter's identity included); empty fields for a device not listed,
    // such as a pseudo-terminal. Kept while the line is lost.
    const TSerialDevice& Adapter() const { return FAdapter; }
    bool WriteCommData(const std::uint8_t* pDataToWrite, std::uint16_t dwSizeofDataToWrite);
    void CommReceiveData(TComm* sender, const std::uint8_t* buffer, std::uint16_t bufferLength);

    // Asks the monitor to stop, withdraws a display step not yet run, and
    // waits for the thread to end; from then on nothing reaches the view.
    // Safe to call twice; call it on the GUI thread before the view goes away.
    void Terminate();

    std::int32_t Respond() const { return FParser.Respond(); }
    void SetRespond(std::int32_t v) { FParser.SetRespond(v); }

    // GUI thread only; a listener may remove itself or others while called.
    std::uint64_t AddReadingListener(TReadingListener listener);  // returns an id
    void RemoveReadingListener(std::uint64_t id);
    scales::TReading LatestReading() const;  // any thread

    // Test hook: a reading as if decoded now, for the monitor and the listeners.
    void InjectReading(const scales::TReading& reading);

    TComm& Com() { return *FCom; }
    const TComm& Com() const { return *FCom; }
    // Open from a successful StartComm until StopComm, also after the device was lost.
    bool ComActive() const { return FComActive; }
    // Test hooks: one reopen attempt now, as the poll makes it; another poll period.
    void PollReopen() { TryReopen(); }
    void SetReopenPollMs(int ms) { FReopenTimer->setInterval(ms); }

private:
    struct TListener {
        TReadingListener Call;
        bool bRemoved = false;
    };

    void Publish(const scales::TReading& latest);
    void DeviceLost();
    void TryReopen();
    // Where the lost port is now, or empty while it is not back.
    QString ReturnedLocation() const;
    void Tell(const TLineEvent& event);
    using TListeners = std::vector<std::pair<std::uint64_t, std::shared_ptr<TListener>>>;
    void Notify(const TListeners& listeners, const scales::TReading& reading,
                std::chrono::system_clock::time_point received);
    void Execute();
    void WatchWeight();
    // Under FLock: the reading is now the one shown; the next showing is
    // due a period after it arrived, or after the one due, whichever is later.
    void Shown(const scales::TReading& reading, std::chrono::steady_clock::time_point arrived);
    // Hands ShowWeight to the GUI thread and waits for it, FLock held on
    // entry and return; false when a terminate request came first.
    bool SynchronizeShowWeight(std::unique_lock<std::mutex>& lock, char16_t status, std::int32_t weight);
    void ShowWeight(char16_t status, std::int32_t weight);

    std::unique_ptr<TComm> FCom;
    bool FComActive = false;
    TLineState FState = TLineState::Closed;
    QString FCommName;          // as the operator typed or picked it
    TSerialDevice FAdapter;     // the device opened, as the system listed it
    QString FLastCause;         // of the last failed reopen
    TDeviceSource FDevices;
    std::unique_ptr<QTimer> FReopenTimer;
    scales::TReplyParser FParser;  // GUI thread only

    mutable std::mutex FReadingLock;
    scales::TReading FLatest;  // under FReadingLock
    TListeners FListeners;  // GUI thread only, in the order added
    std::uint64_t FLastListenerId = 0;

    // Monitor state, under FLock: what the label shows, the stable flag last
    // seen, and the pace of the showings.
    std::int32_t FLastWeight = 100000000;
    char16_t FLastWeightStatus = 1;
    bool FLastStable = false;

    ICommView* FView;
    std::unique_ptr<IInfoSound> FSound;
    std::unique_ptr<QObject> FGui;  // lives on the GUI thread; display steps are queued to it

    std::mutex FLock;
    std::condition_variable FWake;
    bool FTerminated = false;
    bool FShowDue = true;   // a reading waits for the monitor to show it; the first at once
    bool FBeepDue = false;  // the reading turned stable
    std::chrono::steady_clock::time_point FNextShow{};  // no showing is due before this, less the slack
    std::uint64_t FStepPosted = 0;  // number of the display step last handed over
    std::uint64_t FStepDone = 0;    // number of the display step last finished
    std::thread FThread;
};

// The process-wide link object, created by the window's creation handler. It
// outlives the window: the program frees it after the window is gone, while
// the application object still exists.
extern std::unique_ptr<TCommThread> CommThread;
