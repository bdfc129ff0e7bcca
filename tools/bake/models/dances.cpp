// The choreography: seven figures baked at ten frames a second. The music runs
// at 120 beats a minute, so a beat is 5 frames; the looped dances last a whole
// number of beats (n frames) and store n + 1 frames, the last equal to the
// first, because playback never shows the last stored frame.
#include <algorithm>
#include <cmath>
#include <utility>

#include "models/models.h"

namespace bake {
namespace models {

namespace {

constexpr float kBeat = 5;  // frames per beat

float Wave(float f, float period, float phase = 0) { return std::sin(2 * kPi * (f / period + phase)); }
// 1 on the beat, 0 half way between beats.
float OnBeat(float f) { return 0.5f + 0.5f * std::cos(2 * kPi * f / kBeat); }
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

ArmPose Arm(float raise, float fwd, float twist, float elbow) {
    ArmPose a;
    a.raise = raise;
    a.fwd = fwd;
    a.twist = twist;
    a.elbow = elbow;
    return a;
}

Pose Relaxed() {
    Pose p;
    p.arm[0] = p.arm[1] = Arm(12, 4, 0, 18);
    return p;
}

// ---------------------------------------------------------------- sway: 20 frames, 4 beats

Pose Sallan(float f) {
    Pose p = Relaxed();
    float s = Wave(f, 2 * kBeat), dip = OnBeat(f);
    p.x = 6 * s;  // the weight goes onto one leg per beat
    p.tilt = 7 * s;
    p.side = 3 * s;
    p.twist = -10 * s;  // the shoulders answer the hips
    p.nod = 2 + 8 * dip;
    p.headTilt = -6 * s;
    p.turn = 10 * Wave(f, 4 * kBeat);
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? 1.0f : -1.0f;
        float free = std::max(0.0f, -side * s);  // the leg not carrying the weight
        p.leg[i].out = 3 - 9 * side * s;
        p.leg[i].knee = 6 + 10 * dip + 24 * free;
        p.leg[i].fwd = 4 + 10 * free;
        p.leg[i].ankle = 18 * free;
        // Forearms up in front, swinging with the hips and snapping on the beat.
        p.arm[i].raise = 18 + 6 * dip;
        p.arm[i].fwd = 28 + 14 * side * s;
        p.arm[i].twist = -15;
        p.arm[i].elbow = 70 + 20 * dip;
        p.arm[i].wrist = 20 * dip;
    }
    return p;
}

// ---------------------------------------------------------------- hip hop: 40 frames, 8 beats

Pose Hiphop(float f) {
    float dip = OnBeat(f);
    Pose p = Relaxed();
    p.x = 7 * Wave(f, 4 * kBeat);
    p.yaw = 20 * Wave(f, 8 * kBeat);
    p.pitch = 4;
    p.bend = 12 + 4 * dip;
    p.nod = 6 + 14 * dip;
    p.side = 4 * Wave(f, 4 * kBeat);
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? 1.0f : -1.0f;
        float step = std::max(0.0f, side * Wave(f, 4 * kBeat, 0.25f));
        p.leg[i].out = 9;
        p.leg[i].twist = 10;
        p.leg[i].knee = 22 + 16 * dip + 18 * step;
        p.leg[i].fwd = 14 + 8 * dip + 14 * step;
        p.leg[i].ankle = 8 * step;
    }
    // Phrase A (beats 0-3): raise the roof, palms pushing up on the beat.
    Pose a = p;
    for (int i = 0; i < 2; ++i) a.arm[i] = Arm(95 + 25 * dip, 10, 90, 95 - 45 * dip);
    // Phrase B (beats 4-7): elbows bent, the arms pumping in turn.
    Pose b = p;
    for (int i = 0; i < 2; ++i) {
        float pump = Wave(f, 2 * kBeat, i * 0.5f);
        b.arm[i] = Arm(22, 35 + 30 * pump, -10, 95 - 20 * pump);
    }
    float phase = std::fmod(f, 8 * kBeat);
    float w;  // 0 = phrase A, 1 = phrase B, blended over a beat at each change
    if (phase < 4 * kBeat - 2)
        w = 0;
    else if (phase < 4 * kBeat + 3)
        w = Ease((phase - (4 * kBeat - 2)) / 5);
    else if (phase < 8 * kBeat - 2)
        w = 1;
    else
        w = 1 - Ease((phase - (8 * kBeat - 2)) / 5);
    if (phase < 3) w = 1 - Ease((phase + 2) / 5);
    return Mix(a, b, w);
}

// ---------------------------------------------------------------- air guitar: 20 frames, 4 beats

Pose Air(float f) {
    float dip = OnBeat(f);
    Pose p = Relaxed();
    p.x = 2 * Wave(f, 2 * kBeat);
    p.yaw = -12 + 10 * Wave(f, 4 * kBeat);
    p.pitch = -4;
    p.bend = -8 + 8 * dip;
    p.nod = 4 + 24 * dip;
    p.side = 3 * Wave(f, 2 * kBeat);
    for (int i = 0; i < 2; ++i) {
        p.leg[i].out = 14;
        p.leg[i].twist = 12;
        p.leg[i].knee = 16 + 14 * dip;
        p.leg[i].fwd = 6 + 6 * dip;
    }
    p.arm[0] = Arm(48, 38, 0, 28);  // the left hand holds the neck out to the side
    p.arm[0].wrist = 20;
    float strum = std::cos(2 * kPi * f / kBeat);
    // The right forearm lies across the belly and strums on the beat.
    p.arm[1] = Arm(16, 22 + 10 * strum, -60, 88 + 14 * strum);
    return p;
}

// ---------------------------------------------------------------- disco: 40 frames, 8 beats

Pose Dans(float f) {
    const ArmPose up = Arm(150, 22, 0, 2), down = Arm(28, 32, 0, 6), rest = Arm(16, 6, 0, 38),
                  out = Arm(86, 6, 0, 14);
    auto pose = [](ArmPose left, ArmPose right, float yaw) {
        Pose p = Relaxed();
        p.arm[0] = left;
        p.arm[1] = right;
        p.yaw = yaw;
        return p;
    };
    std::vector<Key> keys = {
        {0, pose(rest, up, 0)},    {5, pose(rest, down, 0)},  {10, pose(rest, up, 0)},  {15, pose(rest, down, 0)},
        {20, pose(up, rest, 0)},   {25, pose(down, rest, 0)}, {30, pose(out, out, 0)},  {35, pose(out, out, 180)},
        {40, pose(rest, up, 360)},
    };
    Pose p = Keys(keys, f);
    float s = Wave(f, 2 * kBeat), dip = OnBeat(f);
    p.x = 6 * s;
    p.tilt = 9 * s;
    p.side = -3 * s;
    p.nod = 2 + 8 * dip;
    p.headTilt = -6 * s;
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? 1.0f : -1.0f;
        float free = std::max(0.0f, -side * s);
        p.leg[i].out = 4 - 9 * side * s;
        p.leg[i].knee = 8 + 12 * dip + 26 * free;
        p.leg[i].fwd = 4 + 16 * free;
        p.leg[i].ankle = 18 * free;
    }
    return p;
}

// ---------------------------------------------------------------- greeting: waves, then bows

Pose Selamla(float f) {
    Pose stand = Relaxed();
    stand.arm[0] = stand.arm[1] = Arm(22, 8, 0, 22);
    Pose wave = stand;
    wave.arm[1] = Arm(112, 12, 90, 70);
    wave.headTilt = -8;
    wave.tilt = 3;
    wave.x = 1;
    Pose bow = Relaxed();
    bow.bend = 50;
    bow.pitch = 10;
    bow.nod = 22;
    bow.arm[0] = bow.arm[1] = Arm(14, 12, 0, 24);
    for (int i = 0; i < 2; ++i) bow.leg[i].knee = 10;
    std::vector<Key> keys = {{0, stand}, {3, wave}, {13, wave}, {15, stand}, {19, bow}, {22, bow}, {26, stand},
                             {27, stand}};
    Pose p = Keys(keys, f);
    if (f > 3 && f < 13) p.arm[1].elbow += 28 * Wave(f - 3, kBeat * 0.8f);  // the hand waves
    return p;
}

// ---------------------------------------------------------------- rocket: crouches, then flies out of view

const float kRocketLift[] = {0, 0, 0, 0, 4, 16, 40, 80, 135, 205, 290, 380};

Pose Roket(float f) {
    Pose stand = Relaxed();
    stand.arm[0] = stand.arm[1] = Arm(7, 0, 0, 6);
    Pose crouch = stand;
    crouch.bend = 28;
    crouch.pitch = 12;
    crouch.nod = -10;
    crouch.arm[0] = crouch.arm[1] = Arm(16, -45, 0, 8);
    for (int i = 0; i < 2; ++i) {
        crouch.leg[i].fwd = 60;
        crouch.leg[i].knee = 95;
        crouch.leg[i].ankle = -20;
    }
    Pose fly = stand;
    fly.arm[0] = fly.arm[1] = Arm(172, 0, 0, 0);
    fly.nod = -8;
    fly.ground = 0;
    for (int i = 0; i < 2; ++i) {
        fly.leg[i].out = 1;
        fly.leg[i].knee = 0;
        fly.leg[i].ankle = 45;
    }
    std::vector<Key> keys = {{0, stand}, {1, stand}, {3, crouch}, {4, fly}};
    Pose p = Keys(keys, f);
    p.lift = kRocketLift[std::min(static_cast<int>(f), 11)];
    return p;
}

// Flames under the feet while flying: none before the take-off at frame 4,
// then growing to full length.
Mesh RocketFlames(const Joints& j, int frame) {
    Mesh m;
    if (frame < 4) return m;
    const float length = std::min(30.0f, 8.0f + 6.0f * (frame - 4));
    for (int i = 0; i < 2; ++i) {
        Vec3 a = j.ankle[i] + Vec3(0, -1.5f, 1.0f);
        std::vector<Vec3> path = {a, a + Vec3(0, -length * 0.3f, 0), a + Vec3(0, -length * 0.7f, 0),
                                  a + Vec3(0, -length, 0)};
        Mesh flame = TaperedTube(path, {3.0f, 3.6f, 2.2f, 0.4f}, 10);
        SmoothNormals(flame, 70);
        m.Append(flame);
    }
    return m;
}

// ---------------------------------------------------------------- baffled: shrugs, then collapses

Pose Wtf(float f) {
    Pose puzzled = Relaxed();
    puzzled.headTilt = 10;
    Pose shrug = Relaxed();
    shrug.arm[0] = shrug.arm[1] = Arm(24, 14, 65, 88);  // forearms out, palms up
    shrug.headTilt = 18;
    shrug.side = 4;
    shrug.bend = -4;
    Pose shakeL = shrug, shakeR = shrug;
    shakeL.turn = 14;
    shakeR.turn = -14;
    Pose kneel = Relaxed();
    kneel.bend = 22;
    kneel.nod = 30;
    kneel.arm[0] = kneel.arm[1] = Arm(22, 10, 0, 20);
    for (int i = 0; i < 2; ++i) {
        kneel.leg[i].fwd = 55;
        kneel.leg[i].knee = 110;
        kneel.leg[i].out = 8;
    }
    Pose fall = kneel;
    fall.pitch = -55;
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
    std::vector<Key> keys = {{0, puzzled}, {3, shrug}, {5, shakeL}, {7, shakeR}, {9, shrug},
                             {12, kneel},  {14, fall}, {15, lying}, {17, lying}};
    return Keys(keys, f);
}

// `extra` adds parts to each frame, placed from the posed joints.
Figure Bake(const FigureBuilder& builder, const std::string& name, int frames, Pose (*choreo)(float),
            float x = 0, Mesh (*extra)(const Joints&, int frame) = nullptr) {
    Figure fig;
    fig.name = name;
    for (int k = 0; k < frames; ++k) {
        Pose p = choreo(static_cast<float>(k));
        p.x += x;
        fig.poses.push_back(p);
        FigureBuilder::Extra parts;
        if (extra) parts = [extra, k](const Joints& j) { return extra(j, k); };
        fig.frames.push_back({builder.Build(p, parts)});
    }
    return fig;
}

}  // namespace

std::vector<Figure> BuildFigures() {
    FigureBuilder builder;
    std::vector<Figure> figs;
    // selamla and roket are drawn together: they stand side by side.
    figs.push_back(Bake(builder, "selamla.abin", 28, Selamla, -26));
    figs.push_back(Bake(builder, "roket.abin", 12, Roket, 26, RocketFlames));
    figs.push_back(Bake(builder, "wtf.abin", 18, Wtf));
    figs.push_back(Bake(builder, "sallan.abin", 21, Sallan));
    figs.push_back(Bake(builder, "hiphop.abin", 41, Hiphop));
    figs.push_back(Bake(builder, "dans.abin", 41, Dans));
    figs.push_back(Bake(builder, "air.abin", 21, Air));
    return figs;
}

}  // namespace models
}  // namespace bake
