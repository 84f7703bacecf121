// Structure check of a Qt translation (.qm) before QTranslator takes it.
// QTranslator::load() checks only that each block fits the file; the look-up
// behind every tr() then trusts the offsets and record lengths inside the
// blocks, so a bad one reads far outside the data. This walks every place a
// look-up can reach, the way the look-up walks it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

// True when no look-up in `data` can read outside its block: every hash
// entry's offset lies in the message block, every record reachable from one
// fits it, the context table fits its block and is not empty, and no other
// file is named (a dependency would make Qt load one unchecked).
bool IsSound(const std::uint8_t* data, std::size_t size);

}  // namespace qm
