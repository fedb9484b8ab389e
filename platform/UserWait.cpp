/*
 * A process-wide atomic counter: Mark increments it and Marks reads it, from any thread.
 */
#include "UserWait.h"

#include <atomic>

namespace UserWait {

namespace {

std::atomic<std::uint64_t> gMarks{0};

} // namespace

void Mark()
{
    ++gMarks;
}

std::uint64_t Marks()
{
    return gMarks.load();
}

} // namespace UserWait
