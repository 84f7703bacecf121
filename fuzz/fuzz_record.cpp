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
        // What was read is always writable in the first form; in JCS unless
        // an integer is beyond 2^53 - 1.
        const std::string canonical = v.Canonical(scales::TJsonForm::Version1);
        const scales::TJsonValue again = scales::TJsonValue::Parse(canonical);
        FUZZ_CHECK(again == v);
        FUZZ_CHECK(again.Canonical(scales::TJsonForm::Version1) == canonical);
        std::string jcs;
        try {
            jcs = v.Canonical(scales::TJsonForm::Jcs);
        } catch (const scales::EJsonError&) {
        }
        if (!jcs.empty()) {
            FUZZ_CHECK(scales::TJsonValue::Parse(jcs) == v);
            FUZZ_CHECK(scales::TJsonValue::Parse(jcs).Canonical(scales::TJsonForm::Jcs) == jcs);
        }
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
