#include "TComm.h"

#include "Exceptions.h"
#include "OpenFailure.h"
#include "PortMap.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <utility>

TComm::TComm(QObject* parent) : QObject(parent)
{
    FGapTimer.setSingleShot(true);
    FGapTimer.setTimerType(Qt::PreciseTimer);  // a coarse timer would stretch a 5 ms gap to 25 ms
    connect(&FGapTimer, &QTimer::timeout, this, [this] { DeliverGathered(); });
    connect(&FPort, &QSerialPort::readyRead, this, [this] { ReadAvailable(); });
    connect(&FPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { PortError(e); });
}

TComm::~TComm()
{
    OnReceiveData = nullptr;
    OnDeviceLost = nullptr;
    StopComm();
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
    if (!FOpen || FPort.isOpen())
        return;
    FGapTimer.stop();
    FGathered.clear();
    OpenDevice(location);
}

void TComm::OpenDevice(const QString& location)
{
    // The device itself, not a link to it: its lock file then has the name
    // other programs look for.
    const QString device = QFileInfo(location).canonicalFilePath();
    FLocation = device.isEmpty() ? location : device;
    // Open with settings every driver takes, then ask for the real ones: a
    // setting the driver refuses must not fail the open.
    FPort.setPortName(FLocation);
    FPort.setBaudRate(QSerialPort::Baud9600);
    FPort.setDataBits(QSerialPort::Data8);
    FPort.setParity(QSerialPort::NoParity);
    FPort.setStopBits(QSerialPort::OneStop);
    FPort.setFlowControl(QSerialPort::NoFlowControl);
    FPort.setReadBufferSize(0);
    if (location.isEmpty() || !FPort.open(QIODevice::ReadWrite)) {
        const QString systemText = FPort.errorString();
        FPort.clearError();
        TOpenFailure failure = ProbeOpenFailure(location);
        if (failure.Cause == TOpenCause::Other && failure.SystemText.isEmpty())
            failure.SystemText = systemText;
        const QString cause = OpenFailureLine(failure);
        QString message = QCoreApplication::translate("TComm", "打开串口出错\r\n此串口不存在或被占用");
        if (!cause.isEmpty())
            message += QStringLiteral("\r\n") + cause;
        throw ECommsError(message, cause);
    }

    FPort.setBaudRate(BaudRate);
    FPort.setFlowControl(Inx_XonXoffFlow || Outx_XonXoffFlow ? QSerialPort::SoftwareControl
                                                             : QSerialPort::NoFlowControl);
    // A pseudo-terminal has no modem lines and refuses both; that is fine.
    FPort.setDataTerminalReady(DtrControl == DtrEnable);
    FPort.setRequestToSend(RtsControl == RtsEnable);
    FPort.clear(QSerialPort::AllDirections);
    FPort.clearError();

    FGathered.clear();
    FReadErrors = 0;
    FLastReadError.invalidate();
}

void TComm::StopComm()
{
    if (!FOpen)
        return;
    FOpen = false;
    FGapTimer.stop();
    FGathered.clear();
    if (FPort.isOpen()) {
        FPort.clear(QSerialPort::AllDirections);
        FPort.close();
    }
    FPort.clearError();
}

bool TComm::WriteCommData(const std::uint8_t* data, std::uint16_t size)
{
    if (!FOpen || !FPort.isOpen() || size == 0 || data == nullptr)
        return false;
    return FPort.write(reinterpret_cast<const char*>(data), size) == size;
}

bool TComm::Gather()
{
    if (!FOpen || !FPort.isOpen())
        return false;
    const QByteArray bytes = FPort.readAll();
    if (bytes.isEmpty())
        return false;
    FReadErrors = 0;
    FGathered += bytes;
    return true;
}

QByteArray TComm::TakeChunk(qsizetype limit)
{
    const qsizetype n = std::min({limit, FGathered.size(), qsizetype(ReceiveChunkMax)});
    QByteArray chunk = FGathered.left(n);
    FGathered.remove(0, n);
    return chunk;
}

void TComm::ReadAvailable()
{
    if (!Gather())
        return;
    // A full chunk goes at once. The handler may run a nested event loop, in
    // which QSerialPort reads on but does not signal readyRead again (it is
    // still inside this one): what it took in meanwhile is gathered after
    // each call, or it would wait for the next byte from the line.
    while (FGathered.size() >= ReceiveChunkMax || (ReadIntervalTimeout <= 0 && !FGathered.isEmpty())) {
        Deliver(TakeChunk(ReceiveChunkMax));
        Gather();
    }
    if (FGathered.isEmpty())
        FGapTimer.stop();
    else
        FGapTimer.start(ReadIntervalTimeout);
}

void TComm::DeliverGathered()
{
    FGapTimer.stop();
    // What was gathered before the gap, in chunks of at most 4096 bytes;
    // bytes a nested event loop in the handler brings in wait for their own.
    for (qsizetype due = FGathered.size(); due > 0 && !FGathered.isEmpty();) {
        QByteArray chunk = TakeChunk(due);
        due -= chunk.size();
        Deliver(std::move(chunk));
    }
}

void TComm::Deliver(QByteArray chunk)
{
    if (!OnReceiveData)
        return;
    Guarded([&] {
        OnReceiveData(this, reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                      static_cast<std::uint16_t>(chunk.size()));
    });
}

void TComm::PortError(QSerialPort::SerialPortError error)
{
    // Line errors and refused settings are not the operator's concern; only
    // a device that went away changes anything.
    if (!FOpen || !FPort.isOpen())
        return;
    if (error == QSerialPort::ResourceError) {
        LoseDevice();
    } else if (error == QSerialPort::ReadError) {
        // A hung-up tty (pulled adapter, closed pseudo-terminal master) reads
        // as end of file, which QSerialPort reports as a read error over and
        // over, without end. A lone failure on a live line is let pass.
        constexpr int HangUpReadErrors = 3;
        constexpr qint64 HangUpWindowMs = 1000;
        if (!FLastReadError.isValid() || FLastReadError.elapsed() > HangUpWindowMs)
            FReadErrors = 0;
        FLastReadError.start();
        if (++FReadErrors >= HangUpReadErrors)
            LoseDevice();
    }
}

void TComm::LoseDevice()
{
    // Left open, a vanished device keeps its descriptor readable and the
    // port reports the error without end. Bytes already read still count.
    FGathered += FPort.readAll();
    FPort.close();
    if (!FGathered.isEmpty())
        FGapTimer.start(0);
    if (OnDeviceLost)
        Guarded([this] { OnDeviceLost(this); });
}
