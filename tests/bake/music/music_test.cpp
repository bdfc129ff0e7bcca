// zelvane-bake's music: the track baked by the tool into a scratch folder,
// read back through the show's own audio layer (length, rate, positions up
// to the timeline's end), checked for the cues the pictures rely on, for
// DC, clipping and a centred low end, measured with ffmpeg when it is
// installed (loudness, true peak), and baked a second time byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "music/music.h"
#include "platform/audio_system.h"
#include "support/test_io.h"

namespace {

constexpr int kRate = 44100;
constexpr int64_t kFrames = 152000LL * kRate / 1000;  // the track's 152 s

std::string MakeScratch(const std::string& parent = "/tmp") {
    std::string templ = parent + "/zelvane-music-XXXXXX";
    const char* dir = mkdtemp(&templ[0]);
    return dir ? dir : "";
}

bool BakeMusicInto(const std::string& dir) {
    const std::string command = std::string("'") + ZELVANE_BAKE_TOOL + "' '" + dir + "' music > /dev/null";
    return std::system(command.c_str()) == 0;
}

// ctest runs every test in a process of its own; they share one bake per
// build of the tool, kept next to this binary under a name made from the
// tool's time stamp and size. A bake goes to a scratch folder first and is
// renamed into place, so a parallel run never sees half a bake (the loser
// of a race throws its copy away).
std::string SharedBake() {
    struct stat tool;
    if (stat(ZELVANE_BAKE_TOOL, &tool) != 0) return "";
    const std::string cache = std::string(ZELVANE_MUSIC_TEST_DIR) + "/track-" +
                              std::to_string(static_cast<long long>(tool.st_mtim.tv_sec)) + "-" +
                              std::to_string(static_cast<long long>(tool.st_mtim.tv_nsec)) + "-" +
                              std::to_string(static_cast<long long>(tool.st_size));
    const std::string file = cache + "/muzikler/funk_me.mp3";
    struct stat baked;
    if (stat(file.c_str(), &baked) == 0) return file;
    const std::string scratch = MakeScratch(ZELVANE_MUSIC_TEST_DIR);
    if (scratch.empty()) return "";
    if (!BakeMusicInto(scratch)) {
        std::system(("rm -rf '" + scratch + "'").c_str());
        return "";
    }
    // Bakes of earlier builds of the tool go; then this one takes its place
    // unless another run got there first.
    const std::string name = cache.substr(cache.rfind('/') + 1);
    std::system(("find '" + std::string(ZELVANE_MUSIC_TEST_DIR) + "' -maxdepth 1 -name 'track-*' ! -name '" + name +
                 "' -exec rm -rf {} +")
                    .c_str());
    if (std::rename(scratch.c_str(), cache.c_str()) != 0) std::system(("rm -rf '" + scratch + "'").c_str());
    return stat(file.c_str(), &baked) == 0 ? file : "";
}

// The number after the last occurrence of `key` in ffmpeg's report.
double ReportValue(const std::string& report, const std::string& key) {
    size_t at = report.rfind(key);
    if (at == std::string::npos) return NAN;
    return std::strtod(report.c_str() + at + key.size(), nullptr);
}

class BakedMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path = SharedBake();
        ASSERT_FALSE(path.empty()) << "zelvane-bake could not bake the music";
        // The whole track, decoded once through the show's decoder.
        pcm.resize(static_cast<size_t>(kFrames) * 2);
        ASSERT_EQ(platform::DecodeAt(path.c_str(), 0, static_cast<int>(kFrames), pcm.data()).code, platform::kAudioOk);
    }
    // Mean square of both channels over [fromMs, toMs), full scale 1.
    static double Power(double fromMs, double toMs) {
        int64_t a = static_cast<int64_t>(fromMs * kRate / 1000.0), b = static_cast<int64_t>(toMs * kRate / 1000.0);
        double sum = 0.0;
        for (int64_t i = a; i < b; ++i) {
            double l = pcm[i * 2] / 32768.0, r = pcm[i * 2 + 1] / 32768.0;
            sum += l * l + r * r;
        }
        return sum / (2.0 * std::max<int64_t>(1, b - a));
    }

    static std::string path;
    static std::vector<int16_t> pcm;
};

std::string BakedMusic::path;
std::vector<int16_t> BakedMusic::pcm;

TEST_F(BakedMusic, DecodesThroughTheShowsAudioLayerWithItsLengthAndRate) {
    platform::StreamInfo info;
    ASSERT_EQ(platform::ProbeStream(path.c_str(), &info).code, platform::kAudioOk);
    EXPECT_EQ(info.rate, 44100);
    EXPECT_EQ(info.channels, 2);
    // Exactly the rendered samples: the encoder's delay and padding are
    // removed, so music and pictures share their zero.
    EXPECT_EQ(info.lengthSamples, kFrames);

    // The player holds every position of the timeline (0 .. 150000 ms) and
    // the end at 143000; the stream wraps only at its very end.
    platform::AudioConfig config;
    config.output = platform::AudioOutputKind::Silent;
    platform::AudioSystem* raw = nullptr;
    ASSERT_EQ(platform::CreateAudioSystem(config, &raw).code, platform::kAudioOk);
    std::unique_ptr<platform::AudioSystem> system(raw);
    ASSERT_EQ(system->Init(32).code, platform::kAudioOk);
    platform::AudioSound* sound = nullptr;
    ASSERT_EQ(system->CreateStream(path.c_str(), &sound).code, platform::kAudioOk);
    ASSERT_EQ(sound->SetLoop(true).code, platform::kAudioOk);
    platform::AudioChannel* channel = nullptr;
    ASSERT_EQ(system->PlaySound(sound, true, &channel).code, platform::kAudioOk);
    for (uint32_t ms : {143000u, 150000u, 151999u}) {
        ASSERT_EQ(channel->SetPosition(ms).code, platform::kAudioOk);
        uint32_t at = 0;
        ASSERT_EQ(channel->GetPosition(&at).code, platform::kAudioOk);
        EXPECT_EQ(at, ms);
    }
    ASSERT_EQ(channel->SetPosition(152000u).code, platform::kAudioOk);
    uint32_t wrapped = 1;
    ASSERT_EQ(channel->GetPosition(&wrapped).code, platform::kAudioOk);
    EXPECT_EQ(wrapped, 0u);
}

// The hits land where the pictures change: the 20 ms from the cue on are
// far louder than the 20 ms before it (a track shifted by the encoder's
// delay, about 25 ms, or 10 ms early, fails this).
TEST_F(BakedMusic, HitsLandOnTheCues) {
    struct Cue {
        double ms;
        const char* what;
    };
    const Cue cues[] = {
        {15000.0, "the drop as the stage rises"},
        {24000.0, "the main theme with the credits"},
        {50000.0, "the logo wall"},
        {76300.0, "the hall taking over from the logo wall"},
        {88300.0, "the figures landing"},
        {92000.0, "the dance"},
        {cue::kCutAbove, "the last figure of the groove, seen from high above"},
        {136750.0, "the big hit as the logo settles"},
        {cue::kLastHit, "the last hit"},
    };
    for (const Cue& cue : cues) {
        double before = Power(cue.ms - 20.0, cue.ms), after = Power(cue.ms, cue.ms + 20.0);
        EXPECT_GT(after, 4.0 * before) << cue.ms << " ms, " << cue.what << ": " << 10.0 * std::log10(after / before)
                                       << " dB";
    }
}

// Every cut of the hall's camera lands on a hit: the 40 ms after it are
// at least 5 dB louder than the 40 ms before it.
TEST_F(BakedMusic, EveryCutOfTheHallLandsOnAHit) {
    for (float cut : cue::kHallCuts) {
        const double before = Power(cut - 40.0, cut), after = Power(cut, cut + 40.0);
        EXPECT_GT(10.0 * std::log10(after / before), 5.0) << cut << " ms";
    }
}

TEST_F(BakedMusic, StartsSoftlyAndEndsWithTheShow) {
    // The intro builds: its first seconds are well under the main theme.
    EXPECT_LT(Power(0.0, 4000.0), 0.25 * Power(24000.0, 32000.0));
    // The last hit rings out loud, then fades: the half second before the
    // end is far under it, and from the end of the show at 143 s to the end
    // of the track all is silent (under -70 dBFS).
    const double hit = Power(cue::kLastHit, cue::kLastHit + 500.0);
    EXPECT_GT(hit, 0.3 * Power(24000.0, 32000.0));
    EXPECT_LT(Power(142300.0, 142800.0), 0.001 * hit);
    int peak = 0;
    for (int64_t i = 143000LL * kRate / 1000 * 2; i < kFrames * 2; ++i) peak = std::max(peak, std::abs(int(pcm[i])));
    EXPECT_LT(peak, 11);
}

TEST_F(BakedMusic, HasNoClippingNoDcAndACentredLowEnd) {
    int64_t clipped = 0;
    double sumL = 0.0, sumR = 0.0;
    // Below about 120 Hz (two one-pole low-passes): mid and side energy.
    const double a = 1.0 - std::exp(-2.0 * M_PI * 120.0 / kRate);
    double l1 = 0, l2 = 0, r1 = 0, r2 = 0, mid = 0.0, side = 0.0;
    for (int64_t i = 0; i < kFrames; ++i) {
        int l = pcm[i * 2], r = pcm[i * 2 + 1];
        clipped += (std::abs(l) >= 32767) + (std::abs(r) >= 32767);
        sumL += l;
        sumR += r;
        l1 += a * (l - l1);
        l2 += a * (l1 - l2);
        r1 += a * (r - r1);
        r2 += a * (r1 - r2);
        mid += (l2 + r2) * (l2 + r2);
        side += (l2 - r2) * (l2 - r2);
    }
    EXPECT_EQ(clipped, 0);
    EXPECT_LT(std::fabs(sumL / kFrames / 32768.0), 1e-3);
    EXPECT_LT(std::fabs(sumR / kFrames / 32768.0), 1e-3);
    // Kick and bass sit in the middle: the low side is 20 dB under the mid.
    EXPECT_LT(side, 0.01 * mid);
}

TEST_F(BakedMusic, LoudnessAndTruePeakMeasuredByFfmpeg) {
    if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string report =
        CommandOutput("ffmpeg -hide_banner -nostats -i '" + path + "' -af ebur128=peak=true -f null - 2>&1");
    const size_t summary = report.rfind("Summary:");
    ASSERT_NE(summary, std::string::npos) << report.substr(report.size() > 2000 ? report.size() - 2000 : 0);
    const std::string tail = report.substr(summary);
    const double integrated = ReportValue(tail, "I:");
    const double truePeak = ReportValue(tail, "Peak:");
    EXPECT_NEAR(integrated, -14.0, 0.5);
    EXPECT_LE(truePeak, -1.0);
}

// The loudness meter the master relies on: a sine in both channels reads
// its level in dBFS (BS.1770's calibration); silence around it is gated out.
TEST(MusicLoudnessMeter, ReadsKnownSignals) {
    struct Case {
        double amplitude;
        double silentSeconds;
        double lufs;
    };
    const Case cases[] = {{0.1, 0.0, -20.0}, {0.5, 0.0, -6.02}, {0.1, 4.0, -20.0}};
    for (const Case& c : cases) {
        const size_t silent = static_cast<size_t>(c.silentSeconds * kRate), tone = 5 * kRate;
        std::vector<float> left(silent + tone, 0.0f);
        for (size_t i = 0; i < tone; ++i) left[silent + i] = static_cast<float>(c.amplitude * std::sin(2.0 * M_PI * 997.0 * i / kRate));
        EXPECT_NEAR(bake::music::IntegratedLoudness(left, left), c.lufs, 0.2) << c.amplitude << " " << c.silentSeconds;
    }
}

TEST_F(BakedMusic, BakesTheSameBytesAgain) {
    const std::string again = MakeScratch();
    ASSERT_FALSE(again.empty());
    ASSERT_TRUE(BakeMusicInto(again));
    const std::vector<char> first = ReadBytes(path), second = ReadBytes(again + "/muzikler/funk_me.mp3");
    std::system(("rm -rf '" + again + "'").c_str());
    ASSERT_GT(first.size(), 3000000u);  // 152 s at 192 kbit/s is about 3.6 MB
    EXPECT_TRUE(first == second);
}

}  // namespace
