// The frame timer on an injected counter of 1000 counts a second.
#include <gtest/gtest.h>

#include "window/frame_timer.h"

namespace {

int64_t gNow = 0;
int64_t Now() { return gNow; }
int64_t Frequency() { return 1000; }

}  // namespace

TEST(FrameTimer, ResetCountsOneFrameAndRateStartsAtZero) {
    gNow = 5000;
    FrameTimer timer(Now, Frequency);
    EXPECT_EQ(timer.rateInterval, 500);
    EXPECT_EQ(timer.frames, 1u);  // the reset's own tick
    EXPECT_EQ(timer.fps, 0.0f);
    EXPECT_EQ(timer.lastRateUpdate, 5000);
}

TEST(FrameTimer, RateUpdatesExactlyAtHalfASecond) {
    gNow = 0;
    FrameTimer timer(Now, Frequency);
    for (int i = 0; i < 28; ++i) {
        gNow += 17;
        timer.Tick();
    }
    EXPECT_EQ(gNow, 476);
    EXPECT_EQ(timer.fps, 0.0f);  // 476 < 500: no update yet
    gNow = 499;
    timer.Tick();
    EXPECT_EQ(timer.fps, 0.0f);
    gNow = 500;  // exactly rateInterval counts later: the rate changes
    timer.Tick();
    EXPECT_FLOAT_EQ(timer.fps, 31.0f / 0.5f);
    EXPECT_EQ(timer.frames, 0u);
    EXPECT_EQ(timer.lastRateUpdate, 500);
}

TEST(FrameTimer, OneLongFrameGivesARateBelowTwo) {
    gNow = 0;
    FrameTimer timer(Now, Frequency);
    gNow = 500;
    timer.Tick();  // closes the start-up period
    gNow = 1700;   // a single frame of 1.2 s
    timer.Tick();
    EXPECT_NEAR(timer.fps, 1.0f / 1.2f, 1e-6);
}

TEST(FrameTimer, SixtyFramesASecondReadsSixty) {
    gNow = 0;
    FrameTimer timer(Now, Frequency);
    int updates = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        gNow = frame * 1000 / 60;
        const int64_t before = timer.lastRateUpdate;
        timer.Tick();
        if (timer.lastRateUpdate != before) ++updates;
    }
    EXPECT_EQ(updates, 4);  // twice a second
    EXPECT_NEAR(timer.fps, 60.0f, 1.0f);
}
