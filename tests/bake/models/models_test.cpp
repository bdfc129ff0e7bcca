// The baked models and figures: every file reads back with the right layout,
// has the size and origin its scene expects, is closed with outward normals
// where it should be, keeps to its triangle budget, and the figures have the
// frame counts and the floor contact the choreography needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "assets/mesh_model.h"
#include "assets/vertex_animation.h"
#include "bake.h"
#include "bake/models/model_files.h"
#include "models/figure.h"
#include "models/models.h"
#include "support/test_io.h"
#include "timeline/cues.h"

namespace {

using bake::models::Vec3;
using bake::models::Lerp;

std::string g_dir;

void RemoveTree(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

class BakedModels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/zelvane-models-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        g_dir = tmpl;
        ASSERT_TRUE(BakeModels(g_dir));
    }
    static void TearDownTestSuite() { RemoveTree(g_dir); }
    static std::string Path(const std::string& name) { return g_dir + "/model/" + name; }
};

struct Tri {
    Vec3 p[3], n[3];
    float uv[3][2];
};

std::vector<Tri> Triangles(const BinFile& b) {
    std::vector<Tri> out;
    for (const BinObject& o : b.objects)
        for (size_t v = 0; v + 2 < o.positions.size() / 3; v += 3) {
            Tri t;
            for (int k = 0; k < 3; ++k) {
                const float* p = &o.positions[(v + k) * 3];
                const float* n = &o.normals[(v + k) * 3];
                t.p[k] = {p[0], p[1], p[2]};
                t.n[k] = {n[0], n[1], n[2]};
                t.uv[k][0] = o.texCoords[(v + k) * 2];
                t.uv[k][1] = o.texCoords[(v + k) * 2 + 1];
            }
            out.push_back(t);
        }
    return out;
}

std::vector<Tri> Triangles(const std::vector<AnimObject>& frame) {
    std::vector<Tri> out;
    for (const AnimObject& o : frame)
        for (size_t v = 0; v + 2 < o.positions.size() / 3; v += 3) {
            Tri t{};
            for (int k = 0; k < 3; ++k) {
                const float* p = &o.positions[(v + k) * 3];
                const float* n = &o.normals[(v + k) * 3];
                t.p[k] = {p[0], p[1], p[2]};
                t.n[k] = {n[0], n[1], n[2]};
            }
            out.push_back(t);
        }
    return out;
}

struct Box3 {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    Vec3 Size() const { return hi - lo; }
    Vec3 Centre() const { return (lo + hi) * 0.5f; }
};

Box3 Bounds(const std::vector<Tri>& tris) {
    Box3 b;
    for (const Tri& t : tris)
        for (const Vec3& p : t.p) {
            b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
            b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
        }
    return b;
}

Vec3 FaceNormal(const Tri& t) { return Cross(t.p[1] - t.p[0], t.p[2] - t.p[0]); }

// Directed edges that have no reverse partner (welded at 1/256 unit).
int OpenEdges(const std::vector<Tri>& tris) {
    using K = std::tuple<long, long, long>;
    auto key = [](const Vec3& p) { return K(std::lround(p.x * 256), std::lround(p.y * 256), std::lround(p.z * 256)); };
    std::map<std::pair<K, K>, int> count;
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k) {
            K a = key(t.p[k]), b = key(t.p[(k + 1) % 3]);
            if (a != b) ++count[{a, b}];
        }
    int open = 0;
    for (const auto& e : count) {
        auto rev = count.find({e.first.second, e.first.first});
        int partner = rev == count.end() ? 0 : rev->second;
        open += std::max(0, e.second - partner);
    }
    return open;
}

int NormalsAgainstFaces(const std::vector<Tri>& tris) {
    int bad = 0;
    for (const Tri& t : tris) {
        Vec3 f = FaceNormal(t);
        for (const Vec3& n : t.n) bad += Dot(n, f) <= 0 || std::fabs(Length(n) - 1) > 1e-3f;
    }
    return bad;
}

double Volume(const std::vector<Tri>& tris) {
    double v = 0;
    for (const Tri& t : tris) v += Dot(t.p[0], Cross(t.p[1], t.p[2]));
    return v / 6;
}

const char* kModels[] = {"logo.bin",     "nota.bin", "platform.bin", "hoparlor.bin", "monitor.bin",
                         "cam.bin",      "yer.bin",  "salla.bin",    "sor.bin",      "mekan.bin",
                         "dansalan.bin", "boru.bin", "danscam.bin",  "ekran.bin"};
const char* kHall[] = {"mekan.bin", "dansalan.bin", "boru.bin", "danscam.bin", "ekran.bin"};

TEST_F(BakedModels, EveryModelReadsBackWithZeroWordsAndWholeTriangles) {
    for (const char* name : kModels) {
        SCOPED_TRACE(name);
        BinFile b;
        ASSERT_TRUE(ReadBin(Path(name), b));
        EXPECT_EQ(b.headerA, 0);
        EXPECT_EQ(b.headerB, 0);
        ASSERT_FALSE(b.objects.empty());
        for (const BinObject& o : b.objects) {
            EXPECT_EQ(o.word, 0);
            EXPECT_FALSE(o.positions.empty());
            for (float f : o.positions) ASSERT_TRUE(std::isfinite(f));
            for (float f : o.texCoords) ASSERT_TRUE(std::isfinite(f));
            for (size_t v = 0; v < o.extra.size(); v += 3) {  // tangents (unit) or zeros
                float l = std::sqrt(o.extra[v] * o.extra[v] + o.extra[v + 1] * o.extra[v + 1] +
                                    o.extra[v + 2] * o.extra[v + 2]);
                ASSERT_TRUE(l < 1e-6f || std::fabs(l - 1) < 1e-3f) << l;
            }
        }
    }
}

// The program's own loaders read every file back to the same numbers.
TEST_F(BakedModels, ProgramLoadersReadEveryFile) {
    for (const char* name : kModels) {
        SCOPED_TRACE(name);
        BinFile b;
        ASSERT_TRUE(ReadBin(Path(name), b));
        MeshModel m;
        ASSERT_TRUE(m.Load(Path(name).c_str()));
        ASSERT_EQ(m.objectCount, static_cast<int32_t>(b.objects.size()));
        for (int32_t i = 0; i < m.objectCount; ++i) {
            const MeshObject& o = m.objects[i];
            ASSERT_EQ(o.vertexCount * 3, static_cast<int32_t>(b.objects[i].positions.size()));
            EXPECT_EQ(m.secondTable[i].vertexCount, o.vertexCount);
            for (int32_t v = 0; v < o.vertexCount * 3; ++v) {
                ASSERT_EQ(o.positions[v], b.objects[i].positions[v]);
                ASSERT_EQ(o.normals[v], b.objects[i].normals[v]);
            }
            for (int32_t v = 0; v < o.vertexCount * 2; ++v) ASSERT_EQ(o.texCoords[v], b.objects[i].texCoords[v]);
        }
    }
    for (const char* name : {"selamla.abin", "roket.abin", "wtf.abin", "sallan.abin", "hiphop.abin", "dans.abin",
                             "air.abin"}) {
        SCOPED_TRACE(name);
        std::string path = Path(std::string("anim/") + name);
        AnimFile a;
        ASSERT_TRUE(ReadAbin(path, a));
        VertexAnimation anim;
        ASSERT_TRUE(anim.Load(path.c_str()));
        ASSERT_EQ(anim.frameCount, static_cast<int32_t>(a.frames.size()));
        EXPECT_EQ(anim.currentFrame, 0);
        for (int32_t f = 0; f < anim.frameCount; ++f) {
            ASSERT_EQ(anim.frames[f].objectCount, static_cast<int32_t>(a.frames[f].size()));
            for (int32_t o = 0; o < anim.frames[f].objectCount; ++o) {
                const AnimationObject& ao = anim.frames[f].objects[o];
                ASSERT_EQ(ao.vertexCount * 3, static_cast<int32_t>(a.frames[f][o].positions.size()));
                for (int32_t v = 0; v < ao.vertexCount * 3; ++v) {
                    ASSERT_EQ(ao.positions[v], a.frames[f][o].positions[v]);
                    ASSERT_EQ(ao.normals[v], a.frames[f][o].normals[v]);
                }
            }
        }
    }
}

TEST_F(BakedModels, ClosedWhereSolidAndNormalsOutwards) {
    for (const char* name : kModels) {
        SCOPED_TRACE(name);
        BinFile b;
        ASSERT_TRUE(ReadBin(Path(name), b));
        std::vector<Tri> tris = Triangles(b);
        EXPECT_EQ(NormalsAgainstFaces(tris), 0);
        for (const Tri& t : tris) ASSERT_GT(Length(FaceNormal(t)), 0);
        if (bake::models::ModelIsClosed(name)) {
            EXPECT_EQ(OpenEdges(tris), 0);
            EXPECT_GT(Volume(tris), 0);
        }
    }
}

TEST_F(BakedModels, SizesAndOriginsFitTheScenes) {
    struct Want {
        const char* name;
        Vec3 minSize, maxSize;
    } table[] = {
        {"logo.bin", {230, 100, 25}, {249, 120, 40}},  // the wall sets copies 250 apart
        {"nota.bin", {25, 45, 8}, {50, 55, 20}},
        {"platform.bin", {2900, 230, 2900}, {3100, 270, 3100}}, {"hoparlor.bin", {600, 1300, 500}, {900, 1500, 800}},
        // The trio stands 150 apart: the monitors fill most of that.
        // The monitor's set sits high on a pole (below).
        {"monitor.bin", {85, 190, 60}, {100, 210, 80}},     {"salla.bin", {75, 100, 75}, {90, 170, 90}},
        {"sor.bin", {220, 130, 50}, {260, 170, 90}},
    };
    for (const Want& w : table) {
        SCOPED_TRACE(w.name);
        BinFile b;
        ASSERT_TRUE(ReadBin(Path(w.name), b));
        Vec3 s = Bounds(Triangles(b)).Size();
        EXPECT_GE(s.x, w.minSize.x);
        EXPECT_LE(s.x, w.maxSize.x);
        EXPECT_GE(s.y, w.minSize.y);
        EXPECT_LE(s.y, w.maxSize.y);
        EXPECT_GE(s.z, w.minSize.z);
        EXPECT_LE(s.z, w.maxSize.z);
    }
    auto bounds = [&](const char* name) {
        BinFile b;
        EXPECT_TRUE(ReadBin(Path(name), b));
        return Bounds(Triangles(b));
    };
    // Centred ones, ones standing on their origin, ones whose top is y = 0.
    for (const char* name : {"logo.bin", "sor.bin"}) {
        Vec3 c = bounds(name).Centre();
        EXPECT_LT(Length(c), 6.0f) << name;
    }
    for (const char* name : {"nota.bin", "hoparlor.bin", "monitor.bin"}) EXPECT_NEAR(bounds(name).lo.y, 0, 0.01f) << name;
    for (const char* name : {"platform.bin", "yer.bin"}) EXPECT_NEAR(bounds(name).hi.y, 0, 0.01f) << name;
    // The base carries monitors at x -150, 0 and 150 (60 wide each).
    Box3 yer = bounds("yer.bin");
    EXPECT_LE(yer.lo.x, -180);
    EXPECT_GE(yer.hi.x, 180);
    // The three monitors that show the stage fly at the viewer standing at
    // y = -165, the middle one 250 in front of the eye at 22500 ms and 150 at
    // 25000 ms: its glass and everything around and above it (all but the
    // pole and the base) lie inside the 45-degree view, above the bottom bar.
    {
        BinFile monitor, glass;
        ASSERT_TRUE(ReadBin(Path("monitor.bin"), monitor));
        ASSERT_TRUE(ReadBin(Path("cam.bin"), glass));
        const float setBottom = Bounds(Triangles(glass)).lo.y - 15;
        const float halfView = std::tan(22.5f * 3.14159265f / 180);
        for (float distance : {250.0f, 150.0f})
            for (const Tri& t : Triangles(monitor))
                for (const Vec3& p : t.p) {
                    if (p.y < setBottom) continue;
                    EXPECT_LE(std::fabs(p.y - 165), halfView * (distance - p.z)) << distance << ": " << p.y;
                }
    }
    // The mirror ball hangs from its chain: the ball is centred, the chain above.
    Box3 salla = bounds("salla.bin");
    EXPECT_NEAR(salla.lo.y, -40, 1);
    EXPECT_NEAR(salla.Centre().x, 0, 1);
    // The speaker's cones stand out of its front (+z).
    Box3 hop = bounds("hoparlor.bin");
    EXPECT_GT(hop.hi.z, -hop.lo.z);
}

TEST_F(BakedModels, ScreenGlassSitsInTheMonitorFaceUprightTexture) {
    BinFile cam, mon;
    ASSERT_TRUE(ReadBin(Path("cam.bin"), cam));
    ASSERT_TRUE(ReadBin(Path("monitor.bin"), mon));
    std::vector<Tri> glass = Triangles(cam);
    Box3 g = Bounds(glass), m = Bounds(Triangles(mon));
    EXPECT_GT(g.Size().x, 0.7f * m.Size().x);
    EXPECT_GT(g.lo.y, m.lo.y);
    EXPECT_LT(g.hi.y, m.hi.y);
    EXPECT_LT(g.hi.z, m.hi.z);           // inside the bezel...
    EXPECT_GT(g.lo.z, m.hi.z - 10);      // ...at the front of the set
    for (const Tri& t : glass)
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(t.n[k].z, 0.9f);
            // u runs left to right and v bottom to top over the glass.
            EXPECT_NEAR(t.uv[k][0], (t.p[k].x - g.lo.x) / g.Size().x, 1e-3f);
            EXPECT_NEAR(t.uv[k][1], (t.p[k].y - g.lo.y) / g.Size().y, 1e-3f);
        }
}

TEST_F(BakedModels, HallScreenIsUprightFacingTheViewer) {
    BinFile b;
    ASSERT_TRUE(ReadBin(Path("ekran.bin"), b));
    std::vector<Tri> tris = Triangles(b);
    Box3 s = Bounds(tris);
    EXPECT_NEAR(s.Size().x, 400, 20);
    EXPECT_NEAR(s.Size().y, 300, 20);
    EXPECT_NEAR(s.lo.y, 80, 10);
    EXPECT_NEAR(s.Centre().x, 0, 1);
    EXPECT_LT(s.hi.z, 0);  // behind the dance floor (centred at z = 100)
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(t.n[k].z, 0.99f);
            EXPECT_NEAR(t.uv[k][0], (t.p[k].x - s.lo.x) / s.Size().x, 1e-3f);
            EXPECT_NEAR(t.uv[k][1], (t.p[k].y - s.lo.y) / s.Size().y, 1e-3f);
        }
}

// Ray from o to p crosses the triangle strictly between its ends.
bool Blocks(const Tri& t, const Vec3& o, const Vec3& p) {
    Vec3 d = p - o;
    Vec3 e1 = t.p[1] - t.p[0], e2 = t.p[2] - t.p[0];
    Vec3 h = Cross(d, e2);
    float a = Dot(e1, h);
    if (std::fabs(a) < 1e-9f) return false;
    float f = 1 / a;
    Vec3 s = o - t.p[0];
    float u = f * Dot(s, h);
    if (u < 0 || u > 1) return false;
    Vec3 q = Cross(s, e1);
    float v = f * Dot(d, q);
    if (v < 0 || u + v > 1) return false;
    float tt = f * Dot(e2, q);
    return tt > 0.001f && tt < 0.999f;
}

TEST_F(BakedModels, HallFitsTheCameraPath) {
    // The eyes of the camera path in hall units (the hall is drawn at
    // (0, -150, -1000)), each with the place of the figure it films; from
    // each eye the figure's feet, waist and head must be in sight.
    const bake::models::FigurePlaces& at = bake::models::Places();
    auto hall = [](const Vec3& p) { return Vec3(2 * p.x, 2 * p.y, 100 + 2 * p.z); };
    const struct {
        Vec3 eye, figure;
    } shots[] = {
        {{0, 150, 1000}, hall(at.greeter)},     {{0, 150, 1000}, hall(at.rocket)},
        {{2, 151, 750}, hall(at.greeter)},      {{2, 151, 750}, hall(at.rocket)},
        {{2, 151, 750}, hall(at.stack)},        {{232, 319, 364}, hall(at.stack)},
        {{-394, 184, 387}, hall(at.stack)},
        {{-394, 184, 387}, hall(at.rig)},       {{-6, 546, 1050}, hall(at.floorMiddle)},
        {{-17, 179, 675}, hall(at.floorMiddle)},
    };
    std::vector<Tri> all;
    size_t triangles = 0;
    for (const char* name : kHall) {
        BinFile b;
        ASSERT_TRUE(ReadBin(Path(name), b));
        std::vector<Tri> tris = Triangles(b);
        triangles += tris.size();
        if (std::string(name) != "dansalan.bin") all.insert(all.end(), tris.begin(), tris.end());
    }
    for (const auto& shot : shots) {
        for (float height : {20.0f, 95.0f, 170.0f}) {
            Vec3 target = shot.figure + Vec3(0, height, 0);
            int blocked = 0;
            for (const Tri& t : all) blocked += Blocks(t, shot.eye, target);
            EXPECT_EQ(blocked, 0) << "eye " << shot.eye.x << "," << shot.eye.y << "," << shot.eye.z << " to "
                                  << target.x << "," << target.y << "," << target.z;
        }
    }
    const Vec3 eyes[] = {{0, 150, 1000}, {0, 150, 750}, {232, 319, 364}, {-394, 184, 387}, {-6, 546, 1050}, {-17, 179, 675}};
    for (const Vec3& eye : eyes) {
        // Nothing within 15 units of the eye (the near plane is at 10).
        for (const Tri& t : all) {
            Vec3 c = (t.p[0] + t.p[1] + t.p[2]) * (1.0f / 3);
            float r = std::max({Length(t.p[0] - c), Length(t.p[1] - c), Length(t.p[2] - c)});
            ASSERT_GT(Length(eye - c), std::min(r, 15.0f)) << eye.x << "," << eye.y << "," << eye.z;
        }
    }
    EXPECT_LE(triangles, 30000u);
    // The floor's top is y = 0 over x -500..500, z -500..1100.
    BinFile mekan;
    ASSERT_TRUE(ReadBin(Path("mekan.bin"), mekan));
    Box3 m = Bounds(Triangles(mekan));
    EXPECT_LE(m.lo.x, -500);
    EXPECT_GE(m.hi.x, 500);
    EXPECT_LE(m.lo.z, -500);
    EXPECT_GE(m.hi.z, 1100);
    BinFile floor;
    ASSERT_TRUE(ReadBin(Path("dansalan.bin"), floor));
    Box3 f = Bounds(Triangles(floor));
    EXPECT_NEAR(f.Centre().z, 100, 5);
    EXPECT_NEAR(f.Size().x, 320, 40);
    EXPECT_LT(f.hi.y, 8);
}

TEST_F(BakedModels, LogoKeepsToItsBudget) {
    BinFile b;
    ASSERT_TRUE(ReadBin(Path("logo.bin"), b));
    EXPECT_LE(Triangles(b).size(), 400u);
}

TEST_F(BakedModels, SameSourceSameBytes) {
    char tmpl[] = "/tmp/zelvane-models-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string again = tmpl;
    ASSERT_TRUE(BakeModels(again));
    const char* figures[] = {"anim/selamla.abin", "anim/roket.abin", "anim/wtf.abin", "anim/sallan.abin",
                             "anim/hiphop.abin", "anim/dans.abin", "anim/air.abin"};
    std::vector<std::string> names(std::begin(kModels), std::end(kModels));
    names.insert(names.end(), std::begin(figures), std::end(figures));
    for (const std::string& n : names) {
        std::vector<char> first = ReadBytes(Path(n));
        EXPECT_FALSE(first.empty()) << n;
        EXPECT_TRUE(first == ReadBytes(again + "/model/" + n)) << n;
    }
    RemoveTree(again);
}

// ---------------------------------------------------------------- figures

struct FigureWant {
    const char* name;
    int minFrames, loop;  // loop: n for a looped dance (n frames stored), 0 when played once
};
// The disco plays once through, from its cue to the shrug's: it stores every
// frame shown (ten a second, the one at the shrug's cue included) and one more.
constexpr int kDiscoShown = static_cast<int>((cue::kShrug - cue::kDisco) * 0.01f);
const FigureWant kFigures[] = {{"selamla.abin", 66, 0}, {"roket.abin", 50, 0}, {"wtf.abin", 17, 0},
                               {"sallan.abin", 0, 20},  {"hiphop.abin", 0, 40}, {"dans.abin", kDiscoShown + 2, 0},
                               {"air.abin", 0, 20}};

// The figures as the tool builds them (poses and the floor each stands on).
const std::vector<bake::models::Figure>& BuiltFigures() {
    static const std::vector<bake::models::Figure> figures = bake::models::BuildFigures();
    return figures;
}
const bake::models::Figure& BuiltFigure(const std::string& name) {
    for (const bake::models::Figure& f : BuiltFigures())
        if (f.name == name) return f;
    ADD_FAILURE() << "no figure " << name;
    return BuiltFigures().front();
}

TEST_F(BakedModels, FiguresHaveTheirFramesAndStandOnTheFloor) {
    for (const FigureWant& w : kFigures) {
        SCOPED_TRACE(w.name);
        AnimFile a;
        ASSERT_TRUE(ReadAbin(Path(std::string("anim/") + w.name), a));
        int frames = static_cast<int>(a.frames.size());
        if (w.loop) {
            // The show loops every stored frame count, so the loop lasts whole
            // beats (120 a minute, ten frames a second) only when it is a
            // multiple of 5; it shows frame n - 2 twice and never the last one,
            // which equals it.
            ASSERT_EQ(frames, w.loop);
            ASSERT_EQ(w.loop % 5, 0);
            std::vector<Tri> first = Triangles(a.frames[w.loop - 2]), last = Triangles(a.frames[w.loop - 1]);
            ASSERT_EQ(first.size(), last.size());
            float worst = 0;
            for (size_t i = 0; i < first.size(); ++i)
                for (int k = 0; k < 3; ++k) worst = std::max(worst, Length(first[i].p[k] - last[i].p[k]));
            EXPECT_LT(worst, 0.05f);
        } else {
            EXPECT_GE(frames, w.minFrames);
        }
        bool roket = std::string(w.name) == "roket.abin";
        const float floor = BuiltFigure(w.name).floor;
        for (int f = 0; f < frames; ++f) {
            std::vector<Tri> tris = Triangles(a.frames[f]);
            EXPECT_LE(tris.size(), 3000u);
            EXPECT_EQ(NormalsAgainstFaces(tris), 0) << "frame " << f;
            Box3 b = Bounds(tris);
            if (!roket || f < 4) {
                EXPECT_NEAR(b.lo.y, floor, 0.01f) << "frame " << f;
            }
            if (f == 0) {  // about 95 tall (more with an arm up; the disco pair a quarter larger), upright
                EXPECT_GT(b.Size().y, 88);
                EXPECT_LT(b.Size().y, 140);
                EXPECT_LT(b.Size().x, 0.8f * b.Size().y);
            }
        }
        // Every part of a figure is a closed surface.
        EXPECT_EQ(OpenEdges(Triangles(a.frames[0])), 0);
        EXPECT_GT(Volume(Triangles(a.frames[0])), 0);
    }
}

TEST_F(BakedModels, GreetingPairStandsSideBySideAndTheRocketLeavesTheView) {
    AnimFile sel, rok;
    ASSERT_TRUE(ReadAbin(Path("anim/selamla.abin"), sel));
    ASSERT_TRUE(ReadAbin(Path("anim/roket.abin"), rok));
    // Coming down (frame 0) and in every landed frame (the last 38 but one,
    // shown together) the greeter stands left of the middle and the rider
    // right of it, their legs and trunks apart (above the rocket lying under
    // the rider's feet): only the raised arms may reach across, over the gap.
    auto below = [](const std::vector<Tri>& tris, float top) {
        std::vector<Tri> kept;
        for (const Tri& t : tris) {
            const float y = std::min({t.p[0].y, t.p[1].y, t.p[2].y});
            if (y > top - 43 && std::max({t.p[0].y, t.p[1].y, t.p[2].y}) < top) kept.push_back(t);
        }
        return kept;
    };
    const int landed = 38;
    ASSERT_GT(static_cast<int>(sel.frames.size()), landed + 1);
    ASSERT_GT(static_cast<int>(rok.frames.size()), landed + 1);
    for (int k = -1; k < landed; ++k) {
        const size_t fs = k < 0 ? 0 : sel.frames.size() - 1 - landed + k;
        const size_t fr = k < 0 ? 0 : rok.frames.size() - 1 - landed + k;
        SCOPED_TRACE(k);
        const float floor = Bounds(Triangles(sel.frames[fs])).lo.y;
        Box3 s = Bounds(below(Triangles(sel.frames[fs]), floor + 55));
        Box3 r = Bounds(below(Triangles(rok.frames[fr]), floor + 55));
        EXPECT_LT(s.hi.x, r.lo.x);
        EXPECT_LT(0.5f * (s.lo.x + s.hi.x), 0);
        EXPECT_GT(0.5f * (r.lo.x + r.hi.x), 0);
    }
    // Playback clamps to frame F - 2; by 93000 ms (frame 10) the dancer, drawn
    // at scale 2 from y -150, is above the top of the view (about y 290).
    int last = std::min(10, static_cast<int>(rok.frames.size()) - 2);
    EXPECT_GT(-150 + 2 * Bounds(Triangles(rok.frames[last])).lo.y, 300);
}

// Closest distance between segments ab and cd (sampled finely enough for limbs).
float SegmentDistance(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    float best = 1e30f;
    for (int i = 0; i <= 20; ++i)
        for (int k = 0; k <= 20; ++k) best = std::min(best, Length(Lerp(a, b, i / 20.0f) - Lerp(c, d, k / 20.0f)));
    return best;
}

// Hands and elbows stay outside the trunk and head in every frame, the two
// forearms never cross through each other, nor a hand through a thigh.
TEST_F(BakedModels, NoLimbPassesThroughTheBody) {
    using bake::models::Xform;
    bake::models::FigureBuilder builder;
    const float forearms = 1.8f * bake::models::kForearmRadius;
    const float handToThigh = bake::models::kThighRadius + 0.5f * bake::models::kHandRadius;
    for (const bake::models::Figure& fig : BuiltFigures()) {
        for (size_t f = 0; f < fig.poses.size(); ++f) {
            bake::models::Joints j = builder.Pose2Joints(fig.poses[f]);
            const Xform* frames[3] = {&j.pelvisFrame, &j.spineFrame, &j.headFrame};
            for (int side = 0; side < 2; ++side)
                for (const Vec3& p : {j.hand[side], j.elbow[side]})
                    for (const bake::models::TrunkSolid& s : bake::models::TrunkSolids()) {
                        // Into the part's frame (rigid: the transpose inverts it).
                        const Xform& x = *frames[s.frame];
                        Vec3 d = p - x.t;
                        Vec3 local(x.m[0][0] * d.x + x.m[1][0] * d.y + x.m[2][0] * d.z,
                                   x.m[0][1] * d.x + x.m[1][1] * d.y + x.m[2][1] * d.z,
                                   x.m[0][2] * d.x + x.m[1][2] * d.y + x.m[2][2] * d.z);
                        Vec3 q = local - s.centre;
                        float e = (q.x * q.x) / (s.radii.x * s.radii.x) + (q.y * q.y) / (s.radii.y * s.radii.y) +
                                  (q.z * q.z) / (s.radii.z * s.radii.z);
                        EXPECT_GT(e, 1.0f) << fig.name << " frame " << f << " side " << side;
                    }
            EXPECT_GT(SegmentDistance(j.elbow[0], j.hand[0], j.elbow[1], j.hand[1]), forearms)
                << fig.name << " frame " << f;
            for (int side = 0; side < 2; ++side)
                for (int leg = 0; leg < 2; ++leg)
                    EXPECT_GT(SegmentDistance(j.hand[side], j.hand[side], j.hip[leg], j.knee[leg]), handToThigh)
                        << fig.name << " frame " << f << " hand " << side << " thigh " << leg;
        }
    }
}

TEST_F(BakedModels, DancesMoveOnTheBeat) {
    // Between frames half a beat apart the dancer visibly moves (a still
    // figure would be a fault in the poses).
    for (const char* name : {"sallan.abin", "hiphop.abin", "dans.abin", "air.abin"}) {
        AnimFile a;
        ASSERT_TRUE(ReadAbin(Path(std::string("anim/") + name), a));
        for (size_t f = 0; f + 3 < a.frames.size(); f += 5) {
            std::vector<Tri> p = Triangles(a.frames[f]), q = Triangles(a.frames[f + 2]);
            float most = 0;
            if (p.size() == q.size()) {
                for (size_t i = 0; i < p.size(); ++i) most = std::max(most, Length(p[i].p[0] - q[i].p[0]));
            } else {  // frames made for different cameras keep different faces: compare the joints
                bake::models::FigureBuilder builder;
                const bake::models::Figure& fig = BuiltFigure(name);
                const bake::models::Joints j = builder.Pose2Joints(fig.poses[f]), k = builder.Pose2Joints(fig.poses[f + 2]);
                for (int s = 0; s < 2; ++s)
                    most = std::max({most, Length(j.hand[s] - k.hand[s]), Length(j.ankle[s] - k.ankle[s])});
            }
            EXPECT_GT(most, 2.0f) << name << " frame " << f;
        }
    }
}

// The landed pair's first frame (88300 ms, with --smooth) is the landing's
// impact: against the pose they come down in (frame 0), the figure's outline
// seen from the front changes at least as much as it ever does over half a
// beat of the groove that follows; the knees give (it is lower), and it is
// lowest then, before it rises again on the next beat.
TEST_F(BakedModels, TheLandingHitsHarderThanABeat) {
    for (const char* name : {"selamla.abin", "roket.abin"}) {
        SCOPED_TRACE(name);
        AnimFile a;
        ASSERT_TRUE(ReadAbin(Path(std::string("anim/") + name), a));
        const int landed = static_cast<int>(a.frames.size()) - 1 - cue::kLandedFrames;
        auto outline = [&](int f) {
            Box3 b = Bounds(Triangles(a.frames[f]));
            return std::pair<float, float>(b.Size().x * b.Size().y, b.Size().y);
        };
        const auto [standArea, standHeight] = outline(0);
        const auto [impactArea, impactHeight] = outline(landed);
        float beat = 0;
        for (int f = landed + 5; f + 2 < landed + cue::kLandedFrames; ++f)
            beat = std::max(beat, std::fabs(outline(f + 2).first - outline(f).first));
        EXPECT_GE(std::fabs(impactArea - standArea), beat);
        EXPECT_LT(impactHeight, 0.85f * standHeight);
        EXPECT_GT(outline(landed + 2).second, impactHeight + 0.1f * standHeight);
    }
}

}  // namespace

// Ten poses a second read as motion only when each is a small step from the
// one before. The frames in the order the show plays them: the landed pair's
// own frames and then the greeting and the ride, each played-once figure to
// its last shown frame, each loop round from its held frame n - 2 to frame 0,
// and the two changes of dance that happen in a held shot at one place (sway
// to hip hop at 100 s, disco to the shrug at 131.5 s). Between any two of
// them no hand, elbow, foot, knee or the head moves more than a quarter of
// the figure's height (95) against the pelvis, nor the pelvis more than a
// tenth (the rocket's flight aside). Round the figure's shapes that is a
// swing of about 25 degrees of a whole arm.
TEST_F(BakedModels, PosesFlowFromFrameToFrame) {
    using bake::models::Joints;
    bake::models::FigureBuilder builder;
    struct Step {
        const char *from, *to;
        int a, b;
    };
    std::vector<Step> steps;
    auto run = [&](const char* name, int first, int last) {
        for (int f = first; f < last; ++f) steps.push_back({name, name, f, f + 1});
    };
    const int landed = cue::kLandedFrames;
    const int greeting = static_cast<int>(BuiltFigure("selamla.abin").poses.size()) - 1 - landed;
    const int ride = static_cast<int>(BuiltFigure("roket.abin").poses.size()) - 1 - landed;
    run("selamla.abin", greeting, greeting + landed - 1);
    steps.push_back({"selamla.abin", "selamla.abin", greeting + landed - 1, 0});
    run("selamla.abin", 0, static_cast<int>((cue::kSway - cue::kDanceBegins) * 0.01f));
    run("roket.abin", ride, ride + landed - 1);
    steps.push_back({"roket.abin", "roket.abin", ride + landed - 1, 0});
    run("roket.abin", 0, static_cast<int>((cue::kRocketLeaves - cue::kDanceBegins) * 0.01f));
    run("wtf.abin", 0, static_cast<int>((cue::kEndPicture - cue::kShrug) * 0.01f));
    for (const FigureWant& w : kFigures)
        if (w.loop) {
            run(w.name, 0, w.loop - 2);
            steps.push_back({w.name, w.name, w.loop - 2, 0});
        }
    auto looped = [](float t, float start, int n) { return static_cast<int>((t - start) * 0.01f) % n; };
    steps.push_back({"sallan.abin", "hiphop.abin", looped(cue::kHipHop, cue::kSway, 20), 0});
    run("dans.abin", 0, kDiscoShown);
    steps.push_back({"dans.abin", "wtf.abin", kDiscoShown, 0});
    for (const Step& s : steps) {
        const Joints a = builder.Pose2Joints(BuiltFigure(s.from).poses[s.a]);
        const Joints b = builder.Pose2Joints(BuiltFigure(s.to).poses[s.b]);
        // The limbs' ends and middles and the head, against the pelvis.
        auto tracked = [](const Joints& j) {
            return std::vector<Vec3>{j.head - j.pelvis,     j.hand[0] - j.pelvis,  j.hand[1] - j.pelvis,
                                     j.elbow[0] - j.pelvis, j.elbow[1] - j.pelvis, j.ankle[0] - j.pelvis,
                                     j.ankle[1] - j.pelvis, j.knee[0] - j.pelvis,  j.knee[1] - j.pelvis};
        };
        const std::vector<Vec3> then = tracked(a), now = tracked(b);
        float shape = 0;
        for (size_t k = 0; k < then.size(); ++k) shape = std::max(shape, Length(now[k] - then[k]));
        EXPECT_LE(shape, 23.0f) << s.from << " frame " << s.a << " to " << s.to << " frame " << s.b;
        const bool flight = std::string(s.from) == "roket.abin" && s.a >= 3 && s.a < ride;
        if (!flight) {
            EXPECT_LE(Length(b.pelvis - a.pelvis), 9.5f) << s.from << " frame " << s.a << " to " << s.b;
        }
    }
}
