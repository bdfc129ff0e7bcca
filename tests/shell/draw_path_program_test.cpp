// The compiled draw path (display lists and vertex arrays) puts exactly the
// pixels on screen that the immediate-mode calls it replaced did: shots at
// 20 times over every scene, each taken both ways (ZELVANE_IMMEDIATE=1 and
// not) from the same start, must match byte for byte. Each pair starts a few
// frames before its time, so the frames that show the previous frame (the
// screen in the hall) and the screen copies of the stage have something to
// show; the content is whatever the build baked, so nothing is stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_runner.h"

namespace {

TEST(DrawPath, CompiledAndImmediateShotsAreByteIdentical) {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const std::string data = BuildDir();
    if (access((data + "/veri/model/logo.bin").c_str(), R_OK) != 0 ||
        access((data + "/veri/model/anim/dans.abin").c_str(), R_OK) != 0)
        GTEST_SKIP() << "no baked content under " << data << "/veri";
    // Intro (logo, model, particles), stage (rise, cover, burst, screens,
    // credits, sway, second burst), logo wall and titles, hall (entry, turn,
    // flight, figures, columns, every dance, screen feedback) and the end.
    const int times[] = {500,   3000,  8000,  11000, 16000, 20000,  23000,  26000,  35000,  49100,
                         55000, 70000, 74000, 76100, 88500, 97000, 105000, 112000, 125000, 138000};
    for (int t : times) {
        SCOPED_TRACE(t);
        Child runs[2];
        std::string shots[2];
        for (int immediate = 0; immediate < 2; ++immediate) {
            shots[immediate] = TestTempDir() + "/shot_" + std::to_string(t) + (immediate ? "_immediate" : "_compiled") + ".png";
            runs[immediate].Start({"--data", data, "--no-dialogs", "--fixed-fps", "20", "--start", std::to_string(t - 250),
                                   "--shot", std::to_string(t) + "=" + shots[immediate]},
                                  {"SDL_AUDIODRIVER=dummy", std::string("ZELVANE_IMMEDIATE=") + (immediate ? "1" : "0")});
        }
        for (Child& run : runs) ASSERT_EQ(run.Wait(180), 0) << run.Stderr();
        const std::vector<char> compiled = ReadBytes(shots[0]);
        const std::vector<char> immediate = ReadBytes(shots[1]);
        ASSERT_GT(compiled.size(), 1000u);
        EXPECT_TRUE(compiled == immediate) << shots[0] << " and " << shots[1] << " differ";
    }
}

}  // namespace
