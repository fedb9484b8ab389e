#pragma once

// Small helpers shared by the connection dialogs.

class QWidget;

namespace DialogSupport {

// Places a top-level window in the middle of the main screen's free area.
void centreOnMainScreen(QWidget* window);

// Shows the busy cursor while a blocking login runs.
class BusyCursor final {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace DialogSupport
