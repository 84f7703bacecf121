// The link object: owns the serial port, routes received bytes into the reply
// parser and the log, and runs the weight monitor on its own thread.
#pragma once

#include "ReplyParser.h"
#include "TComm.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

// What the link object needs of the window; the window implements it.
class ICommView {
public:
    virtual ~ICommView() = default;
    virtual bool DebugChecked() const = 0;   // chkDebug
    virtual bool RecHexChecked() const = 0;  // chkRecHex
    virtual void ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex) = 0;
    virtual void ShowWeight(char16_t status, std::int32_t weight) = 0;  // GUI thread
};

// The information sound; tests replace it to count beeps.
class IInfoSound {
public:
    virtual ~IInfoSound() = default;
    virtual void Play() = 0;  // called on the monitor thread
};

// Caption of the weight label: status letter then weight; a status of code 0
// ends the caption before it starts (empty).
QString WeightCaption(char16_t status, std::int32_t weight);

class TCommThread {
public:
    // Starts the monitor at once. view must outlive the monitor (Terminate()).
    TCommThread(ICommView* view, std::unique_ptr<IInfoSound> sound = nullptr);
    ~TCommThread();

    void StartComm(const QString& commName, std::int32_t baudrate);  // throws ECommsError
    void StopComm();
    bool WriteCommData(const std::uint8_t* pDataToWrite, std::uint16_t dwSizeofDataToWrite);
    void CommReceiveData(TComm* sender, const std::uint8_t* buffer, std::uint16_t bufferLength);

    // Asks the monitor to stop, withdraws a display step not yet run, and
    // waits for the thread to end. Safe to call twice.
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

    // ... implementation detail (thread, hand-over)
};

// The process-wide link object, created by the window's creation handler.
extern TCommThread* CommThread;
