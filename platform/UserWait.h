#pragma once

// The times the application waited for the user: every dialog marks its opening
// and its closing here (Desktop::NormalPointer). The router client compares the
// count between two exchanges to know whether the user was asked something in
// between. No GUI here, so that the router client can read it.

#include <cstdint>

namespace UserWait {

// A wait for the user begins or ends.
void Mark();
// How many marks were made so far; it only grows.
std::uint64_t Marks();

} // namespace UserWait
