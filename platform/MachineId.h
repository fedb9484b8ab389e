#pragma once

#include <string>
#include <vector>

namespace Platform {

// Reads this machine's stable identifier. Returns true with the raw identifier
// (empty when the machine has none), or false with a message when reading failed.
bool ReadMachineId(std::string& id, std::string& error);

#ifdef __linux__
// Linux: the same from the first of these files that exists and is not empty.
bool ReadMachineIdFromFiles(const std::vector<std::string>& paths, std::string& id, std::string& error);
#endif

} // namespace Platform
