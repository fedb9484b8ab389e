#pragma once

// Whether this machine has a usable network at all: an interface other than
// loopback that is up and holds an address. A failed name look-up or connection
// on a machine without one is reported as "no network", not as a bad address.

#include <functional>

namespace Platform {

bool HasUsableNetwork();

namespace Testing {
// Replaces the answer; an empty function goes back to the machine's interfaces.
void SetUsableNetwork(std::function<bool()> answer);
} // namespace Testing

} // namespace Platform
