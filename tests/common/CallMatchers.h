#pragma once

// Recorded calls where libcurl may have sent one request twice: it sends a request
// once more, on a new connection, when the kept-alive one it went on closes
// without a word.

#include <gmock/gmock.h>

#include <string>
#include <vector>

inline ::testing::Matcher<std::vector<std::string>> OneCallOrItsRetry(const std::string& call)
{
    using namespace ::testing;
    return AllOf(SizeIs(AllOf(Ge(1U), Le(2U))), Each(Eq(call)));
}
