// The system's serial port component on QSerialPort. Lives on the GUI thread;
// received bytes are gathered and delivered as one chunk after
// ReadIntervalTimeout ms of silence or at ReceiveChunkMax bytes.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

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

    // (sender, buffer, length): buffer valid only during the call.
    std::function<void(TComm*, const std::uint8_t*, std::uint16_t)> OnReceiveData;
    // The device went away; it has been closed. Bytes read before still follow.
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
    bool DeviceLost() const { return FOpen && !FPort.isOpen(); }

private:
    bool Gather();  // false when the port held nothing new
    QByteArray TakeChunk(qsizetype limit);
    void ReadAvailable();
    void DeliverGathered();
    void Deliver(QByteArray chunk);
    void PortError(QSerialPort::SerialPortError error);
    void LoseDevice();
    void OpenDevice(const QString& location);  // throws ECommsError

    QSerialPort FPort;
    QString FLocation;
    QTimer FGapTimer;
    QByteArray FGathered;
    bool FOpen = false;
    int FReadErrors = 0;  // read failures in a row, without a byte between them
    QElapsedTimer FLastReadError;
};
