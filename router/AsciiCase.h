#pragma once

// Case-insensitive comparison of protocol text (header names, JSON keys, router
// codes): ASCII letters only, so that it never depends on the locale or on Unicode
// case folding.

#include <cstddef>
#include <string_view>

namespace AsciiCase {

constexpr char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool Equals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace AsciiCase
