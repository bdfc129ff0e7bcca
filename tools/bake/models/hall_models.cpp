// The hall of the dance: room, dance floor, truss, light panels and screen.
// Hall units: floor at y = 0 from x -500 to 500 and z -500 to 1100, the back
// wall at z = -500, the dance floor centred at (0, 0, 100), the screen behind
// it. The camera flies inside (x within +-400, y 30 .. 550, z 360 .. 1050), so
// everything above the floor stays clear of those eyes.
#include <cmath>

#include "models/models.h"
#include "common/files.h"
#include "timeline/content_files.h"

namespace bake {
namespace models {

namespace {

constexpr float kScreenZ = -148;  // the screen's face
constexpr float kBackWallTop = 600;
constexpr float kTrussX = 265, kTrussBackZ = -105, kTrussFrontZ = 335, kTrussTop = 425;

void Add(Mesh& to, Mesh part, float crease) {
    SmoothNormals(part, crease);
    to.Append(part);
}

Mesh Column(float height, float r) {
    return Lathe({{0, height}, {r + 9, height}, {r + 9, height - 12}, {r + 2, height - 18}, {r, height - 26},
                  {r, 26}, {r + 2, 18}, {r + 9, 12}, {r + 9, 0}, {0, 0}},
                 14);
}

Model Mekan() {
    Mesh m;
    // Floor: a slab under a grid of 100-unit tiles whose tops form y = 0.
    Add(m, Box({-520, -40, -540}, {520, -4, 1100}), 30);
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 16; ++k) {
            float x0 = -500 + 100.0f * i, z0 = -500 + 100.0f * k;
            Add(m, Box({x0 + 2, -6, z0 + 2}, {x0 + 98, 0, z0 + 98}), 30);
        }
    // Back wall and side walls with their cornices; open at the front and top.
    Add(m, Box({-540, -4, -560}, {540, kBackWallTop, -500}), 30);
    Add(m, Box({-555, kBackWallTop, -575}, {555, kBackWallTop + 22, -485}, 4), 30);
    for (float s : {-1.0f, 1.0f}) {
        float x0 = s > 0 ? 500 : -540, x1 = s > 0 ? 540 : -500;
        Add(m, Box({x0, -4, -500}, {x1, 400, 1100}), 30);
        float c0 = s > 0 ? 488 : -555, c1 = s > 0 ? 555 : -488;
        Add(m, Box({c0, 400, -500}, {c1, 420, 1110}, 4), 30);
    }
    // Columns along the back wall and the side walls.
    for (float x : {-470.0f, -340.0f, 340.0f, 470.0f}) {
        Mesh c = Column(kBackWallTop, 20);
        c.Transform(Xform::Translate({x, 0, -478}));
        Add(m, c, 40);
    }
    for (float s : {-1.0f, 1.0f})
        for (float z : {-300.0f, 20.0f, 340.0f, 660.0f, 980.0f}) {
            Mesh c = Column(400, 18);
            c.Transform(Xform::Translate({s * 478, 0, z}));
            Add(m, c, 40);
        }
    // The screen's frame, back panel and legs.
    Mesh frame = ExtrudeRing(RoundedRect(444, 344, 10, 2), RoundedRect(402, 302, 2, 2), -12, 10, 3);
    frame.Transform(Xform::Translate({0, 230, kScreenZ}));
    Add(m, frame, 30);
    Add(m, Box({-212, 74, kScreenZ - 16}, {212, 386, kScreenZ - 2}), 30);
    for (float s : {-1.0f, 1.0f}) Add(m, Box({s * 190 - 14, -4, kScreenZ - 22}, {s * 190 + 14, 60, kScreenZ + 4}, 3), 30);
    // Two speaker stacks flanking the screen, each two cabinets with a big
    // cone and a horn; the sway and hip hop dancer dances on the left one.
    for (float s : {-1.0f, 1.0f}) {
        const float cx = s * kStackX, back = kStackZ - kStackDepth / 2, front = kStackZ + kStackDepth / 2;
        for (int c = 0; c < 2; ++c) {
            const float y0 = c * kStackTop / 2, y1 = y0 + kStackTop / 2;
            Add(m, Box({cx - kStackWidth / 2, y0, back}, {cx + kStackWidth / 2, y1 - 1, front}, 3), 30);
            // The cone: a shallow dish with a dust cap, proud of the front.
            Mesh cone = Lathe({{0, 6}, {7, 5.5f}, {9, 3}, {24, 5}, {27, 2}, {27, 0}, {0, 0}}, 20);
            cone.Transform(Xform::Translate({cx - 10 * s, y0 + 33, front}) * Xform::RotX(90));
            Add(m, cone, 40);
            Mesh horn = Box({cx + 22 * s - 11, y0 + 14, front}, {cx + 22 * s + 11, y0 + 56, front + 4}, 1.5f);
            Add(m, horn, 30);
        }
    }
    ProjectBox(m, {0, 0, 300}, 800);
    return {bake::FileName(content::kHallModel), {m}};
}

Model Dansalan() {
    Mesh m;
    Add(m, Lathe({{0, 0.6f}, {150, 0.6f}, {150, -2}, {0, -2}}, 40), 40);
    Add(m, Lathe({{150, 3}, {156, 5.5f}, {163, 3}, {164, -2}, {149, -2}, {149, 3}, {150, 3}}, 40), 50);
    for (int i = -8; i < 8; ++i)
        for (int k = -8; k < 8; ++k) {
            float x0 = 18.0f * i, z0 = 18.0f * k;
            float cx = x0 + 9, cz = z0 + 9;
            if (std::sqrt(cx * cx + cz * cz) + 12.7f > 148) continue;
            Add(m, Box({x0 + 1, 0, z0 + 1}, {x0 + 17, 1.2f, z0 + 17}), 30);
        }
    m.Transform(Xform::Translate({0, 0, 100}));
    ProjectBox(m, {0, 0, 100}, 300);
    return {bake::FileName(content::kDanceFloorModel), {m}};
}

// A triangular truss member from a to b: three chords and zigzag braces.
void Truss(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& upHint) {
    Vec3 axis = Normalize(b - a);
    Vec3 side = Normalize(Cross(axis, upHint));
    Vec3 up = Cross(side, axis);
    const float r = 14;
    Vec3 off[3];
    for (int k = 0; k < 3; ++k) {
        float ang = Radians(90.0f + 120.0f * k);
        off[k] = (up * std::sin(ang) + side * std::cos(ang)) * r;
    }
    for (int k = 0; k < 3; ++k) Add(m, Tube({a + off[k], b + off[k]}, 2.6f, 6), 60);
    float len = Length(b - a);
    int steps = static_cast<int>(len / 42);
    for (int k = 0; k < 3; ++k) {
        const Vec3 &o0 = off[k], &o1 = off[(k + 1) % 3];
        for (int s = 0; s < steps; ++s) {
            Vec3 p0 = a + axis * (len * s / steps) + (s % 2 ? o1 : o0);
            Vec3 p1 = a + axis * (len * (s + 1) / steps) + (s % 2 ? o0 : o1);
            Add(m, Tube({p0, p1}, 1.4f, 4), 50);
        }
    }
}

Model Boru() {
    Mesh m;
    const float xs[2] = {-kTrussX, kTrussX}, zs[2] = {kTrussBackZ, kTrussFrontZ};
    for (float x : xs)
        for (float z : zs) {
            Truss(m, {x, 0, z}, {x, kTrussTop + 16, z}, {0, 0, 1});
            Add(m, Box({x - 26, 0, z - 26}, {x + 26, 6, z + 26}, 2), 30);
        }
    for (float z : zs) Truss(m, {-kTrussX - 16, kTrussTop, z}, {kTrussX + 16, kTrussTop, z}, {0, 1, 0});
    for (float x : xs) Truss(m, {x, kTrussTop, kTrussBackZ - 16}, {x, kTrussTop, kTrussFrontZ + 16}, {0, 1, 0});
    // A small platform on the back beam: the guitarist's stage up in the rig.
    Add(m, Box({-42, kTrussTop + 12, kTrussBackZ - 20}, {42, 2 * kRigTop, kTrussBackZ + 20}, 2), 30);
    // Spotlights hanging under the front beam, aimed at the dance floor.
    for (float x : {-195.0f, -65.0f, 65.0f, 195.0f}) {
        Mesh can = Lathe({{0, 0}, {9, 0}, {12, -6}, {15, -34}, {13, -36}, {0, -36}}, 12);
        Vec3 at(x, kTrussTop - 18, kTrussFrontZ);
        Vec3 aim = Normalize(Vec3(x * 0.3f, 0, 100) - at);
        can.Transform(Xform::Translate(at) * Xform::AlignY(-aim));
        Add(m, can, 40);
    }
    ProjectBox(m, {0, 200, 100}, 600);
    return {bake::FileName(content::kPipeModel), {m}};
}

Model Danscam() {
    Mesh m;
    // Glass light panels on the side walls, between the columns.
    for (float s : {-1.0f, 1.0f})
        for (float z : {-140.0f, 180.0f, 500.0f, 820.0f}) Add(m, Box({s > 0 ? 492.0f : -500.0f, 90, z - 95}, {s > 0 ? 500.0f : -492.0f, 340, z + 95}, 2), 30);
    // Tall light panels on the back wall on both sides of the screen.
    for (float s : {-1.0f, 1.0f}) {
        Add(m, Box({s * 275 - 34, 40, -499}, {s * 275 + 34, 560, -493}, 2), 30);
        Add(m, Box({s * 405 - 44, 40, -499}, {s * 405 + 44, 560, -493}, 2), 30);
    }
    // Glowing blocks round the dance floor.
    for (int i = 0; i < 16; ++i) {
        float a = 2 * kPi * (i + 0.5f) / 16;
        Mesh b = Box({-9, 0, -4}, {9, 7, 4}, 1.5f);
        b.Transform(Xform::Translate({176 * std::sin(a), 0, 100 + 176 * std::cos(a)}) * Xform::RotY(a * 180 / kPi));
        Add(m, b, 30);
    }
    ProjectBox(m, {0, 200, 0}, 400);
    return {bake::FileName(content::kHallGlassModel), {m}};
}

// The big screen: 400 x 300 facing +z, lower edge at y = 80, texture upright.
Model Ekran() {
    Mesh m = Grid(8, 6, [](float u, float v) {
        Vertex vx;
        vx.p = {-200 + 400 * u, 80 + 300 * v, kScreenZ};
        vx.n = {0, 0, 1};
        return vx;
    });
    return {bake::FileName(content::kHallScreenModel), {m}};
}

}  // namespace

std::vector<Model> BuildHallModels() { return {Mekan(), Dansalan(), Boru(), Danscam(), Ekran()}; }

bool ModelIsClosed(const std::string& name) {
    return name != bake::FileName(content::kScreenModel) && name != bake::FileName(content::kHallScreenModel);
}

}  // namespace models
}  // namespace bake
