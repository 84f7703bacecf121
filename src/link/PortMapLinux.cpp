// Linux side of the port list: the COM names of the kernel's serial devices.
#include "PortMap.h"

#include <QSerialPortInfo>

#include <array>

namespace {

struct TDeviceRange {
    QLatin1String Prefix;
    int FirstCom;
};

// Each family has 32 COM numbers.
constexpr int RangeSize = 32;
// Each range starts where the previous one's 32 numbers end, so DeviceForComName finds at most one
// family for a COM number.
const std::array<TDeviceRange, 3> DeviceRanges{{
    {QLatin1String("ttyS"), 1},
    {QLatin1String("ttyUSB"), 33},
    {QLatin1String("ttyACM"), 65},
}};

// A decimal number as the kernel writes it: no sign, no leading zero.
std::optional<int> PlainNumber(QStringView digits)
{
    // Three digits at most keeps value small; "00" and "07" fail for the leading zero, while "0"
    // alone passes.
    if (digits.isEmpty() || digits.size() > 3 || (digits.size() > 1 && digits.front() == QLatin1Char('0')))
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

}  // namespace

std::optional<QString> ComNameForDevice(const QString& deviceName)
{
    for (const TDeviceRange& range : DeviceRanges) {
        if (!deviceName.startsWith(range.Prefix))
            continue;
        const std::optional<int> n = PlainNumber(QStringView(deviceName).mid(range.Prefix.size()));
        if (n && *n < RangeSize)
            return QStringLiteral("COM%1").arg(range.FirstCom + *n);
        // A name fits one prefix at most, so a matched prefix with a bad or too large number ends
        // the search: ttyUSB32 gets nothing.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> DeviceForComName(const QString& comName)
{
    if (!HasComPrefix(comName))
        return std::nullopt;
    // The digits start right after the prefix, so "COM033" and "COM 1" fail, while "com33" passes
    // because the prefix check ignores case.
    const std::optional<int> com = PlainNumber(QStringView(comName).mid(3));
    if (!com)
        return std::nullopt;
    for (const TDeviceRange& range : DeviceRanges) {
        // COM33 lies in ttyUSB's 33 to 64 and gives /dev/ttyUSB0; COM0 and COM97 fit no range.
        if (*com >= range.FirstCom && *com < range.FirstCom + RangeSize)
            return QStringLiteral("/dev/") + range.Prefix + QString::number(*com - range.FirstCom);
    }
    return std::nullopt;
}

QString PortLocation(const QString& portName)
{
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    if (const std::optional<QString> device = DeviceForComName(portName))
        return *device;
    // Names the map does not resolve, such as COM97 or ttyXYZ, are used under /dev/ as given.
    return QStringLiteral("/dev/") + portName;
}

std::vector<TSerialDevice> SerialDevices()
{
    std::vector<TSerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        TSerialDevice device;
        device.Name = info.portName();
        device.Location = info.systemLocation();
        device.Description = info.description();
        device.SerialNumber = info.serialNumber();
        // An absent id becomes 0, which HasIdentity reads as unknown.
        device.VendorId = info.hasVendorIdentifier() ? info.vendorIdentifier() : 0;
        device.ProductId = info.hasProductIdentifier() ? info.productIdentifier() : 0;
        devices.push_back(device);
    }
    return devices;
}

std::vector<TPortEntry> SerialPortEntries()
{
    return PortEntriesFor(SerialDevices());
}
