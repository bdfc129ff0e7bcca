// The compiled-in camera path: the records the flight must pass through, the
// view relation every record obeys, the shape of each shot, and the lookup
// from show time to record.
#include "scene/camera_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Vec3 {
    double x, y, z;
};

struct TellingRecord {
    int index;
    Vec3 eye;
    Vec3 target;
};

// Stored values, rounded to three decimals.
const TellingRecord kTelling[] = {
    {0, {0.000, 0.000, 0.000}, {0.000, 0.000, -1.000}},
    {232, {0.000, 0.000, 0.000}, {0.009, -0.002, -1.000}},
    {233, {0.044, -0.009, -5.000}, {0.052, -0.010, -6.000}},
    {296, {1.920, 1.091, -244.992}, {1.927, 1.117, -245.992}},
    {297, {1.955, 1.222, -249.992}, {1.962, 1.248, -250.992}},
    {528, {1.955, 1.222, -249.992}, {1.965, 1.276, -250.992}},
    {529, {232.372, 169.102, -636.242}, {232.243, 169.301, -637.234}},
    {793, {232.372, 169.102, -636.242}, {231.680, 168.821, -636.964}},
    {794, {-393.572, 33.834, -613.239}, {-392.895, 34.071, -613.975}},
    {976, {-393.572, 33.834, -613.239}, {-393.097, 34.308, -614.119}},
    {977, {-5.807, 395.608, 49.957}, {-5.790, 395.304, 48.957}},
    {1162, {-17.214, 29.405, -324.669}, {-17.201, 29.545, -325.669}},
    {1461, {-17.214, 29.405, -324.669}, {-17.207, 29.310, -325.669}},
    {1462, {0.000, 0.000, 0.000}, {0.000, 0.000, -1.000}},
};

// A stored value printed to three decimals lies within half a unit of the
// last place of the print.
void ExpectRoundsTo(double stored, double printed, const char* what, int index) {
    EXPECT_LE(std::fabs(stored - printed), 0.0005 + 1e-12)
        << what << " of record " << index << " is " << stored << ", printed as " << printed;
}

TEST(CameraPath, TellingRecordsComeOutAsStored) {
    for (const TellingRecord& r : kTelling) {
        const CameraPathRecord& got = CameraPath[r.index];
        ExpectRoundsTo(got.eye[0], r.eye.x, "eye x", r.index);
        ExpectRoundsTo(got.eye[1], r.eye.y, "eye y", r.index);
        ExpectRoundsTo(got.eye[2], r.eye.z, "eye z", r.index);
        ExpectRoundsTo(got.target[0], r.target.x, "target x", r.index);
        ExpectRoundsTo(got.target[1], r.target.y, "target y", r.index);
        ExpectRoundsTo(got.target[2], r.target.z, "target z", r.index);
    }
}

double Yaw(const CameraPathRecord& r) {
    double yaw = std::atan2(r.target[2] - r.eye[2], r.target[0] - r.eye[0]) * 180.0 / M_PI;
    if (yaw < 0.0) yaw += 360.0;
    return yaw;
}
double Dy(const CameraPathRecord& r) { return r.target[1] - r.eye[1]; }

TEST(CameraPath, EveryRecordLooksOneUnitAheadAndTheLastIsZero) {
    for (int i = 0; i < kCameraPathLength - 1; ++i) {
        const CameraPathRecord& r = CameraPath[i];
        const double dx = r.target[0] - r.eye[0];
        const double dz = r.target[2] - r.eye[2];
        EXPECT_NEAR(std::hypot(dx, dz), 1.0, 1e-9) << "record " << i;
        EXPECT_GE(Dy(r), -1.0) << "record " << i;
        EXPECT_LE(Dy(r), 1.0) << "record " << i;
    }
    const CameraPathRecord& last = CameraPath[kCameraPathLength - 1];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(last.eye[k], 0.0);
        EXPECT_EQ(last.target[k], 0.0);
    }
    // The view at 76000 ms is the free camera's resting view, exactly.
    EXPECT_EQ(CameraPath[0].target[0], 0.0);
    EXPECT_EQ(CameraPath[0].target[1], 0.0);
    EXPECT_EQ(CameraPath[0].target[2], -1.0);
}

TEST(CameraPath, ValuesStayInTheirRanges) {
    struct Range {
        const char* name;
        double lo, hi;
    };
    const Range want[6] = {
        {"eye x", -393.572, 232.372},    {"eye y", -0.899, 395.608},    {"eye z", -636.242, 49.957},
        {"target x", -393.097, 232.243}, {"target y", -0.902, 395.304}, {"target z", -637.234, 48.957},
    };
    for (int k = 0; k < 6; ++k) {
        double lo = std::numeric_limits<double>::max();
        double hi = -lo;
        for (int i = 0; i < kCameraPathLength - 1; ++i) {
            const double v = k < 3 ? CameraPath[i].eye[k] : CameraPath[i].target[k - 3];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_NEAR(lo, want[k].lo, 0.01) << want[k].name;
        EXPECT_NEAR(hi, want[k].hi, 0.01) << want[k].name;
    }
}

bool SameEye(int a, int b) {
    for (int k = 0; k < 3; ++k)
        if (CameraPath[a].eye[k] != CameraPath[b].eye[k]) return false;
    return true;
}

// Each shot: a still eye (or the dolly), and its view within the stated
// yaw and dy spans (yaw to 0.05 degree, dy to 0.002).
TEST(CameraPath, ShotsHaveTheirShape) {
    struct Shot {
        int first, last;
        bool stillEye;
        double yawLo, yawHi, dyLo, dyHi;
    };
    const Shot shots[] = {
        {0, 232, true, 270.0, 270.7, 0.0, 0.101},
        {233, 296, false, 270.4, 270.5, -0.007, 0.026},
        {297, 528, true, 270.4, 270.6, 0.026, 0.054},
        {529, 793, true, 226.2, 262.6, -0.281, 0.199},
        {794, 976, true, 298.4, 312.6, 0.237, 0.474},
        {977, 1161, true, 271.0, 271.0, -0.304, -0.304},
        {1162, 1461, true, 270.4, 270.7, -0.096, 0.139},
        {1462, 1498, true, 270.0, 270.0, 0.0, 0.0},
    };
    for (const Shot& s : shots) {
        for (int i = s.first; i <= s.last; ++i) {
            if (s.stillEye) {
                EXPECT_TRUE(SameEye(i, s.first)) << "record " << i << " moved";
            }
            const double yaw = Yaw(CameraPath[i]);
            EXPECT_GE(yaw, s.yawLo - 0.05) << "record " << i;
            EXPECT_LE(yaw, s.yawHi + 0.05) << "record " << i;
            EXPECT_GE(Dy(CameraPath[i]), s.dyLo - 0.002) << "record " << i;
            EXPECT_LE(Dy(CameraPath[i]), s.dyHi + 0.002) << "record " << i;
        }
    }
    // The pans move: the left shot ends far from where it starts.
    EXPECT_LT(Yaw(CameraPath[793]), Yaw(CameraPath[529]) - 30.0);
    EXPECT_LT(Yaw(CameraPath[976]), Yaw(CameraPath[794]) - 10.0);
}

// The timeline's cuts (which the music hits) are the table's: every record
// whose eye jumps further than the dolly ever steps is one of them, up to the
// end picture, after which the hall is not seen.
TEST(CameraPath, TheTimelinesCutsAreTheTablesCuts) {
    std::vector<float> cuts;
    for (int i = 1; i < kCameraPathLength; ++i) {
        double jump = 0.0;
        for (int k = 0; k < 3; ++k) jump += std::pow(CameraPath[i].eye[k] - CameraPath[i - 1].eye[k], 2.0);
        const float at = kCameraPathStart + static_cast<float>(i) * cue::kCameraRecordMs;
        if (jump > 20.0 * 20.0 && at < cue::kEndPicture) cuts.push_back(at);
    }
    EXPECT_EQ(cuts, std::vector<float>(std::begin(cue::kHallCuts), std::end(cue::kHallCuts)));
    for (float cut : cue::kHallCuts) EXPECT_NE(CameraPathIndex(cut), CameraPathIndex(cut - 1.0f)) << cut;
}

TEST(CameraPath, DollyMovesFiveUnitsARecordWithOneSixteenRecordHalt) {
    int halted = 0;
    int haltStart = -1;
    for (int i = 233; i <= 297; ++i) {
        const double step = CameraPath[i - 1].eye[2] - CameraPath[i].eye[2];
        if (step == 0.0) {
            if (haltStart < 0) haltStart = i - 1;
            ++halted;
            continue;
        }
        EXPECT_NEAR(step, 5.0, 0.001) << "record " << i;
        // Each step goes where the previous record looked.
        for (int k = 0; k < 3; ++k) {
            const double view = CameraPath[i - 1].target[k] - CameraPath[i - 1].eye[k];
            EXPECT_NEAR(CameraPath[i].eye[k] - CameraPath[i - 1].eye[k], 5.0 * view, 1e-9) << "record " << i;
        }
    }
    EXPECT_EQ(halted, 15);  // 16 records share one eye
    ASSERT_GE(haltStart, 0);
    EXPECT_NEAR(CameraPath[haltStart].eye[2], -169.994, 0.0005);
    EXPECT_TRUE(SameEye(haltStart, haltStart + 15));
}

TEST(CameraPath, IndexFollowsTheShowTimeIn40msSteps) {
    struct Case {
        float t;
        int index;
    };
    const Case cases[] = {
        {76000.0f, 0},    {76039.9f, 0},     {76040.0f, 1},     {85319.0f, 232},   {85320.0f, 233},
        {133000.0f, 1425}, {135959.0f, 1498}, {135960.0f, 1499}, {135999.9f, 1499}, {136000.0f, 1499},
        {143000.0f, 1499}, {1.0e9f, 1499},    {50000.0f, 0},     {75999.9f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CameraPathIndex(c.t), c.index) << "t = " << c.t;
    EXPECT_EQ(CameraPathIndex(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(CameraPathIndex(std::numeric_limits<float>::infinity()), kCameraPathLength - 1);

    // Every step of the grid and the last frame before the next step.
    for (int k = 0; k < kCameraPathLength; ++k) {
        const float t = 76000.0f + 40.0f * static_cast<float>(k);
        EXPECT_EQ(CameraPathIndex(t), k) << "t = " << t;
        EXPECT_EQ(CameraPathIndex(t + 39.0f), k) << "t = " << t + 39.0f;
    }
    EXPECT_EQ(&CameraPathRecordAt(133000.0f), &CameraPath[1425]);
    EXPECT_NEAR(CameraPathRecordAt(133000.0f).eye[0], -17.214, 0.0005);
}

}  // namespace

namespace {

// --smooth: between two records the view moves the fraction of the 40 ms
// that has passed, except across a cut (the eye stays with the earlier
// record to the last millisecond before the cut) and onto the zero record.
TEST(CameraPath, BlendMovesBetweenRecordsButNeverAcrossACut) {
    int cuts = 0;
    for (int i = 0; i + 1 < kCameraPathLength; ++i) {
        const CameraPathRecord& a = CameraPath[i];
        const CameraPathRecord& b = CameraPath[i + 1];
        double jump = 0.0;
        for (int k = 0; k < 3; ++k) jump += (b.eye[k] - a.eye[k]) * (b.eye[k] - a.eye[k]);
        const bool cut = std::sqrt(jump) > 20.0 || i + 1 == kCameraPathLength - 1;
        cuts += cut;
        for (float part : {0.0f, 10.0f, 20.0f, 39.0f}) {
            const float t = kCameraPathStart + 40.0f * static_cast<float>(i) + part;
            SCOPED_TRACE(t);
            float eye[3], target[3];
            CameraPathBlendAt(t, eye, target);
            const float w = cut ? 0.0f : part / 40.0f;
            for (int k = 0; k < 3; ++k) {
                const double e = a.eye[k] + w * (b.eye[k] - a.eye[k]);
                const double g = a.target[k] + w * (b.target[k] - a.target[k]);
                ASSERT_NEAR(eye[k], e, 1e-3 + 1e-5 * std::fabs(e));
                ASSERT_NEAR(target[k], g, 1e-3 + 1e-5 * std::fabs(g));
            }
        }
    }
    // The four cuts of the path (529, 794, 977, 1162), its return to the
    // start (1462) and the zero record.
    EXPECT_EQ(cuts, 6);
}

}  // namespace
