// Monotonic high-resolution counter and the millisecond system timer.
#pragma once

#include <cstdint>

namespace platform {

int64_t CounterNow();
int64_t CounterFrequency();
uint32_t MillisecondsNow();

}  // namespace platform
