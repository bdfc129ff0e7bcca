// Renders the score, mixes it through the sends (ping-pong delay, a small
// reverb) and masters it: subsonic/DC high-pass, the closing fade, loudness
// to the target and a look-ahead limiter that keeps the peaks between
// samples under the ceiling too.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "music/dsp.h"
#include "music/music.h"

namespace bake {
namespace music {

namespace {

struct MixSettings {
    float gain;
    float reverb;
    float delay;
};

MixSettings SettingsFor(Inst inst) {
    switch (inst) {
        case Inst::Kick: return {0.85f, 0.0f, 0.0f};
        case Inst::Snare: return {0.75f, 0.16f, 0.0f};
        case Inst::Clap: return {0.5f, 0.2f, 0.0f};
        case Inst::HatClosed: return {0.26f, 0.03f, 0.0f};
        case Inst::HatOpen: return {0.2f, 0.06f, 0.0f};
        case Inst::Shaker: return {0.22f, 0.06f, 0.0f};
        case Inst::Tom: return {0.6f, 0.14f, 0.0f};
        case Inst::Crash: return {0.32f, 0.2f, 0.0f};
        case Inst::Rim: return {0.3f, 0.12f, 0.05f};
        case Inst::Bass: return {0.62f, 0.0f, 0.0f};
        case Inst::EPiano: return {0.62f, 0.22f, 0.1f};
        case Inst::Clav: return {0.52f, 0.08f, 0.06f};
        case Inst::Brass: return {0.72f, 0.2f, 0.05f};
        case Inst::Lead: return {0.58f, 0.2f, 0.24f};
        case Inst::Pad: return {0.55f, 0.3f, 0.0f};
        case Inst::Riser: return {0.3f, 0.25f, 0.0f};
        case Inst::Boom: return {0.8f, 0.0f, 0.0f};
        case Inst::Sweep: return {0.3f, 0.3f, 0.0f};
    }
    return {0.0f, 0.0f, 0.0f};
}

struct Buses {
    std::vector<float> left, right, reverb, delay;
    explicit Buses(size_t frames) : left(frames), right(frames), reverb(frames), delay(frames) {}
};

void MixNote(const Note& n, const std::vector<float>& voice, Buses& bus) {
    const MixSettings mix = SettingsFor(n.inst);
    const long long start = std::llround(n.ms * (kRate / 1000.0));
    const size_t frames = bus.left.size();
    const bool tremolo = n.inst == Inst::EPiano;
    // Constant-power pan, unity in the centre.
    auto gains = [](float pan, float& gl, float& gr) {
        pan = std::max(-1.0f, std::min(1.0f, pan));
        double angle = (pan + 1.0) * 0.125;  // in cycles: 0 .. a quarter turn
        gl = TableSine(angle + 0.25) * 1.41421356f;
        gr = TableSine(angle) * 1.41421356f;
    };
    float gl, gr;
    gains(n.pan, gl, gr);
    for (size_t i = 0; i < voice.size(); ++i) {
        long long at = start + static_cast<long long>(i);
        if (at < 0) continue;
        if (static_cast<size_t>(at) >= frames) break;
        float s = voice[i] * mix.gain;
        if (tremolo && (i & 31) == 0) gains(n.pan + 0.45f * TableSine(at * (2.0 / kRate)), gl, gr);
        bus.left[at] += s * gl;
        bus.right[at] += s * gr;
        bus.reverb[at] += s * mix.reverb;
        bus.delay[at] += s * mix.delay;
    }
}

class DelayLine {
public:
    explicit DelayLine(size_t length) : buffer_(length, 0.0f) {}
    float Read() const { return buffer_[pos_]; }
    void Write(float x) {
        buffer_[pos_] = x;
        if (++pos_ == buffer_.size()) pos_ = 0;
    }

private:
    std::vector<float> buffer_;
    size_t pos_ = 0;
};

class OnePoleLow {
public:
    explicit OnePoleLow(float hz) : a_(1.0f - std::exp(-2.0f * static_cast<float>(kPi) * hz / kRate)) {}
    float Run(float x) { return z_ += a_ * (x - z_); }

private:
    float a_;
    float z_ = 0.0f;
};

// Ping-pong echo, a dotted eighth (375 ms) apart, darker with each repeat.
void AddDelay(Buses& bus) {
    const size_t taps = static_cast<size_t>(0.375 * kRate);
    DelayLine left(taps), right(taps);
    OnePoleLow tone(3200.0f), rumble(250.0f);
    const float feedback = 0.42f, wet = 0.55f;
    for (size_t i = 0; i < bus.left.size(); ++i) {
        float outL = left.Read(), outR = right.Read();
        float back = tone.Run(outR);
        back -= rumble.Run(back);
        left.Write(bus.delay[i] + feedback * back);
        right.Write(outL);
        bus.left[i] += outL * wet;
        bus.right[i] += outR * wet;
        bus.reverb[i] += (outL + outR) * 0.15f;
    }
}

// A small Schroeder-Moorer reverb: four damped combs and two all-passes per
// side, tuned apart for width, fed from a pre-delayed, band-limited send.
class Comb {
public:
    explicit Comb(size_t length) : line_(length) {}
    float Run(float x, float feedback, float damp) {
        float y = line_.Read();
        store_ = y * (1.0f - damp) + store_ * damp;
        line_.Write(x + store_ * feedback);
        return y;
    }

private:
    DelayLine line_;
    float store_ = 0.0f;
};

class AllPass {
public:
    explicit AllPass(size_t length) : line_(length) {}
    float Run(float x) {
        float y = line_.Read();
        line_.Write(x + y * 0.5f);
        return y - x;
    }

private:
    DelayLine line_;
};

void AddReverb(Buses& bus) {
    static const size_t kCombL[4] = {1116, 1277, 1422, 1557};
    static const size_t kCombR[4] = {1139, 1300, 1445, 1580};
    Comb combL[4] = {Comb(kCombL[0]), Comb(kCombL[1]), Comb(kCombL[2]), Comb(kCombL[3])};
    Comb combR[4] = {Comb(kCombR[0]), Comb(kCombR[1]), Comb(kCombR[2]), Comb(kCombR[3])};
    AllPass apL[2] = {AllPass(556), AllPass(441)};
    AllPass apR[2] = {AllPass(579), AllPass(464)};
    DelayLine predelay(static_cast<size_t>(0.022 * kRate));
    OnePoleLow dark(6500.0f), mud(300.0f);
    const float feedback = 0.83f, damp = 0.32f, wet = 0.11f;
    for (size_t i = 0; i < bus.left.size(); ++i) {
        float in = predelay.Read();
        float x = dark.Run(bus.reverb[i]);
        predelay.Write(x - mud.Run(x));
        float l = 0.0f, r = 0.0f;
        for (int c = 0; c < 4; ++c) {
            l += combL[c].Run(in, feedback, damp);
            r += combR[c].Run(in, feedback, damp);
        }
        for (int a = 0; a < 2; ++a) {
            l = apL[a].Run(l);
            r = apR[a].Run(r);
        }
        bus.left[i] += l * wet;
        bus.right[i] += r * wet;
    }
}

// Gain over the track: the last hit (140 s) rings for a moment, then fades
// to silence by 142.8 s, before the show ends at 143 s. The rest of the
// track, up to the end of the timeline, is silent.
float FadeAt(size_t frame) {
    const double ms = frame * (1000.0 / kRate);
    if (ms <= kFadeFromMs) return 1.0f;
    if (ms >= kSilentFromMs) return 0.0f;
    double u = (ms - kFadeFromMs) / (kSilentFromMs - kFadeFromMs);
    return static_cast<float>(0.5 + 0.5 * std::cos(kPi * u));
}

// Peak of the signal around frame i, including an estimate of the peak
// half-way to the next sample (4-point interpolation), so that the limiter
// also holds the overs that appear between samples after reconstruction.
inline float PeakAround(const std::vector<float>& x, size_t i) {
    const size_t n = x.size();
    float a = x[i > 0 ? i - 1 : 0], b = x[i], c = x[i + 1 < n ? i + 1 : i], d = x[i + 2 < n ? i + 2 : n - 1];
    float mid = (9.0f * (b + c) - (a + d)) * (1.0f / 16.0f);
    return std::max(std::fabs(b), std::fabs(mid));
}

// Look-ahead limiter: the gain at each frame is the minimum gain needed over
// the next `look` frames, averaged over the last `look` frames (so it never
// exceeds what any frame needs and has no steps), then released slowly.
// `peaks` holds the signal's peaks around each frame (PeakAround of both
// channels) before the gain.
void Limit(const std::vector<float>& inL, const std::vector<float>& inR, const std::vector<float>& peaks, float gain,
           float ceiling, std::vector<float>& ahead, std::vector<float>& outL, std::vector<float>& outR) {
    const size_t n = inL.size();
    const size_t look = static_cast<size_t>(0.004 * kRate);
    auto need = [&](size_t i) {
        float peak = peaks[i] * gain;
        return peak > ceiling ? ceiling / peak : 1.0f;
    };
    // Minimum over [i, i + look] by a monotonic queue (a ring of indices).
    const size_t ring = look + 2;
    std::vector<size_t> queue(ring);
    size_t head = 0, tail = 0;  // counts; positions are taken modulo ring
    size_t next = 0;
    ahead.resize(n);
    for (size_t i = 0; i < n; ++i) {
        size_t last = std::min(n - 1, i + look);
        while (next <= last) {
            float v = need(next);
            while (tail > head && need(queue[(tail - 1) % ring]) >= v) --tail;
            queue[tail++ % ring] = next++;
        }
        while (queue[head % ring] < i) ++head;
        ahead[i] = need(queue[head % ring]);
    }
    // Average over [i - look, i] by a running sum, then the release.
    const float releaseRate = 1.0f - DecayFactor(0.09f);
    double sum = 0.0;
    float g = 1.0f;
    outL.resize(n);
    outR.resize(n);
    for (size_t i = 0; i < n; ++i) {
        sum += ahead[i];
        if (i >= look + 1) sum -= ahead[i - look - 1];
        size_t count = std::min(i + 1, look + 1);
        float smooth = std::min(static_cast<float>(sum / count), 1.0f);
        if (smooth < g) {
            g = smooth;
        } else {
            g += (smooth - g) * releaseRate;
        }
        float applied = std::min(g, need(i));  // guards the running sum's rounding
        outL[i] = inL[i] * gain * applied;
        outR[i] = inR[i] * gain * applied;
    }
}

}  // namespace

double IntegratedLoudness(const std::vector<float>& left, const std::vector<float>& right) {
    // K-weighting: the +4 dB high shelf above about 1.7 kHz and the 38 Hz
    // high-pass, from their analogue prototypes by the bilinear transform
    // (at 48 kHz these are exactly the recommendation's coefficients).
    auto weighting = []() {
        Biquad shelf, hp;
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        double k = std::tan(kPi * f0 / kRate);
        double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
        double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
        const double hf = 38.13547087613982, hq = 0.5003270373253953;
        double kh = std::tan(kPi * hf / kRate), h0 = 1.0 + kh / hq + kh * kh;
        hp.b0 = 1.0;
        hp.b1 = -2.0;
        hp.b2 = 1.0;
        hp.a1 = 2.0 * (kh * kh - 1.0) / h0;
        hp.a2 = (1.0 - kh / hq + kh * kh) / h0;
        return std::make_pair(shelf, hp);
    };
    const size_t n = std::min(left.size(), right.size());
    const size_t step = kRate / 10;  // 100 ms: blocks of 400 ms overlap by 75 %
    std::vector<double> sums(n / step + 1, 0.0);
    const std::vector<float>* channels[2] = {&left, &right};
    for (const auto* ch : channels) {
        auto filters = weighting();
        for (size_t i = 0; i < n; ++i) {
            double y = filters.second.Run(filters.first.Run((*ch)[i]));
            sums[i / step] += y * y;
        }
    }
    std::vector<double> blocks;
    for (size_t b = 0; b + 4 <= n / step; ++b) {
        blocks.push_back((sums[b] + sums[b + 1] + sums[b + 2] + sums[b + 3]) / (4.0 * step));
    }
    auto lufs = [](double power) { return -0.691 + 10.0 * std::log10(std::max(power, 1e-20)); };
    double total = 0.0;
    size_t count = 0;
    for (double p : blocks) {
        if (lufs(p) > -70.0) total += p, ++count;
    }
    if (!count) return -70.0;
    const double relative = lufs(total / count) - 10.0;
    total = 0.0;
    count = 0;
    for (double p : blocks) {
        if (lufs(p) > -70.0 && lufs(p) > relative) total += p, ++count;
    }
    return count ? lufs(total / count) : -70.0;
}

StereoTrack RenderTrack() {
    const std::vector<Note> score = BuildScore();
    Buses bus(kTrackFrames);
    std::vector<float> voice;
    for (const Note& n : score) {
        RenderNote(n, voice);
        MixNote(n, voice, bus);
    }
    AddDelay(bus);
    AddReverb(bus);
    bus.delay = std::vector<float>();
    bus.reverb = std::vector<float>();

    // Subsonic and DC high-pass, a gentle top roll-off (the encoder cuts
    // there anyway, and loudness is then measured on what it will keep),
    // then the closing fade.
    Biquad hpL = Biquad::HighPass(24.0, 0.7071), hpR = Biquad::HighPass(24.0, 0.7071);
    Biquad lpL = Biquad::LowPass(16000.0, 0.7071), lpR = Biquad::LowPass(16000.0, 0.7071);
    for (size_t i = 0; i < bus.left.size(); ++i) {
        float fade = FadeAt(i);
        bus.left[i] = static_cast<float>(lpL.Run(hpL.Run(bus.left[i]))) * fade;
        bus.right[i] = static_cast<float>(lpR.Run(hpR.Run(bus.right[i]))) * fade;
    }

    // Loudness: set the gain from the unlimited mix, limit, then correct the
    // gain by what the limiter took off and limit again from the source.
    // The ceiling leaves room for the encoder's own overshoot (about 0.5 dB
    // on this material), which lands the decoded true peak near -1.3 dBTP;
    // the encoding also takes about 0.3 LU off, which the target adds back.
    const float ceiling = std::pow(10.0f, -1.8f / 20.0f);
    const double target = kTargetLufs + 0.3;
    StereoTrack out;
    double loudness = IntegratedLoudness(bus.left, bus.right);
    float gain = static_cast<float>(std::pow(10.0, (target - loudness) / 20.0));
    std::vector<float> peaks(bus.left.size()), work;
    for (size_t i = 0; i < peaks.size(); ++i) peaks[i] = std::max(PeakAround(bus.left, i), PeakAround(bus.right, i));
    for (int pass = 0; pass < 3; ++pass) {
        Limit(bus.left, bus.right, peaks, gain, ceiling, work, out.left, out.right);
        double reached = IntegratedLoudness(out.left, out.right);
        if (std::fabs(reached - target) < 0.03) break;
        gain *= static_cast<float>(std::pow(10.0, (target - reached) / 20.0));
    }
    return out;
}

}  // namespace music
}  // namespace bake
