// The system's serial port component. Its interface is the GUI thread's;
// the port itself lives on a thread of its own, which gathers received bytes
// into one chunk after ReadIntervalTimeout ms of silence or at
// ReceiveChunkMax bytes and hands the chunks over whole and in order: the GUI
// thread wakes once a chunk, not at every burst of bytes from the line.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>

class TPortWorker;
struct TPortSettings;

enum TDtrControl { DtrDisable, DtrEnable };
enum TRtsControl { RtsDisable, RtsEnable };

class TComm : public QObject {
    Q_OBJECT
public:
    static constexpr int ReceiveChunkMax = 4096;

    explicit TComm(QObject* parent = nullptr);
    ~TComm() override;  // closes a port still open

    QString CommName;
    std::int32_t BaudRate = 9600;
    bool Inx_XonXoffFlow = true;
    bool Outx_XonXoffFlow = true;
    int ReadIntervalTimeout = 0;  // ms; 0 delivers what each read brought at once
    TDtrControl DtrControl = DtrEnable;
    TRtsControl RtsControl = RtsEnable;

    // Both on the thread that made the component, never after StopComm or
    // during its destruction.
    // (sender, buffer, length): buffer valid only during the call.
    std::function<void(TComm*, const std::uint8_t*, std::uint16_t)> OnReceiveData;
    // The device went away; it has been closed. The bytes read before it
    // have been delivered.
    std::function<void(TComm*)> OnDeviceLost;

    void StartComm();  // throws ECommsError
    void StopComm();
    // After a loss: the same settings on location (a path), which may be
    // another name than before. Throws ECommsError and stays lost.
    void Reopen(const QString& location);
    // The device opened, its links resolved.
    const QString& Location() const { return FLocation; }
    // False when not open, for a count of 0, or once the device is lost.
    bool WriteCommData(const std::uint8_t* data, std::uint16_t size);
    // Open from a successful StartComm until StopComm, also after the device
    // was lost.
    bool IsOpen() const { return FOpen; }
    // The device went away while open: it has been closed, nothing more is
    // received or sent until StopComm and a new StartComm.
    bool DeviceLost() const { return FOpen && FLost; }

private:
    void OpenDevice(const QString& location);  // throws ECommsError
    TPortSettings Settings() const;
    // Runs f on the port thread and waits for it.
    template <class F>
    void OnPortThread(F&& f);
    // What the port thread handed over, in order.
    void Drain();

    QThread FThread;
    TPortWorker* FWorker;  // lives on FThread, which deletes it as it ends
    QString FLocation;
    bool FOpen = false;
    bool FLost = false;
    bool FDrainAgain = false;  // a Drain is queued for what waits behind the event at hand
};
