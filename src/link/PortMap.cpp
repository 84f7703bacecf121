// The parts of the port list that hold on every platform.
#include "PortMap.h"

bool HasComPrefix(const QString& name)
{
    // Only the first three characters count, in any case: "com7" and "COMX" pass, while "CO" and
    // an empty name fail.
    return name.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0;
}

std::vector<TPortEntry> PortEntriesFor(const std::vector<TSerialDevice>& devices)
{
    std::vector<TPortEntry> entries;
    for (const TSerialDevice& device : devices) {
        const std::optional<QString> name = ComNameForDevice(device.Name);
        // Devices with no COM name are dropped, and the rest keep the devices' order.
        if (name && HasComPrefix(*name))
            entries.push_back({*name, device.Location, device.Description});
    }
    return entries;
}

QString PortToolTip(const TPortEntry& entry)
{
    if (entry.Description.isEmpty())
        return entry.Device;
    return entry.Device + QLatin1Char('\n') + entry.Description;
}
