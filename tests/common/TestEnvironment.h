#pragma once

// What every test binary starts with (see test_main.cpp), and what a test may
// call to start a case clean.

#include <QString>

class QApplication;

namespace TestEnvironment {

// A test binary whose application object must be the application's own
// QApplication subclass registers a factory for it from a static initialiser;
// main then creates the application through it. Returns true.
using ApplicationFactory = QApplication* (*)(int& argc, char** argv);
bool setApplicationFactory(ApplicationFactory factory);

// The machine identifier every test sees.
inline constexpr const char* kMachineId = "0123456789ABCDEF0123456789ABCDEF";

// A fresh settings folder, empty router-client state, dialogs in test mode with
// empty queues and records, no default gateway, no connect-to mapping, a
// usable network whatever the machine has.
void resetAll();

// The folder the settings store writes into for the current case.
QString settingsDirectory();

} // namespace TestEnvironment
