// The instruments: each renders one note, mono, from oscillators, noise,
// filters and envelopes. Envelopes run as per-sample multipliers so a note
// costs a handful of multiplies a sample.
#include <algorithm>
#include <cmath>
#include <vector>

#include "music/dsp.h"
#include "music/music.h"

namespace bake {
namespace music {

namespace {

// Turns one note into a finished mono buffer. RenderNote seeds a random generator from the note,
// hands the note to the voice its instrument selects, and fades the end of what comes back. A
// voice first sizes the buffer, then builds oscillators, filters and envelopes as locals, so
// nothing carries over from one note to the next. The drum voices finish through ApplyTone, which
// reads the note's tone as a cutoff; the other voices give tone a meaning of their own or ignore
// it. Random draws come from one sequence, so adding or reordering a draw changes the sound of
// existing notes.
constexpr float kDt = 1.0f / kRate;

// Never returns less than 1, so a note of zero length still gets a buffer, and the voices that
// divide by out.size() can't divide by zero. Fractions of a sample are dropped.
int Frames(float seconds) { return std::max(1, static_cast<int>(seconds * kRate)); }

// A metallic cluster of six square waves (the classic drum-machine cymbal).
class Metal {
public:
    // The table is in hertz and scale multiplies all six squares together, keeping their ratios:
    // at 1.45 they run from about 298 to 1160 Hz. Random starting phases use up six draws before
    // the voice takes its first noise sample.
    explicit Metal(float scale, Rng& rng) {
        static const float kHz[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
        for (int i = 0; i < 6; ++i) {
            inc_[i] = kHz[i] * scale / kRate;
            phase_[i] = rng.Unit();
        }
    }
    float Next() {
        float sum = 0.0f;
        for (int i = 0; i < 6; ++i) {
            phase_[i] += inc_[i];
            // One subtraction is enough to wrap only while each increment stays below 1, that is,
            // while each square runs below the sample rate.
            if (phase_[i] >= 1.0f) phase_[i] -= 1.0f;
            sum += phase_[i] < 0.5f ? 1.0f : -1.0f;
        }
        return sum * (1.0f / 6.0f);
    }

private:
    float inc_[6];
    float phase_[6];
};

// Optional low-pass over a finished drum hit (the filtered intro drums).
void ApplyTone(std::vector<float>& out, float hz) {
    // A tone of zero or less means no filter, so a drum note that leaves tone at 0 passes through
    // unchanged.
    if (hz <= 0.0f) return;
    Svf a, b;
    a.Set(hz, 0.7071f);
    b.Set(hz, 0.7071f);
    // Both filters share a cutoff and run in series for a steeper slope. Each keeps its own state,
    // so they can't be merged into one object called twice.
    for (float& s : out) s = b.Low(a.Low(s));
}

void Kick(const Note& n, std::vector<float>& out, Rng& rng) {
    out.resize(Frames(0.65f));
    double phase = 0.0;
    // Here pitch is an offset in semitones, not a MIDI note: 0 rests at 47 Hz and 12 at 94 Hz.
    float base = 47.0f * std::pow(2.0f, n.pitch / 12.0f);
    float pitchEnv = 1.0f, amp = 1.0f, click = 1.0f;
    const float pd = DecayFactor(0.032f), ad = DecayFactor(0.17f), cd = DecayFactor(0.0025f);
    for (size_t i = 0; i < out.size(); ++i) {
        // The pitch falls from base + 165 Hz to base, so at pitch 0 it drops from 212 towards 47
        // Hz. The 165 Hz drop isn't scaled by pitch.
        float hz = base + 165.0f * pitchEnv;
        // Phase counts cycles, not radians, and isn't wrapped here; a double keeps its fraction
        // precise as it grows.
        phase += hz * kDt;
        float body = TableSine(phase) * amp;
        // The envelope is applied before the clipper, so the loud start is driven hard and the
        // tail comes out cleaner. The click is added afterwards and stays undistorted.
        float s = SoftClip(1.8f * body) * 0.85f + rng.Bipolar() * click * 0.22f;
        out[i] = s * n.vel;
        pitchEnv *= pd;
        amp *= ad;
        click *= cd;
    }
    ApplyTone(out, n.tone);
}

void Snare(const Note& n, std::vector<float>& out, Rng& rng) {
    out.resize(Frames(0.32f));
    Svf hp, bp;
    hp.Set(1600.0f, 0.7f);
    bp.Set(5200.0f, 0.8f);
    double p1 = 0.0, p2 = 0.0;
    float tune = std::pow(2.0f, n.pitch / 12.0f);
    float body = 1.0f, noise = 1.0f, pitchEnv = 1.0f;
    const float bd = DecayFactor(0.055f), nd = DecayFactor(0.115f), pd = DecayFactor(0.02f);
    for (size_t i = 0; i < out.size(); ++i) {
        // The lower partial starts 35% sharp, about 246 Hz at pitch 0, and settles at 182 Hz; the
        // upper one holds 331 Hz. The pitch offset scales both.
        p1 += 182.0f * tune * (1.0f + 0.35f * pitchEnv) * kDt;
        p2 += 331.0f * tune * kDt;
        float tone = (TableSine(p1) * 0.65f + TableSine(p2) * 0.3f) * body;
        float w = rng.Bipolar();
        // Both filters must get the same noise sample: a second draw would make the two bands
        // unrelated and shift the random sequence.
        float hiss = (hp.High(w) * 0.8f + bp.Band(w) * 0.6f) * noise;
        out[i] = (tone * 0.75f + hiss * 0.8f) * n.vel;
        body *= bd;
        noise *= nd;
        pitchEnv *= pd;
    }
    ApplyTone(out, n.tone);
}

void Clap(const Note& n, std::vector<float>& out, Rng& rng) {
    out.resize(Frames(0.4f));
    Svf bp, hp;
    bp.Set(1150.0f, 1.3f);
    hp.Set(600.0f, 0.7f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = i * kDt;
        // fmod restarts the decay at 0, 9 and 18 ms, giving three quick bursts that each fall to
        // about 4%. At 27 ms the envelope jumps back to 1 and the long tail begins, heard as the
        // fourth hit.
        float env = t < 0.027f ? std::exp(-std::fmod(t, 0.009f) / 0.0028f)
                               : std::exp(-(t - 0.027f) / 0.105f);
        float w = rng.Bipolar();
        out[i] = hp.High(bp.Band(w)) * env * n.vel * 2.2f;
    }
    ApplyTone(out, n.tone);
}

void Hat(const Note& n, std::vector<float>& out, Rng& rng, bool open) {
    out.resize(Frames(open ? 0.65f : 0.12f));
    // Pitch shifts only the metal cluster; the filters below stay put, so the noise part sounds
    // the same at any pitch.
    Metal metal(1.45f * std::pow(2.0f, n.pitch / 12.0f), rng);
    Svf hp, bp;
    hp.Set(7200.0f, 0.8f);
    bp.Set(10500.0f, 0.9f);
    float env = 1.0f;
    const float d = DecayFactor(open ? 0.2f : 0.026f);
    for (size_t i = 0; i < out.size(); ++i) {
        float x = metal.Next() * 0.6f + rng.Bipolar() * 0.5f;
        float v = hp.High(x) * 0.8f + bp.Band(x) * 0.5f;
        // The squares start at random phases and so at full height. Ramping from zero over 0.8 ms
        // keeps that jump from clicking.
        float attack = std::min(1.0f, i * kDt / 0.0008f);
        out[i] = v * env * attack * n.vel;
        env *= d;
    }
    ApplyTone(out, n.tone);
}

void Shaker(const Note& n, std::vector<float>& out, Rng& rng) {
    out.resize(Frames(0.13f));
    Svf hp;
    hp.Set(5800.0f, 0.9f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = i * kDt;
        // The two branches meet at 1 when t reaches 12 ms; change both constants together or the
        // envelope will step.
        float env = t < 0.012f ? t / 0.012f : std::exp(-(t - 0.012f) / 0.038f);
        out[i] = hp.High(rng.Bipolar()) * env * n.vel * 0.9f;
    }
    ApplyTone(out, n.tone);
}

void Rim(const Note& n, std::vector<float>& out, Rng& rng) {
    out.resize(Frames(0.07f));
    Svf bp;
    bp.Set(2400.0f, 2.0f);
    double p1 = 0.0, p2 = 0.0;
    float env = 1.0f;
    const float d = DecayFactor(0.009f);
    for (size_t i = 0; i < out.size(); ++i) {
        p1 += 1720.0f * kDt;
        p2 += 830.0f * kDt;
        float x = TableSine(p1) * 0.6f + TableSine(p2) * 0.4f + bp.Band(rng.Bipolar()) * 0.8f;
        out[i] = x * env * n.vel;
        env *= d;
    }
    ApplyTone(out, n.tone);
}

void Tom(const Note& n, std::vector<float>& out, Rng& rng) {
    out.resize(Frames(0.6f));
    // Unlike the kick and snare, the tom takes pitch as a MIDI note number, so 0 is not a neutral
    // value here.
    float hz = MidiHz(n.pitch);
    double phase = 0.0;
    float pitchEnv = 1.0f, amp = 1.0f, noise = 1.0f;
    const float pd = DecayFactor(0.045f), ad = DecayFactor(0.2f), nd = DecayFactor(0.012f);
    Svf lp;
    lp.Set(3000.0f, 0.7f);
    for (size_t i = 0; i < out.size(); ++i) {
        // The drop is proportional to the note: a 100 Hz tom starts at 155 Hz and falls towards
        // 100.
        phase += hz * (1.0f + 0.55f * pitchEnv) * kDt;
        float x = SoftClip(1.4f * TableSine(phase) * amp) + lp.Low(rng.Bipolar()) * noise * 0.3f;
        out[i] = x * n.vel * 0.8f;
        pitchEnv *= pd;
        amp *= ad;
        noise *= nd;
    }
    ApplyTone(out, n.tone);
}

void Crash(const Note& n, std::vector<float>& out, Rng& rng) {
    out.resize(Frames(3.2f));
    Metal metal(3.1f, rng);
    Svf hp, bp;
    hp.Set(3600.0f, 0.7f);
    bp.Set(7800.0f, 0.6f);
    float env = 1.0f, flash = 1.0f;
    const float d = DecayFactor(0.95f), fd = DecayFactor(0.05f);
    for (size_t i = 0; i < out.size(); ++i) {
        float x = metal.Next() * 0.45f + rng.Bipolar() * 0.6f;
        float v = hp.High(x) * 0.6f + bp.Band(x) * 0.5f;
        float attack = std::min(1.0f, i * kDt / 0.002f);
        // Two decays are layered: the gain starts near 1.3, the flash part dies quickly, and the
        // slow 0.7 part carries the long wash.
        out[i] = v * (env * 0.7f + flash * 0.6f) * attack * n.vel;
        env *= d;
        flash *= fd;
    }
    ApplyTone(out, n.tone);
}

// Slap bass. tone 0: a thumbed note; 1: a popped note (brighter, with a
// snap); 2: a dead note (a muted percussive thump).
void Bass(const Note& n, std::vector<float>& out, Rng& rng) {
    // Tone is a style number here, rounded to the nearest for values from 0 up, so 0.6 selects the
    // popped note. It must not reach ApplyTone, which would read it as a cutoff in hertz.
    const int style = static_cast<int>(n.tone + 0.5f);
    // A dead note ignores its written length and holds for 30 ms.
    const float hold = style == 2 ? 0.03f : n.lenMs * 0.001f;
    out.resize(Frames(hold + 0.05f));
    const float hz = MidiHz(n.pitch);
    const double inc = hz * static_cast<double>(kDt);
    Saw saw(0.0);
    Pulse square(0.5);
    double subPhase = 0.0;
    Svf lp;
    float filterEnv = 1.0f, amp = 0.0f, snap = 1.0f;
    const float fd = DecayFactor(style == 1 ? 0.045f : style == 2 ? 0.012f : 0.06f);
    const float sustainDecay = DecayFactor(style == 2 ? 0.02f : 0.9f);
    const float releaseDecay = DecayFactor(0.012f);
    const float sd = DecayFactor(0.004f);
    // Harder notes open the filter further: a popped note sweeps 45 times its frequency at
    // velocity 1 but 22.5 at velocity 0.
    const float sweep = (style == 1 ? 45.0f : 24.0f) * (0.5f + 0.5f * n.vel);
    float level = 1.0f;
    const int holdFrames = Frames(hold);
    for (size_t i = 0; i < out.size(); ++i) {
        // Coefficients are refreshed every 8 samples to save work, and index 0 is included, so the
        // filter is set before its first use. A popped 100 Hz note at full velocity starts at 4720
        // Hz and closes towards 220 Hz.
        if ((i & 7) == 0) lp.Set(hz * (1.3f + sweep * filterEnv) + 90.0f, 1.4f);
        subPhase += inc;
        float osc = saw.Next(inc) * 0.55f + square.Next(inc) * 0.35f;
        float x = lp.Low(osc) + TableSine(subPhase) * 0.38f;
        // The snap is added after the low-pass, so it stays bright while the filter closes.
        if (style != 0) x += rng.Bipolar() * snap * (style == 1 ? 0.35f : 0.5f);
        // Attack 1.5 ms, then a drop from full to a slowly fading body.
        amp = std::min(1.0f, amp + 1.0f / (0.0015f * kRate));
        float body = 0.55f + 0.45f * filterEnv;
        // Level is one running product and only its multiplier changes at the end of the hold, so
        // the release continues from the current level without a jump.
        level *= static_cast<int>(i) < holdFrames ? sustainDecay : releaseDecay;
        out[i] = SoftClip(1.25f * x * amp * body * level) * n.vel * 0.8f;
        filterEnv *= fd;
        snap *= sd;
    }
}

// Electric piano: two-operator FM with a short bell partial on the attack.
void EPiano(const Note& n, std::vector<float>& out, Rng&) {
    const float hold = n.lenMs * 0.001f;
    out.resize(Frames(hold + 0.45f));
    const float hz = MidiHz(n.pitch);
    double phase = 0.0, bellPhase = 0.0;
    float index = 1.0f, amp = 1.0f, bell = 1.0f, release = 1.0f;
    const float id = DecayFactor(0.32f), ad = DecayFactor(1.7f), bd = DecayFactor(0.045f), rd = DecayFactor(0.07f);
    const int holdFrames = Frames(hold);
    const float depth = 0.05f + 0.22f * n.vel;
    for (size_t i = 0; i < out.size(); ++i) {
        phase += hz * kDt;
        bellPhase += hz * 7.0f * kDt;
        // The modulator runs at the note's own frequency and shifts the carrier by a fraction of a
        // cycle. At velocity 1 the shift starts near 0.305 and sinks towards 0.035, so the tone
        // mellows as it rings.
        float mod = TableSine(phase) * (depth * index + 0.035f);
        // The bell is scaled by velocity here and again at the output, so soft notes lose it
        // faster than they lose loudness.
        float x = TableSine(phase + mod) + TableSine(bellPhase) * bell * 0.12f * n.vel;
        float attack = std::min(1.0f, i * kDt / 0.002f);
        if (static_cast<int>(i) >= holdFrames) release *= rd;
        out[i] = x * amp * attack * release * n.vel * 0.55f;
        index *= id;
        amp *= ad;
        bell *= bd;
    }
}

void Clav(const Note& n, std::vector<float>& out, Rng&) {
    const float hold = n.lenMs * 0.001f;
    out.resize(Frames(hold + 0.06f));
    const float hz = MidiHz(n.pitch);
    const double inc = hz * static_cast<double>(kDt);
    Pulse pulse(0.22);
    Svf f;
    float env = 1.0f, amp = 1.0f, release = 1.0f;
    const float ed = DecayFactor(0.05f), ad = DecayFactor(0.3f), rd = DecayFactor(0.009f);
    const int holdFrames = Frames(hold);
    for (size_t i = 0; i < out.size(); ++i) {
        if ((i & 7) == 0) f.Set(hz * (1.6f + 9.0f * env * n.vel) + 200.0f, 2.6f);
        // One Run per sample, then both outputs are read from that same filter step.
        f.Run(pulse.Next(inc));
        float x = f.lp + f.bp * 0.6f;
        float attack = std::min(1.0f, i * kDt / 0.001f);
        if (static_cast<int>(i) >= holdFrames) release *= rd;
        out[i] = x * amp * attack * release * n.vel * 0.5f;
        env *= ed;
        amp *= ad;
    }
}

// Brass: three detuned saws with a pitch scoop, a filter that opens with the
// breath, late vibrato; tone bends the note by that many semitones over its
// length (the falls).
void Brass(const Note& n, std::vector<float>& out, Rng& rng) {
    const float hold = n.lenMs * 0.001f;
    out.resize(Frames(hold + 0.25f));
    Saw saws[3] = {Saw(rng.Unit()), Saw(rng.Unit()), Saw(rng.Unit())};
    static const float kDetune[3] = {-0.07f, 0.0f, 0.08f};
    Svf lp;
    const int holdFrames = Frames(hold);
    float release = 1.0f;
    const float rd = DecayFactor(0.05f);
    float hz = MidiHz(n.pitch);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = i * kDt;
        // Pitch and breath move slowly: refreshed every 8 samples.
        if ((i & 7) == 0) {
            float scoop = -0.6f * std::exp(-t / 0.025f);
            float vib = t > 0.25f ? 0.14f * std::min(1.0f, (t - 0.25f) / 0.3f) * TableSine(5.4 * t) : 0.0f;
            // The bend reaches its full amount at the end of the hold and stays there through the
            // release: tone -4 on a one-second note is 2 semitones down at half a second. The 0.01
            // floor avoids dividing by zero on an empty hold.
            float bend = n.tone * std::min(1.0f, t / std::max(hold, 0.01f));
            // Breath rises within tens of milliseconds, then sags towards 0.45, so the filter
            // opens with a bite and settles darker.
            float breath = (1.0f - std::exp(-t / 0.018f)) * (0.45f + 0.55f * std::exp(-t / 0.22f));
            hz = MidiHz(n.pitch + scoop + vib + bend);
            lp.Set(hz * (1.0f + 6.0f * breath * n.vel) + 250.0f, 0.9f);
        }
        float x = 0.0f;
        // For offsets this small the linear factor is very close to the true semitone ratio and
        // needs no pow per saw: -0.07 takes 440 Hz to about 438.2.
        for (int v = 0; v < 3; ++v) x += saws[v].Next(hz * (1.0f + kDetune[v] * 0.0577f) * kDt);
        float attack = std::min(1.0f, t / 0.012f);
        if (static_cast<int>(i) >= holdFrames) release *= rd;
        out[i] = lp.Low(x) * attack * release * n.vel * 0.32f;
    }
}

void Lead(const Note& n, std::vector<float>& out, Rng& rng) {
    const float hold = n.lenMs * 0.001f;
    out.resize(Frames(hold + 0.3f));
    Saw saw(rng.Unit());
    Pulse pulse(0.3);
    Svf lp;
    float env = 1.0f, release = 1.0f;
    const float ed = DecayFactor(0.16f), rd = DecayFactor(0.06f);
    const int holdFrames = Frames(hold);
    double inc = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = i * kDt;
        if ((i & 7) == 0) {
            float vib = t > 0.22f ? 0.2f * std::min(1.0f, (t - 0.22f) / 0.35f) * TableSine(5.2 * t) : 0.0f;
            // The note starts a quarter semitone flat and slides up within a few hundredths of a
            // second. The increment set here at index 0 is what the oscillators use until the next
            // refresh.
            float hz = MidiHz(n.pitch + vib - 0.25f * std::exp(-t / 0.015f));
            inc = hz * static_cast<double>(kDt);
            lp.Set(hz * (2.2f + 6.0f * env) + 500.0f, 1.3f);
        }
        float x = lp.Low(saw.Next(inc) * 0.6f + pulse.Next(inc) * 0.5f);
        float attack = std::min(1.0f, t / 0.006f);
        if (static_cast<int>(i) >= holdFrames) release *= rd;
        out[i] = x * attack * release * n.vel * 0.34f;
        env *= ed;
    }
}

// Pad: three detuned saws through a gentle low-pass (tone: the cutoff).
void Pad(const Note& n, std::vector<float>& out, Rng& rng) {
    const float hold = n.lenMs * 0.001f;
    out.resize(Frames(hold + 2.4f));
    Saw saws[3] = {Saw(rng.Unit()), Saw(rng.Unit()), Saw(rng.Unit())};
    const float spread = 0.06f + 0.04f * rng.Unit();
    const double hz = MidiHz(n.pitch);
    const double incs[3] = {hz * (1.0 - spread * 0.0577) / kRate, hz / kRate, hz * (1.0 + spread * 0.0577) / kRate};
    Svf lp1, lp2;
    float cutoff = n.tone > 0.0f ? n.tone : 1500.0f;
    lp1.Set(cutoff, 0.6f);
    lp2.Set(cutoff * 1.3f, 0.6f);
    const int holdFrames = Frames(hold);
    float level = 0.0f;
    // Subtracting the decay factor from 1 turns it into the share of the remaining distance to
    // full level covered per sample, so the swell slows as it nears 1.
    const float attackRate = 1.0f - DecayFactor(0.45f), rd = DecayFactor(0.55f);
    for (size_t i = 0; i < out.size(); ++i) {
        float x = saws[0].Next(incs[0]) + saws[1].Next(incs[1]) + saws[2].Next(incs[2]);
        if (static_cast<int>(i) < holdFrames) {
            level += (1.0f - level) * attackRate;
        } else {
            // The release scales whatever level the swell had reached, so a short pad note fades
            // from a low level instead of jumping.
            level *= rd;
        }
        out[i] = lp2.Low(lp1.Low(x)) * level * n.vel * 0.13f;
    }
}

// Riser: noise through a band-pass sweeping up, with (tone 0) a rising saw;
// grows to its end and stops there.
void Riser(const Note& n, std::vector<float>& out, Rng& rng) {
    const float len = n.lenMs * 0.001f;
    out.resize(Frames(len));
    Svf bp, lp;
    Saw saw(0.0);
    const float f0 = MidiHz(n.pitch);
    for (size_t i = 0; i < out.size(); ++i) {
        float u = static_cast<float>(i) / out.size();
        if ((i & 15) == 0) {
            // The sweep is exponential, so it rises evenly by ear: 250 Hz at the start, 1500 Hz
            // halfway, close to 9000 Hz at the end.
            bp.Set(250.0f * std::pow(36.0f, u), 1.6f);
            lp.Set(800.0f + 7000.0f * u * u, 0.8f);
        }
        // The saw climbs two octaves over the note, ending near four times its starting frequency.
        float hz = f0 * std::pow(2.0f, 2.0f * u);
        float x = bp.Band(rng.Bipolar()) * 0.9f;
        // An exact test: any tone other than 0 leaves the noise alone, without the saw.
        if (n.tone == 0.0f) x += lp.Low(saw.Next(hz * kDt)) * 0.22f;
        float tail = std::min(1.0f, (out.size() - i) * kDt / 0.008f);
        out[i] = x * u * u * tail * n.vel;
    }
}

// Boom: a deep falling sine under the big hits.
void Boom(const Note& n, std::vector<float>& out, Rng&) {
    out.resize(Frames(2.4f));
    double phase = 0.0;
    float amp = 1.0f, pitchEnv = 1.0f;
    const float ad = DecayFactor(0.75f), pd = DecayFactor(0.18f);
    for (size_t i = 0; i < out.size(); ++i) {
        // Pitch is fixed, falling from 75 towards 33 Hz whatever the note says.
        phase += (33.0f + 42.0f * pitchEnv) * kDt;
        float attack = std::min(1.0f, i * kDt / 0.003f);
        out[i] = SoftClip(1.5f * TableSine(phase) * amp) * attack * n.vel * 0.9f;
        amp *= ad;
        pitchEnv *= pd;
    }
}

// Sweep: a falling band of noise that fades out (a whoosh after a hit).
void Sweep(const Note& n, std::vector<float>& out, Rng& rng) {
    out.resize(Frames(n.lenMs * 0.001f));
    Svf bp;
    for (size_t i = 0; i < out.size(); ++i) {
        float u = static_cast<float>(i) / out.size();
        // The reverse of the riser's sweep, from 9000 Hz down towards 225 Hz, passing about 1423
        // Hz halfway.
        if ((i & 15) == 0) bp.Set(9000.0f * std::pow(1.0f / 40.0f, u), 1.2f);
        float attack = std::min(1.0f, i * kDt / 0.005f);
        out[i] = bp.Band(rng.Bipolar()) * (1.0f - u) * (1.0f - u) * attack * n.vel;
    }
}

}  // namespace

void RenderNote(const Note& n, std::vector<float>& out) {
    // The same seed and instrument always give the same sound, while two instruments sharing a
    // seed get different random streams. Seed 2 gives 15839 plus the instrument's number.
    Rng rng(n.seed * 7919u + static_cast<uint32_t>(n.inst) + 1u);
    switch (n.inst) {
        case Inst::Kick: Kick(n, out, rng); break;
        case Inst::Snare: Snare(n, out, rng); break;
        case Inst::Clap: Clap(n, out, rng); break;
        case Inst::HatClosed: Hat(n, out, rng, false); break;
        case Inst::HatOpen: Hat(n, out, rng, true); break;
        case Inst::Shaker: Shaker(n, out, rng); break;
        case Inst::Tom: Tom(n, out, rng); break;
        case Inst::Crash: Crash(n, out, rng); break;
        case Inst::Rim: Rim(n, out, rng); break;
        case Inst::Bass: Bass(n, out, rng); break;
        case Inst::EPiano: EPiano(n, out, rng); break;
        case Inst::Clav: Clav(n, out, rng); break;
        case Inst::Brass: Brass(n, out, rng); break;
        case Inst::Lead: Lead(n, out, rng); break;
        case Inst::Pad: Pad(n, out, rng); break;
        case Inst::Riser: Riser(n, out, rng); break;
        case Inst::Boom: Boom(n, out, rng); break;
        case Inst::Sweep: Sweep(n, out, rng); break;
    }
    // Every voice ends with a 15 ms fade, so no tail is cut off with a click.
    const size_t fade = std::min(out.size() / 4, static_cast<size_t>(0.015 * kRate));
    // Counts back from the last sample, which becomes exactly zero: with a fade of 4 the final
    // gains are 0.75, 0.5, 0.25, 0. Buffers shorter than 60 ms fade over a quarter of their
    // length, and below 4 samples the loop doesn't run, so it never divides by zero.
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / fade;
}

}  // namespace music
}  // namespace bake
