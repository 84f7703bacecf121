/*
 * Formats one weight record and keeps its first scales::WeightRecordSize bytes; e.g. status 'S'
 * with -1500 gives "WS-001500\r\n".
 */
#include "WeightRecord.h"

#include "ReplyParser.h"

#include <cstdio>

QByteArray WeightRecord(char status, int weight)
{
    char text[32];
    std::snprintf(text, sizeof text, "W%c%c%06d\r\n", status, weight < 0 ? '-' : '+', weight < 0 ? -weight : weight);
    return QByteArray(text, scales::WeightRecordSize);
}
