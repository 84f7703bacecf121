// The order in which a module takes its settings, once for every front end
// (the wizard's steps, scales-cli apply).
#pragma once

#include "CommandTable.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace scales {

// Settings a set-up sends; any may be left out.
struct TModuleSettings {
    std::optional<std::int32_t> Division;
    std::optional<std::int32_t> Preset;    // instead of Division (and Capacity)
    std::optional<std::int32_t> Capacity;
    std::optional<std::int32_t> Filter;
    std::optional<std::int32_t> Protocol;
    bool operator==(const TModuleSettings&) const = default;
};

struct TSetting {
    TModuleCommand Command = TModuleCommand::SetDivision;
    std::int32_t Value = 0;
    bool operator==(const TSetting&) const = default;
};

// A preset sets division value and capacity from the module's own table; a
// division or capacity sent after it ends the preset.
bool EndsPreset(TModuleCommand command);

// The settings in the order the module takes them: the division before the
// capacity it divides, or the preset alone in their place (a capacity
// given with it is the preset's own and is not sent); filter, then
// protocol, last. A division given with a preset is the caller's fault to
// refuse; the preset wins here.
std::vector<TSetting> SettingsSequence(const TModuleSettings& settings);

}  // namespace scales
