/*
 * Counts ticks and turns them into a rate once half a second has passed; Reset ends with a Tick,
 * so counting starts at one.
 */
#include "window/frame_timer.h"

#include "platform/clock.h"

FrameTimer::FrameTimer(CounterFn now, CounterFn frequency)
    : readNow_(now ? now : platform::CounterNow), readFrequency_(frequency ? frequency : platform::CounterFrequency) {
    Reset();
}

void FrameTimer::Reset() {
    frequency = readFrequency_();
    lastRateUpdate = readNow_();
    frames = 0;
    fps = 0.0f;
    rateInterval = frequency >> 1;
    Tick();
}

void FrameTimer::Tick() {
    now = readNow_();
    ++frames;
    if (now - lastRateUpdate >= rateInterval) {
        // Frames of the elapsed period over its length in seconds.
        const double seconds = static_cast<double>(now - lastRateUpdate) / static_cast<double>(frequency);
        // At 1000 counts a second, 30 frames in 500 counts give 60; a zero period keeps the old
        // rate.
        if (seconds > 0.0) fps = static_cast<float>(static_cast<double>(frames) / seconds);
        lastRateUpdate = now;
        frames = 0;
    }
}
