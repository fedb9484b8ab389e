#pragma once

// Small helpers shared by the connection dialogs.

#include "Desktop.h"

class QWidget;

namespace DialogSupport {

// Places a top-level window in the middle of the main screen's free area.
void centreOnMainScreen(QWidget* window);

// Shows the busy cursor while a blocking login runs.
using BusyCursor = Desktop::BusyCursor;

} // namespace DialogSupport
