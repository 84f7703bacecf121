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
};

// Device name ("ttyUSB0") to COM name, or nothing when it has none.
std::optional<QString> ComNameForDevice(const QString& deviceName);
// "COM33" (any case) to "/dev/ttyUSB0", or nothing.
std::optional<QString> DeviceForComName(const QString& comName);

// The system's ports, in the platform's order, with the "COM" prefix rule applied.
std::vector<TPortEntry> SerialPortEntries();

// Selection after a refresh, by position: the previous one when still in
// range (-1 stays -1), else -1; then the first item when nothing is selected
// and the list is not empty.
int RefreshedSelection(int previous, int newCount);
