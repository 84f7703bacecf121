// The system's serial port component on QSerialPort. Lives on the GUI thread;
// received bytes are gathered and delivered as one chunk after
// ReadIntervalTimeout ms of silence or at ReceiveChunkMax bytes.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class QSerialPort;

enum TDtrControl { DtrDisable, DtrEnable };
enum TRtsControl { RtsDisable, RtsEnable };

class TComm : public QObject {
    Q_OBJECT
public:
    static constexpr int ReceiveChunkMax = 4096;

    explicit TComm(QObject* parent = nullptr);
    ~TComm() override;

    QString CommName;
    std::int32_t BaudRate = 9600;
    bool Inx_XonXoffFlow = true;
    bool Outx_XonXoffFlow = true;
    int ReadIntervalTimeout = 0;
    TDtrControl DtrControl = DtrEnable;
    TRtsControl RtsControl = RtsEnable;

    // (sender, buffer, length): buffer valid only during the call.
    std::function<void(TComm*, const std::uint8_t*, std::uint16_t)> OnReceiveData;

    void StartComm();  // throws ECommsError
    void StopComm();
    bool WriteCommData(const std::uint8_t* data, std::uint16_t size);
    bool IsOpen() const;

    // The device path a port name stands for: "/..." as typed, "COMn"
    // through the port map, any other name under /dev/.
    static QString DevicePath(const QString& commName);

private:
    // ... implementation detail
};
