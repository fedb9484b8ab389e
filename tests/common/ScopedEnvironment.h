/*
 * The constructor saves each named variable's current value, or its absence, before applying the
 * new one; the destructor replays the saved values newest first, through setenv or unsetenv.
 */
#pragma once

// Environment variables set (an empty value: removed) for one scope, then put back.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* previous = std::getenv(name.c_str());
            m_saved.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
            apply(name, value.empty() ? std::nullopt : std::optional<std::string>(value));
        }
    }
    ~ScopedEnvironment()
    {
        // Reverse order matters when a name is listed twice: its second entry saved the first
        // entry's value, so only replaying the first entry last puts back the original value.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            apply(it->first, it->second);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
