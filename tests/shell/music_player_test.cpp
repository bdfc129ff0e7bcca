// The music clock against a fake audio layer: start-up reports, the show
// clock while playing and paused, Space pausing and resuming, the states.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "input/fake_input_devices.h"
#include "platform/message_box.h"
#include "shell/fake_audio.h"
#include "input/input_manager.h"
#include "shell/music_player.h"
#include "shell/authoring_overlay.h"
#include "assets/bitmap_font.h"

namespace {

constexpr uint8_t kSpaceScan = 0x39;

struct Messages {
    std::vector<std::string> titles, texts;
    static void Sink(void* user, const char* title, const char* text) {
        auto* m = static_cast<Messages*>(user);
        m->titles.push_back(title);
        m->texts.push_back(text);
    }
};

class MusicClock : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetMessageSink(&Messages::Sink, &messages);
        ASSERT_TRUE(input.Create(&devices).clean());
        Say(player.Start("veri/muzikler/funk_me.mp3"));
    }
    void TearDown() override { platform::SetMessageSink(nullptr, nullptr); }

    // One frame's poll and music update, with Space down or up.
    void Frame(bool space) {
        if (space) devices.KeyDown(kSpaceScan);
        else devices.KeyUp(kSpaceScan);
        input.Update();
        const MusicPlayer::Heard heard = player.Update(overlay.Commands());
        shown = heard.showTime;
        Say(heard.said);
    }

    Messages messages;
    FakeInputDevices devices;
    InputManager input;
    FakeAudio audio;
    MusicPlayer player{platform::AudioConfig{}, &audio};
    // The overlay's keys reach the player as commands.
    BitmapFont font;
    AuthoringOverlay overlay{input, font, player};
    float shown = 0.0f;  // the show time the last update gave
};

}  // namespace

TEST_F(MusicClock, StartStreamsLoopsAndPlaysTheTrack) {
    EXPECT_EQ(audio.path, "veri/muzikler/funk_me.mp3");
    EXPECT_TRUE(audio.sound.loop);
    EXPECT_TRUE(player.hasChannel());
    EXPECT_EQ(player.lengthMs, 152000u);
    EXPECT_FALSE(player.silent);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(MusicClock, FailuresAreReportedAndTheShowKeepsTimeOnSilence) {
    FakeAudio broken;
    broken.streamResult = platform::kAudioErrFileNotFound;
    MusicPlayer silent(platform::AudioConfig{}, &broken);
    messages.texts.clear();
    messages.titles.clear();
    const MusicPlayer::Said said = silent.Start("veri/muzikler/funk_me.mp3");
    EXPECT_TRUE(messages.texts.empty()) << "the player tells its caller, who says it";
    Say(said);
    // The stream, the loop and the play each raise their own box; then one
    // line names the track, says why, and that the show goes on without it.
    ASSERT_EQ(messages.texts.size(), 4u);
    EXPECT_TRUE(said[0].boxOnly) << "the boxes come without lines of their own";
    EXPECT_EQ(said[0].code, platform::kAudioErrFileNotFound);
    EXPECT_EQ(messages.titles[0], "Hata");
    EXPECT_EQ(messages.texts[0], "FMOD Hata! (4) The sound file could not be found.\n");
    EXPECT_EQ(messages.texts[2], "FMOD Hata! (32) An invalid object handle was used. \n");
    EXPECT_EQ(messages.titles[3], "");
    EXPECT_EQ(messages.texts[3],
              "veri/muzikler/funk_me.mp3: the show plays on without its music (The sound file could not be found)");
    // Silence as long as the timeline keeps the show's time.
    EXPECT_TRUE(silent.hasChannel());
    EXPECT_TRUE(silent.silent);
    EXPECT_EQ(silent.lengthMs, 150000u);
    broken.channel.position = 42000;
    EXPECT_EQ(silent.Update().showTime, 42000.0f);
}

TEST_F(MusicClock, PlayingFollowsThePositionExactly) {
    audio.channel.position = 15000;
    Frame(false);
    EXPECT_EQ(shown, 15000.0f);
    audio.channel.position = 15001;
    Frame(false);
    EXPECT_EQ(shown, 15001.0f);
    EXPECT_EQ(audio.updates, 2);
}

// A frame that outlasts what is left of the track (a stalled machine, a
// display that stopped answering) finds the looping track's position back
// near its start: the show has reached its end, not begun again. A seek, the
// A-B loop going round and a track shorter than the show (which repeats, as
// said at the start) are no such wrap.
TEST(MusicClockEnd, AFrameThatOutlastsTheTrackEndsTheShowInsteadOfGoingRound) {
    struct Case {
        const char* what;
        uint32_t lengthMs;
        std::function<void(MusicPlayer&)> between;  // after the first frame
        uint32_t first, second;                     // the track's position at each frame
        float shown;                                // the second frame's show time
    };
    const Case cases[] = {
        {"round past the end", 152000, [](MusicPlayer&) {}, 140000, 2500, 143000.0f},
        {"round from the last frame before the end", 145000, [](MusicPlayer&) {}, 142990, 10, 143000.0f},
        {"a long frame that stays inside the track", 152000, [](MusicPlayer&) {}, 130000, 142000, 142000.0f},
        {"a seek back", 152000, [](MusicPlayer& p) { p.Seek(1000.0f); }, 140000, 1000, 1000.0f},
        {"round past the end right after a seek", 152000, [](MusicPlayer& p) { p.Seek(141000.0f); }, 5000, 2000,
         143000.0f},
        {"the A-B loop going round", 152000,
         [](MusicPlayer& p) {
             p.MarkLoopStart(74000.0f);
             p.MarkLoopEnd(78000.0f);
         },
         77000, 74100, 74100.0f},
        {"a track shorter than the show", 100000, [](MusicPlayer&) {}, 99000, 500, 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAudio audio;
        audio.sound.lengthMs = c.lengthMs;
        MusicPlayer player(platform::AudioConfig{}, &audio);
        Say(player.Start("veri/muzikler/funk_me.mp3"));
        audio.channel.position = c.first;
        EXPECT_EQ(player.Update().showTime, static_cast<float>(c.first));
        c.between(player);
        audio.channel.position = c.second;
        EXPECT_EQ(player.Update().showTime, c.shown);
    }
}

TEST_F(MusicClock, SpaceNeedsTheOverlayAndCountsOnlyThePressFrame) {
    audio.channel.position = 4321;
    Frame(true);
    EXPECT_TRUE(audio.channel.calls.empty());  // overlay hidden

    overlay.SetVisible(true);
    Frame(false);
    Frame(true);  // pressed: pause where the show is
    EXPECT_EQ(audio.channel.calls, (std::vector<std::string>{"setPosition 4321", "setPaused true"}));
    EXPECT_EQ(player.editTime(), 4321.0f);
    // paused is not re-read in that frame: the clock is still the position
    EXPECT_EQ(shown, 4321.0f);
    Frame(true);  // held: nothing more
    Frame(true);
    EXPECT_EQ(audio.channel.calls.size(), 2u);
    audio.channel.position = 9999;  // a paused channel's clock is the edit time
    Frame(false);
    EXPECT_EQ(shown, 4321.0f);
}

TEST_F(MusicClock, PauseThenResumeAtOnceLeavesTheShowWhereItWas) {
    overlay.SetVisible(true);
    audio.channel.position = 27123;
    Frame(true);
    Frame(false);
    Frame(true);  // resume at the truncated edit time
    EXPECT_EQ(audio.channel.calls.back(), "setPaused false");
    EXPECT_EQ(audio.channel.calls[2], "setPosition 27123");
    EXPECT_EQ(shown, 27123.0f);  // still the edit time this frame
    Frame(false);
    EXPECT_EQ(shown, 27123.0f);
    EXPECT_FALSE(audio.channel.paused);
}

TEST_F(MusicClock, ResumeGoesToTheEditTimeTruncated) {
    overlay.SetVisible(true);
    player.PauseAt(61500.75f);
    audio.channel.calls.clear();
    Frame(true);
    EXPECT_EQ(audio.channel.calls, (std::vector<std::string>{"setPosition 61500", "setPaused false"}));
}

TEST_F(MusicClock, PlayingAgainGoesThereAndPlaysWhetherPausedOrNot) {
    // The web page's "play again": from the end, paused or playing.
    for (const bool pausedBefore : {true, false}) {
        if (pausedBefore) player.PauseAt(143000.0f);
        audio.channel.calls.clear();
        const uint32_t jumps = player.jumps;
        player.PlayFrom(0.0f);
        EXPECT_EQ(audio.channel.calls, (std::vector<std::string>{"setPosition 0", "setPaused false"}));
        EXPECT_EQ(player.jumps, jumps + 1);  // the show primes its screens as after any jump
        audio.channel.position = 20;
        Frame(false);
        EXPECT_EQ(shown, 20.0f);
    }
}

TEST_F(MusicClock, AnIdleFrameRunsTheAudioAndLeavesTheClock) {
    audio.channel.position = 143000;
    Frame(false);
    audio.channel.position = 143017;
    player.Idle();
    EXPECT_EQ(player.Now(), 143000.0f);
    EXPECT_TRUE(audio.channel.calls.empty());
    EXPECT_EQ(audio.updates, 2);  // the library is still updated
}

TEST_F(MusicClock, FailingQueriesAreReportedButNotTheInvalidHandle) {
    messages.texts.clear();
    audio.channel.positionResult = platform::kAudioErrInvalidHandle;
    Frame(false);
    EXPECT_TRUE(messages.texts.empty());
    audio.channel.positionResult = platform::kAudioErrDecoder;
    Frame(false);
    Frame(false);
    EXPECT_EQ(messages.texts.size(), 2u);  // every frame it fails
}

namespace {

// Set-1 scan codes of the overlay's keys.
constexpr uint8_t kScanA = 0x1E, kScanB = 0x30, kScanC = 0x2E;
constexpr uint8_t kScanLeft = 0xCB, kScanRight = 0xCD, kScanUp = 0xC8, kScanDown = 0xD0;

class AuthoringClock : public MusicClock {
protected:
    // One frame with the key pressed, then one with it up.
    void Press(uint8_t scan) {
        devices.KeyDown(scan);
        input.Update();
        shown = player.Update(overlay.Commands()).showTime;
        devices.KeyUp(scan);
        input.Update();
        const MusicPlayer::Heard heard = player.Update(overlay.Commands());
        shown = heard.showTime;
        Say(heard.said);
    }
    // Paused at ms, as a click on the slider leaves it.
    void PausedAt(float ms) {
        player.PauseAt(ms);
        Frame(false);
        audio.channel.calls.clear();
    }
};

}  // namespace

TEST_F(AuthoringClock, NoNewKeyDoesAnythingWhileTheOverlayIsHidden) {
    audio.channel.position = 76000;
    Frame(false);
    for (uint8_t scan : {kScanA, kScanB, kScanC, kScanLeft, kScanRight, kScanUp, kScanDown}) Press(scan);
    PausedAt(76000.0f);
    for (uint8_t scan : {kScanA, kScanB, kScanC, kScanLeft, kScanRight, kScanUp, kScanDown}) Press(scan);
    EXPECT_TRUE(audio.channel.calls.empty());
    EXPECT_FALSE(player.hasLoopStart || player.hasLoopEnd);
    EXPECT_EQ(player.editTime(), 76000.0f);
    EXPECT_EQ(shown, 76000.0f);
}

TEST_F(AuthoringClock, FrameAndBeatStepsMoveThePausedShowAndTheMusicExactly) {
    overlay.SetVisible(true);
    PausedAt(76000.0f);
    struct Step {
        uint8_t scan;
        float expected;
    };
    const Step steps[] = {
        {kScanRight, 76020.0f}, {kScanRight, 76040.0f}, {kScanLeft, 76020.0f},
        {kScanUp, 76520.0f},    {kScanDown, 76020.0f},  {kScanDown, 75520.0f},
    };
    for (const Step& step : steps) {
        Press(step.scan);
        EXPECT_EQ(player.editTime(), step.expected);
        EXPECT_EQ(shown, step.expected);  // the picture goes there
        EXPECT_EQ(audio.channel.calls.back(), "setPosition " + std::to_string(int(step.expected)));  // the music too
    }
    // Resuming plays from there.
    Frame(true);
    EXPECT_EQ(audio.channel.calls.back(), "setPaused false");
    EXPECT_EQ(audio.channel.position, 75520u);

    // The timeline's ends hold.
    PausedAt(300.0f);
    Press(kScanDown);
    EXPECT_EQ(player.editTime(), 0.0f);
    PausedAt(149990.0f);
    Press(kScanRight);
    EXPECT_EQ(player.editTime(), 150000.0f);
}

TEST_F(AuthoringClock, StepsDoNothingWhilePlaying) {
    overlay.SetVisible(true);
    audio.channel.position = 30000;
    Press(kScanRight);
    Press(kScanUp);
    EXPECT_TRUE(audio.channel.calls.empty());
    EXPECT_EQ(shown, 30000.0f);
}

TEST_F(AuthoringClock, LoopMarksGoToTheChannelAndTheEndMarkedWhilePlayingGoesRound) {
    overlay.SetVisible(true);
    audio.channel.position = 74000;
    Press(kScanA);
    EXPECT_TRUE(player.hasLoopStart);
    EXPECT_FALSE(player.loopActive());
    EXPECT_EQ(audio.channel.calls, (std::vector<std::string>{"setLoop 0 0"}));

    audio.channel.calls.clear();
    audio.channel.position = 78000;
    devices.KeyDown(kScanB);
    input.Update();
    shown = player.Update(overlay.Commands()).showTime;
    EXPECT_TRUE(player.loopActive());
    EXPECT_EQ(player.loopStart, 74000.0f);
    EXPECT_EQ(player.loopEnd, 78000.0f);
    EXPECT_EQ(audio.channel.calls, (std::vector<std::string>{"setLoop 74000 78000", "setPosition 74000"}));
    EXPECT_EQ(shown, 74000.0f) << "this very frame shows the start";
    devices.KeyUp(kScanB);

    // C clears it.
    audio.channel.calls.clear();
    Press(kScanC);
    EXPECT_FALSE(player.hasLoopStart || player.hasLoopEnd);
    EXPECT_EQ(audio.channel.calls, (std::vector<std::string>{"setLoop 0 0"}));
}

TEST_F(AuthoringClock, MarksSetWhilePausedAndOneThatCrossesTheOtherDropsIt) {
    overlay.SetVisible(true);
    PausedAt(74000.0f);
    Press(kScanA);
    for (int i = 0; i < 8; ++i) Press(kScanUp);
    Press(kScanB);  // paused: the loop is set, nothing moves
    EXPECT_TRUE(player.loopActive());
    EXPECT_EQ(audio.channel.loopStart, 74000u);
    EXPECT_EQ(audio.channel.loopEnd, 78000u);
    EXPECT_EQ(player.editTime(), 78000.0f);

    // A start at or after the end drops the end, and the other way round.
    Press(kScanA);
    EXPECT_TRUE(player.hasLoopStart);
    EXPECT_FALSE(player.hasLoopEnd);
    EXPECT_EQ(player.loopStart, 78000.0f);
    EXPECT_EQ(audio.channel.calls.back(), "setLoop 0 0");
    Press(kScanDown);
    Press(kScanB);
    EXPECT_FALSE(player.hasLoopStart);
    EXPECT_TRUE(player.hasLoopEnd);
    EXPECT_EQ(player.loopEnd, 77500.0f);
}

TEST_F(AuthoringClock, DriftIsTheMusicHeardAgainstThePicture) {
    overlay.SetVisible(true);
    audio.channel.position = 10000;
    Frame(false);
    audio.channel.position = 10031;  // heard when the frame was on screen
    player.MeasureDrift(shown);
    EXPECT_EQ(player.driftMs, 31.0f);
    audio.channel.position = 9990;
    player.MeasureDrift(shown);
    EXPECT_EQ(player.driftMs, -10.0f);

    // The loop coming round between the two reads is no drift.
    player.MarkLoopStart(1000.0f);
    player.MarkLoopEnd(2000.0f);
    audio.channel.position = 1990;
    Frame(false);
    audio.channel.position = 1012;
    player.MeasureDrift(shown);
    EXPECT_EQ(player.driftMs, 22.0f);
}
