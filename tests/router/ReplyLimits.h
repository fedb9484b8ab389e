#pragma once

// Lowers the limits on parsed replies for as long as it lives, so that a test
// reaches them with small replies.

#include "ReplyRead.h"

#include <cstddef>

class ReplyLimits {
public:
    ReplyLimits(std::size_t values, std::size_t bytes) { ReplyRead::Testing::SetLimits(values, bytes); }
    ~ReplyLimits() { ReplyRead::Testing::SetLimits(ReplyRead::kMaxValues, ReplyRead::kMaxParsedBytes); }
    ReplyLimits(const ReplyLimits&) = delete;
    ReplyLimits& operator=(const ReplyLimits&) = delete;
};
