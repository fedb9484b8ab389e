#pragma once

// The local time zone (TZ) set for one scope, then put back. The C library reads
// TZ again only in tzset(), which is called on both ends, so that no conversion
// before or after the scope keeps the other zone.

#include "ScopedEnvironment.h"

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone)
        : mEnvironment(std::in_place, std::vector<std::pair<std::string, std::string>>{{"TZ", zone}})
    {
        tzset();
    }
    ~ScopedTimeZone()
    {
        // The zone is put back before it is read again.
        mEnvironment.reset();
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnvironment> mEnvironment;
};

// Router dates are shown in local time: the tests read them in Paris (UTC+1 in
// winter, UTC+2 in summer).
class ParisTime final : public ScopedTimeZone {
public:
    ParisTime()
        : ScopedTimeZone("Europe/Paris")
    {}
};
