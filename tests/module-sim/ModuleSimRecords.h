// Reading the simulator's weight records out of what the console received.
#pragma once

#include <QByteArray>

namespace modulesimtest {

// The last complete record, "WS+001500" without CR LF; empty if none.
inline QByteArray LastRecordIn(const QByteArray& bytes)
{
    for (qsizetype i = bytes.size() - 11; i >= 0; --i) {
        if (bytes[i] == 'W' && bytes[i + 9] == '\r' && bytes[i + 10] == '\n')
            return bytes.mid(i, 9);
    }
    return {};
}

// Records end in CR LF, and nothing else the simulator sends does.
inline int RecordCount(const QByteArray& bytes)
{
    return int(bytes.count("\r\n"));
}

}  // namespace modulesimtest
