// The one interface over the records, whichever database holds them.
// Records are append-only: a correction is a new record naming the one it
// supersedes. Every operation throws ERecordStoreError when it fails.
#pragma once

#include "RecordQuery.h"
#include "StoredRecord.h"

#include <QList>

#include <optional>

class IRecordStore {
public:
    virtual ~IRecordStore() = default;

    // Commits the record; when this returns it is on disk. Saving the same
    // record again changes nothing; another record under a stored id is
    // refused.
    virtual void Save(const TStoredRecord& record) = 0;

    virtual QList<TFoundRecord> Find(const TRecordFilter& filter, const TRecordPage& page) = 0;
    virtual qint64 Count(const TRecordFilter& filter) = 0;

    // One record with its JSON, hash checked; none when no record has the id.
    virtual std::optional<TFoundRecord> Fetch(const QString& id) = 0;
};
