/*
 * Forwards to SDL's timers; the difference of two CounterNow values divided by CounterFrequency
 * gives seconds.
 */
#include "platform/clock.h"

#include <SDL.h>

namespace platform {

int64_t CounterNow() { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }

int64_t CounterFrequency() { return static_cast<int64_t>(SDL_GetPerformanceFrequency()); }

uint32_t MillisecondsNow() { return SDL_GetTicks(); }

}  // namespace platform
