// StageScene: layers, the sway, the monitor trio, the square bursts and the
// screen composite.
#include "scene/stage_scene.h"

#include <cmath>

#include "assets/content_shelf.h"
#include "timeline/content_files.h"
#include "timeline/cues.h"
#include "window/canvas.h"
#include "window/texture_upload.h"

void StageScene::Bind(ContentShelf& shelf) {
    shelf.Bind(content::kPlatformModel, &platformModel);
    shelf.Bind(content::kSpeakerModel, &hoparlorModel);
    shelf.Bind(content::kMonitorModel, &monitorModel);
    shelf.Bind(content::kFloorModel, &yerModel);
    shelf.Bind(content::kScreenModel, &camModel);
    shelf.Bind(content::kSwayModel, &sallaModel);
    shelf.Bind(content::kQuestionModel, &sorModel);

    shelf.Bind(content::kPortraitCentre, &portraitCentre);
    shelf.Bind(content::kPortraitLeft, &portraitLeft);
    shelf.Bind(content::kPortraitRight, &portraitRight);
    shelf.Bind(content::kBurstTile, &maviTexture);
    shelf.Bind(content::kCover, &rengarenkTexture);
    shelf.Bind(content::kCredits, &creditTexture);

    firstWindow.Set(cue::kRedStage);
    secondWindow.Set(cue::kWhiteStage);
    screenCopyTexture = CreateRenderTexture();
}

namespace {

constexpr Viewport kCorner{0, 0, 512, 512};

// The two insets, lower left and upper right (the second runs past the
// window's right edge and is clipped there), and the quad in each that
// shows the corner's copy.
constexpr Viewport kInsets[2] = {{0, 100, 300, 300}, {768, 368, 300, 300}};
constexpr float kInsetQuadHalfWidth = 500.0f, kInsetQuadHalfHeight = 300.0f, kInsetQuadDepth = 800.0f;

void SetViewport(const Viewport& v) { canvas::Viewport(v.x, v.y, v.w, v.h); }

void Square(float halfSize, float x, float y, float z) { DrawSquare(halfSize, x, y, z, 0.0f, 0.0f, 0.0f, 0.0f); }

// The lit backdrop, sphere-mapped at z = -2000, and in front of it the
// square circling once every 3770 ms, added on with (source, GL_ONE).
// Blending stays on for whatever the layer adds next.
void DrawBackdrop(GLuint texture, float alpha, GLenum source) {
    SetSphereMap(1);
    glBindTexture(GL_TEXTURE_2D, texture);
    Square(2000.0f, -400.0f, 400.0f, -2000.0f);
    SetSphereMap(0);

    glEnable(GL_BLEND);
    glBlendFunc(source, GL_ONE);
    Square(2000.0f, 100.0f * std::sin(alpha) - 400.0f, 400.0f * std::cos(alpha), -1950.0f);
}

// How far below its place the rising platform is: it climbs 500 units as it
// rises and stays at 0 after.
float Rise(float t) {
    float rise = cue::kPlatformRises.Through(t, 500.0f) - 500.0f;
    if (rise >= 0.0f) rise = 0.0f;
    return rise;
}

}  // namespace

void StageScene::Update(float t) {
    if (firstWindow.Contains(t) && Rise(t) == 0.0f) platformBob = 25.0f * std::sin(t * 0.002f);
}

void StageScene::Jumped(float t, int /*fps*/, std::vector<float>* /*unseen*/) {
    // The platform's bob holds its last value while the platform rises.
    if (t < cue::kPlatformRises.end()) platformBob = 0.0f;
}

void StageScene::Render(const Frame& frame) {
    const float t = frame.t;
    const SharedAssets& shared = frame.shared;
    const bool throughScreens = t <= cue::kScreensEnd;
    const Viewport target = throughScreens ? kCorner : kLetterbox;

    glPushMatrix();
    Sway(t, target);  // 1-2
    if (firstWindow.Contains(t)) DrawRedStage(shared, t);  // 3
    if (secondWindow.Contains(t)) DrawWhiteStage(shared, t);  // 4
    if (secondWindow.Contains(t)) DrawCredits(t, throughScreens);  // 5
    DrawBackdropOverlay(shared, t, target);  // 6
    if (cue::kFirstBurst.Contains(t)) DrawSquareStream(maviTexture, t, cue::kFirstBurst.start);  // 7
    DrawSpinningModel(shared, t, target);  // 8
    if (cue::kCover.Contains(t)) DrawRockingModel(shared, t);  // 9
    if (cue::kLastBurst.Contains(t)) DrawSquareStream(maviTexture, t, cue::kLastBurst.start);  // 10
    glPopMatrix();  // 11
    if (throughScreens) DrawScreenComposite(shared, t);  // 12
}

// 1-2. The sway moves the two window layers only; later layers reload the
// identity.
void StageScene::Sway(float t, const Viewport& target) {
    SetViewport(target);
    if (cue::kStageSways.Contains(t)) {
        glTranslatef(0.0f, 0.0f, 50.0f * std::sin(t * 0.0014285714f));
        glRotatef(7.0f * std::sin(t * 0.00066666666f), 0.0f, 1.0f, 0.0f);
    }
}

// 3. Red-lit backdrop and the platform rising and tilting into place.
void StageScene::DrawRedStage(const SharedAssets& shared, float t) {
    const float alpha = t * 0.0016666667f;
    SetDiffuse(0.8f, 0.1f, 0.1f);
    DrawBackdrop(shared.backgroundTexture, alpha, GL_SRC_COLOR);
    glDisable(GL_BLEND);

    SetDiffuse(0.4f, 0.4f, 0.4f);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, shared.spaceTexture);

    // Climbs as it rises, turns from 90 to 0 degrees about x as it tilts,
    // and bobs once it has risen.
    float tilt = cue::kPlatformTilts.Through(t, 90.0f);
    if (tilt > 90.0f) tilt = 90.0f;
    platformModel.Draw(0.0f, platformBob + Rise(t) - 200.0f, -1000.0f, 90.0f - tilt, 0.16f, 0.2f, 0.16f, 1.0f,
                       0.0f, 0.0f);
}

// 4. The white-lit stage.
void StageScene::DrawWhiteStage(const SharedAssets& shared, float t) {
    const float alpha = t * 0.0016666667f;
    const float beta = t * 0.002f;
    const float gamma = t * 0.01f;
    SetDiffuse(0.8f, 0.8f, 0.8f);
    DrawBackdrop(shared.spaceTexture, alpha, GL_ONE);
    Square(2000.0f, 100.0f * std::cos(alpha) - 400.0f, 400.0f * std::sin(alpha), -1900.0f);
    glDisable(GL_BLEND);

    // The light flickers with tan: it jumps every 628 ms.
    const float light = 0.4f * std::tan(t * 0.005f) + 0.55f;
    SetDiffuse(light, light, light);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);

    // The speaker pumps with tan as well, held to 0.13 .. 0.17.
    float s = 0.16f - 0.005f * std::tan(gamma);
    if (s >= 0.17f) s = 0.17f;
    if (s <= 0.13f) s = 0.13f;
    glBindTexture(GL_TEXTURE_2D, shared.reflectionTexture);
    hoparlorModel.DrawTinted(gamma, 0.0f, 25.0f * std::sin(beta) - 250.0f, 25.0f * std::cos(beta) - 1000.0f,
                             0.0f, s, s, s, 0.0f, 0.0f, 0.0f);

    // Eighteen monitors on a widening spiral, all breathing in height.
    const float h = 0.5f * std::sin(gamma) + 1.4f;
    for (int k = 0; k < 18; ++k) {
        const float r = 80.0f + 10.0f * static_cast<float>(k);
        const float d = 500.0f * static_cast<float>(k);
        const float q = (t * 0.1f + d) * 0.002f;
        monitorModel.Draw(r * std::cos(q), 10.0f * std::cos(alpha) - 250.0f, r * std::sin(q) - 1000.0f,
                          (t + d) * 0.09090909f, 1.2f, h, 1.2f, 0.0f, 1.0f, 0.0f);
    }

    // Six notes circling at radius 150.
    for (int k = 0; k < 6; ++k) {
        const float m = t + 1500.0f * static_cast<float>(k);
        const float p = m * 0.00066666666f;
        shared.noteModel.DrawTinted(gamma, 150.0f * std::cos(p), 30.0f * std::cos(alpha), 150.0f * std::sin(p) - 700.0f,
                             m * 0.09090909f, 1.2f, h, 1.2f, 0.0f, 1.0f, 0.0f);
    }

    DrawMonitorTrio(0.0f, 20.0f * std::cos(t * 0.00016666666f) - 250.0f, -650.0f,
                    50.0f * std::sin(t * 0.00125f), 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, shared.spaceTexture);

    glBindTexture(GL_TEXTURE_2D, shared.spaceTexture);
    platformModel.DrawTinted(gamma, 0.0f, -250.0f, 25.0f * std::cos(beta) - 1000.0f, 0.0f, 0.16f, 0.2f, 0.16f,
                             0.0f, 0.0f, 0.0f);
}

// 5. The credits strip scrolls right to left along the bottom, 0.1 units per ms.
void StageScene::DrawCredits(float t, bool throughScreens) {
    glDisable(GL_LIGHTING);
    if (throughScreens)
        canvas::Viewport(0, 0, 512, 100);
    else
        canvas::Viewport(0, 100, 1024, 150);
    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, creditTexture);
    DrawRect(700.0f, 200.0f, 1400.0f - cue::kWhiteStage.Elapsed(t) * 0.1f, -100.0f, -700.0f, 0.0f, 0.0f, 0.0f,
             0.0f);
}

// 6. Backdrop overlay: the second space picture added on, then the
// colourful square, which covers the picture from the cover's cue to the
// burst's and tints it otherwise.
void StageScene::DrawBackdropOverlay(const SharedAssets& shared, float t, const Viewport& target) {
    const float alpha = t * 0.0016666667f;
    FreshLayer(target);
    SetDiffuse(0.8f, 0.8f, 0.8f);
    glBindTexture(GL_TEXTURE_2D, shared.space2Texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    Square(2000.0f, 100.0f * std::sin(alpha) - 400.0f, 400.0f * std::cos(alpha), -1950.0f);
    if (cue::kCover.Contains(t))
        glBlendFunc(GL_ONE, GL_ZERO);
    else
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, rengarenkTexture);
    Square(2000.0f, 100.0f * std::cos(alpha) - 400.0f, 400.0f * std::sin(alpha), -1900.0f);
    glDisable(GL_BLEND);
}

// 8. The spinning model and its additive glow.
void StageScene::DrawSpinningModel(const SharedAssets& shared, float t, const Viewport& target) {
    const float beta = t * 0.002f;
    FreshLayer(target);
    SetSphereMap(1);
    glBindTexture(GL_TEXTURE_2D, shared.spaceTexture);
    const float spinY = 25.0f * std::sin(beta) + 225.0f;
    sallaModel.Draw(0.0f, spinY, -700.0f, t * 0.125f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, shared.reflectionTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    sallaModel.Draw(0.0f, spinY, -700.0f, t * 0.125f, 1.05f, 1.05f, 1.05f, 0.0f, 1.0f, 0.0f);
    glDisable(GL_BLEND);
    SetSphereMap(0);
}

// 9. The second model rocks over the covered picture.
void StageScene::DrawRockingModel(const SharedAssets& shared, float t) {
    const float gamma = t * 0.01f;
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, shared.space2Texture);
    SetSphereMap(1);
    sorModel.Draw(0.0f, -60.0f, 10.0f * std::tan(gamma) - 800.0f, 50.0f * std::sin(t * 0.00125f), 1.0f, 1.0f,
                  1.0f, 0.0f, 0.0f, 1.0f);
    SetSphereMap(0);
    glEnable(GL_LIGHTING);
}

// 12. Screen composite: the corner picture goes into a texture, the window
// is cleared (corner included) and the picture comes back on three
// monitors approaching at 0.04 units per ms and on two insets.
void StageScene::DrawScreenComposite(const SharedAssets& shared, float t) {
    const float alpha = t * 0.0016666667f;
    glBindTexture(GL_TEXTURE_2D, screenCopyTexture);
    canvas::CopyToTexture(GL_RGB, 0, 0, 512, 512);

    SetViewport(kLetterbox);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    SetDiffuse(0.8f, 0.8f, 0.8f);

    FreshLayer(kLetterbox);
    float z0 = (t - cue::kStageStart) * 0.04f - 400.0f;
    if (z0 > 100.0f) z0 = 100.0f;
    const float spin = 50.0f * std::sin(t * 0.00125f);
    const float slots[3] = {0.0f, -150.0f, 150.0f};
    for (float x : slots) {
        SetSphereMap(1);
        glBindTexture(GL_TEXTURE_2D, shared.spaceTexture);
        monitorModel.Draw(x, -165.0f, z0 - 150.0f, spin, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        SetSphereMap(0);
        glBindTexture(GL_TEXTURE_2D, screenCopyTexture);
        camModel.Draw(x, -165.0f, z0 - 150.0f, spin, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    for (const Viewport& inset : kInsets) {
        FreshLayer(inset);
        glBindTexture(GL_TEXTURE_2D, screenCopyTexture);
        DrawRect(kInsetQuadHalfWidth, kInsetQuadHalfHeight, 0.0f, 0.0f, -kInsetQuadDepth, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (insetsFramed)
        for (const Viewport& inset : kInsets) DrawInsetFrame(inset);

    glEnable(GL_DEPTH_TEST);
    DrawSpaceOverlay(shared.space2Texture, 100.0f * std::sin(alpha) - 400.0f, 400.0f * std::cos(alpha));
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

namespace {

// Where an inset's picture lies, in canvas pixels. Under the 45-degree
// projection (tan 22.5 degrees = 0.41421356) the copy's quad covers 0.905 of
// the inset's height; it is wider than the inset at the window's 4:3, so it
// fills the inset from side to side.
struct PixelRect {
    float left, bottom, right, top;
};
PixelRect InsetPicture(const Viewport& inset) {
    const float share = kInsetQuadHalfHeight / (kInsetQuadDepth * 0.41421356f);
    const float middle = static_cast<float>(inset.y) + 0.5f * static_cast<float>(inset.h);
    const float half = 0.5f * static_cast<float>(inset.h) * share;
    return {static_cast<float>(inset.x), middle - half, static_cast<float>(inset.x + inset.w), middle + half};
}

// A ring between an outer and an inner rectangle, its top edge in one colour
// and its bottom edge in another; the sides shade from one to the other.
void Ring(const PixelRect& outer, const PixelRect& inner, const float top[3], const float bottom[3]) {
    auto at = [&](float x, float y) {
        const float k = (y - outer.bottom) / (outer.top - outer.bottom);
        glColor3f(bottom[0] + k * (top[0] - bottom[0]), bottom[1] + k * (top[1] - bottom[1]),
                  bottom[2] + k * (top[2] - bottom[2]));
        glVertex3f(x, y, 0.0f);
    };
    const PixelRect& o = outer;
    const PixelRect& i = inner;
    const float quads[4][4][2] = {
        {{o.left, o.top}, {o.right, o.top}, {i.right, i.top}, {i.left, i.top}},              // top
        {{i.left, i.bottom}, {i.right, i.bottom}, {o.right, o.bottom}, {o.left, o.bottom}},  // bottom
        {{o.left, o.bottom}, {i.left, i.bottom}, {i.left, i.top}, {o.left, o.top}},          // left
        {{i.right, i.bottom}, {o.right, o.bottom}, {o.right, o.top}, {i.right, i.top}},      // right
    };
    glBegin(GL_QUADS);
    for (const auto& quad : quads)
        for (const auto& corner : quad) at(corner[0], corner[1]);
    glEnd();
}

PixelRect Grown(const PixelRect& r, float by) { return {r.left - by, r.bottom - by, r.right + by, r.top + by}; }

}  // namespace

// --framed-insets: a dark edge 4 pixels wide round the inset's picture and,
// just inside it, a line 3 pixels wide glowing cyan along the top and
// magenta along the bottom, as on the title card, set off from the picture
// by one dark pixel. Drawn flat in canvas pixels, before the overlay that
// glows over the whole view.
void StageScene::DrawInsetFrame(const Viewport& inset) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, Canvas::kWidth, 0.0, Canvas::kHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    canvas::Viewport(0, 0, Canvas::kWidth, Canvas::kHeight);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);

    const PixelRect picture = InsetPicture(inset);
    const float dark[3] = {0.02f, 0.02f, 0.05f};
    const float cyan[3] = {0.2f, 0.9f, 1.0f};
    const float magenta[3] = {1.0f, 0.2f, 0.8f};
    Ring(Grown(picture, 4.0f), picture, dark, dark);
    Ring(picture, Grown(picture, -3.0f), cyan, magenta);
    Ring(Grown(picture, -3.0f), Grown(picture, -4.0f), dark, dark);

    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void StageScene::DrawMonitorTrio(float x, float y, float z, float angle, float sx, float sy, float sz, float ax,
                                 float ay, float az, GLuint environmentTexture) {
    const float offsets[3] = {0.0f, -150.0f, 150.0f};
    const GLuint portraits[3] = {portraitCentre, portraitLeft, portraitRight};
    for (int slot = 0; slot < 3; ++slot) {
        glBindTexture(GL_TEXTURE_2D, portraits[slot]);
        camModel.Draw(x + offsets[slot], y, z, angle, sx, sy, sz, ax, ay, az);
        SetSphereMap(1);
        glBindTexture(GL_TEXTURE_2D, environmentTexture);
        monitorModel.Draw(x + offsets[slot], y, z, angle, sx, sy, sz, ax, ay, az);
        SetSphereMap(0);
    }
    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, rengarenkTexture);
    yerModel.Draw(x, y, z, 0.0f, sx, sy, sz, 0.0f, 0.0f, 0.0f);
}

void StageScene::DrawSquareStream(GLuint texture, float t, float startTime) {
    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    canvas::LineWidth(1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);

    // One more square every 5 ms, each flying at 0.2 units per ms.
    const float e = (t - startTime) * 0.2f;
    DrawSquareStreams(t, static_cast<int>(e), e, FlownAdded::Last);

    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}
