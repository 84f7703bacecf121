// Weight records as a module streams them, for tests and benchmarks.
#pragma once

#include <QByteArray>

// "W", status, sign, six digits, CR LF; weight within +-999999.
QByteArray WeightRecord(char status, int weight);
