// ports: the system's serial devices with their COM names (the console's
// port map) and, for USB adapters, vendor/product id and serial number.
#pragma once

#include "CliOptions.h"
#include "PortMap.h"

#include <QByteArray>

#include <vector>

// The listing of devices in the form, each line ending in a line feed.
QByteArray PortListing(const std::vector<TSerialDevice>& devices, TOutputForm form);
