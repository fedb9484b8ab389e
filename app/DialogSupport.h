#pragma once

// Small helpers shared by the connection dialogs.

#include "Desktop.h"

namespace DialogSupport {

// Logs in afresh with the password and address now in memory, under the busy cursor.
bool Reconnect();

// Shows the busy cursor while a blocking login runs.
using BusyCursor = Desktop::BusyCursor;

} // namespace DialogSupport
