// A calibration profile's INI text, as another tool or an editor leaves it:
// refused with a message, or read into a profile whose own text reads back
// as the same profile.
#include "CalibrationProfile.h"
#include "FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const scales::TCalibrationProfile p = scales::TCalibrationProfile::FromIniText(text, "fuzz");
        FUZZ_CHECK(!p.Check());
        const scales::TCalibrationProfile again = scales::TCalibrationProfile::FromIniText(p.IniText(), "fuzz");
        FUZZ_CHECK(again == p);
        FUZZ_CHECK(again.IniText() == p.IniText());
    } catch (const scales::ECalibrationError& e) {
        FUZZ_CHECK(!e.Message().Text().empty());
    }
    return 0;
}
