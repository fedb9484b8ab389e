#pragma once

// What every test binary starts with (see test_main.cpp), and what a test may
// call to start a case clean.

#include <QString>

namespace TestEnvironment {

// The machine identifier every test sees.
inline constexpr const char* kMachineId = "0123456789ABCDEF0123456789ABCDEF";

// A fresh settings folder, empty router-client state, dialogs in test mode with
// empty queues and records, no default gateway, no connect-to mapping.
void resetAll();

// The folder the settings store writes into for the current case.
QString settingsDirectory();

} // namespace TestEnvironment
