// The serial device list under COM names. ttyS0-31 are COM1-32, ttyUSB0-31
// COM33-64, ttyACM0-31 COM65-96; other devices stay reachable by typed path.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct TPortEntry {
    QString Name;         // "COM33"
    QString Device;       // "/dev/ttyUSB0"
    QString Description;  // adapter description, for the tool tip

    bool operator==(const TPortEntry&) const = default;
};

// A serial device as the system reports it.
struct TSerialDevice {
    QString Name;         // "ttyUSB0"
    QString Location;     // "/dev/ttyUSB0"
    QString Description;  // "FT232R USB UART"
    // A USB adapter's identity, the same under whatever name it comes back;
    // empty or 0 when the system does not know it.
    QString SerialNumber{};
    quint16 VendorId = 0;
    quint16 ProductId = 0;

    bool HasIdentity() const { return !SerialNumber.isEmpty() && VendorId != 0 && ProductId != 0; }
    bool SameAdapter(const TSerialDevice& other) const
    {
        return HasIdentity() && SerialNumber == other.SerialNumber && VendorId == other.VendorId &&
               ProductId == other.ProductId;
    }
};

// Device name ("ttyUSB0") to COM name, or nothing when it has none.
std::optional<QString> ComNameForDevice(const QString& deviceName);
// "COM33" (any case) to "/dev/ttyUSB0", or nothing.
std::optional<QString> DeviceForComName(const QString& comName);

// The path a port name opens: "/..." as typed, a listed COM name through the
// map, any other name under /dev/.
QString PortLocation(const QString& portName);

// The rule for names in the port list: not empty and starting with "COM" in
// any case.
bool HasComPrefix(const QString& name);

// The list entries for these devices, in their order: those with a COM name
// that passes the prefix rule.
std::vector<TPortEntry> PortEntriesFor(const std::vector<TSerialDevice>& devices);

// The system's serial devices, in the platform's order.
std::vector<TSerialDevice> SerialDevices();

// The system's ports, in the platform's order, with the "COM" prefix rule applied.
std::vector<TPortEntry> SerialPortEntries();

// The text of an entry's tool tip: device path, then the description when known.
QString PortToolTip(const TPortEntry& entry);
