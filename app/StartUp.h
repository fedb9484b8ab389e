#pragma once

// The chain from the process entry to the event loop, step by step:
// _EarlyStartup (application object, version data, menu bar, menu handlers),
// the Opening event (the router session, with its dialogs), then _LateStartup
// (the main window), then the event loop.

#include <QString>

#include <functional>

class App;

namespace StartUp {

// The settings' organisation domain from the bundle identifier: its labels but the last, reversed
// (example.kestrane.Kestrane gives kestrane.example).
QString OrganizationDomain(const QString& bundleIdentifier);

// Creates the application object and its menu bar, then binds the menu handlers.
App* _EarlyStartup(int& argc, char** argv);
// Creates the App, gives it its version data and installs the one menu bar.
App* _NewAppInstance(int& argc, char** argv);
// Binds the application-menu items, found in the menu bar by their names.
void _ApplicationAddMenuHandlers();
// Raises the Opening event and, once its handler has returned, runs lateStartup.
void _InitialiseFramework(const std::function<void()>& lateStartup);
void _LateStartup();
// Creates and shows the main window, with the shared menu bar.
void _MakeDefaultView();
// The whole chain; returns the event loop's exit code.
int _Main(int& argc, char** argv);

} // namespace StartUp
