#pragma once

// How long a call takes, for the tests that check a time-out is waited for once.

#include <chrono>

template <typename Body>
std::chrono::steady_clock::duration timed(Body&& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::steady_clock::now() - start;
}
