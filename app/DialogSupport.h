#pragma once

// Small helpers shared by the connection dialogs.

namespace DialogSupport {

// Logs in afresh with the password and address now in memory, under the busy cursor.
bool Reconnect();

// Shows the busy cursor while a blocking login runs.
class BusyCursor final {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace DialogSupport
