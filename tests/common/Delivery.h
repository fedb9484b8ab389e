#pragma once

// How a command the router acts on (reboot, reset, restore) reaches it, or does
// not: the cases the router client's and the main window's tables share. The
// printer names the case in ctest's list rather than its bytes.

#include <ostream>

namespace kestrane::test {

enum class Delivery {
    Answered,              // the router replies
    DroppedAfterReading,   // the router reads the request, then closes the connection
    NothingListening,      // the connection is refused
    PasswordRefused,       // the login before the command is refused
    SessionGoneAndRefused, // the router forgot the session, and the login again is refused
};

inline void PrintTo(Delivery delivery, std::ostream* out)
{
    switch (delivery) {
    case Delivery::Answered:
        *out << "Answered";
        return;
    case Delivery::DroppedAfterReading:
        *out << "DroppedAfterReading";
        return;
    case Delivery::NothingListening:
        *out << "NothingListening";
        return;
    case Delivery::PasswordRefused:
        *out << "PasswordRefused";
        return;
    case Delivery::SessionGoneAndRefused:
        *out << "SessionGoneAndRefused";
        return;
    }
}

} // namespace kestrane::test
