/*
 * Builds the list of settings to send by offering each optional field in the module's order,
 * preset first, so a single check on the front entry tells whether a preset is already queued.
 */
#include "SettingsOrder.h"

namespace scales {

bool EndsPreset(TModuleCommand command)
{
    return command == TModuleCommand::SetDivision || command == TModuleCommand::SetCapacity;
}

std::vector<TSetting> SettingsSequence(const TModuleSettings& s)
{
    std::vector<TSetting> out;
    // Absent values are skipped; with a preset queued, division and capacity are dropped, so
    // Preset=3 with Capacity=150 yields only SetPreset 3.
    const auto add = [&out](TModuleCommand command, const std::optional<std::int32_t>& value) {
        if (!value)
            return;
        // Nothing that ends a preset follows one.
        if (EndsPreset(command) && !out.empty() && out.front().Command == TModuleCommand::SetPreset)
            return;
        out.push_back({command, *value});
    };
    add(TModuleCommand::SetPreset, s.Preset);
    add(TModuleCommand::SetDivision, s.Division);
    add(TModuleCommand::SetCapacity, s.Capacity);
    add(TModuleCommand::SetFilter, s.Filter);
    add(TModuleCommand::SetProtocol, s.Protocol);
    return out;
}

}  // namespace scales
