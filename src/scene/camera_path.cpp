#include "scene/camera_path.h"

#include <cstddef>

// The flight through the hall, described the way it was shot: where the eye
// is (still, dollying forward, or cut to a new place) and where it looks (a
// yaw in the x-z plane and a height offset dy), keyed at a few records (one
// every cue::kCameraRecordMs from the hall's arrival) and eased between the
// keys. The 1500 records are computed from this description while compiling,
// so the program carries only the finished table.
//
//   records      ms after arrival eye                            look
//   0 - 232      0 - 9319         still at the origin            drifts up and back
//   233 - 297    9320 - 11919     dolly, 5 units a record along  slightly down, then up
//                                 the view, halting 16 records
//                                 at z = -169.994
//   298 - 528    11920 - 21159    still where the dolly stopped  creeps up
//   529 - 793    21160 - 31759    cut, high on the right         whips left and down onto the
//                                                                dancer in 8 records, holds
//   794 - 976    31760 - 39079    cut, on the left               holds, then pans up to the
//                                                                guitarist on the back truss
//   977 - 1161   39080 - 46479    cut, high above the floor      still, looking down
//   1162 - 1461  46480 - 58479    cut, near the dancers          tilts down to the feet in
//                                                                6 records, turns slowly
//   1462 - 1498  58480 - 59959    back at the origin             down the -z axis
//   1499         59960 - 59999    all zeros

namespace {

// ---- constant-expression arithmetic -------------------------------------

constexpr double kPi = 3.14159265358979323846;

// Taylor series, for |x| <= pi/4 (the error is below 1e-18 there).
constexpr double SinSmall(double x) {
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 9; ++n) {
        term *= -x2 / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

constexpr double CosSmall(double x) {
    const double x2 = x * x;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 9; ++n) {
        term *= -x2 / ((2.0 * n - 1.0) * (2.0 * n));
        sum += term;
    }
    return sum;
}

struct SinCos {
    double s;
    double c;
};

// Sine and cosine of an angle in degrees. Whole quarter turns are exact, so
// yaw 270 gives (sin, cos) = (-1, 0) without rounding noise.
constexpr SinCos SinCosDegrees(double degrees) {
    double d = degrees;
    while (d >= 360.0) d -= 360.0;
    while (d < 0.0) d += 360.0;
    const int quarter = static_cast<int>(d / 90.0);
    const double rest = d - 90.0 * quarter;  // 0 <= rest < 90
    const double toRadians = kPi / 180.0;
    double s = 0.0;
    double c = 0.0;
    if (rest <= 45.0) {
        s = SinSmall(rest * toRadians);
        c = CosSmall(rest * toRadians);
    } else {
        s = CosSmall((90.0 - rest) * toRadians);
        c = SinSmall((90.0 - rest) * toRadians);
    }
    switch (quarter) {
        case 0: return {s, c};
        case 1: return {c, -s};
        case 2: return {-s, -c};
        default: return {-c, s};
    }
}

// ---- the description -------------------------------------------------------

enum class EyeMotion {
    Cut,    // the eye jumps to the leg's position and stays there
    Dolly,  // each record's eye is the previous one moved kDollySpeed units along the previous view
    Still,  // the eye stays where the previous leg left it
};

struct EyeLeg {
    int first;  // first record of the leg; it runs up to the next leg's first record
    EyeMotion motion;
    double x, y, z;  // for Cut
};

constexpr double kDollySpeed = 5.0;

constexpr EyeLeg kEyeLegs[] = {
    {0, EyeMotion::Cut, 0.0, 0.0, 0.0},
    {233, EyeMotion::Dolly, 0.0, 0.0, 0.0},
    {267, EyeMotion::Still, 0.0, 0.0, 0.0},  // the halt: records 266 .. 281 share one eye
    {282, EyeMotion::Dolly, 0.0, 0.0, 0.0},
    {298, EyeMotion::Still, 0.0, 0.0, 0.0},  // the dolly's last step lands on record 297
    {529, EyeMotion::Cut, 232.372, 169.102, -636.242},
    {794, EyeMotion::Cut, -393.572, 33.834, -613.239},
    {977, EyeMotion::Cut, -5.807, 395.608, 49.957},
    {1162, EyeMotion::Cut, -17.214, 29.4054, -324.669},
    {1462, EyeMotion::Cut, 0.0, 0.0, 0.0},
};

// A value at a record; between two keys the value eases (smoothstep) from
// one to the other. Keys on neighbouring records make a cut.
struct Key {
    int record;
    double value;
};

// Yaw in degrees: 270 looks down the -z axis, less turns left, more right.
constexpr Key kYawKeys[] = {
    {0, 270.0},      {120, 270.7},    {232, 270.505},                    // still look
    {233, 270.46},   {265, 270.501},  {281, 270.355},  {296, 270.40},    // dolly
    {297, 270.40},   {528, 270.573},                                     // after the dolly
    {529, 262.59},   {537, 226.22},   {793, 226.22},                     // whip left onto the dancer, hold
    {794, 312.6},    {810, 312.6},    {976, 298.358},                    // hold, pan up with the guitarist
    {977, 270.974},  {1161, 270.974},                                    // look down
    {1162, 270.745}, {1461, 270.401},                                    // near the dancers
    {1462, 270.0},   {1498, 270.0},                                      // home
};

// Height of the target above the eye.
constexpr Key kDyKeys[] = {
    {0, 0.0},       {120, 0.101},     {232, -0.0018},                    // still look
    // Dolly: down to its lowest eye (-0.899) just before the halt, a nod
    // down while halted (the target's lowest point, -0.902), then up.
    {233, -0.001},  {241, -0.0069395}, {260, -0.0069395}, {264, 0.0},
    {265, 0.00062}, {268, -0.0061},   {277, 0.02649},  {295, 0.02649},
    {296, 0.0262},
    {297, 0.0262},  {528, 0.054},                                        // after the dolly
    {529, 0.199},   {537, -0.281},    {793, -0.281},                     // down onto the dancer, hold
    {794, 0.237},   {810, 0.237},     {976, 0.474},                      // hold, pan up
    {977, -0.304},  {1161, -0.304},                                      // look down
    {1162, 0.1394}, {1168, -0.0955},  {1461, -0.0955},                   // tilt down to the dancer's feet
    {1462, 0.0},    {1498, 0.0},                                         // home
};

constexpr int kLastPathRecord = kCameraPathLength - 2;  // 1498; 1499 stays zero

template <std::size_t N>
constexpr double ValueAt(const Key (&keys)[N], int record, std::size_t& cursor) {
    while (cursor + 2 < N && keys[cursor + 1].record <= record) ++cursor;
    const Key& a = keys[cursor];
    const Key& b = keys[cursor + 1];
    if (record <= a.record) return a.value;
    if (record >= b.record) return b.value;
    const double s = static_cast<double>(record - a.record) / static_cast<double>(b.record - a.record);
    return a.value + (b.value - a.value) * (s * s * (3.0 - 2.0 * s));
}

constexpr std::array<CameraPathRecord, kCameraPathLength> BuildCameraPath() {
    std::array<CameraPathRecord, kCameraPathLength> table{};
    std::size_t yawCursor = 0;
    std::size_t dyCursor = 0;
    std::size_t leg = 0;
    const std::size_t legCount = sizeof(kEyeLegs) / sizeof(kEyeLegs[0]);
    double eye[3] = {0.0, 0.0, 0.0};
    double view[3] = {0.0, 0.0, -1.0};  // target - eye of the previous record
    for (int i = 0; i <= kLastPathRecord; ++i) {
        while (leg + 1 < legCount && kEyeLegs[leg + 1].first <= i) ++leg;
        const EyeLeg& l = kEyeLegs[leg];
        if (l.motion == EyeMotion::Cut) {
            eye[0] = l.x;
            eye[1] = l.y;
            eye[2] = l.z;
        } else if (l.motion == EyeMotion::Dolly) {
            for (int k = 0; k < 3; ++k) eye[k] += kDollySpeed * view[k];
        }
        const SinCos yaw = SinCosDegrees(ValueAt(kYawKeys, i, yawCursor));
        view[0] = yaw.c;
        view[1] = ValueAt(kDyKeys, i, dyCursor);
        view[2] = yaw.s;
        for (int k = 0; k < 3; ++k) {
            table[i].eye[k] = eye[k];
            table[i].target[k] = eye[k] + view[k];
        }
    }
    return table;
}

constexpr bool HoldsTheViewRelation(const std::array<CameraPathRecord, kCameraPathLength>& table) {
    for (int i = 0; i <= kLastPathRecord; ++i) {
        const double dx = table[i].target[0] - table[i].eye[0];
        const double dy = table[i].target[1] - table[i].eye[1];
        const double dz = table[i].target[2] - table[i].eye[2];
        const double horizontal = dx * dx + dz * dz;
        if (horizontal < 1.0 - 1e-9 || horizontal > 1.0 + 1e-9) return false;
        if (dy < -1.0 || dy > 1.0) return false;
    }
    const CameraPathRecord& last = table[kCameraPathLength - 1];
    for (int k = 0; k < 3; ++k) {
        if (last.eye[k] != 0.0 || last.target[k] != 0.0) return false;
    }
    return true;
}

}  // namespace

constexpr std::array<CameraPathRecord, kCameraPathLength> CameraPath = BuildCameraPath();

namespace {
constexpr float kRecordsPerMs = 1.0f / cue::kCameraRecordMs;
}  // namespace

static_assert(HoldsTheViewRelation(CameraPath), "every record looks one unit ahead horizontally");
static_assert(CameraPath[0].eye[0] == 0.0 && CameraPath[0].eye[2] == 0.0 && CameraPath[0].target[0] == 0.0 &&
                  CameraPath[0].target[1] == 0.0 && CameraPath[0].target[2] == -1.0,
              "record 0 is the free camera's resting view, so the switch at the hall's arrival shows no jump");

int CameraPathIndex(float t) {
    // Whole records since the path began, computed in float as the show's
    // clock is.
    const float steps = (t - kCameraPathStart) * kRecordsPerMs;
    if (!(steps >= 0.0f)) return 0;  // before the path, or not a number
    if (steps >= static_cast<float>(kCameraPathLength - 1)) return kCameraPathLength - 1;
    return static_cast<int>(steps);
}

const CameraPathRecord& CameraPathRecordAt(float t) { return CameraPath[CameraPathIndex(t)]; }

void CameraPathBlendAt(float t, float eye[3], float target[3]) {
    const int i = CameraPathIndex(t);
    const CameraPathRecord& from = CameraPath[i];
    float w = (t - kCameraPathStart) * kRecordsPerMs - static_cast<float>(i);
    if (!(w > 0.0f) || i + 1 >= kCameraPathLength - 1) w = 0.0f;
    const CameraPathRecord& to = CameraPath[w > 0.0f ? i + 1 : i];
    // The dolly moves at most 5 units a record; a cut moves hundreds.
    float jump = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = static_cast<float>(to.eye[k]) - static_cast<float>(from.eye[k]);
        jump += d * d;
    }
    if (jump > 20.0f * 20.0f) w = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float e = static_cast<float>(from.eye[k]), g = static_cast<float>(from.target[k]);
        eye[k] = w > 0.0f ? e + w * (static_cast<float>(to.eye[k]) - e) : e;
        target[k] = w > 0.0f ? g + w * (static_cast<float>(to.target[k]) - g) : g;
    }
}
