#pragma once

#include <string>

namespace Platform {

// Reads this machine's stable identifier. Returns true with the raw identifier
// (empty when the machine has none), or false with a message when reading failed.
bool ReadMachineId(std::string& id, std::string& error);

} // namespace Platform
