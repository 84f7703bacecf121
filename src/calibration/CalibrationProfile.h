// A named set of settings a line applies to every module of a batch, kept
// as a small INI file NAME.ini (the console's folder is
// $XDG_CONFIG_HOME/quorvane-scales/profiles/). The one reader and writer:
// the wizard and scales-cli apply both use it. The format, for operators,
// is in doc/settings.md ("Calibration profiles"):
//
//   [PROFILE]
//   NAME=Batch 2412     ; written for people; the file's name is the profile's
//   DIVISION=5          ; or PRESET=0|1, which brings its own capacity
//   CAPACITY=15000
//   FILTER=3
//   PROTOCOL=0
//   CLASS=III           ; III or IIII
//   TESTWEIGHT=15000
//   SPANBAND=5          ; optional: a span reading within 5 % of TESTWEIGHT
//   MAKER=Quorvane       ; the instrument's maker and type, for the report
//   TYPE=QS-15
//   [PLAN]
//   LOADS=0,100,2500,7500,15000,7500,2500,0
//   REPEATABILITY=1
//   ECCENTRICITY=1
//   CHANGEPOINT=1        ; the error before rounding at each row (0.1 e pieces)
//
// Sections and keys match without regard to case; any value may carry a
// comment after a blank and ";". Numbers follow the operator's number rule
// (IntegerText.h), blanks around them dropped. LOADS empty or missing: the
// default plan.
#pragma once

#include "CalibrationCommand.h"
#include "CalibrationMessage.h"
#include "CalibrationProcedure.h"
#include "ScaleRange.h"
#include "TestPlan.h"
#include "ToleranceTable.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scales {

class TCalibrationProfile {
public:
    std::string Name;
    TScaleRange Range;  // DIVISION and CAPACITY, or PRESET
    std::int32_t Filter = 6;
    std::int32_t Protocol = 0;
    TAccuracyClass Class = TAccuracyClass::III;
    std::int64_t TestWeight = 15000;
    std::int32_t SpanBandPercent = TCalibrationGuards::DefaultSpanBandPercent;  // SPANBAND, 1 to 50
    std::vector<std::int64_t> Loads;  // the weighing test; empty: the default plan
    bool bRepeatability = false;
    bool bEccentricity = false;
    std::string Maker;  // MAKER and TYPE, optional
    std::string Model;
    bool bChangePoint = false;

    // A name that is safe as a file name: 1 to 64 characters of UTF-8,
    // no "/", no control character (NUL included), not starting with ".".
    static std::optional<TCalibrationMessage> CheckName(const std::string& name);
    // The fields' first fault, the name's included.
    std::optional<TCalibrationMessage> Check() const;

    TTestPlan Plan() const;
    TCalibrationSetup Setup(TVerificationKind kind = TVerificationKind::Initial) const;

    static std::filesystem::path FileFor(const std::filesystem::path& folder, const std::string& name);
    // Writes folder/NAME.ini in one step (the folder made when missing).
    // Throws ECalibrationError.
    void Save(const std::filesystem::path& folder) const;
    // Reads folder/NAME.ini; the name is the one asked for. Throws
    // ECalibrationError naming the file and what is wrong.
    static TCalibrationProfile Load(const std::filesystem::path& folder, const std::string& name);
    // A profile file's text: a regular file of at most MaxFileSize bytes.
    // Throws ECalibrationError naming what the file is instead (a folder, a
    // FIFO, a device, too large).
    static std::string ReadFileText(const std::filesystem::path& file);
    // The profile name a file carries: its name without ".ini".
    static std::string NameOfFile(const std::filesystem::path& file);
    // The names of the profiles in folder, sorted; none when it is missing.
    static std::vector<std::string> List(const std::filesystem::path& folder);
    static void Remove(const std::filesystem::path& folder, const std::string& name);

    // The INI text Save() writes.
    std::string IniText() const;
    // A profile from INI text; name is the profile's. Throws ECalibrationError.
    static TCalibrationProfile FromIniText(const std::string& text, const std::string& name);

    // The module settings this profile sends, for SettingsSequence().
    TModuleSettings Settings() const;
    // Only the module settings of a profile's text, by the same reader and
    // checks; each may be left out, but one must be there (scales-cli
    // apply takes such a short profile too). Throws ECalibrationError.
    static TModuleSettings SettingsFromIniText(const std::string& text, const std::string& name);

    bool operator==(const TCalibrationProfile&) const = default;

    // A profile file is a few hundred bytes; anything far larger is not one.
    static constexpr std::uintmax_t MaxFileSize = 64 * 1024;
};

}  // namespace scales
