// FrameTimer: counts presented frames and, every half second of a monotonic
// counter, turns the count into frames per second for the overlay.
#pragma once

#include <cstdint>

class FrameTimer {
public:
    using CounterFn = int64_t (*)();

    // The counter is injectable so tests can drive the timer; by default it
    // is the platform's high-resolution counter.
    explicit FrameTimer(CounterFn now = nullptr, CounterFn frequency = nullptr);

    void Reset();
    void Tick();

    uint32_t frames = 0;
    float fps = 0.0f;
    int64_t frequency = 0;
    int64_t now = 0;
    int64_t lastRateUpdate = 0;
    int64_t rateInterval = 0;

private:
    CounterFn readNow_;
    CounterFn readFrequency_;
};
