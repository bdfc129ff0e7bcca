// The run plan a command line makes: what the run saves, its clock, where it
// must get to, how its window opens and what the show does beyond playing.
#include "shell/run_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goes through the real parser, so a plan here rests on the same option rules as a run. The list
// is taken by value because the program's name has to go in front as argv[0], which the parser is
// handed along with the count. A parse error fails the test but does not stop it: the plan is
// still made from whatever the options then hold.
RunPlan Plan(std::vector<const char*> args, bool displayAvailable = true) {
    args.insert(args.begin(), "zelvane");
    Options options;
    const platform::Result parsed = ParseOptions(static_cast<int>(args.size()), args.data(), &options);
    EXPECT_TRUE(parsed) << parsed.what;
    return PlanRun(options, displayAvailable);
}

}  // namespace

TEST(RunPlan, EachKindOfRunSavesRunsAndEndsAsItShould) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        // Saving and having to reach the end are separate: --to alone sets only the second. A shot
        // run quits after its shots unless --to names an end.
        bool savesOnly, mustReachEnd, quitsAfterShots;
        // A clockFps of 0 means no virtual clock; playFps is then 50, and otherwise equals the
        // clock's rate.
        int clockFps, playFps;
        // Shots pull endMs in to the latest of them, whatever their order: 4000 and 2500 give
        // 4000. With --frames as well it stays at 143000. Only --to moves recordEndMs.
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
        // Exact comparison is fine for these floats: whole milliseconds of this size have no
        // rounding.
        EXPECT_EQ(plan.endMs, c.endMs);
        EXPECT_EQ(plan.recordEndMs, c.recordEndMs);
        // A virtual clock steps the music by exactly one frame of it.
        EXPECT_EQ(plan.audio.output == platform::AudioOutputKind::FixedStep, c.clockFps > 0);
        // Without a virtual clock the audio's rate is left unchecked.
        if (c.clockFps > 0) {
            EXPECT_EQ(plan.audio.fixedFps, c.clockFps);
        }
    }
}

// --record goes off screen even against --windowed, and so does a shot with --size or without a
// display.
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
    for (const Case& c : cases) EXPECT_EQ(Plan(c.args, c.display).display.mode, c.mode) << c.args.size();
}

TEST(RunPlan, TheDisplayTheRecordingAndTheShowAsAsked) {
    const RunPlan plain = Plan({});
    EXPECT_EQ(plain.display.pictureWidth, 0);  // the window's own size
    EXPECT_EQ(plain.display.samples, 0);
    EXPECT_EQ(plain.recordWidth, 1024);
    EXPECT_EQ(plain.recordHeight, 768);
    EXPECT_TRUE(plain.dialogs);
    // One check for all six: a single flag set by default fails it.
    EXPECT_FALSE(plain.seeksToStart || plain.quitsAt || plain.smoothMotion || plain.insetsFramed ||
                 plain.overlayShown || plain.watchesContent);

    const RunPlan asked =
        Plan({"--record", "a.mp4", "--size", "1440x1080", "--msaa", "4", "--start", "2000", "--to", "9000", "--smooth",
              "--framed-insets", "--overlay", "--watch", "--no-dialogs", "--data", "d"});
    // The one --size must reach both the display's picture and the recording.
    EXPECT_EQ(asked.display.pictureWidth, 1440);
    EXPECT_EQ(asked.display.pictureHeight, 1080);
    EXPECT_EQ(asked.display.samples, 4);
    EXPECT_EQ(asked.recordWidth, 1440);
    EXPECT_EQ(asked.recordHeight, 1080);
    EXPECT_EQ(asked.recordPath, "a.mp4");
    EXPECT_TRUE(asked.seeksToStart);
    EXPECT_EQ(asked.startMs, 2000.0f);
    // Tells an end that was asked for from the default one: the plain plan also has an endMs,
    // 143000, but leaves this false.
    EXPECT_TRUE(asked.quitsAt);
    EXPECT_EQ(asked.quitAtMs, 9000.0f);
    EXPECT_TRUE(asked.smoothMotion && asked.insetsFramed && asked.overlayShown && asked.watchesContent);
    EXPECT_FALSE(asked.dialogs);
    EXPECT_EQ(asked.dataDir, "d");
}
