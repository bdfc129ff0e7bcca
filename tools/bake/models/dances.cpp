// The choreography: seven figures baked at ten frames a second. The music runs
// at 120 beats a minute, so a beat is 5 frames and the accents fall on frames
// 0, 5, 10...; a looped dance lasts a whole number of beats, n frames, and
// stores n: the show loops every n frames (so every loop starts on the beat)
// but never shows the last stored frame, and shows frame n - 2 twice. That
// pair holds the dance half way between its frames n - 2 and n - 1, the
// beat's anticipation before the loop comes round.
//
// Where each figure stands in the hall is part of its file (the show draws
// every figure at the same place): each stands where the camera of its part
// of the show looks.
#include <algorithm>
#include <cmath>
#include <utility>

#include "models/models.h"
#include "common/files.h"
#include "scene/camera_path.h"
#include "timeline/content_files.h"
#include "timeline/cues.h"

namespace bake {
namespace models {

namespace {

constexpr float kBeat = 5;  // frames per beat
constexpr int kDiscoFrames = 40;  // the disco's phrase: 8 beats, danced over and over

float Wave(float f, float period, float phase = 0) { return std::sin(2 * kPi * (f / period + phase)); }
float Cosine(float f, float period, float phase = 0) { return std::cos(2 * kPi * (f / period + phase)); }
// 1 on the beat, 0 half way between beats.
float OnBeat(float f) { return 0.5f + 0.5f * std::cos(2 * kPi * f / kBeat); }
// A sharper accent: 1 on the beat, falling off quickly after it.
float Hit(float f) {
    float p = std::fmod(f, kBeat) / kBeat;
    return std::pow(1.0f - p, 3.0f) + std::pow(p, 6.0f);
}
float Ease(float t) { return t * t * (3 - 2 * t); }

using Key = std::pair<float, Pose>;

// Eased blend between keyed poses; frames outside the keys hold the ends.
Pose Keys(const std::vector<Key>& keys, float f) {
    if (f <= keys.front().first) return keys.front().second;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        if (f <= keys[i + 1].first) {
            float t = (f - keys[i].first) / (keys[i + 1].first - keys[i].first);
            return Mix(keys[i].second, keys[i + 1].second, Ease(t));
        }
    }
    return keys.back().second;
}

ArmPose Arm(float raise, float fwd, float twist, float elbow, float wrist = 0) {
    ArmPose a;
    a.raise = raise;
    a.fwd = fwd;
    a.twist = twist;
    a.elbow = elbow;
    a.wrist = wrist;
    return a;
}

Pose Relaxed() {
    Pose p;
    p.arm[0] = p.arm[1] = Arm(14, 6, 0, 20);
    return p;
}

// Knees give on every beat: the body drops (the feet stay on the floor).
void Bounce(Pose& p, float dip, float depth) {
    for (int i = 0; i < 2; ++i) {
        p.leg[i].knee += depth * dip;
        p.leg[i].fwd += 0.5f * depth * dip;
        p.leg[i].ankle -= 0.3f * depth * dip;
    }
    p.pitch += 0.12f * depth * dip;
}

// ---------------------------------------------------------------- sway: 20 frames, 4 beats
// Step-touch from side to side: the weight moves onto one leg on beats 0 and
// 2, the free foot taps in on beats 1 and 3; hips, shoulders and head answer,
// the arms swing up with the step and the fingers snap on the touch.

Pose Sallan(float f) {
    Pose p = Relaxed();
    float w = Cosine(f, 4 * kBeat);        // +1: weight on the left leg (beat 0), -1 on the right (beat 2)
    float tap = 0.5f - 0.5f * Cosine(f, 2 * kBeat);  // 1 on the touches (beats 1 and 3)
    float dip = OnBeat(f);
    p.x = 9 * w;
    p.tilt = -6 * w;
    p.side = 7 * w;
    p.twist = -12 * w;
    p.nod = 4 + 10 * Hit(f);
    p.headTilt = 8 * w;
    p.turn = -10 * w;
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? 1.0f : -1.0f;
        float load = std::max(0.0f, side * w);   // this leg carries the weight
        float free = std::max(0.0f, -side * w);  // this leg taps
        p.leg[i].out = 6 + 10 * free - 4 * load;
        p.leg[i].knee = 8 + 20 * free * tap + 6 * dip;
        p.leg[i].fwd = 4 + 14 * free * tap;
        p.leg[i].ankle = 22 * free * tap;
        p.leg[i].twist = 10 * free;
        // The arm on the stepping side swings up and out, the other low.
        float up = std::max(0.0f, side * w);
        p.arm[i] = Arm(24 + 48 * up, 30 + 25 * up, -20, 100 - 30 * up, 10 * tap);
    }
    Bounce(p, dip, 8);
    return p;
}

// ---------------------------------------------------------------- hip hop: 40 frames, 8 beats
// A heavy bounce on every beat with the chest popping forward. Beats 0-3:
// the arms pump in turn and the dancer rocks forward and back, leading with
// the shoulders. Beats 4-7: raise the roof, the palms pushing up on each beat
// while the feet step out and in.

Pose Hiphop(float f) {
    float dip = Hit(f);
    Pose p = Relaxed();
    p.x = 8 * Wave(f, 4 * kBeat);
    p.yaw = 18 * Wave(f, 8 * kBeat);
    p.pitch = 6;
    p.bend = 14 + 10 * dip;
    p.nod = 4 + 22 * dip;
    p.side = 6 * Wave(f, 4 * kBeat);
    p.twist = 10 * Wave(f, 2 * kBeat);
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? 1.0f : -1.0f;
        float step = std::max(0.0f, side * Wave(f, 4 * kBeat, 0.25f));
        p.leg[i].out = 12 + 6 * step;
        p.leg[i].twist = 14;
        p.leg[i].knee = 24 + 30 * step;
        p.leg[i].fwd = 14 + 22 * step;
        p.leg[i].ankle = 12 * step;
    }
    Bounce(p, dip, 18);
    // Phrase A: raise the roof.
    Pose a = p;
    for (int i = 0; i < 2; ++i) a.arm[i] = Arm(100 + 30 * dip, 10, 90, 100 - 55 * dip, 30);
    // Phrase B: the arms pump in turn, the body rocks.
    Pose b = p;
    b.bend = 8 + 16 * (0.5f + 0.5f * Wave(f, 2 * kBeat));
    for (int i = 0; i < 2; ++i) {
        float pump = Wave(f, 2 * kBeat, i * 0.5f);
        b.arm[i] = Arm(28, 45 + 40 * pump, -15, 100 - 25 * pump);
    }
    // 0 = the pumps, 1 = raise the roof, eased over six frames round each
    // change (beat 4, and just before beat 0 as the loop comes round, so that
    // the loop starts with the pumps, nearest to the sway before it).
    float phase = std::fmod(f, 8 * kBeat);
    if (phase < 2 * kBeat) phase += 8 * kBeat;  // frames 0..9 continue after 40
    auto change = [](float at, float x) { return Ease(std::min(1.0f, std::max(0.0f, (x - (at - 3)) / 6))); };
    float w = change(4 * kBeat, phase) - change(8 * kBeat - 2, phase);
    return Mix(b, a, w);
}

// ---------------------------------------------------------------- air guitar: 20 frames, 4 beats
// Up on the rig: a wide stance, the head banging on every beat, the left hand
// out on the neck, a big windmill of the strumming arm over beats 0 and 1,
// then the right hand strumming down across the body on beats 2 and 3; the
// right foot stamps on beats 0 and 2.

Pose Air(float f) {
    float dip = Hit(f);
    Pose p = Relaxed();
    p.x = 3 * Wave(f, 2 * kBeat);
    p.yaw = 10 * Wave(f, 4 * kBeat);
    p.pitch = -6 + 8 * dip;
    p.bend = -10 + 18 * dip;
    p.nod = -10 + 40 * dip;
    p.side = 5 * Wave(f, 2 * kBeat);
    p.headTilt = 6 * Wave(f, 4 * kBeat);
    for (int i = 0; i < 2; ++i) {
        p.leg[i].out = 20;
        p.leg[i].twist = 16;
        p.leg[i].knee = 20 + 24 * dip;
        p.leg[i].fwd = 8 + 10 * dip;
        p.leg[i].ankle = -4;
    }
    p.arm[0] = Arm(55 + 10 * dip, 42, 0, 34, 20);  // the left hand holds the neck out to the side
    // The strumming arm: beats 0 and 1 a windmill over the top, then strums.
    // The windmill leaves the strum and comes back to it over two beats, so
    // the arm goes round in steps no larger than the strum's own.
    float beat = std::fmod(f, 4 * kBeat);
    float strum = std::cos(2 * kPi * f / kBeat);
    ArmPose strumming = Arm(22, 40 + 12 * strum, -55, 92 - 20 * strum);
    if (beat < 2 * kBeat) {
        float u = beat / (2 * kBeat);  // 0..1 round the circle
        float s = std::sin(kPi * u);
        ArmPose windmill = Arm(22 + 102 * s * s, 52 - 22 * s, -55 * (1 - s), 72 - 42 * s);
        p.arm[1] = windmill;
    } else {
        p.arm[1] = strumming;
    }
    // The right foot stamps: it lifts over beat 1 and 3 and comes down on
    // beats 0 and 2; the hips swing over the standing leg.
    float stamp = 0.5f - 0.5f * Cosine(f, 2 * kBeat);
    p.leg[1].knee += 34 * stamp;
    p.leg[1].fwd += 22 * stamp;
    p.leg[1].ankle += 16 * stamp;
    p.x += 3 * stamp;
    p.tilt -= 3 * stamp;
    return p;
}

// ---------------------------------------------------------------- disco: 40 frames, 8 beats
// Beats 0-3: the point, up to the sky and down across the body, twice with
// the right arm, then with the left; the hips bump the other way. Beats 4-5:
// hands on the hips, a step out and in on each beat. Beats 6-7: the arms
// out, a turn to the left and to the right, back to the front on the beat.
// At 131.5 s the disco gives way to the shrug on its frame 5.

Pose Dans(float f) {
    const ArmPose up = Arm(150, 24, 0, 4), across = Arm(30, 45, -40, 30), rest = Arm(20, 8, 0, 40),
                  hips = Arm(45, -20, 0, 110, 0), out = Arm(88, 8, 0, 12);
    auto pose = [](ArmPose left, ArmPose right, float yaw) {
        Pose p = Relaxed();
        p.arm[0] = left;
        p.arm[1] = right;
        p.yaw = yaw;
        return p;
    };
    // The turn: a little to the left and to the right and back, so the
    // outstretched hands travel no faster than the points.
    std::vector<Key> keys = {
        {0, pose(rest, up, 0)},     {5, pose(rest, across, 0)}, {10, pose(up, rest, 0)},  {15, pose(across, rest, 0)},
        {20, pose(hips, hips, 0)},  {25, pose(hips, hips, 0)},  {29, pose(out, out, 0)},  {32, pose(out, out, 20)},
        {35, pose(out, out, -20)},  {40, pose(rest, up, 0)},
    };
    Pose p = Keys(keys, f);
    float s = Wave(f, 2 * kBeat), dip = OnBeat(f);
    p.x = 8 * s;
    p.tilt = 10 * s;
    p.side = -8 * s;
    p.twist = 8 * s;
    p.nod = 2 + 10 * dip;
    p.headTilt = -8 * s;
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? 1.0f : -1.0f;
        float free = std::max(0.0f, -side * s);
        p.leg[i].out = 5 - 10 * side * s + 6 * free;
        p.leg[i].knee = 10 + 14 * dip + 30 * free;
        p.leg[i].fwd = 6 + 20 * free;
        p.leg[i].ankle = 22 * free;
        p.leg[i].twist = 8;
    }
    Bounce(p, dip, 6);
    return p;
}

// The disco is seen by two cameras in turn: high above the front of the
// hall, far away (from the cut at kCutAbove, 80 ms into the disco's first
// frame), then low and near in front of the floor (from kCutNear, 80 ms into
// its frame 74). It is stored once through, not as a loop, so that each
// camera has frames of its own: those seen from above are the dancer drawn
// larger about its feet, so that from up there it fills about half of the
// picture's height, as it does from near at its own size. A frame a cut
// falls in belongs to the camera that shows most of it.
constexpr int kDiscoShown = static_cast<int>((cue::kShrug - cue::kDisco) / cue::kFigureFrameMs);  // the last shown
constexpr float kSeenFromAbove = 1.9f;

// The disco's phrase over and over.
Pose DansOverAndOver(float f) { return Dans(std::fmod(f, static_cast<float>(kDiscoFrames))); }

bool DiscoFrameSeenFromAbove(int frame) {
    const float middle = cue::kDisco + static_cast<float>(cue::kFigureFrameMs) * (static_cast<float>(frame) + 0.5f);
    return middle > cue::kCutAbove && middle < cue::kCutNear;
}

// The eye of the hall camera at show time t, in figure units (the show draws
// every figure at (0, -150, -900) in the hall, twice the size).
Vec3 FigureEye(float t) {
    const CameraPathRecord& r = CameraPathRecordAt(t);
    return Vec3(static_cast<float>(r.eye[0]) / 2, (static_cast<float>(r.eye[1]) + 150) / 2,
                (static_cast<float>(r.eye[2]) + 900) / 2);
}

// Each of the disco's cameras stands still while it films, so the faces a
// frame turns away from its eye are hidden behind the figure's own front
// (every part is a closed surface) and are left out: that keeps the file,
// with its frames for two cameras, within the size the show loads. Within
// the frames one camera sees, every frame keeps the same triangles (those
// facing the eye in any of them), so that frames can still be blended one
// into the next. A frame that two cameras see keeps all of its triangles.
void KeepWhatTheEyeSees(Figure& fig, const std::vector<int>& group, const Vec3& eye) {
    if (group.empty()) return;
    const std::vector<Vertex>& first = fig.frames[group.front()].front().v;
    std::vector<bool> keep(first.size() / 3, false);
    for (int f : group) {
        const std::vector<Vertex>& v = fig.frames[f].front().v;
        if (v.size() != first.size()) return;  // not the same mesh: keep all
        for (size_t i = 0; i < keep.size(); ++i) {
            const Vec3 face = Normalize(Cross(v[3 * i + 1].p - v[3 * i].p, v[3 * i + 2].p - v[3 * i].p));
            // A little past edge on still counts as facing the eye.
            if (Dot(eye - v[3 * i].p, face) > -1.0f) keep[i] = true;
        }
    }
    for (int f : group) {
        std::vector<Vertex>& v = fig.frames[f].front().v;
        std::vector<Vertex> kept;
        for (size_t i = 0; i < keep.size(); ++i)
            if (keep[i]) kept.insert(kept.end(), v.begin() + 3 * i, v.begin() + 3 * i + 3);
        v.swap(kept);
    }
}

// ---------------------------------------------------------------- greeting: waves, bows, opens the arms
// Frame 0 is the pose in which the pair comes down from the roof and waits:
// the greeter's right hand already up.

Pose Selamla(float f) {
    Pose stand = Relaxed();
    stand.arm[0] = Arm(30, -10, 0, 110);  // left hand on the hip
    stand.arm[1] = Arm(125, 15, 90, 40);
    stand.headTilt = -6;
    stand.tilt = 3;
    stand.leg[0].out = 8;
    stand.leg[1].out = 8;
    Pose wave = stand;
    wave.arm[1] = Arm(130, 12, 90, 70);
    Pose bow = Relaxed();
    bow.bend = 34;
    bow.pitch = 12;
    bow.nod = 22;
    bow.arm[0] = Arm(18, 70, -40, 95);  // a hand on the chest
    bow.arm[1] = Arm(30, -18, 0, 24);   // the other swept back
    bow.leg[0].fwd = 18;
    bow.leg[0].knee = 22;
    bow.leg[1].knee = 8;
    Pose open = Relaxed();
    open.arm[0] = open.arm[1] = Arm(70, 35, 0, 25);
    open.nod = -8;
    open.bend = -6;
    // Between the wave and the bow the hand comes down to the chest, so the
    // arm never crosses from high up to swept back in one step.
    Pose lower = stand;
    lower.arm[1] = Arm(60, 45, 20, 80);
    lower.arm[0] = Arm(22, 20, 0, 70);
    lower.nod = 8;
    lower.bend = 10;
    std::vector<Key> keys = {{0, stand}, {3, wave},  {11, wave}, {14, lower}, {18, bow},
                             {20, bow},  {24, open}, {27, open}};
    Pose p = Keys(keys, f);
    if (f > 2 && f < 12) {  // the hand waves on every beat, the body rocks with it
        float fade = std::min(1.0f, (12 - f) / 2);
        float w = Wave(f - 3, kBeat) * fade;
        p.arm[1].elbow += 30 * w;
        p.arm[1].raise += 8 * w;
        p.side = -4 * w;
        Bounce(p, OnBeat(f) * fade, 10);
    }
    return p;
}

// ---------------------------------------------------------------- landed: 88300 to 92000 ms
// The pair lands on the music's hit at 88300 ms (frame 0 here) with a real
// impact: on that very frame the knees bend deep, the body folds over them
// and the arms are thrown down. They spring up on the next beat,
// 88500 (frame 2): up on the toes, the chest open, the arms swinging up
// and forward. Then they groove on the beats at 89000, 89500 ... (frames 7,
// 12 ...): a bounce, the weight from one foot to the other every two beats,
// the head nodding and looking round at the partner, the free hand keeping
// time; by frame 37 (92000 ms) they stand in their first pose again, ready
// for the greeting.

constexpr int kGreetingFrames = 28;  // the greeter's frames before the landed ones
constexpr int kRocketFrames = 12;    // the rider's

// 0 before the groove starts and after it ends, 1 in between, eased.
float GrooveEnvelope(float i) {
    float in = std::min(1.0f, std::max(0.0f, (i - 1) / 4));
    float out = std::min(1.0f, std::max(0.0f, (36 - i) / 6));
    return Ease(in) * Ease(out);
}

// The landing's three movements, frame by frame from the impact: the knees'
// give (1 at the impact), the arms thrown down (they come back up over five
// frames, so that no hand flies further than a step allows), and the
// rebound on the next beat.
float Table(const float (&k)[7], float i) { return i >= 0 && i < 7 ? k[static_cast<int>(i)] : 0.0f; }
float Impact(float i) {
    const float k[7] = {1.0f, 0.74f, 0.46f, 0.22f, 0.08f, 0.0f, 0.0f};
    return Table(k, i);
}
float ArmsDown(float i) {
    const float k[7] = {1.0f, 0.88f, 0.68f, 0.46f, 0.26f, 0.1f, 0.0f};
    return Table(k, i);
}
float Rebound(float i) {
    const float k[7] = {0.0f, 0.35f, 1.0f, 0.5f, 0.15f, 0.0f, 0.0f};
    return Table(k, i);
}

// side: +1 for the greeter on the left, -1 for the rider on the right; each
// looks at the other on the off-beats.
Pose Landed(Pose p, float i, float side) {
    float g = GrooveEnvelope(i);
    float b = i - 2;  // frames since the first beat after the landing
    float shift = Wave(b, 4 * kBeat);
    float dip = OnBeat(b);
    float land = Impact(i), down = ArmsDown(i), up = Rebound(i);
    p.x += g * 4 * shift;
    p.tilt += g * -4 * shift;
    p.side += g * 5 * shift;
    p.twist += g * 8 * Wave(b, 4 * kBeat, 0.25f);
    p.nod += g * 10 * dip + 24 * land - 12 * up;
    p.turn += g * side * 22 * (0.5f - 0.5f * Cosine(b, 4 * kBeat));
    p.headTilt += g * 6 * shift;
    p.bend += 22 * land - 8 * up;
    for (int l = 0; l < 2; ++l) {
        float leg = l == 0 ? 1.0f : -1.0f;
        float free = std::max(0.0f, -leg * shift);
        p.leg[l].knee += g * 18 * free;
        p.leg[l].fwd += g * 10 * free;
        p.leg[l].ankle += g * 10 * free + 26 * up;  // up on the toes
        // Thrown down, straight, close to the body, then swinging forward.
        p.arm[l].raise += down * (8 - p.arm[l].raise) + 6 * up;
        p.arm[l].fwd += down * (-12 - p.arm[l].fwd) + 16 * up;
        p.arm[l].twist *= 1 - down;
        p.arm[l].elbow += down * (6 - p.arm[l].elbow);
    }
    Bounce(p, g * dip, 9);
    Bounce(p, land, 72);
    return p;
}

// The greeter keeps the hand up and waves it on the beat.
Pose SelamlaLanded(float i) {
    Pose p = Landed(Selamla(0), i, 1);
    float g = GrooveEnvelope(i);
    p.arm[1].elbow += g * 24 * Wave(i - 2, kBeat);
    return p;
}

// ---------------------------------------------------------------- rocket: rides a rocket out of the hall

constexpr float kBigDancer = 1.25f;

const float kRocketLift[] = {0, 0, 0, 0, 5, 18, 44, 86, 140, 210, 295, 390};

Pose Roket(float f) {
    Pose stand = Relaxed();  // surfer's stance on the rocket, side on to the view
    stand.yaw = 22;
    stand.arm[0] = Arm(60, 20, 0, 30);
    stand.arm[1] = Arm(18, 10, 0, 30);
    stand.leg[0].out = 14;
    stand.leg[1].out = 14;
    stand.leg[0].knee = stand.leg[1].knee = 18;
    stand.leg[0].fwd = stand.leg[1].fwd = 9;
    Pose crouch = stand;
    crouch.bend = 30;
    crouch.pitch = 10;
    crouch.nod = -12;
    crouch.arm[0] = Arm(55, 5, 0, 40);
    crouch.arm[1] = Arm(35, -25, 0, 25);
    for (int i = 0; i < 2; ++i) {
        crouch.leg[i].fwd = 55;
        crouch.leg[i].knee = 90;
        crouch.leg[i].ankle = -25;
    }
    Pose ride = stand;  // one fist up, the other arm out for balance
    ride.arm[0] = Arm(165, 10, 0, 10);
    ride.arm[1] = Arm(80, 10, 0, 20);
    ride.nod = -14;
    ride.bend = -6;
    Pose launch = Mix(crouch, ride, 0.5f);
    launch.arm[0] = Arm(110, 10, 0, 25);
    std::vector<Key> keys = {{0, stand}, {2, crouch}, {4, launch}, {6, ride}};
    Pose p = Keys(keys, f);
    p.lift = kRocketLift[std::min(static_cast<int>(f), 11)];
    return p;
}

// The rider pumps the raised fist on the beat.
Pose RoketLanded(float i) {
    Pose p = Landed(Roket(0), i, -1);
    float g = GrooveEnvelope(i);
    float dip = OnBeat(i - 2);
    p.arm[0].raise += g * 45 * dip;
    p.arm[0].elbow += g * 40 * (1 - dip);
    return p;
}

// The greeting, then the landed frames (played before it).
Pose SelamlaAll(float f) {
    return f < kGreetingFrames ? Selamla(f) : SelamlaLanded(f - kGreetingFrames);
}
Pose RoketAll(float f) { return f < kRocketFrames ? Roket(f) : RoketLanded(f - kRocketFrames); }

// The rocket under the rider's feet, nose out to the right of the view, with flames
// from its tail once it has taken off (frame 4).
Mesh RocketBoard(const Joints& j, int frame) {
    Vec3 mid = (j.ankle[0] + j.ankle[1]) * 0.5f;
    Vec3 along = j.ankle[0] - j.ankle[1];
    along.y = 0;
    along = Normalize(along);
    const float r = 5.6f;
    // The body along +y, nose up, then laid along the feet: a gold hull, a
    // white nose cone and teal fins, so that from the hall's camera, which
    // sees it lying nearly edge on, it reads as a rocket (its looks are
    // given once it lies where it lies: they depend on which way its
    // surfaces face in the hall).
    Mesh body = Lathe({{0, 14}, {r, 14}, {r, -18}, {r - 0.6f, -22}, {0, -22}}, 12);
    SmoothNormals(body, 50);
    Mesh nose = Lathe({{0, 31}, {1.6f, 29}, {r - 1.0f, 22}, {r, 14}, {0, 14}}, 12);
    SmoothNormals(nose, 50);
    Mesh fins;
    for (float a : {0.0f, 120.0f, 240.0f}) {
        Mesh fin = Extrude({{0, -22}, {9, -26}, {9, -20}, {0, -10}}, -1.0f, 1.0f, 0);
        fin.Transform(Xform::RotY(a) * Xform::Translate({r - 0.5f, 0, 0}));
        SmoothNormals(fin, 30);
        fins.Append(fin);
    }
    Mesh flames;
    if (frame >= 4 && frame < kRocketFrames) {
        const float length = std::min(34.0f, 10.0f + 8.0f * (frame - 4));
        Mesh flame = TaperedTube({{0, -22, 0}, {0, -22 - length * 0.3f, 0}, {0, -22 - length * 0.7f, 0},
                                  {0, -22 - length, 0}},
                                 {3.4f, 4.2f, 2.6f, 0.4f}, 10);
        flame.OrientOutward();
        SmoothNormals(flame, 70);
        flames.Append(flame);
    }
    float soles = std::min(j.ankle[0].y, j.ankle[1].y) - 4.4f;
    // The rider stands on it, the nose just past the front foot: further out it
    // lies beside the feet and reads as a limb left on the floor.
    Vec3 at = mid + along * 5.0f;
    const Xform place = Xform::Translate({at.x, soles - r, at.z}) * Xform::AlignY(along);
    Mesh rocket;
    const std::pair<Mesh*, Material> parts[] = {
        {&body, Material::Armour}, {&nose, Material::Light}, {&fins, Material::Suit}, {&flames, Material::Light}};
    for (const auto& [part, material] : parts) {
        part->Transform(place);
        ApplyMaterial(*part, material);
        rocket.Append(*part);
    }
    return rocket;
}

// ---------------------------------------------------------------- baffled: shrugs, then collapses

Pose Wtf(float f) {
    Pose puzzled = Relaxed();
    puzzled.headTilt = 12;
    Pose shrug = Relaxed();
    shrug.arm[0] = shrug.arm[1] = Arm(30, 16, 65, 90);  // forearms out, palms up
    shrug.headTilt = 20;
    shrug.side = 5;
    shrug.bend = -4;
    for (int i = 0; i < 2; ++i) shrug.leg[i].knee = 14;
    Pose shakeL = shrug, shakeR = shrug;
    shakeL.turn = 18;
    shakeR.turn = -18;
    Pose kneel = Relaxed();
    kneel.bend = 22;
    kneel.nod = 30;
    kneel.arm[0] = kneel.arm[1] = Arm(24, 12, 0, 20);
    for (int i = 0; i < 2; ++i) {
        kneel.leg[i].fwd = 55;
        kneel.leg[i].knee = 110;
        kneel.leg[i].out = 8;
    }
    Pose fall = kneel;
    fall.pitch = -42;
    fall.bend = -5;
    fall.nod = -5;
    fall.arm[0] = fall.arm[1] = Arm(70, 10, 0, 20);
    for (int i = 0; i < 2; ++i) {
        fall.leg[i].fwd = 45;
        fall.leg[i].knee = 70;
    }
    Pose lying = fall;
    lying.pitch = -86;
    lying.nod = 0;
    lying.arm[0] = lying.arm[1] = Arm(85, 0, 0, 10);
    for (int i = 0; i < 2; ++i) {
        lying.leg[i].fwd = 28;
        lying.leg[i].knee = 30;
        lying.leg[i].out = 10;
        lying.leg[i].ankle = 20;
    }
    // It begins in the disco's pose at the moment it takes over (the shrug's
    // cue), so the change of dance in the held shot is one more step; the
    // collapse takes the last five frames shown.
    const float discoFrames = (cue::kShrug - cue::kDisco) * (1.0f / static_cast<float>(cue::kFigureFrameMs));
    const Pose disco = Dans(static_cast<float>(static_cast<int>(discoFrames) % kDiscoFrames));
    std::vector<Key> keys = {{0, disco}, {2, puzzled}, {4.5f, shrug},  {6, shakeL},     {7, shakeR},
                             {8, shrug}, {10.5f, kneel}, {13.5f, fall}, {16, lying}, {17, lying}};
    return Keys(keys, f);
}

// Each figure is baked standing at its place: `at` moves it (after the floor
// correction), `yaw` turns the whole body; `extra` adds parts to each frame,
// placed from the posed joints.
struct Placement {
    Vec3 at;
    float yaw = 0;
    float scale = 1;  // about the figure's feet
};

// `loop`: a looped dance of that many frames, whose frames n - 2 and n - 1
// (the last one never shown) both hold the pose half way between them.
// `placeAt` may place some frames otherwise than `place` (on the same floor).
Figure Bake(const FigureBuilder& builder, const std::string& name, int frames, Pose (*choreo)(float),
            const Placement& place, Mesh (*extra)(const Joints&, int frame) = nullptr, bool loop = false,
            Placement (*placeAt)(int frame) = nullptr) {
    Figure fig;
    fig.name = name;
    fig.floor = place.at.y;
    for (int k = 0; k < frames; ++k) {
        const Placement& here = placeAt ? placeAt(k) : place;
        const float when = loop && k >= frames - 2 ? static_cast<float>(frames) - 1.5f : static_cast<float>(k);
        Pose p = choreo(when);
        p.yaw += here.yaw;
        fig.poses.push_back(p);
        FigureBuilder::Extra parts;
        if (extra) parts = [extra, k](const Joints& j) { return extra(j, k); };
        Mesh m = builder.Build(p, parts);
        m.Transform(Xform::Translate(here.at) * Xform::Scale(here.scale, here.scale, here.scale));
        fig.frames.push_back({m});
    }
    return fig;
}

}  // namespace

const FigurePlaces& Places() {
    // In figure units: the show draws every figure at (0, -150, -900) in the
    // hall's frame, twice the size, so the dance floor's centre is the origin.
    static const FigurePlaces places = {
        // The pair that comes down stands close together, the greeter right
        // in front of the two columns of light (x -20 and 15 in the hall,
        // z -910), the rider beside him. The show draws the columns with
        // whatever picture is bound (after the screen, the screen's own grey
        // copy of the frame, which burns white where the squares pile up and
        // feeds on itself through the next copy): the greeter's body hides
        // the middle of the columns, which glow round him, so less of the
        // burn shows and less of it comes back.
        {-9, 0, 50},           // the greeter
        {42, 0, 50},           // the rocket rider, a step apart
        // Sway and hip hop: up on the left speaker stack, where the camera high
        // on the right looks down and the one on the left, low, sees the
        // dancer whole (on the floor it showed only the upper body).
        {-kStackX / 2, kStackTop / 2, (kStackZ - 100) / 2},
        {0, kRigTop, -102.5f}, // air guitar: on the platform on the back truss
        {-5, 0, -60},          // disco and the baffled end: the back of the floor, whole in view from the
                               // camera low behind the front from its first record on
    };
    return places;
}

std::vector<Figure> BuildFigures() {
    FigureBuilder builder;
    const FigurePlaces& at = Places();
    std::vector<Figure> figs;
    // The greeting and the rocket ride, then the frames the pair dances on
    // once landed, and one more that is never shown.
    const int landed = cue::kLandedFrames + 1;
    figs.push_back(Bake(builder, bake::FileName(content::kFigures[0]), kGreetingFrames + landed, SelamlaAll,
                        {at.greeter}));
    figs.push_back(Bake(builder, bake::FileName(content::kFigures[1]), kRocketFrames + landed, RoketAll,
                        {at.rocket}, RocketBoard));
    // The disco dancer is first seen from high above the hall, far away: it
    // and the baffled end that follows it are a quarter larger (and the
    // disco larger still under that camera, below).
    figs.push_back(Bake(builder, bake::FileName(content::kFigures[2]), 18, Wtf, {at.floorMiddle, 0, kBigDancer}));
    // The loops: 4, 8 and 4 beats.
    figs.push_back(Bake(builder, bake::FileName(content::kFigures[3]), 20, Sallan, {at.stack}, nullptr, true));
    figs.push_back(Bake(builder, bake::FileName(content::kFigures[4]), 40, Hiphop, {at.stack}, nullptr, true));
    // The disco once through, up to its last frame shown and one more.
    auto discoPlace = [](int frame) {
        return Placement{Places().floorMiddle, 0,
                         DiscoFrameSeenFromAbove(frame) ? kSeenFromAbove * kBigDancer : kBigDancer};
    };
    Figure disco = Bake(builder, bake::FileName(content::kFigures[5]), kDiscoShown + 2, DansOverAndOver,
                        {at.floorMiddle, 0, kBigDancer}, nullptr, false, discoPlace);
    // The frames each camera alone sees, while its eye stays where it is.
    std::vector<int> above, near;
    for (int k = 1; k < static_cast<int>(disco.frames.size()); ++k) {
        const float from = cue::kDisco + static_cast<float>(cue::kFigureFrameMs * k);
        const float to = from + static_cast<float>(cue::kFigureFrameMs);
        auto still = [&](float cut) {
            for (float t = from; t <= to; t += cue::kCameraRecordMs)
                if (Length(FigureEye(t) - FigureEye(cut)) > 0.01f) return false;
            return from >= cut;
        };
        if (to <= cue::kCutNear && still(cue::kCutAbove)) above.push_back(k);
        if (still(cue::kCutNear)) near.push_back(k);
    }
    KeepWhatTheEyeSees(disco, above, FigureEye(cue::kCutAbove));
    KeepWhatTheEyeSees(disco, near, FigureEye(cue::kCutNear));
    figs.push_back(std::move(disco));
    // Turned towards the camera on the left that looks up at the rig.
    figs.push_back(Bake(builder, bake::FileName(content::kFigures[6]), 20, Air, {at.rig, -38}, nullptr, true));
    return figs;
}

}  // namespace models
}  // namespace bake
