// The run plan a command line makes: what the run saves, its clock, where it
// must get to and how its window opens.
#include "shell/run_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

RunPlan Plan(std::vector<const char*> args) {
    args.insert(args.begin(), "zelvane");
    Options options;
    std::string error;
    EXPECT_TRUE(ParseOptions(static_cast<int>(args.size()), args.data(), &options, &error)) << error;
    return PlanRun(options);
}

}  // namespace

TEST(RunPlan, EachKindOfRunSavesRunsAndEndsAsItShould) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        bool savesOnly, mustReachEnd, quitsAfterShots;
        int clockFps, playFps;
        float endMs, recordEndMs;
    };
    const Case cases[] = {
        {"the plain show", {}, false, false, false, 0, 50, 143000.0f, 143000.0f},
        {"a fixed clock", {"--fixed-fps", "25"}, false, false, false, 25, 25, 143000.0f, 143000.0f},
        {"--to alone", {"--to", "9000"}, false, true, false, 0, 50, 9000.0f, 9000.0f},
        {"shots end at the last one", {"--shot", "4000=a.png", "--shot", "2500=b.png"}, true, true, true, 0, 50,
         4000.0f, 143000.0f},
        {"shots with --to end there", {"--shot", "4000=a.png", "--to", "6000"}, true, true, false, 0, 50, 6000.0f,
         6000.0f},
        {"shots and frames run to the end", {"--shot", "4000=a.png", "--frames", "out"}, true, true, true, 0, 50,
         143000.0f, 143000.0f},
        {"a recording on its own clock", {"--record", "a.mp4", "--fps", "30", "--from", "1000", "--to", "5000"},
         true, true, false, 30, 30, 5000.0f, 5000.0f},
        {"a whole recording", {"--record", "a.mp4"}, true, true, false, 60, 60, 143000.0f,
         143000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunPlan plan = Plan(c.args);
        EXPECT_EQ(plan.savesOnly, c.savesOnly);
        EXPECT_EQ(plan.mustReachEnd, c.mustReachEnd);
        EXPECT_EQ(plan.quitsAfterShots, c.quitsAfterShots);
        EXPECT_EQ(plan.clockFps, c.clockFps);
        EXPECT_EQ(plan.playFps, c.playFps);
        EXPECT_EQ(plan.endMs, c.endMs);
        EXPECT_EQ(plan.recordEndMs, c.recordEndMs);
        // A virtual clock steps the music by exactly one frame of it.
        EXPECT_EQ(plan.audio.output == platform::AudioOutputKind::FixedStep, c.clockFps > 0);
        if (c.clockFps > 0) EXPECT_EQ(plan.audio.fixedFps, c.clockFps);
    }
}

TEST(RunPlan, WindowModes) {
    using platform::WindowMode;
    struct Case {
        std::vector<const char*> args;
        bool display;
        WindowMode mode;
    };
    const Case cases[] = {
        {{}, true, WindowMode::Fullscreen},
        {{"--windowed"}, true, WindowMode::Windowed},
        {{"--fit"}, true, WindowMode::Fit},
        {{"--record", "a.mp4", "--windowed"}, true, WindowMode::Offscreen},
        {{"--shot", "1=a.png", "--windowed"}, true, WindowMode::Windowed},  // shown as it is drawn
        {{"--shot", "1=a.png"}, false, WindowMode::Offscreen},
        {{"--shot", "1=a.png", "--size", "640x480"}, true, WindowMode::Offscreen},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowModeFor(Plan(c.args), c.display), c.mode) << c.args.size();
}
