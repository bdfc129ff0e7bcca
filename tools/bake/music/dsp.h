// Small signal-processing pieces for the music synthesiser: a seeded noise
// source, table sines, band-limited saws, a state-variable filter, biquads.
// Everything is plain float/double arithmetic with no hidden state, so the
// same score always renders to the same samples.
#pragma once

#include <cmath>
#include <cstdint>

namespace bake {
namespace music {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// xorshift64* noise; the seed fixes the sequence.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
        if (!state_) state_ = 1;
    }
    uint32_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float Bipolar() { return Unit() * 2.0f - 1.0f; }                                  // [-1, 1)

private:
    uint64_t state_;
};

// Sine of a phase given in cycles, from a 4096-point table with linear
// interpolation (about -100 dB of error, far cheaper than std::sin).
struct SineTable {
    static constexpr int kSize = 4096;
    float values[kSize + 1];
    SineTable();
    static const SineTable& Get() {
        static const SineTable table;
        return table;
    }
};

inline float TableSine(double cycles) {
    double wrapped = cycles - std::floor(cycles);
    double pos = wrapped * SineTable::kSize;
    int index = static_cast<int>(pos);
    if (index >= SineTable::kSize) index = SineTable::kSize - 1;
    float frac = static_cast<float>(pos - index);
    const float* v = SineTable::Get().values;
    return v[index] + (v[index + 1] - v[index]) * frac;
}

// Soft saturation shaped like tanh (a Pade approximant, exact at 0 and
// reaching +-1 at +-3), at a fraction of its cost.
inline float SoftClip(float x) {
    if (x >= 3.0f) return 1.0f;
    if (x <= -3.0f) return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

inline float MidiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Per-sample factor of an exponential decay that falls to 1/e in `seconds`.
inline float DecayFactor(float seconds) { return std::exp(-1.0f / (seconds * static_cast<float>(kRate))); }

// Band-limited sawtooth (polyBLEP), phase in cycles.
class Saw {
public:
    explicit Saw(double phase = 0.0) : phase_(phase) {}
    float Next(double inc) {
        phase_ += inc;
        if (phase_ >= 1.0) phase_ -= 1.0;
        double t = phase_;
        double v = 2.0 * t - 1.0;
        if (t < inc) {
            double x = t / inc;
            v -= x + x - x * x - 1.0;
        } else if (t > 1.0 - inc) {
            double x = (t - 1.0) / inc;
            v -= x * x + x + x + 1.0;
        }
        return static_cast<float>(v);
    }
    double phase() const { return phase_; }

private:
    double phase_;
};

// Band-limited pulse of the given width from two saws.
class Pulse {
public:
    explicit Pulse(double width) : a_(0.0), b_(width) {}
    float Next(double inc) { return 0.5f * (a_.Next(inc) - b_.Next(inc)); }

private:
    Saw a_, b_;
};

// Zero-delay-feedback state-variable filter; cutoff and Q may change per
// sample (the caller may refresh them every few samples to save the tan).
class Svf {
public:
    void Set(float hz, float q) {
        if (hz > 0.45f * kRate) hz = 0.45f * kRate;
        if (hz < 10.0f) hz = 10.0f;
        g_ = static_cast<float>(std::tan(kPi * hz / kRate));
        k_ = 1.0f / q;
        a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
        a2_ = g_ * a1_;
        a3_ = g_ * a2_;
    }
    void Run(float x) {
        float v3 = x - ic2_;
        float v1 = a1_ * ic1_ + a2_ * v3;
        float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        lp = v2;
        bp = v1;
        hp = x - k_ * v1 - v2;
    }
    float Low(float x) { Run(x); return lp; }
    float Band(float x) { Run(x); return bp; }
    float High(float x) { Run(x); return hp; }
    float lp = 0.0f, bp = 0.0f, hp = 0.0f;

private:
    float g_ = 0.0f, k_ = 1.0f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
};

// Direct-form-I biquad in double precision (used on the master bus and in
// the loudness meter, where long runs make float drift audible).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    static Biquad HighPass(double hz, double q);
    static Biquad LowPass(double hz, double q);
};

}  // namespace music
}  // namespace bake
