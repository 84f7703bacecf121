// A calibration record's JSON, as a records store or a file hands it back:
// the reader either refuses it or reads a value whose canonical text reads
// back the same; a record read from it writes a canonical text that reads
// back as the same record.
#include "CalibrationRecord.h"
#include "FuzzCheck.h"
#include "JsonValue.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const scales::TJsonValue v = scales::TJsonValue::Parse(text);
        const std::string canonical = v.Canonical();  // what was read is always writable
        const scales::TJsonValue again = scales::TJsonValue::Parse(canonical);
        FUZZ_CHECK(again == v);
        FUZZ_CHECK(again.Canonical() == canonical);
    } catch (const scales::EJsonError& e) {
        FUZZ_CHECK(e.Offset() <= size);
    }
    try {
        const scales::TCalibrationRecord r = scales::TCalibrationRecord::FromJson(text);
        const std::string canonical = r.CanonicalJson();
        const scales::TCalibrationRecord again = scales::TCalibrationRecord::FromJson(canonical);
        FUZZ_CHECK(again == r);
        FUZZ_CHECK(again.CanonicalJson() == canonical);
        FUZZ_CHECK(again.Sha256() == r.Sha256());
    } catch (const scales::ECalibrationError&) {
    }
    return 0;
}
