// The shared database refused a record for what it holds (its own check,
// a constraint, a limit), not for the connection: trying it again as it is
// gives the same answer, and the records after it may go on.
#pragma once

#include "ERecordStoreError.h"

class ERecordRefused : public ERecordStoreError {
public:
    using ERecordStoreError::ERecordStoreError;
};
