// The intro and stage models: the emblem, the note, the platform, the
// loudspeaker, the monitor with its screen glass and base, the mirror ball and
// the question mark.
#include <cmath>

#include "models/models.h"
#include "common/files.h"
#include "timeline/content_files.h"

namespace bake {
namespace models {

namespace {

Mesh Finish(Mesh m, float crease) {
    SmoothNormals(m, crease);
    return m;
}

// Parallelogram bar from a to b, width w, as an outline.
std::vector<Vec2> Bar(Vec2 a, Vec2 b, float w) {
    Vec2 d = b - a;
    float l = std::sqrt(d.x * d.x + d.y * d.y);
    Vec2 p(-d.y / l * w / 2, d.x / l * w / 2);
    return {a - p, b - p, b + p, a + p};
}

// Slanted stripe: bottom edge from x0 to x1 at y0, top edge shifted by slant at y1.
std::vector<Vec2> Stripe(float x0, float x1, float y0, float y1, float slant) {
    return {{x0, y0}, {x1, y0}, {x1 + slant, y1}, {x0 + slant, y1}};
}

// The group's emblem: a squarish Q ring round a recessed plate, with its tail
// and two pairs of speed stripes, about 244 x 110 x 30, every edge bevelled
// (the logo wall sets copies 250 apart, so their tips never touch).
Model Logo() {
    Mesh m;
    std::vector<Vec2> outer = Superellipse(140, 110, 2.6f, 12);
    std::vector<Vec2> inner = Superellipse(90, 62, 2.6f, 12);
    m.Append(Finish(ExtrudeRing(outer, inner, -15, 15, 5), 35));
    // A recessed plate fills the ring, so a picture shows whole across the emblem.
    m.Append(Finish(Extrude(Superellipse(92, 64, 2.6f, 12), -8, 8, 0), 35));
    m.Append(Finish(Extrude(Bar({18, -12}, {70, -56}, 17), -18, 18, 5), 35));
    for (float s : {1.0f, -1.0f}) {
        std::vector<Vec2> a = Stripe(58, 112, 6, 30, 10), b = Stripe(56, 100, -30, -10, 8);
        for (auto* st : {&a, &b}) {
            for (Vec2& p : *st) p.x *= s;
            m.Append(Finish(Extrude(*st, -10, 10, 4), 35));
        }
    }
    ProjectBox(m, {0, 0, 0}, 260);
    // The emblem spins about the x axis (the tumbling model of the intro, the
    // end picture): its back comes round upside down, so the back carries the
    // picture turned the other way up and reads upright whenever it faces
    // the viewer.
    for (size_t f = 0; f < m.Triangles(); ++f) {
        Vertex* v = &m.v[3 * f];
        Vec3 n = Cross(v[1].p - v[0].p, v[2].p - v[0].p);
        if (n.z >= 0 || std::fabs(n.z) < std::fabs(n.x) || std::fabs(n.z) < std::fabs(n.y)) continue;
        for (int k = 0; k < 3; ++k) {
            v[k].u = v[k].p.x / 260 + 0.5f;
            v[k].v = -v[k].p.y / 260 + 0.5f;
        }
    }
    return {bake::FileName(content::kLogoModel), {m}};
}

// A chrome eighth note, 50 tall, base at the origin.
Model Nota() {
    Mesh head = Ellipsoid({0, 0, 0}, {8.5f, 6, 5.5f}, 16, 10);
    head.Transform(Xform::Translate({0, 6.2f, 0}) * Xform::RotZ(25));
    Mesh stem = Finish(Tube({{7.2f, 7.5f, 0}, {7.2f, 50, 0}}, 1.4f, 8), 60);
    // The flag: a bevelled swash from the top of the stem, curling down to a point.
    std::vector<Vec2> flagOutline = {{6.0f, 50},   {9.5f, 47.5f}, {14, 44},   {17.5f, 39.5f}, {19, 34},
                                     {18, 28.5f},  {15.5f, 25},   {16.6f, 30}, {16.4f, 34.5f}, {14.5f, 38.5f},
                                     {11, 41.5f},  {6.0f, 43.5f}};
    Mesh flag = Finish(Extrude(flagOutline, -1.8f, 1.8f, 0.9f), 50);
    Mesh m;
    m.Append(head);
    m.Append(stem);
    m.Append(flag);
    float lift = -m.Min().y;
    m.Transform(Xform::Translate({0, lift, 0}));
    // The stage draws the notes with the chrome picture (yansi) on their own
    // coordinates: they all look at the picture's bright horizon and its
    // lights, so the colour cycling tints a bright note, not a black one.
    ProjectPlanar(m, {0, 25, 0}, {1, 0, 0}, {0, 1, 0}, 50);
    for (Vertex& v : m.v) {
        v.u = 0.5f + (v.u - 0.5f) * 0.7f;
        v.v = 0.5f + (v.v - 0.5f) * 0.07f;
    }
    return {bake::FileName(content::kNoteModel), {m}};
}

// A round stage 3000 across and 250 thick, top face at y = 0, with a ring of
// lamps round its side.
Model Platform() {
    std::vector<Vec2> profile = {{0, 0},       {700, 0},     {1300, 0},    {1420, -8},   {1475, -35},
                                 {1500, -80},  {1500, -170}, {1480, -210}, {1420, -240}, {1300, -250},
                                 {0, -250}};
    Mesh disc = Finish(Lathe(profile, 48), 40);
    ProjectBox(disc, {0, -125, 0}, 3000);
    Mesh lamps;
    for (int i = 0; i < 16; ++i) {
        float a = 2 * kPi * (i + 0.5f) / 16;
        Mesh lamp = Ellipsoid({0, 0, 0}, {55, 38, 38}, 10, 7);
        lamp.Transform(Xform::Translate({1500 * std::sin(a), -125, 1500 * std::cos(a)}) *
                       Xform::RotY(a * 180 / kPi + 90));
        lamps.Append(lamp);
    }
    ProjectBox(lamps, {0, -125, 0}, 400);
    return {bake::FileName(content::kPlatformModel), {disc, lamps}};
}

// One loudspeaker driver facing +z, radius 235, its back in the plane z = 0.
Mesh Driver() {
    std::vector<Vec2> profile = {{0, 22},    {34, 18},   {55, 8},    {62, -20},  {120, -6},  {185, 10},
                                 {205, 20},  {220, 24},  {232, 14},  {236, 0},   {236, -38}, {0, -38}};
    Mesh m = Finish(Lathe(profile, 32), 40);
    m.Transform(Xform::Translate({0, 0, 38}) * Xform::RotX(90));
    Mesh ring = Finish(Torus(246, 14, 32, 8), 60);
    m.Append(ring);
    return m;
}

// A tall loudspeaker cabinet with two woofers and a tweeter, 1400 tall, base
// at the origin, front towards +z.
Model Hoparlor() {
    Mesh cabinet = Box({-350, 0, -300}, {350, 1400, 300}, 40);
    SmoothNormals(cabinet, 30);
    Mesh drivers;
    const struct {
        float y, scale;
    } slots[] = {{380, 1.0f}, {900, 1.0f}, {1230, 0.42f}};
    for (const auto& s : slots) {
        Mesh d = Driver();
        d.Transform(Xform::Translate({0, s.y, 300 - 2}) * Xform::Scale(s.scale, s.scale, s.scale));
        drivers.Append(d);
    }
    Mesh m;
    m.Append(cabinet);
    m.Append(drivers);
    ProjectBox(m, {0, 700, 0}, 1400);
    return {bake::FileName(content::kSpeakerModel), {m}};
}

// The monitor's screen opening and glass: the glass is a spherical cap of
// radius 200 whose rim lies at z = 30 and whose centre bulges to z = 34.
// The set sits high on a pole: the three monitors that fly at the viewer
// from y = -165 keep their whole set above the letterbox bar up to 25 s (the
// middle one fills the view then), and the stands fill the frame below them.
constexpr float kStandRise = 98;  // how far the set sits above a plain desk monitor
constexpr float kScreenW = 76, kScreenH = 57, kScreenY = 68 + kStandRise;
constexpr float kGlassR = 200, kGlassTop = 34;

// A CRT monitor about 90 wide on a pole 200 tall, the round base at the
// origin, screen towards +z.
Model Monitor() {
    Mesh m;
    Mesh foot = Lathe({{0, 6}, {20, 6}, {27, 3}, {28, 0}, {0, 0}}, 20);
    Mesh pole = Tube({{0, 5, -7}, {0, 36 + kStandRise, -7}}, 3.6f, 10);
    Mesh collar = Lathe({{0, 14}, {6.5f, 14}, {8, 10}, {8, 4}, {6.5f, 0}, {0, 0}}, 14);
    collar.Transform(Xform::Translate({0, 5, -7}));
    Mesh neck = Box({-6, 3.5f + kStandRise, -12}, {6, 34 + kStandRise, -2}, 1.5f);
    Mesh bezel = ExtrudeRing(RoundedRect(92, 72, 6, 2), RoundedRect(kScreenW, kScreenH, 4, 2), 22, 38, 2);
    bezel.Transform(Xform::Translate({0, kScreenY + 0.5f, 0}));
    Mesh housing = Box({-44, 31 + kStandRise, -38}, {44, 105 + kStandRise, 23}, 4);
    for (Vertex& v : housing.v) {  // taper towards the back like a tube
        float k = 0.62f + 0.38f * (v.p.z + 38) / 61.0f;
        v.p.x *= k;
        v.p.y = kScreenY + (v.p.y - kScreenY) * k;
    }
    Mesh tube = Box({-kScreenW / 2, kScreenY - kScreenH / 2, 16}, {kScreenW / 2, kScreenY + kScreenH / 2, 28});
    for (Mesh* part : {&foot, &pole, &collar, &neck, &bezel, &housing, &tube}) {
        SmoothNormals(*part, 30);
        m.Append(*part);
    }
    ProjectBox(m, {0, 52 + kStandRise, 0}, 100);
    return {bake::FileName(content::kMonitorModel), {m}};
}

// The monitor's screen glass: u 0..1 left to right, v 0..1 bottom to top.
Model Cam() {
    Mesh m = Grid(12, 9, [](float u, float v) {
        float x = (u - 0.5f) * kScreenW, y = (v - 0.5f) * kScreenH;
        float zc = kGlassTop - kGlassR;
        Vertex vx;
        vx.p = {x, y + kScreenY, zc + std::sqrt(kGlassR * kGlassR - x * x - y * y)};
        vx.n = Normalize(Vec3(x, y, vx.p.z - zc));
        return vx;
    });
    return {bake::FileName(content::kScreenModel), {m}};
}

// The base under the monitor trio (monitors at x -150, 0, 150), top at y = 0.
Model Yer() {
    Mesh top = Box({-215, -18, -42}, {215, 0, 42}, 5);
    Mesh plinth = Box({-200, -40, -34}, {200, -17, 34}, 4);
    Mesh m;
    for (Mesh* part : {&top, &plinth}) {
        SmoothNormals(*part, 30);
        m.Append(*part);
    }
    ProjectBox(m, {0, -20, 0}, 430);
    return {bake::FileName(content::kFloorModel), {m}};
}

// A faceted mirror ball 80 across, centred at the origin, on a short chain.
Model Salla() {
    const int stacks = 14, slices = 28;
    std::vector<Vec2> profile;
    for (int i = 0; i <= stacks; ++i) {
        float a = kPi * i / stacks;
        profile.push_back({40 * std::sin(a), 40 * std::cos(a)});
    }
    Mesh ball = Finish(Lathe(profile, slices), 0);  // flat mirror facets
    Mesh cap = Finish(Lathe({{0, 46}, {7, 46}, {9, 41}, {9, 37}, {0, 37}}, 12), 40);
    Mesh chain;
    for (int i = 0; i < 6; ++i) {
        Mesh link = Torus(4.2f, 1.3f, 12, 6);
        SmoothNormals(link, 70);
        link.Transform(Xform::Translate({0, 50.5f + 9.0f * i, 0}) * Xform::RotY(i % 2 ? 90.0f : 0.0f) *
                       Xform::Scale(1, 1.55f, 1));
        chain.Append(link);
    }
    Mesh m;
    m.Append(ball);
    m.Append(cap);
    m.Append(chain);
    ProjectBox(m, {0, 0, 0}, 100);
    return {bake::FileName(content::kSwayModel), {m}};
}

// A boombox, 240 wide and about 150 tall with its handle, centred: two big
// speakers, a cassette deck between them, buttons and a handle on top. It
// rocks over the colourful cover, sphere mapped with the second space
// picture and unlit, so every normal is bent up into that picture's gold
// lights (as the figures' armour is): faced squarely it would show the
// picture's dark sky.
Model Sor() {
    Mesh m;
    Mesh body = Box({-120, -58, -30}, {120, 52, 30}, 9);
    SmoothNormals(body, 30);
    m.Append(body);
    for (float x : {-68.0f, 68.0f}) {
        Mesh d = Driver();
        d.Transform(Xform::Translate({x, -6, 29}) * Xform::Scale(0.165f, 0.165f, 0.3f));
        m.Append(d);
    }
    Mesh deck = Box({-26, -34, 27}, {26, 14, 35}, 2.5f);
    SmoothNormals(deck, 30);
    m.Append(deck);
    Mesh window = Box({-18, -14, 33}, {18, 6, 38}, 1.5f);
    SmoothNormals(window, 30);
    m.Append(window);
    for (int i = 0; i < 5; ++i) {
        Mesh key = Box({-50.0f + 14.0f * i, 51, -6}, {-40.0f + 14.0f * i, 58, 8}, 1.5f);
        SmoothNormals(key, 30);
        m.Append(key);
    }
    std::vector<Vec3> handle;
    for (int i = 0; i <= 12; ++i) {
        float a = kPi * i / 12;
        handle.push_back({-88 * std::cos(a), 50 + 40 * std::sin(a), 0});
    }
    m.Append(Finish(Tube(handle, 6, 10), 60));
    m.Transform(Xform::Translate((m.Min() + m.Max()) * -0.5f));
    ApplyMaterial(m, Material::Armour);
    ProjectBox(m, {0, 0, 0}, 240);
    return {bake::FileName(content::kQuestionModel), {m}};
}

}  // namespace

std::vector<Model> BuildStageModels() {
    return {Logo(), Nota(), Platform(), Hoparlor(), Monitor(), Cam(), Yer(), Salla(), Sor()};
}

}  // namespace models
}  // namespace bake
