// The link object: owns the serial port, routes received bytes into the reply
// parser and the log, and runs the weight monitor on its own thread.
#pragma once

#include "InfoSound.h"
#include "ReplyParser.h"
#include "TComm.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// What the link object needs of the window; the window implements it.
class ICommView {
public:
    virtual ~ICommView() = default;
    virtual bool DebugChecked() const = 0;   // chkDebug
    virtual bool RecHexChecked() const = 0;  // chkRecHex
    virtual void ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex) = 0;
    virtual void ShowWeight(char16_t status, std::int32_t weight) = 0;  // GUI thread
};

// Caption of the weight label: status letter then weight; a status of code 0
// ends the caption before it starts (empty).
QString WeightCaption(char16_t status, std::int32_t weight);

class TCommThread {
public:
    // Starts the monitor at once. The thread that constructs the object is
    // the GUI thread: received data and display steps are delivered there.
    // Without a sound, CreateInfoSound() is used. view must live until
    // Terminate().
    TCommThread(ICommView* view, std::unique_ptr<IInfoSound> sound = nullptr);
    ~TCommThread();  // terminates the monitor; closes a port still open

    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    void StartComm(const QString& commName, std::int32_t baudrate);  // throws ECommsError
    void StopComm();
    bool WriteCommData(const std::uint8_t* pDataToWrite, std::uint16_t dwSizeofDataToWrite);
    void CommReceiveData(TComm* sender, const std::uint8_t* buffer, std::uint16_t bufferLength);

    // Asks the monitor to stop, withdraws a display step not yet run, and
    // waits for the thread to end; from then on nothing reaches the view.
    // Safe to call twice; call it on the GUI thread before the view goes away.
    void Terminate();

    std::int32_t Respond() const { return Parser.Respond(); }
    void SetRespond(std::int32_t v) { Parser.SetRespond(v); }

    std::unique_ptr<TComm> Com;
    bool ComActive = false;
    scales::TReplyParser Parser;  // Respond, LastByte, WtBuffer, WtCount, Weight, WeightStatus, bStable

    // Monitor state (monitor thread only).
    std::int32_t LastWeight = 100000000;
    char16_t LastWeightStatus = 1;
    bool bLastStable = false;

private:
    void Execute();
    void WatchWeight();
    // Hands ShowWeight to the GUI thread and waits for it; false when a
    // terminate request came first.
    bool SynchronizeShowWeight(char16_t status, std::int32_t weight);
    void ShowWeight(char16_t status, std::int32_t weight);

    ICommView* FView;
    std::unique_ptr<IInfoSound> FSound;
    std::unique_ptr<QObject> FGui;  // lives on the GUI thread; display steps are queued to it

    std::mutex FLock;
    std::condition_variable FWake;
    bool FTerminated = false;
    std::uint64_t FStepPosted = 0;  // number of the display step last handed over
    std::uint64_t FStepDone = 0;    // number of the display step last finished
    std::thread FThread;
};

// The process-wide link object, created by the window's creation handler.
extern TCommThread* CommThread;
