// The reference part of --help: the commands and the frames the simulator knows.
#pragma once

#include <string>

namespace modulesim {

std::string CommandsHelp();

// The read-weight frame as hex bytes, "01 36 ...".
std::string ReadWeightFrameHex();

}  // namespace modulesim
