// The authoring overlay over the recording GL stand-in: the toggle chord, the
// slider's seek targets and knob, the clamp of the edit time, the texts and
// the two cursor passes. Input comes from scripted device polls.
#include "shell/authoring_overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "assets/bitmap_font.h"
#include "input/fake_input_devices.h"
#include "shell/fake_audio.h"
#include "input/input_manager.h"
#include "shell/music_player.h"
#include "support/gl_recorder.h"

namespace {

constexpr uint8_t kScanD = 0x20;
constexpr GLuint kFontTexture = 5;
constexpr GLuint kSliderTexture = 7;
constexpr GLuint kCursorTexture = 8;
constexpr GLuint kMaskTexture = 9;

// Fakes stand in for the devices and the audio, while the input manager, music player and overlay
// are the real ones. The overlay asks for seeks while it draws and the player carries them out in
// its next update, so the tests count frames with care: a seek shows one Frame after the click
// that caused it.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        ASSERT_TRUE(input.Create(&devices).clean());
        input.SetMouseBounds(0, 0, 1024 - 10, 768 - 5);
        font.Build(768);
        font.fontTexture = kFontTexture;
        overlay.sliderTexture = kSliderTexture;
        overlay.cursorTexture = kCursorTexture;
        overlay.cursorMaskTexture = kMaskTexture;
        music.Start();
    }

    // One frame as the shell runs it: poll, the music update with the
    // overlay's commands, then the overlay.
    void Frame() {
        // Draw runs last, so the commands passed to music.Update are the ones left by the previous
        // frame's Draw. The log is cleared just before drawing, which leaves this frame's calls
        // alone in it for Texts and QuadsWith.
        input.Update();
        music.Update(overlay.Commands());
        glrec::ClearLog();
        overlay.Draw(info);
    }
    // The next frame's music update alone: it carries out what the slider
    // asked for as the last frame was drawn.
    void CommandsCarriedOut() { music.Update(overlay.Commands()); }

    void SetKeys(bool d, bool right, bool left = false) {
        devices.keys[kScanD] = d ? 0x80 : 0;
        devices.mouse.buttons[1] = right ? 0x80 : 0;
        devices.mouse.buttons[0] = left ? 0x80 : 0;
    }

    void Show() {
        overlay.SetVisible(true);
    }

    void MoveCursorTo(int32_t x, int32_t y) {
        input.cursorX = x;
        input.cursorY = y;
    }

    // The texts printed in the last frame, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (size_t i : glrec::Find("glCallLists")) {
            const auto& args = glrec::Calls()[i].args;
            std::string text;
            // The recorder keeps the arguments in call order, count and type first and then the
            // characters, so the text begins at index 2.
            for (size_t k = 2; k < args.size(); ++k) text += static_cast<char>(args[k]);
            texts.push_back(text);
        }
        return texts;
    }

    std::vector<const glrec::Primitive*> QuadsWith(GLuint texture) const {
        std::vector<const glrec::Primitive*> quads;
        for (const glrec::Primitive* p : glrec::PrimitivesOf(GL_QUADS))
            if (p->state.texture2D == texture) quads.push_back(p);
        return quads;
    }

    FakeInputDevices devices;  // outlives the input manager
    InputManager input;
    BitmapFont font;
    FakeAudio audio;
    FakeChannel& channel = audio.channel;
    MusicPlayer music{platform::AudioConfig{}, &audio};
    // Members are built in declaration order and destroyed in reverse. The overlay is built from
    // input, font and music and so must come after them, just as channel and music must follow
    // audio.
    AuthoringOverlay overlay{input, font, music};
    AuthoringOverlay::FrameInfo info;  // the frame the overlay is drawn over
};

// The toggle fires in the frame where the right button goes down while D is down. In the first
// case it shows the overlay once, does nothing more while both are held, and hides it on the
// second press; in the last case D arrives after the press and nothing happens.
TEST_F(OverlayTest, ToggleNeedsTheRightButtonsPressFrameWithDDown) {
    struct Step {
        bool d, right, visibleAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"D held, right pressed, both held, pressed again",
         {{true, false, false}, {true, true, true}, {true, true, true}, {true, false, true}, {true, true, false}}},
        {"right alone", {{false, true, false}, {false, true, false}, {false, false, false}}},
        {"D pressed in the same frame as the right button", {{true, true, true}}},
        {"right held, then D", {{false, true, false}, {true, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overlay.SetVisible(false);
        SetKeys(false, false);
        // Two frames with the keys up clear both the current and the previous button state, so a
        // button held at the end of one case cannot hide or fake a press in the next.
        Frame();
        Frame();
        for (const Step& s : c.steps) {
            SetKeys(s.d, s.right);
            Frame();
            EXPECT_EQ(overlay.visible(), s.visibleAfter);
        }
    }
}

TEST_F(OverlayTest, SliderSeeksToTheStepAtOrLeftOfTheCursor) {
    struct Case {
        int x, y;
        float target;  // < 0: outside the click area, no seek
    };
    // The target is (x - 50) / 9 in whole steps, times 1500: 58 gives 0, 59 gives 1500 and 949
    // gives 99 * 1500 = 148500. The edges at x 50 and 950 and at y 680 and 770 lie outside the
    // area. A target of -1 can stand for no seek because the edit time is never negative.
    const Case cases[] = {
        {58, 740, 0.0f},      {59, 740, 1500.0f},  {949, 740, 148500.0f}, {51, 681, 0.0f},
        {500, 769, 75000.0f}, {50, 740, -1.0f},    {950, 740, -1.0f},     {500, 680, -1.0f},
        {500, 770, -1.0f},    {20, 740, -1.0f},    {500, 100, -1.0f},
    };
    Show();
    input.SetMouseBounds(0, 0, 2000, 2000);  // y 770 lies below the window's cursor range
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x) + " y " + std::to_string(c.y));
        SetKeys(false, false);
        MoveCursorTo(c.x, c.y);
        Frame();  // the left button reads released (still down for the slider)
        CommandsCarriedOut();
        // 12345 is no multiple of 1500, so no slider step can produce it, and finding it unchanged
        // proves that no seek was made.
        music.PauseAt(12345.0f);
        Frame();  // the cursor is read here; the timeline uses it next frame
        channel.calls.clear();
        SetKeys(false, false, true);
        Frame();
        CommandsCarriedOut();
        if (c.target < 0.0f) {
            EXPECT_EQ(music.editTime(), 12345.0f);
            EXPECT_TRUE(channel.calls.empty());
        } else {
            EXPECT_EQ(music.editTime(), c.target);
            EXPECT_EQ(channel.calls,
                      (std::vector<std::string>{"setPaused true", "setPosition " + std::to_string(static_cast<int>(c.target))}));
        }
    }
}

TEST_F(OverlayTest, DragSeeksEveryFrameAndStaysPausedAfterRelease) {
    Show();
    MoveCursorTo(100, 740);
    Frame();
    SetKeys(false, false, true);
    for (int x : {200, 300, 400}) {
        MoveCursorTo(x, 740);
        Frame();
    }
    // The third frame used the cursor of the second; the seek it asked for
    // is carried out as the next frame begins.
    Frame();
    // The division is in whole numbers: 250 / 9 is 27, so the drag stands at 40500. The next check
    // has 350 / 9 = 38, which is 57000.
    EXPECT_EQ(music.editTime(), static_cast<float>((300 - 50) / 9 * 1500));
    SetKeys(false, false, false);
    Frame();  // the fourth frame's seek; released at the last poll: still counts as down
    EXPECT_EQ(music.editTime(), static_cast<float>((400 - 50) / 9 * 1500));
    // The button still counted as down in the frame before, so one more seek is waiting and has to
    // be carried out before the calls are cleared. After that, an empty list shows that the drag
    // has ended, and the channel remains paused.
    Frame();  // the seek of the frame after the release
    channel.calls.clear();
    Frame();
    EXPECT_TRUE(channel.calls.empty());
    EXPECT_TRUE(channel.paused);
}

TEST_F(OverlayTest, NoSeekWhileHiddenOrAfterTheEnd) {
    MoveCursorTo(500, 740);
    Frame();
    SetKeys(false, false, true);
    Frame();
    Frame();
    EXPECT_TRUE(channel.calls.empty());
    EXPECT_EQ(music.editTime(), 0.0f);

    Show();
    info.playing = false;  // the show is ending
    Frame();
    EXPECT_TRUE(channel.calls.empty());
    EXPECT_EQ(music.editTime(), 0.0f);
}

TEST_F(OverlayTest, SeekWithoutAChannelStillMovesTheEditTime) {
    MusicPlayer silent{platform::AudioConfig{}, nullptr};  // never started: no channel
    AuthoringOverlay without{input, font, silent};
    without.sliderTexture = kSliderTexture;
    without.SetVisible(true);
    MoveCursorTo(59, 740);
    // The steps of Frame are written out because Frame drives the fixture's own overlay and
    // player. The first draw reads the cursor, the second sees the button and asks for the seek,
    // and silent.Update carries it out: x 59 is one step, 1500 ms.
    input.Update();
    without.Draw(info);
    SetKeys(false, false, true);
    input.Update();
    without.Draw(info);
    silent.Update(without.Commands());
    EXPECT_EQ(silent.editTime(), 1500.0f);
}

TEST_F(OverlayTest, KnobFollowsTheShowTime) {
    Show();
    struct Case {
        float showTime;
        float knobX;
    };
    // The knob moves 9 pixels per 1500 ms from x 50, so 75000 gives 50 + 450 = 500 and the full
    // 150000 gives 950. This is the slider's seek scale run the other way.
    const Case cases[] = {{0.0f, 50.0f}, {150000.0f, 950.0f}, {75000.0f, 500.0f}, {1500.0f, 59.0f}};
    for (const Case& c : cases) {
        info.showTime = c.showTime;
        Frame();
        EXPECT_NEAR(overlay.knobX(), c.knobX, 0.01f) << c.showTime;
        // The knob quad: 80 x 20 at (knobX, 730) from the top.
        const auto quads = QuadsWith(kSliderTexture);
        ASSERT_EQ(quads.size(), 2u);
        const glrec::Primitive& knob = *quads[1];
        EXPECT_FLOAT_EQ(knob.vertices[0].position[0], overlay.knobX());
        EXPECT_FLOAT_EQ(knob.vertices[0].position[1], 768.0f - 730.0f);
        EXPECT_FLOAT_EQ(knob.vertices[2].position[0], overlay.knobX() + 80.0f);
        EXPECT_FLOAT_EQ(knob.vertices[2].position[1], 768.0f - 750.0f);
        EXPECT_NEAR(knob.state.color[0], 0.7f, 1e-6);
    }
}

TEST_F(OverlayTest, TheEditTimeStaysOnTheTimeline) {
    // PauseAt clamps to the range 0 to 150000, both ends included. The -0.0 case compares equal to
    // 0.0 whichever sign it keeps.
    const std::pair<float, float> cases[] = {
        {-1.0f, 0.0f}, {-0.0f, 0.0f}, {75000.0f, 75000.0f}, {150000.0f, 150000.0f}, {150001.0f, 150000.0f}, {1e9f, 150000.0f},
    };
    for (const auto& c : cases) {
        music.PauseAt(c.first);
        EXPECT_EQ(music.editTime(), c.second) << c.first;
    }
}

TEST_F(OverlayTest, TextsWhileShown) {
    Frame();
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(glrec::PrimitivesOf(GL_QUADS).empty());

    Show();
    info.fps = 59.5f;
    info.loopCount = 2;
    music.PauseAt(1500.0f);
    music.paused = true;
    info.showTime = 1500.0f;
    Frame();
    // Seconds and minutes are rounded, not cut: 1500 ms reads as 2 s, and 150 s, or 2.5 minutes,
    // reads as 3. The final 2 of the first text is loopCount. The order matters, as the next test
    // finds the readout by its index, 2.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"FPS: 59.500000 ,Toplam Sure ms: 150000 sn : 150 dk: 3 2",
                                                 "Edit Sure ms: 1500 sn : 2 dk: 0",
                                                 "1500 ms  0:01.500  intro: the logo  59.5 fps  drift +0 ms  paused",
                                                 "0 ms", "150000 ms", "1500"}));
    // The knob label sits 4 pixels right of the knob's left edge.
    const auto translates = glrec::Find("glTranslatef");
    ASSERT_FALSE(translates.empty());
    const auto& last = glrec::Calls()[translates.back()].args;
    EXPECT_FLOAT_EQ(static_cast<float>(last[0]), overlay.knobX() + 4.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(last[1]), 768.0f - 750.0f);
}

TEST_F(OverlayTest, ReadoutNamesTheTimeTheSectionTheSyncAndTheLoop) {
    Show();
    info.fps = 31.25f;
    struct Case {
        float showClock;
        float drift;
        const char* expected;
    };
    // The pair 14999 and 15000 checks that a section's name changes at its first millisecond, and
    // 76020 splits into 1 min, 16 s and 020 ms, with the leading zero kept.
    const Case cases[] = {
        {0.0f, 0.0f, "0 ms  0:00.000  intro: the logo  31.2 fps  drift +0 ms"},
        {14999.0f, 12.0f, "14999 ms  0:14.999  intro: the model steps back  31.2 fps  drift +12 ms"},
        {15000.0f, -3.0f, "15000 ms  0:15.000  stage: the drop  31.2 fps  drift -3 ms"},
        {76020.0f, 0.0f, "76020 ms  1:16.020  dance: arrival in the hall  31.2 fps  drift +0 ms"},
        {143000.0f, 0.0f, "143000 ms  2:23.000  the end  31.2 fps  drift +0 ms"},
    };
    for (const Case& c : cases) {
        info.showTime = c.showClock;
        music.driftMs = c.drift;
        Frame();
        ASSERT_GE(Texts().size(), 3u);
        EXPECT_EQ(Texts()[2], c.expected);
    }

    info.showTime = 75000.0f;
    music.driftMs = 0.0f;
    music.MarkLoopStart(74000.0f);
    Frame();
    EXPECT_EQ(Texts()[2], "75000 ms  1:15.000  dance: the hall turns  31.2 fps  drift +0 ms  loop from 74000 ms");
    music.MarkLoopEnd(78000.0f);
    music.PauseAt(75000.0f);
    Frame();
    EXPECT_EQ(Texts()[2],
              "75000 ms  1:15.000  dance: the hall turns  31.2 fps  drift +0 ms  loop 74000-78000 ms  paused");

    // Hidden: no readout.
    overlay.SetVisible(false);
    Frame();
    EXPECT_TRUE(Texts().empty());
}

TEST_F(OverlayTest, TheLoopIsDrawnOnTheSlider) {
    Show();
    info.showTime = 20000.0f;
    Frame();
    ASSERT_EQ(QuadsWith(kSliderTexture).size(), 2u) << "bar and knob, no loop";

    // A lone start mark: a tick at its time just above the knob's top.
    music.MarkLoopStart(75000.0f);
    Frame();
    auto quads = QuadsWith(kSliderTexture);
    ASSERT_EQ(quads.size(), 3u);
    // 75000 ms is x 500. The tick is 2 wide and 8 high, and its lower edge at 730 meets the knob's
    // top.
    EXPECT_FLOAT_EQ(quads[2]->vertices[0].position[0], 500.0f);
    EXPECT_FLOAT_EQ(quads[2]->vertices[2].position[0], 502.0f);
    EXPECT_FLOAT_EQ(quads[2]->vertices[0].position[1], 768.0f - 722.0f);
    EXPECT_FLOAT_EQ(quads[2]->vertices[2].position[1], 768.0f - 730.0f);

    // Both marks: a band from 74000 to 78000 ms over the bar (9 pixels per
    // 1500 ms) under the knob, in its own colour, and the two ticks.
    music.MarkLoopStart(74000.0f);
    music.MarkLoopEnd(78000.0f);
    Frame();
    quads = QuadsWith(kSliderTexture);
    ASSERT_EQ(quads.size(), 5u);  // bar, band, knob, two ticks
    const glrec::Primitive& band = *quads[1];
    // 74000 * 9 / 1500 + 50 is 494, and 78000 gives 518. The band spans y 733 to 747, inside the
    // knob's 730 to 750, so the knob, drawn later, covers it where they meet.
    EXPECT_NEAR(band.vertices[0].position[0], 494.0f, 0.01f);
    EXPECT_NEAR(band.vertices[2].position[0], 518.0f, 0.01f);
    EXPECT_FLOAT_EQ(band.vertices[0].position[1], 768.0f - 733.0f);
    EXPECT_FLOAT_EQ(band.vertices[2].position[1], 768.0f - 747.0f);
    EXPECT_GT(band.state.color[0], band.state.color[2] + 0.5f) << "orange, not the bar's grey";
    EXPECT_NEAR(quads[2]->state.color[0], 0.7f, 1e-6) << "the knob over the band";
    EXPECT_NEAR(quads[3]->vertices[0].position[0], 494.0f, 0.01f);
    EXPECT_NEAR(quads[4]->vertices[2].position[0], 518.0f, 0.01f);
    EXPECT_EQ(quads[4]->state.color, band.state.color);

    music.ClearLoop();
    Frame();
    EXPECT_EQ(QuadsWith(kSliderTexture).size(), 2u);
}

TEST_F(OverlayTest, CursorIsMaskedThenAdded) {
    Show();
    MoveCursorTo(300, 200);
    Frame();
    const auto masks = QuadsWith(kMaskTexture);
    const auto colours = QuadsWith(kCursorTexture);
    ASSERT_EQ(masks.size(), 1u);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_LT(masks[0]->beginCall, colours[0]->beginCall);

    EXPECT_TRUE(masks[0]->state.IsEnabled(GL_BLEND));
    // The mask pass multiplies the screen by the mask, which darkens it where the cursor goes, and
    // the second pass adds the cursor's colours on top. In the other order the mask would darken
    // the cursor as well.
    EXPECT_EQ(masks[0]->state.blendSrc, static_cast<GLenum>(GL_DST_COLOR));
    EXPECT_EQ(masks[0]->state.blendDst, static_cast<GLenum>(GL_ZERO));
    EXPECT_TRUE(colours[0]->state.IsEnabled(GL_BLEND));
    EXPECT_EQ(colours[0]->state.blendSrc, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(colours[0]->state.blendDst, static_cast<GLenum>(GL_ONE));
    EXPECT_FALSE(glrec::Current().IsEnabled(GL_BLEND));

    for (const glrec::Primitive* quad : {masks[0], colours[0]}) {
        EXPECT_FLOAT_EQ(quad->vertices[0].position[0], 300.0f);
        EXPECT_FLOAT_EQ(quad->vertices[0].position[1], 768.0f - 200.0f);
        EXPECT_FLOAT_EQ(quad->vertices[2].position[0], 330.0f);
        EXPECT_FLOAT_EQ(quad->vertices[2].position[1], 768.0f - 240.0f);
        EXPECT_EQ(quad->state.color, (std::array<float, 4>{1, 1, 1, 1}));
    }
}

}  // namespace
