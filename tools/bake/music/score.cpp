// The score of "funk_me": E dorian funk at 120 beats a minute, one bar every
// 2000 ms, bound to the show's timeline: every section and hit stands on a
// cue of src/timeline/cues.h or a number of beats from one (the times below
// are where they stand today, in ms):
//
//      0  intro: pads, low-passed drums opening up, the bass coming in
//         softly at 5000 (the model is still out of sight: the picture
//         holds, the music breathes); accents where the picture changes: the
//         particle streams at 9800, flying past the eye at 10200, gone at
//         12300, the model's step at 13000; a riser under the streams; a
//         snare build to
//  15000  the drop (the stage rises), two beats of full groove;
//  16000  break under the colourful cover; 22000 drum fill (square burst);
//  24000  main theme with the credits (brass hook from 32000, lead from
//         40000); 48000 fill into the next scene;
//  50000  second section on Cmaj9 - Bm9 - Am9 - D9 (logo wall); 53000 the
//         lead's melody (masked pictures); 67000 four on the floor as the
//         hall slides in; 73000 build on the dominant;
//  76300  the hall is reached: hit; tension while the figures come down
//         (B pedal), 88300 they land: hit; 89000 - 92000 flicker and riser;
//  92000  the dance: a new figure of the groove at each change of the
//         choreography: 94500, 100000 (hip-hop), 110000 (air), 115000
//         (disco), 131500 (the stop and the falling horns); a hit on each
//         cut of the hall's camera (97160, 107760, 115080 as the disco
//         comes into view, 122480), each after a breath;
//  133000 build to the big hit at 136750 as the logo settles, two bars of
//         outro, a fill and the last hit at 140000, whose chord rings out and
//         fades to silence by 143000, where the show ends.
//
// Grooves swing their sixteenths; cue hits land exactly on their times, and
// the risers into them stop a sixteenth early, a breath before the hit.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "music/dsp.h"
#include "music/music.h"
#include "timeline/cues.h"

namespace bake {
namespace music {

namespace {

constexpr double kBeatMs = cue::kBeatMs;
constexpr double kStepMs = kBeatMs / 4;  // a sixteenth
constexpr double kBarMs = 4 * kBeatMs;

// The bar a time lies in, counted from the show's start, and the start of
// the first bar at or after it.
int BarOf(double ms) { return static_cast<int>(ms / kBarMs); }
double NextBar(double ms) { return std::ceil(ms / kBarMs) * kBarMs; }

// The quiet before a hit on a camera cut (see Score::Breathe).
constexpr double kBreathMs = kStepMs;

// A riser from `from` into the hit at `to`: it stops a sixteenth early.
float RiserInto(double from, double to) { return static_cast<float>(to - from - kStepMs); }

struct Chord {
    int root;       // bass note
    int voice[4];   // the keys' voicing, low to high
};

const Chord kEm9 = {28, {62, 66, 67, 71}};    // D F# G B over E
const Chord kA13 = {33, {61, 66, 67, 71}};    // C# F# G B over A
const Chord kCmaj9 = {36, {64, 67, 71, 74}};  // E G B D over C
const Chord kBm9 = {35, {62, 66, 69, 73}};    // D F# A C# over B
const Chord kAm9 = {33, {60, 64, 67, 71}};    // C E G B over A
const Chord kD9 = {38, {60, 64, 66, 69}};     // C E F# A over D
const Chord kB7s9 = {35, {63, 66, 69, 74}};   // D# F# A D over B
const Chord kCoverB = {35, {60, 64, 67, 71}}; // Cmaj7 over the B pedal

// Which chord sounds at a time: each section has its own progression.
const Chord& ChordAt(double ms) {
    const int bar = BarOf(ms);
    if (ms >= cue::kDanceStart && ms < cue::kHallTurns) {
        static const Chord* const kCycle[4] = {&kCmaj9, &kBm9, &kAm9, &kD9};
        return *kCycle[(bar - BarOf(cue::kDanceStart)) % 4];
    }
    if (ms >= cue::kHallTurns && ms < cue::kHallArrival) return kB7s9;
    if (ms >= cue::kHallArrival && ms < cue::kDanceBegins)
        return ((bar - BarOf(cue::kHallArrival)) / 2) % 2 == 0 ? kCoverB : kB7s9;
    if (ms >= cue::kHipHop && ms < cue::kAir) return ((bar - BarOf(cue::kHipHop)) / 2) % 2 == 0 ? kAm9 : kEm9;
    if (ms >= cue::kAir && ms < cue::kDisco) return bar < BarOf(cue::kAir) + 1 ? kCmaj9 : kD9;
    if (ms >= cue::kEndPicture) return kEm9;
    return bar % 2 == 0 ? kEm9 : kA13;
}

struct Groove {
    const char* kick;
    const char* snare;
    const char* clap;
    const char* hat;  // x/h closed, o/O open
    const char* shaker;
    const char* rim;
};

const Groove kMain = {"X.....x...x..x..", "....X..g.g..X..g", nullptr, "xhxhxhxhxhxhxho.", nullptr, nullptr};
const Groove kIntro = {"X.........x.....", nullptr, nullptr, "xhxhxhxhxhxhxhxh", nullptr, nullptr};
const Groove kIntroSnare = {"X.........x.....", "....x.......x...", nullptr, "xhxhxhxhxhxhxhxh", nullptr, nullptr};
const Groove kBreak = {nullptr, nullptr, "....x.......x...", "hghghghghghghgho", "ghxhghxhghxhghxh", "...g..g....g.g.."};
const Groove kSecond = {"X......x..x.....", "....X.......X...", "....x.......x...", "x.h.x.h.x.h.x.ho",
                        "hxhxhxhxhxhxhxhx", nullptr};
const Groove kDisco = {"X...x...X...x...", "....X.......X..g", "....x.......x...", "xhohxhohxhohxhoh",
                       "ghxhghxhghxhghxh", nullptr};
const Groove kHipHop = {"X......x.x...x..", "....X.......X...", nullptr, "x.h.x.h.x.h.x.hh", nullptr,
                        "..........g....."};
const Groove kHeartbeat = {"x...x...x...x...", nullptr, nullptr, "h.h.h.h.h.h.h.h.", "ghghghghghghghgh", nullptr};
const Groove kTension = {"x...x...x...x...", "....x.......x...", nullptr, "hxhxhxhxhxhxhxhx", "ghghghghghghghgh",
                         "..g....g..g....g"};
const Groove kAir = {nullptr, nullptr, nullptr, "ghghghghghghghgh", "hghghghghghghghg", "......g.......g."};
const Groove kShakerOnly = {nullptr, nullptr, nullptr, nullptr, "ghxhghxhghxhghxh", nullptr};

// Keys and horn rhythms (see Score::Comp) used in several sections.
const char* const kClavComp = "..x..x.x..x..x.x";
const char* const kHornHook = "...x..x...x.....x.....X-----....";

float Level(char c) {
    switch (c) {
        case 'X': case 'O': return 1.0f;
        case 'x': case 'o': return 0.8f;
        case 'h': return 0.45f;
        case 'g': return 0.28f;
        default: return 0.0f;
    }
}

// A step of the bass riffs: when (sixteenth), how long, which interval over
// the chord's root, how it is played (0 thumb, 1 pop, 2 dead), how hard.
struct BassStep {
    int step, len, interval, style;
    float vel;
};

const BassStep kRiffMain[] = {{0, 3, 0, 0, 1.0f},  {3, 1, 12, 1, 0.9f},  {5, 1, 0, 2, 0.55f}, {6, 1, 0, 0, 0.85f},
                              {7, 1, 10, 0, 0.8f}, {8, 1, 12, 1, 0.9f},  {10, 2, 7, 0, 0.85f}, {12, 1, 0, 2, 0.5f},
                              {13, 1, 10, 0, 0.8f}, {14, 1, 12, 1, 0.9f}, {15, 1, 7, 0, 0.75f}};
const BassStep kRiffSecond[] = {{0, 3, 0, 0, 1.0f}, {3, 1, 12, 1, 0.85f}, {6, 2, 7, 0, 0.85f},
                                {8, 2, 0, 0, 0.9f}, {11, 1, 12, 1, 0.85f}, {12, 2, 7, 0, 0.8f},
                                {14, 1, 2, 0, 0.75f}};
const BassStep kRiffPedal[] = {{0, 1, 0, 0, 0.95f}, {2, 1, 0, 0, 0.6f}, {4, 1, 0, 0, 0.85f}, {6, 1, 12, 1, 0.75f},
                               {8, 1, 0, 0, 0.9f},  {10, 1, 0, 0, 0.6f}, {12, 1, 0, 0, 0.85f}, {14, 1, 12, 1, 0.8f}};
const BassStep kRiffHipHop[] = {{0, 6, 0, 0, 1.0f}, {7, 1, 12, 1, 0.8f}, {10, 3, 7, 0, 0.85f}, {14, 2, 10, 0, 0.8f}};

// A melody note: bar (from the phrase's first bar), sixteenth, length in
// sixteenths, MIDI pitch, velocity.
struct MelodyNote {
    int bar, step, len, pitch;
    float vel;
};

// The hook, four bars over Em9 | A13 | Em9 | A13.
const MelodyNote kHook[] = {
    {0, 0, 3, 76, 0.9f},  {0, 3, 1, 74, 0.7f},  {0, 4, 2, 76, 0.85f}, {0, 6, 2, 79, 0.9f},  {0, 8, 1, 76, 0.75f},
    {0, 10, 2, 74, 0.8f}, {0, 12, 4, 71, 0.85f}, {1, 0, 2, 73, 0.85f}, {1, 2, 1, 74, 0.7f},  {1, 3, 3, 76, 0.9f},
    {1, 6, 2, 78, 0.9f},  {1, 8, 2, 76, 0.8f},  {1, 10, 1, 74, 0.7f}, {1, 11, 1, 71, 0.7f}, {1, 12, 2, 69, 0.8f},
    {1, 14, 2, 71, 0.8f}, {2, 0, 2, 76, 0.9f},  {2, 3, 2, 79, 0.85f}, {2, 5, 3, 81, 0.9f},  {2, 8, 4, 83, 1.0f},
    {2, 12, 1, 81, 0.75f}, {2, 13, 1, 79, 0.75f}, {2, 14, 2, 76, 0.85f}, {3, 0, 3, 78, 0.9f}, {3, 3, 1, 76, 0.7f},
    {3, 4, 2, 74, 0.8f},  {3, 6, 2, 73, 0.8f},  {3, 8, 6, 71, 0.9f},  {3, 14, 2, 74, 0.75f},
};

// The second section's melody, over Cmaj9 | Bm9 | Am9 | D9.
const MelodyNote kSong[] = {
    {0, 0, 4, 71, 0.85f}, {0, 4, 2, 74, 0.8f},  {0, 6, 6, 76, 0.9f},  {0, 12, 2, 74, 0.75f}, {0, 14, 2, 71, 0.75f},
    {1, 0, 4, 69, 0.85f}, {1, 4, 2, 66, 0.75f}, {1, 6, 2, 69, 0.8f},  {1, 8, 6, 73, 0.9f},  {1, 14, 2, 71, 0.75f},
    {2, 0, 4, 72, 0.85f}, {2, 4, 2, 71, 0.75f}, {2, 6, 2, 67, 0.75f}, {2, 8, 8, 76, 0.95f}, {3, 0, 4, 78, 0.9f},
    {3, 4, 2, 76, 0.8f},  {3, 6, 2, 74, 0.8f},  {3, 8, 4, 69, 0.85f}, {3, 12, 2, 72, 0.75f}, {3, 14, 2, 71, 0.75f},
};

class Score {
public:
    std::vector<Note> notes;
    double swingMs = 16.0;

    // Start of a sixteenth counted from 0 ms, with swing on the off ones.
    double StepMs(long step) const { return step * kStepMs + ((step & 1) ? swingMs : 0.0); }

    void Add(Inst inst, double ms, float lenMs, float pitch, float vel, float pan = 0.0f, float tone = 0.0f) {
        Note n;
        n.inst = inst;
        n.ms = ms;
        n.lenMs = lenMs;
        n.pitch = pitch;
        n.vel = vel;
        n.pan = pan;
        n.tone = tone;
        n.seed = ++seed_;
        notes.push_back(n);
    }

    // A played note: small deterministic variations of time and velocity.
    void Play(Inst inst, double ms, float lenMs, float pitch, float vel, float pan = 0.0f, float tone = 0.0f) {
        double jitter = humanise_.Bipolar() * 2.5;
        float accent = 1.0f + humanise_.Bipolar() * 0.06f;
        Add(inst, ms + jitter, lenMs, pitch, std::min(1.0f, vel * accent), pan, tone);
    }

    // Calls f(step, stepInBar) for each sixteenth starting in [from, to).
    template <typename F>
    void Steps(double from, double to, F f) const {
        long first = static_cast<long>(std::ceil(from / kStepMs - 1e-9));
        for (long s = first; s * kStepMs < to; ++s) f(s, static_cast<int>(s % 16));
    }

    void Drums(const Groove& g, double from, double to, float vel = 1.0f, float tone = 0.0f) {
        Steps(from, to, [&](long s, int k) {
            double at = StepMs(s);
            if (g.kick && Level(g.kick[k]) > 0) Play(Inst::Kick, at, 0, 0, Level(g.kick[k]) * vel, 0, tone);
            if (g.snare && Level(g.snare[k]) > 0) Play(Inst::Snare, at, 0, 0, Level(g.snare[k]) * vel, 0.05f, tone);
            if (g.clap && Level(g.clap[k]) > 0) Play(Inst::Clap, at, 0, 0, Level(g.clap[k]) * vel, -0.08f, tone);
            if (g.hat && Level(g.hat[k]) > 0) {
                bool open = g.hat[k] == 'o' || g.hat[k] == 'O';
                Play(open ? Inst::HatOpen : Inst::HatClosed, at, 0, 0, Level(g.hat[k]) * vel, 0.3f, tone);
            }
            if (g.shaker && Level(g.shaker[k]) > 0) Play(Inst::Shaker, at, 0, 0, Level(g.shaker[k]) * vel, -0.4f, tone);
            if (g.rim && Level(g.rim[k]) > 0) Play(Inst::Rim, at, 0, 0, Level(g.rim[k]) * vel * 2.0f, -0.25f, tone);
        });
    }

    template <size_t N>
    void Bass(const BassStep (&riff)[N], double from, double to, float vel = 1.0f) {
        Steps(from, to, [&](long s, int k) {
            for (const BassStep& b : riff) {
                if (b.step != k) continue;
                double at = StepMs(s);
                const Chord& c = ChordAt(at + 1.0);
                Play(Inst::Bass, at, static_cast<float>(b.len * kStepMs - 12.0), static_cast<float>(c.root + b.interval),
                     b.vel * vel, 0.0f, static_cast<float>(b.style));
            }
        });
    }

    // Chord stabs on the keys: 'x' a stab, '-' holds the one before.
    void Comp(Inst inst, const char* rhythm, double from, double to, float vel, int transpose = 0, int lowest = 0) {
        const size_t period = std::strlen(rhythm);
        Steps(from, to, [&](long s, int) {
            const char c = rhythm[s % period];
            if (c != 'x' && c != 'X' && c != 'g') return;
            int len = 1;
            while (rhythm[(s + len) % period] == '-') ++len;
            double at = StepMs(s);
            const Chord& chord = ChordAt(at + 1.0);
            float v = vel * (c == 'X' ? 1.0f : c == 'x' ? 0.8f : 0.45f);
            for (int i = lowest; i < 4; ++i) {
                float pan = -0.3f + 0.2f * i;
                Play(inst, at + i * 1.5, static_cast<float>(len * kStepMs * 0.8), static_cast<float>(chord.voice[i] + transpose),
                     v, pan);
            }
        });
    }

    template <size_t N>
    void Melody(Inst inst, const MelodyNote (&phrase)[N], double phraseStart, int bars, double from, double to,
                float vel, int transpose = 0, float pan = 0.0f) {
        for (double start = phraseStart; start < to; start += bars * kBarMs) {
            for (const MelodyNote& m : phrase) {
                long s = static_cast<long>(std::lround((start + m.bar * kBarMs) / kStepMs)) + m.step;
                double at = StepMs(s);
                if (at < from || at >= to) continue;
                Play(inst, at, static_cast<float>(m.len * kStepMs - 20.0), static_cast<float>(m.pitch + transpose),
                     m.vel * vel, pan);
            }
        }
    }

    // The main groove: the kit, the slap riff and the clav.
    void MainGroove(double from, double to, float clavVel) {
        Drums(kMain, from, to);
        Bass(kRiffMain, from, to);
        Comp(Inst::Clav, kClavComp, from, to, clavVel, 0, 1);
    }

    // A held chord on the pad, two detuned halves spread left and right.
    void PadChord(const Chord& c, double at, float lenMs, float vel, float cutoff) {
        for (int i = 0; i < 4; ++i) {
            Add(Inst::Pad, at, lenMs, static_cast<float>(c.voice[i] - 12), vel, -0.7f, cutoff);
            Add(Inst::Pad, at, lenMs, static_cast<float>(c.voice[i] - 12), vel, 0.7f, cutoff);
        }
    }

    void KeysChord(Inst inst, const Chord& c, double at, float lenMs, float vel) {
        for (int i = 0; i < 4; ++i) Add(inst, at + i * 1.5, lenMs, static_cast<float>(c.voice[i]), vel, -0.3f + 0.2f * i);
    }

    void BrassChord(const Chord& c, double at, float lenMs, float vel, int transpose = 0) {
        for (int i = 0; i < 4; ++i) Add(Inst::Brass, at + i * 2.0, lenMs, static_cast<float>(c.voice[i] + transpose), vel, -0.35f + 0.23f * i);
    }

    // A riser in two halves spread left and right: noise with a rising saw,
    // and noise alone a tenth of a semitone higher.
    void RiserPair(double at, float lenMs, float pitch) {
        Add(Inst::Riser, at, lenMs, pitch, 0.9f, -0.3f, 0.0f);
        Add(Inst::Riser, at, lenMs, pitch + 0.1f, 0.9f, 0.3f, 1.0f);
    }

    // A big hit on a cue: crash, boom, kick and (optionally) a brass stab.
    void Hit(double at, float vel, const Chord* brass, float brassMs = 220.0f) {
        Add(Inst::Crash, at, 0, 0, vel, -0.45f);
        Add(Inst::Crash, at + 4.0, 0, 0.6f, vel * 0.8f, 0.45f);
        Add(Inst::Boom, at, 0, 0, vel);
        Add(Inst::Kick, at, 0, 0, vel);
        if (brass) BrassChord(*brass, at, brassMs, vel);
    }

    // A one-bar fill: snare sixteenths, then toms falling, louder to the end.
    void Fill(double from) {
        Steps(from, from + kBarMs, [&](long s, int k) {
            double at = StepMs(s);
            float v = 0.55f + 0.45f * k / 15.0f;
            if (k < 4 || (k & 1)) Play(Inst::Snare, at, 0, 0, v * (k < 4 ? 0.8f : 0.55f), 0.05f);
            if (k >= 4 && !(k & 1)) Play(Inst::Tom, at, 0, static_cast<float>(55 - (k - 4) * 2), v, 0.4f - (k - 4) * 0.08f);
            if (k == 0 || k == 12) Play(Inst::Kick, at, 0, 0, 0.9f);
        });
    }

    // A snare roll from eighths to sixteenths, growing towards `to`.
    void Roll(double from, double to, float startVel, bool sixteenths) {
        Steps(from, to, [&](long s, int) {
            if (!sixteenths && (s & 1)) return;
            double at = StepMs(s);
            float u = static_cast<float>((at - from) / (to - from));
            Play(Inst::Snare, at, 0, u * 2.0f, startVel + (1.0f - startVel) * u, 0.05f);
        });
    }

    // The breath before a hit on a cut: every drum, stab and short note
    // that would start in the sixteenth before it is left out, so the hit
    // stands out of the groove.
    void Breathe(double at) {
        notes.erase(std::remove_if(notes.begin(), notes.end(),
                                   [at](const Note& n) {
                                       const bool held = n.inst == Inst::Pad || n.inst == Inst::Riser ||
                                                         n.inst == Inst::Sweep;
                                       return !held && n.ms >= at - kBreathMs && n.ms < at;
                                   }),
                    notes.end());
    }

private:
    uint32_t seed_ = 0;
    Rng humanise_{20060606};
};

void Intro(Score& s) {
    // Pads: Em9 | A13 | Em9 | A13, two bars apart, the filter opening.
    s.PadChord(kEm9, 0.0, 3800.0f, 0.9f, 700.0f);
    s.PadChord(kA13, 2 * kBarMs, 3800.0f, 0.95f, 1000.0f);
    s.PadChord(kEm9, 4 * kBarMs, 3800.0f, 1.0f, 1500.0f);
    s.PadChord(kA13, 6 * kBarMs, 2800.0f, 1.0f, 2200.0f);
    // Drums from the second bar, behind a low-pass that opens from 200 Hz
    // to fully open at the model's step: the kick alone for a bar, the
    // snare from the fifth.
    const double drumsIn = kBarMs;
    for (double bar = drumsIn; bar < cue::kModelStep; bar += kBarMs / 4) {
        double u = (bar - drumsIn) / (cue::kModelStep - drumsIn);
        float tone = static_cast<float>(200.0 * std::pow(60.0, u));
        const Groove& g = bar < 4 * kBarMs ? kIntro : kIntroSnare;
        float vel = static_cast<float>(0.7 + 0.3 * u);
        if (bar < drumsIn + kBarMs) {
            static const Groove kKickOnly = {"X.........x.....", nullptr, nullptr, nullptr, nullptr, nullptr};
            s.Drums(kKickOnly, bar, bar + kBarMs / 4, vel, tone);
        } else {
            s.Drums(g, bar, std::min(bar + kBarMs / 4, static_cast<double>(cue::kModelStep)), vel, tone);
        }
    }
    // 5000: the model tumbles in, still out of sight: the bass comes in
    // softly under a slow sweep, no accent.
    s.Add(Inst::Sweep, cue::kModelEntrance, 1800.0f, 0, 0.35f, 0.3f);
    for (double at = cue::kModelEntrance; at < cue::kModelStep; at += 2 * kBeatMs) {
        const Chord& c = ChordAt(at);
        s.Add(Inst::Bass, at, 850.0f, static_cast<float>(c.root),
              0.35f + 0.45f * static_cast<float>((at - cue::kModelEntrance) / (cue::kModelStep - cue::kModelEntrance)));
        s.Add(Inst::Bass, at + 750.0, 200.0f, static_cast<float>(c.root + 12), 0.45f, 0.0f, 1.0f);
    }
    // 9800 - 12300: the particle streams: a keys chord and a rim as they
    // appear, a crash as they fly past the eye (10200) and from there a
    // riser under them, landing with a splash.
    s.KeysChord(Inst::EPiano, ChordAt(cue::kParticleStreams), cue::kParticleStreams, 300.0f, 0.8f);
    s.Add(Inst::Rim, cue::kParticleStreams, 0, 0, 0.6f, -0.3f);
    s.Add(Inst::Crash, cue::kStreamsArrive, 0, 0, 0.8f, -0.3f);
    s.Add(Inst::Boom, cue::kStreamsArrive, 0, 0, 0.8f);
    s.Add(Inst::Kick, cue::kStreamsArrive, 0, 0, 0.9f);
    s.RiserPair(cue::kStreamsArrive, RiserInto(cue::kStreamsArrive, cue::kParticleStreamsEnd), 45.0f);
    s.Add(Inst::Crash, cue::kParticleStreamsEnd, 0, 0, 0.65f, 0.3f);
    s.Add(Inst::Kick, cue::kParticleStreamsEnd, 0, 0, 0.8f);
    s.Add(Inst::Sweep, cue::kParticleStreamsEnd, 1400.0f, 0, 0.7f, -0.3f);
    s.KeysChord(Inst::EPiano, ChordAt(cue::kParticleStreamsEnd), cue::kParticleStreamsEnd, 600.0f, 0.7f);
    // 13000: the model steps forward; then the build into the drop.
    s.Add(Inst::Tom, cue::kModelStep, 0, 45.0f, 0.9f, 0.2f);
    s.Add(Inst::Clap, cue::kModelStep, 0, 0, 0.7f);
    s.Add(Inst::Bass, cue::kModelStep, 300.0f, 40.0f, 0.8f, 0.0f, 1.0f);
    s.Roll(cue::kModelStep, cue::kStageStart - 2 * kBeatMs, 0.35f, false);
    s.Roll(cue::kStageStart - 2 * kBeatMs, cue::kStageStart - kStepMs, 0.6f, true);
    s.Steps(cue::kModelStep, cue::kStageStart - kStepMs, [&](long step, int k) {
        if (k % 4 == 0) s.Play(Inst::Kick, s.StepMs(step), 0, 0, 0.85f);
        s.Play(Inst::HatClosed, s.StepMs(step), 0, 0, k % 2 ? 0.4f : 0.7f, 0.3f);
    });
    s.Add(Inst::Riser, cue::kModelStep, RiserInto(cue::kModelStep, cue::kStageStart), 52.0f, 0.7f, 0.0f, 1.0f);
}

void Stage(Score& s) {
    // 15000: the drop, two beats of the full groove.
    s.Hit(cue::kStageStart, 1.0f, &kEm9, 260.0f);
    s.MainGroove(cue::kStageStart, cue::kCoverStart, 0.8f);
    s.BrassChord(kEm9, cue::kStageStart + 1.5 * kBeatMs, 180.0f, 0.85f);

    // 16000 - 22000: the break under the colourful cover.
    s.Drums(kBreak, cue::kCoverStart, cue::kSquareBurst, 0.9f);
    s.Bass(kRiffMain, cue::kCoverStart, cue::kSquareBurst, 0.85f);
    s.Comp(Inst::Clav, kClavComp, cue::kCoverStart, cue::kSquareBurst, 0.75f, 0, 1);
    s.PadChord(kEm9, cue::kCoverStart, 1900.0f, 0.6f, 1800.0f);
    s.PadChord(kA13, cue::kCoverStart + kBarMs, 1900.0f, 0.6f, 1800.0f);
    s.PadChord(kEm9, cue::kCoverStart + 2 * kBarMs, 1900.0f, 0.6f, 1800.0f);

    // 22000 - 24000: the fill under the square burst.
    s.Fill(cue::kSquareBurst);
    s.Bass(kRiffMain, cue::kSquareBurst, cue::kCredits, 0.9f);
    s.Add(Inst::Riser, cue::kSquareBurst, RiserInto(cue::kSquareBurst, cue::kCredits), 50.0f, 0.6f, 0.0f, 1.0f);

    // 24000 - 48000: the main theme.
    s.Hit(cue::kCredits, 1.0f, &kEm9);
    s.MainGroove(cue::kCredits, cue::kBurstIntoDance, 0.75f);
    const double hook = cue::kCredits + 4 * kBarMs;
    const double lead = cue::kCredits + 8 * kBarMs;
    s.Comp(Inst::EPiano, "X-----....x-----", cue::kCredits, hook, 0.55f);
    // 27000: the picture leaves the screens: a horn answer.
    s.BrassChord(ChordAt(cue::kScreensEnd), cue::kScreensEnd, 200.0f, 0.8f);
    s.BrassChord(ChordAt(cue::kScreensEnd), cue::kScreensEnd + 3 * kStepMs, 300.0f, 0.9f);
    // The brass hook four bars in (32000), the lead eight bars in (40000).
    s.Comp(Inst::Brass, kHornHook, hook, cue::kBurstIntoDance, 0.85f);
    s.Melody(Inst::Lead, kHook, lead, 4, lead, cue::kBurstIntoDance, 0.9f);
    s.Drums(kShakerOnly, hook, cue::kBurstIntoDance, 0.8f);

    // 48000 - 50000: fill into the next scene, horns climbing.
    s.Fill(cue::kBurstIntoDance);
    s.Bass(kRiffMain, cue::kBurstIntoDance, cue::kDanceStart, 0.9f);
    for (int i = 0; i < 4; ++i) s.BrassChord(kA13, cue::kBurstIntoDance + kBeatMs * i, 180.0f, 0.6f + 0.1f * i, i - 3);
    s.Add(Inst::Riser, cue::kBurstIntoDance, RiserInto(cue::kBurstIntoDance, cue::kDanceStart), 50.0f, 0.7f, 0.0f,
          0.0f);
}

void LogoWall(Score& s) {
    // 50000: the logo wall, the second section on Cmaj9 - Bm9 - Am9 - D9.
    s.Hit(cue::kDanceStart, 0.95f, &kCmaj9, 300.0f);
    s.Drums(kSecond, cue::kDanceStart, cue::kHallSlidesIn, 0.9f);
    s.Bass(kRiffSecond, cue::kDanceStart, cue::kHallSlidesIn);
    s.Comp(Inst::EPiano, "X-----..x-....x-..x---....x-x---", cue::kDanceStart, cue::kHallSlidesIn, 0.75f);
    s.PadChord(kCmaj9, cue::kDanceStart, 1900.0f, 0.45f, 1600.0f);
    // 53000: the masked pictures: a horn stab and the melody.
    s.BrassChord(ChordAt(cue::kTitles), cue::kTitles, 250.0f, 0.9f);
    s.Add(Inst::Crash, cue::kTitles, 0, 0, 0.55f, 0.4f);
    s.Melody(Inst::Lead, kSong, cue::kDanceStart, 4, cue::kTitles, cue::kHallSlidesIn, 0.9f);
    // From the second phrase (58000) an octave lower, up to two beats
    // before the hall (66000).
    const double answer = cue::kDanceStart + 4 * kBarMs;
    s.Melody(Inst::Lead, kSong, answer, 4, answer, cue::kHallSlidesIn - 2 * kBeatMs, 0.45f, -12, 0.35f);
    // 67000: the hall slides in: four on the floor, clav and horns.
    s.Hit(cue::kHallSlidesIn, 0.9f, &ChordAt(cue::kHallSlidesIn), 250.0f);
    s.Add(Inst::Sweep, cue::kHallSlidesIn, 2500.0f, 0, 0.8f, 0.2f);
    s.Drums(kDisco, cue::kHallSlidesIn, cue::kHallTurns, 0.95f);
    s.Bass(kRiffSecond, cue::kHallSlidesIn, cue::kHallTurns);
    s.Comp(Inst::Clav, kClavComp, cue::kHallSlidesIn, cue::kHallTurns, 0.7f, 0, 1);
    s.Comp(Inst::Brass, "x.....x---......", cue::kHallSlidesIn + 2 * kBeatMs, cue::kHallTurns, 0.7f);
    // 73000 - 76000: the hall turns and approaches: a build on B7#9.
    s.PadChord(kB7s9, cue::kHallTurns, 3100.0f, 0.8f, 2500.0f);
    s.Bass(kRiffPedal, cue::kHallTurns, cue::kFiguresDescend - kStepMs, 0.95f);
    s.Roll(cue::kHallTurns, cue::kFiguresDescend - 2 * kBeatMs, 0.3f, false);
    s.Roll(cue::kFiguresDescend - 2 * kBeatMs, cue::kFiguresDescend - kStepMs, 0.6f, true);
    s.Steps(cue::kHallTurns, cue::kFiguresDescend - kStepMs, [&](long step, int k) {
        if (k % 4 == 0) s.Play(Inst::Kick, s.StepMs(step), 0, 0, 0.9f);
    });
    s.RiserPair(cue::kHallTurns, RiserInto(cue::kHallTurns, cue::kFiguresDescend), 47.0f);
    for (int i = 0; i < 4; ++i)
        s.Add(Inst::Tom, cue::kFiguresDescend - kBeatMs + 93.75 * i, 0, static_cast<float>(52 - 3 * i), 0.8f,
              0.3f - 0.2f * i);
}

void Descent(Score& s) {
    // 76300: the hall is reached (the wall and the backdrop give way to it):
    // the hit, resolving to E.
    s.Hit(cue::kFiguresDescend, 1.0f, &kEm9, 600.0f);
    s.Add(Inst::Bass, cue::kFiguresDescend, 900.0f, 28.0f, 1.0f);
    // 76300 - 92000: the figures come down over the B pedal, whose chords
    // change every two bars from the hall's arrival (80000, 84000).
    const double pedal = cue::kHallArrival;
    s.PadChord(kCoverB, cue::kFiguresDescend, 3600.0f, 0.7f, 1200.0f);
    s.PadChord(kB7s9, pedal + 2 * kBarMs, 3900.0f, 0.75f, 1500.0f);
    s.PadChord(kCoverB, pedal + 4 * kBarMs, 4200.0f, 0.8f, 1900.0f);
    s.PadChord(kB7s9, cue::kFiguresLand, 3600.0f, 0.85f, 2600.0f);
    s.Drums(kHeartbeat, pedal + kBarMs, pedal + 4 * kBarMs, 0.8f);
    s.Drums(kTension, pedal + 4 * kBarMs, cue::kColumnsFlicker, 0.85f);
    s.Bass(kRiffPedal, pedal + kBarMs, cue::kDanceBegins - kStepMs, 0.8f);
    // A falling arpeggio on the keys as they descend.
    s.Steps(cue::kFiguresDescend, cue::kFiguresLand, [&](long step, int k) {
        if (k & 1) return;
        const Chord& c = ChordAt(s.StepMs(step) + 1.0);
        int idx = 3 - (k / 2) % 4;
        int octave = (k / 8) % 2 ? 0 : 12;
        s.Play(Inst::EPiano, s.StepMs(step), 200.0f, static_cast<float>(c.voice[idx] + octave - 12), 0.5f, -0.4f + 0.25f * idx);
    });
    // 88300: they land: a hit.
    s.Hit(cue::kFiguresLand, 0.9f, &kB7s9, 240.0f);
    s.Add(Inst::Tom, cue::kFiguresLand, 0, 43.0f, 0.9f);
    // 89000 - 92000: the columns flicker: stuttering rims and a riser.
    Rng flicker(89000);  // a seed
    s.Steps(cue::kColumnsFlicker, cue::kDanceBegins - kStepMs, [&](long step, int k) {
        double at = s.StepMs(step);
        if (flicker.Unit() < 0.55f) s.Add(Inst::Rim, at, 0, 0, 0.5f + 0.4f * flicker.Unit(), flicker.Bipolar() * 0.6f);
        s.Play(Inst::HatClosed, at, 0, 0, k % 2 ? 0.35f : 0.6f, 0.3f);
        if (k % 4 == 0) s.Play(Inst::Kick, at, 0, 0, 0.85f);
    });
    s.Roll(cue::kDanceBegins - kBarMs, cue::kDanceBegins - kStepMs, 0.4f, true);
    s.RiserPair(cue::kFiguresLand, RiserInto(cue::kFiguresLand, cue::kDanceBegins), 47.0f);
}

void Dance(Score& s) {
    // 92000: the figures start dancing.
    s.Hit(cue::kDanceBegins, 1.0f, &kEm9, 260.0f);
    s.MainGroove(cue::kDanceBegins, cue::kHipHop, 0.75f);
    s.BrassChord(kEm9, cue::kRocketLeaves, 180.0f, 0.7f);
    // 94500: sallan: horns answer, the hook from the next bar.
    s.Add(Inst::Crash, cue::kSway, 0, 0, 0.7f, 0.4f);
    s.BrassChord(ChordAt(cue::kSway), cue::kSway, 200.0f, 0.9f);
    s.BrassChord(ChordAt(cue::kSway), cue::kSway + 3 * kStepMs, 350.0f, 0.95f);
    const double hook = NextBar(cue::kSway);
    s.Melody(Inst::Lead, kHook, hook, 4, hook, cue::kHipHop, 0.9f);
    s.Comp(Inst::Brass, kHornHook, hook, cue::kHipHop, 0.7f);
    // 97160: the cut onto the dancer on the stack.
    s.Hit(cue::kCutToTheStack, 0.85f, &ChordAt(cue::kCutToTheStack), 200.0f);

    // 100000: hiphop: a heavier swing, boom-bap and electric piano.
    s.swingMs = 24.0;
    s.Hit(cue::kHipHop, 0.9f, nullptr);
    s.Drums(kHipHop, cue::kHipHop, cue::kAir);
    s.Bass(kRiffHipHop, cue::kHipHop, cue::kAir);
    s.Comp(Inst::EPiano, "X-----....x--...", cue::kHipHop, cue::kAir, 0.75f);
    s.swingMs = 16.0;
    // 107760: the cut to the left, up to the rig.
    s.Hit(cue::kCutToTheRig, 1.0f, &ChordAt(cue::kCutToTheRig), 240.0f);

    // 110000: air: no kick or snare, a floating pad and long lead notes.
    s.Add(Inst::Sweep, cue::kAir, 2500.0f, 0, 0.8f, 0.0f);
    s.Add(Inst::Crash, cue::kAir, 0, 0, 0.6f, -0.3f);
    s.Drums(kAir, cue::kAir, cue::kDisco, 0.8f);
    const double airBar2 = cue::kAir + kBarMs;
    s.PadChord(kCmaj9, cue::kAir, 2900.0f, 0.9f, 2400.0f);
    s.PadChord(kD9, airBar2, 2900.0f, 0.9f, 2800.0f);
    s.Add(Inst::Lead, cue::kAir + 2 * kStepMs, 1200.0f, 83.0f, 0.6f, 0.2f);
    s.Add(Inst::Lead, cue::kAir + 3 * kBeatMs, 600.0f, 81.0f, 0.55f, 0.2f);
    s.Add(Inst::Lead, airBar2, 1400.0f, 78.0f, 0.6f, 0.2f);
    s.Add(Inst::Bass, cue::kAir, 1900.0f, 36.0f, 0.6f);
    s.Add(Inst::Bass, airBar2, 1900.0f, 38.0f, 0.6f);
    // The riser and the roll lead into the cut that shows the disco.
    s.Add(Inst::Riser, cue::kDisco - kBarMs, RiserInto(cue::kDisco - kBarMs, cue::kCutAbove), 50.0f, 0.8f, 0.0f, 0.0f);
    s.Roll(cue::kDisco - 2 * kBeatMs, cue::kDisco - kStepMs, 0.4f, true);

    // 115000: dans: four on the floor, the whole band, from the hit on the
    // cut high above the floor (115080) where the dancer comes into view.
    s.Hit(cue::kCutAbove, 1.0f, &kA13, 260.0f);
    s.Drums(kDisco, cue::kCutAbove, cue::kShrug);
    s.Bass(kRiffMain, cue::kCutAbove, cue::kShrug);
    s.Comp(Inst::Clav, kClavComp, cue::kCutAbove, cue::kShrug, 0.75f, 0, 1);
    // 122480: the cut near the dancer.
    s.Hit(cue::kCutNear, 0.85f, &ChordAt(cue::kCutNear), 200.0f);
    // The hook from the next bar (116000), the horns taking it over four bars
    // later (124000).
    const double discoHook = NextBar(cue::kDisco);
    const double hornsTakeOver = discoHook + 4 * kBarMs;
    s.Comp(Inst::Brass, kHornHook, discoHook, hornsTakeOver, 0.75f);
    s.Melody(Inst::Lead, kHook, discoHook, 4, discoHook, cue::kShrug, 0.9f);
    s.Melody(Inst::Brass, kHook, hornsTakeOver, 4, hornsTakeOver, cue::kShrug, 0.55f, -12);
    s.Comp(Inst::EPiano, "X-----....x-----", hornsTakeOver, cue::kShrug, 0.5f);

    // 131500: wtf: everything stops; the horns fall.
    s.Add(Inst::Boom, cue::kShrug, 0, 0, 0.8f);
    s.Add(Inst::Kick, cue::kShrug, 0, 0, 0.9f);
    static const float kFall[4] = {57.0f, 56.0f, 55.0f, 54.0f};
    for (int i = 0; i < 4; ++i) {
        bool last = i == 3;
        s.Add(Inst::Brass, cue::kShrug + 3 * kStepMs * i, last ? 600.0f : 300.0f, kFall[i], 0.85f, -0.1f,
              last ? -1.5f : 0.0f);
        s.Add(Inst::Brass, cue::kShrug + 3 * kStepMs * i + 3.0, last ? 600.0f : 300.0f, kFall[i] + 7.0f, 0.6f, 0.15f,
              last ? -1.5f : 0.0f);
    }
    s.Add(Inst::Tom, cue::kEndPicture - kStepMs, 0, 40.0f, 0.7f);
}

void Ending(Score& s) {
    // 133000 - 136750: the end picture flies in: build to the big hit.
    s.PadChord(kEm9, cue::kEndPicture, 3600.0f, 0.8f, 1400.0f);
    s.RiserPair(cue::kEndPicture, RiserInto(cue::kEndPicture, cue::kLogoSettles), 45.0f);
    s.Steps(cue::kEndPicture, cue::kLogoSettles - kStepMs, [&](long step, int k) {
        double at = s.StepMs(step);
        if (k % 4 == 0) s.Play(Inst::Kick, at, 0, 0, 0.8f);
        if (k % 2 == 0)
            s.Play(Inst::Bass, at, 110.0f, 28.0f,
                   0.6f + 0.3f * static_cast<float>((at - cue::kEndPicture) / (cue::kLogoSettles - cue::kEndPicture)));
    });
    s.Roll(cue::kEndPicture + 2 * kBeatMs, cue::kEndPicture + 5 * kBeatMs, 0.3f, false);
    s.Roll(cue::kEndPicture + 5 * kBeatMs, cue::kLogoSettles - kStepMs, 0.6f, true);
    // 136750: the logo settles: the big hit.
    s.Hit(cue::kLogoSettles, 1.0f, &kEm9, 700.0f);
    s.Add(Inst::Bass, cue::kLogoSettles, 700.0f, 28.0f, 1.0f);
    s.Add(Inst::Snare, cue::kLogoSettles, 0, 0, 1.0f, 0.05f);
    s.Add(Inst::Clap, cue::kLogoSettles, 0, 0, 0.9f);
    // 137000 - 139500: from an eighth after the hit, the groove, thinned,
    // with the hook's answer on top; then a fill, a beat long, into the
    // last hit.
    const double groove = cue::kLogoSettles + 2 * kStepMs;
    const double fill = cue::kLastHit - kBeatMs;
    s.Drums(kShakerOnly, groove, fill, 0.8f);
    s.Steps(groove, fill, [&](long step, int k) {
        double at = s.StepMs(step);
        if (k % 8 == 0) s.Play(Inst::Kick, at, 0, 0, 0.8f);
        if (k % 8 == 4) s.Play(Inst::Snare, at, 0, 0, 0.7f, 0.05f);
    });
    s.Bass(kRiffMain, groove, fill, 0.85f);
    s.Comp(Inst::Clav, kClavComp, groove, fill, 0.6f, 0, 1);
    s.Add(Inst::Lead, groove + kBeatMs, 350.0f, 76.0f, 0.6f, 0.2f);
    s.Add(Inst::Lead, groove + 7 * kStepMs, 350.0f, 74.0f, 0.55f, 0.2f);
    s.Add(Inst::Lead, groove + 10 * kStepMs, 900.0f, 71.0f, 0.6f, 0.2f);
    // The horns climb on the fill, then everything stops for an eighth: the
    // breath before the last hit.
    for (int i = 0; i < 3; ++i) s.BrassChord(kA13, fill + kStepMs * i, 90.0f, 0.6f + 0.1f * i, i - 3);
    s.Roll(fill, cue::kLastHit - 2 * kStepMs, 0.5f, true);
    // 140000: the last hit. Its chord rings on the keys, the horns and the
    // pad while the master fades it to silence by the show's end.
    s.Hit(cue::kLastHit, 1.0f, &kEm9, 1800.0f);
    s.Add(Inst::Bass, cue::kLastHit, 2400.0f, 28.0f, 1.0f);
    s.Add(Inst::Snare, cue::kLastHit, 0, 0, 1.0f, 0.05f);
    s.Add(Inst::Clap, cue::kLastHit, 0, 0, 0.9f);
    for (int i = 0; i < 4; ++i)
        s.Add(Inst::EPiano, cue::kLastHit + 2.0 * i, 2600.0f, static_cast<float>(kEm9.voice[i]), 0.9f,
              -0.3f + 0.2f * i);
    s.BrassChord(kEm9, cue::kLastHit, 1800.0f, 0.6f, 12);
    s.PadChord(kEm9, cue::kLastHit, 2700.0f, 0.8f, 1600.0f);
}

}  // namespace

std::vector<Note> BuildScore() {
    Score s;
    Intro(s);
    Stage(s);
    LogoWall(s);
    Descent(s);
    Dance(s);
    Ending(s);
    for (float cut : cue::kHallCuts) s.Breathe(cut);
    s.Breathe(cue::kStreamsArrive);
    return s.notes;
}

}  // namespace music
}  // namespace bake
