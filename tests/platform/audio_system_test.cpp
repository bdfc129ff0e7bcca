// The audio layer on small MP3 files made at test time: exact lengths and
// positions across rates, channel counts and tag kinds, exact seeks, the
// fixed-step and real-time clocks, pause, loop and the error paths.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_system.h"
#include "platform/mp3_fixture.h"

using namespace platform;

namespace {

std::string Fixture(const std::string& name, const ToneMp3& tone) {
    const std::string path = TestTempDir() + "/" + name;
    static std::vector<std::string> made;
    for (const std::string& p : made)
        if (p == path) return path;
    EXPECT_EQ(WriteToneMp3(path, tone), path);
    made.push_back(path);
    return path;
}

struct Player {
    explicit Player(const std::string& path, AudioConfig config = {}) {
        EXPECT_EQ(CreateAudioSystem(config, &raw).code, kAudioOk);
        system.reset(raw);
        EXPECT_EQ(system->Init(32).code, kAudioOk);
        EXPECT_EQ(system->CreateStream(path.c_str(), &sound).code, kAudioOk);
        if (sound) sound->SetLoop(true);
    }
    void Play(bool paused = false) { ASSERT_EQ(system->PlaySound(sound, paused, &channel).code, kAudioOk); }
    uint32_t Position() {
        uint32_t ms = 0;
        EXPECT_EQ(channel->GetPosition(&ms).code, kAudioOk);
        return ms;
    }
    AudioSystem* raw = nullptr;
    std::unique_ptr<AudioSystem> system;
    AudioSound* sound = nullptr;
    AudioChannel* channel = nullptr;
};

AudioConfig FixedStep(int fps) {
    AudioConfig config;
    config.output = AudioOutputKind::FixedStep;
    config.fixedFps = fps;
    return config;
}

struct FormatCase {
    const char* name;
    ToneMp3 tone;
};

class AudioFormats : public ::testing::TestWithParam<FormatCase> {};

}  // namespace

TEST(AudioResultText, TableAndOutside) {
    EXPECT_STREQ(AudioResultText(0), "No errors.");
    EXPECT_STREQ(AudioResultText(kAudioErrInvalidHandle), "An invalid object handle was used. ");
    EXPECT_STREQ(AudioResultText(-1), "Unknown error.");
    EXPECT_STREQ(AudioResultText(63), "Unknown error.");
}

TEST(AudioErrors, MissingGarbageAndEmptyFilesFailToOpen) {
    AudioSystem* raw = nullptr;
    ASSERT_EQ(CreateAudioSystem({}, &raw).code, kAudioOk);
    std::unique_ptr<AudioSystem> system(raw);
    AudioSound* sound = nullptr;
    EXPECT_EQ(system->CreateStream("x.mp3", &sound).code, kAudioErrNotInitialised);
    ASSERT_EQ(system->Init(32).code, kAudioOk);
    const Result missing = system->CreateStream((TestTempDir() + "/missing.mp3").c_str(), &sound);
    EXPECT_EQ(missing.code, kAudioErrFileNotFound);
    EXPECT_EQ(missing.reason, "No such file or directory");
    EXPECT_EQ(sound, nullptr);

    const std::string garbage = TestTempDir() + "/garbage.mp3";
    FILE* f = std::fopen(garbage.c_str(), "wb");
    for (int i = 0; i < 5000; ++i) std::fputc((i * 7919) & 0x7F, f);
    std::fclose(f);
    EXPECT_NE(system->CreateStream(garbage.c_str(), &sound).code, kAudioOk);
    const std::string empty = TestTempDir() + "/empty.mp3";
    std::fclose(std::fopen(empty.c_str(), "wb"));
    EXPECT_NE(system->CreateStream(empty.c_str(), &sound).code, kAudioOk);
    EXPECT_EQ(sound, nullptr);

    AudioChannel* channel = nullptr;
    EXPECT_EQ(system->PlaySound(nullptr, false, &channel).code, kAudioErrInvalidHandle);
    EXPECT_EQ(channel, nullptr);
}

TEST_P(AudioFormats, ExactLengthAndLoopPoint) {
    const FormatCase& c = GetParam();
    const std::string path = Fixture(std::string(c.name) + ".mp3", c.tone);
    StreamInfo info;
    ASSERT_EQ(ProbeStream(path.c_str(), &info).code, kAudioOk);
    EXPECT_EQ(info.rate, c.tone.rate);
    EXPECT_EQ(info.channels, c.tone.channels);
    EXPECT_EQ(info.lengthSamples, c.tone.samples);

    // With a 100 fps virtual clock the position steps 10 ms a frame and wraps
    // exactly at the track's length.
    Player player(path, FixedStep(100));
    player.Play();
    const uint32_t lengthMs = static_cast<uint32_t>(int64_t{c.tone.samples} * 1000 / c.tone.rate);
    ASSERT_EQ(player.channel->SetPosition(lengthMs - 20).code, kAudioOk);
    player.system->Update();  // the first frame after a seek shows the target
    EXPECT_EQ(player.Position(), lengthMs - 20);
    player.system->Update();
    EXPECT_EQ(player.Position(), lengthMs - 10);
    player.system->Update();
    EXPECT_EQ(player.Position(), 0u);  // lengthMs wraps to the start
    player.system->Update();
    EXPECT_EQ(player.Position(), 10u);
}

TEST_P(AudioFormats, SeekLandsOnTheExactSample) {
    const FormatCase& c = GetParam();
    const std::string path = Fixture(std::string(c.name) + ".mp3", c.tone);
    const int ch = c.tone.channels;
    const int total = c.tone.samples;
    std::vector<int16_t> whole(static_cast<size_t>(total * ch));
    ASSERT_EQ(DecodeAt(path.c_str(), 0, total, whole.data()).code, kAudioOk);
    for (int64_t at : {int64_t{1}, int64_t{1151}, int64_t{c.tone.rate / 3}, int64_t{total - 700}}) {
        std::vector<int16_t> part(static_cast<size_t>(500 * ch));
        ASSERT_EQ(DecodeAt(path.c_str(), at, 500, part.data()).code, kAudioOk);
        for (int i = 0; i < 500 * ch; ++i) {
            ASSERT_EQ(part[static_cast<size_t>(i)], whole[static_cast<size_t>(at * ch + i)])
                << c.name << ": seek to " << at << " differs at " << i;
        }
    }
}

TEST_P(AudioFormats, SeekWhilePausedReadsBackTheSameMillisecond) {
    const FormatCase& c = GetParam();
    Player player(Fixture(std::string(c.name) + ".mp3", c.tone));
    player.Play(true);
    bool paused = false;
    ASSERT_EQ(player.channel->GetPaused(&paused).code, kAudioOk);
    EXPECT_TRUE(paused);
    const uint32_t lengthMs = static_cast<uint32_t>(int64_t{c.tone.samples} * 1000 / c.tone.rate);
    for (uint32_t ms : {0u, 1u, 7u, 333u, lengthMs - 1}) {
        ASSERT_EQ(player.channel->SetPosition(ms).code, kAudioOk);
        EXPECT_EQ(player.Position(), ms);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mp3, AudioFormats,
    ::testing::Values(FormatCase{"cbr44k_stereo", {44100, 2, 88200, false, false}},
                      FormatCase{"cbr22k_stereo", {22050, 2, 44100, false, false}},
                      FormatCase{"cbr48k_mono", {48000, 1, 96000, false, false}},
                      FormatCase{"vbr44k_id3", {44100, 2, 80000, true, true}},
                      FormatCase{"vbr22k_mono_id3", {22050, 1, 30000, true, true}}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(AudioFixedStep, AdvancesExactlyPerFrameAndHoldsWhilePaused) {
    Player player(Fixture("cbr44k_stereo.mp3", {44100, 2, 88200, false, false}), FixedStep(60));
    player.Play();
    std::vector<uint32_t> seen;
    for (int frame = 0; frame < 7; ++frame) {
        player.system->Update();
        seen.push_back(player.Position());
    }
    // frame k shows floor(k * 1000 / 60)
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 16, 33, 50, 66, 83, 100}));

    ASSERT_EQ(player.channel->SetPaused(true).code, kAudioOk);
    for (int frame = 0; frame < 5; ++frame) player.system->Update();
    EXPECT_EQ(player.Position(), 100u);
    ASSERT_EQ(player.channel->SetPaused(false).code, kAudioOk);
    player.system->Update();
    EXPECT_EQ(player.Position(), 100u);
    player.system->Update();
    EXPECT_EQ(player.Position(), 116u);
}

TEST(AudioRealTime, SilentOutputAdvancesWithTheClock) {
    AudioConfig config;
    config.output = AudioOutputKind::Silent;
    Player player(Fixture("cbr44k_stereo.mp3", {44100, 2, 88200, false, false}), config);
    player.Play();
    SDL_Delay(250);
    const uint32_t at = player.Position();
    EXPECT_GE(at, 200u);
    EXPECT_LT(at, 1900u);
}

// The dummy SDL driver consumes samples in real time, as a sound card does.
TEST(AudioRealTime, DevicePositionIsSmoothMonotonicAndPausable) {
    ASSERT_EQ(SDL_setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    Player player(Fixture("long44k.mp3", {44100, 2, 44100 * 4, false, false}));
    player.Play();
    uint32_t last = 0;
    int distinct = 0;
    for (int i = 0; i < 400; ++i) {
        const uint32_t now = player.Position();
        ASSERT_GE(now, last) << "the position went backwards";
        distinct += now != last;
        last = now;
        SDL_Delay(1);
    }
    // 400 ms of reads see the position move far more often than the ~23 ms
    // device callbacks would allow without interpolation.
    EXPECT_GT(distinct, 60);
    EXPECT_GT(last, 150u);

    ASSERT_EQ(player.channel->SetPaused(true).code, kAudioOk);
    const uint32_t frozen = player.Position();
    SDL_Delay(120);
    EXPECT_EQ(player.Position(), frozen);

    // Seek while paused, then resume from exactly there.
    ASSERT_EQ(player.channel->SetPosition(3000).code, kAudioOk);
    EXPECT_EQ(player.Position(), 3000u);
    ASSERT_EQ(player.channel->SetPaused(false).code, kAudioOk);
    EXPECT_GE(player.Position(), 3000u);
    SDL_Delay(200);
    const uint32_t resumed = player.Position();
    EXPECT_GE(resumed, 3050u);
    EXPECT_LT(resumed, 3900u);
}

TEST(AudioRealTime, NoDeviceFallsBackToASilentClock) {
    ASSERT_EQ(SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Player player(Fixture("cbr44k_stereo.mp3", {44100, 2, 88200, false, false}));
    player.Play();
    SDL_Delay(150);
    EXPECT_GT(player.Position(), 50u);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The A-B loop, on the decoder: the sample before the end is followed by the
// start, sample-exactly, however many times one read wraps.
TEST(AudioLoop, TheEndIsFollowedByTheStartSampleExactly) {
    const ToneMp3 tone{44100, 2, 88200, false, false};
    const std::string path = Fixture("cbr44k_stereo.mp3", tone);
    std::vector<int16_t> whole(static_cast<size_t>(tone.samples * 2));
    ASSERT_EQ(DecodeAt(path.c_str(), 0, tone.samples, whole.data()).code, kAudioOk);
    struct Case {
        int64_t start, end, first;
        int frames;
    };
    // A long loop crossed once; a loop shorter than the read, crossed many
    // times; a read that starts on the end.
    for (const Case& c : {Case{1151, 44100, 44100 - 300, 1000}, Case{20000, 20097, 19990, 1000},
                          Case{5000, 9000, 9000, 50}}) {
        SCOPED_TRACE("loop " + std::to_string(c.start) + "-" + std::to_string(c.end));
        std::vector<int16_t> part(static_cast<size_t>(c.frames * 2));
        ASSERT_EQ(DecodeAt(path.c_str(), c.first, c.frames, part.data(), c.end, c.start).code, kAudioOk);
        int64_t expected = c.first;
        for (int i = 0; i < c.frames; ++i) {
            if (expected >= c.end) expected = c.start;
            for (int ch = 0; ch < 2; ++ch) {
                ASSERT_EQ(part[static_cast<size_t>(i * 2 + ch)], whole[static_cast<size_t>(expected * 2 + ch)])
                    << "frame " << i << " should be sample " << expected;
            }
            ++expected;
        }
    }
}

// The A-B loop on the 100 fps virtual clock: playback that reaches the end
// goes on from the start; playback from past the end plays on; marking or
// clearing the loop never moves the position.
TEST(AudioLoop, FixedStepClockWrapsAtTheEndAndOnlyFromBeforeIt) {
    Player player(Fixture("cbr44k_stereo.mp3", {44100, 2, 88200, false, false}), FixedStep(100));
    player.Play();
    auto frames = [&](int n) {
        std::vector<uint32_t> seen;
        for (int i = 0; i < n; ++i) {
            player.system->Update();
            seen.push_back(player.Position());
        }
        return seen;
    };
    ASSERT_EQ(player.channel->SetPosition(520).code, kAudioOk);
    ASSERT_EQ(player.channel->SetLoopRegion(500, 560).code, kAudioOk);
    EXPECT_EQ(frames(8), (std::vector<uint32_t>{520, 530, 540, 550, 500, 510, 520, 530}));

    // Cleared mid-loop: on from where it stands.
    ASSERT_EQ(player.channel->SetLoopRegion(0, 0).code, kAudioOk);
    EXPECT_EQ(frames(4), (std::vector<uint32_t>{540, 550, 560, 570}));

    // Set while past its end: plays on; a seek to before it is caught.
    ASSERT_EQ(player.channel->SetLoopRegion(500, 560).code, kAudioOk);
    EXPECT_EQ(frames(2), (std::vector<uint32_t>{580, 590}));
    ASSERT_EQ(player.channel->SetPosition(540).code, kAudioOk);
    EXPECT_EQ(frames(4), (std::vector<uint32_t>{540, 550, 500, 510}));
    // A seek onto the end itself goes round at once.
    ASSERT_EQ(player.channel->SetPosition(560).code, kAudioOk);
    EXPECT_EQ(frames(2), (std::vector<uint32_t>{500, 510}));

    // Paused inside the loop, then resumed: it keeps looping.
    ASSERT_EQ(player.channel->SetPaused(true).code, kAudioOk);
    EXPECT_EQ(frames(2), (std::vector<uint32_t>{510, 510}));
    ASSERT_EQ(player.channel->SetPaused(false).code, kAudioOk);
    EXPECT_EQ(frames(6), (std::vector<uint32_t>{510, 520, 530, 540, 550, 500}));

    // An end at or before the start is no loop.
    ASSERT_EQ(player.channel->SetLoopRegion(560, 560).code, kAudioOk);
    EXPECT_EQ(frames(7), (std::vector<uint32_t>{510, 520, 530, 540, 550, 560, 570}));
}

// On the real-time device clock (the dummy driver) the position stays inside
// the loop and comes round to its start again and again.
TEST(AudioLoop, DevicePositionComesRoundInsideTheLoop) {
    ASSERT_EQ(SDL_setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    Player player(Fixture("long44k.mp3", {44100, 2, 44100 * 4, false, false}));
    player.Play();
    ASSERT_EQ(player.channel->SetPosition(1000).code, kAudioOk);
    ASSERT_EQ(player.channel->SetLoopRegion(1000, 1150).code, kAudioOk);
    uint32_t last = 1000;
    int wraps = 0;
    for (int i = 0; i < 700; ++i) {
        const uint32_t now = player.Position();
        ASSERT_GE(now, 1000u);
        ASSERT_LT(now, 1150u);
        if (now < last) {
            ++wraps;
            EXPECT_LT(now, 1000u + 60u) << "came round to the start";
        }
        last = now;
        SDL_Delay(1);
    }
    EXPECT_GE(wraps, 2) << "700 ms of a 150 ms loop";

    // Cleared while it plays: on from where it stands, past the old end.
    // Cleared early in a round, so the loop cannot come round between the
    // two reads unless the machine stalls for 100 ms; then it tries again.
    uint32_t cleared = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_EQ(player.channel->SetLoopRegion(1000, 1150).code, kAudioOk);
        for (int i = 0; i < 400 && player.Position() >= 1050u; ++i) SDL_Delay(1);
        last = player.Position();
        ASSERT_EQ(player.channel->SetLoopRegion(0, 0).code, kAudioOk);
        cleared = player.Position();
        if (last < 1050u && cleared >= last) break;
        ASSERT_EQ(player.channel->SetPosition(1000).code, kAudioOk);
    }
    EXPECT_GE(cleared, last);
    EXPECT_LE(cleared, last + 60u) << "the position went on, it did not jump";
    SDL_Delay(300);
    EXPECT_GT(player.Position(), 1150u);
}
