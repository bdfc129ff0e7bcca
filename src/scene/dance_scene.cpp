// DanceScene: logo wall, masked pictures, the hall and its flight, the
// dancing figures, the screen feedback and the end picture.
#include "scene/dance_scene.h"

#include <algorithm>
#include <cmath>

#include "assets/content_shelf.h"
#include "scene/camera_path.h"
#include "timeline/content_files.h"
#include "timeline/cues.h"
#include "window/canvas.h"
#include "window/texture_upload.h"

void DanceScene::Bind(ContentShelf& shelf) {
    shelf.Bind(content::kRobocop, &robocopTexture);
    shelf.Bind(content::kRobocopMask, &robocopMaskTexture);
    shelf.Bind(content::kTitle, &zoltTexture);
    shelf.Bind(content::kTitleMask, &zoltMaskTexture);
    shelf.Bind(content::kColumnPicture, &renksTexture);
    shelf.Bind(content::kTheEnd, &theEndTexture);

    shelf.Bind(content::kHallModel, &mekanModel);
    shelf.Bind(content::kDanceFloorModel, &dansalanModel);
    shelf.Bind(content::kPipeModel, &boruModel);
    shelf.Bind(content::kHallGlassModel, &danscamModel);
    shelf.Bind(content::kHallScreenModel, &ekranModel);

    static_assert(sizeof content::kFigures / sizeof content::kFigures[0] == kFigureCount, "one file a figure");
    for (int i = 0; i < kFigureCount; ++i) shelf.Bind(content::kFigures[i], &figures[i]);

    titleWindow.Set(cue::kTitlesShown);
    hallWindow.Set(cue::kHallShown);
    figureHeight = 0.0f;
    screenTexture = CreateRenderTexture();
    loopCount = 0;
    hallCamera.Reset();
}

namespace {

void AdditiveBlending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
}

// A picture cut out by its mask: the mask multiplies the frame, then the
// picture adds itself weighted by its own colour.
void DrawMaskedRect(GLuint mask, GLuint picture, float halfWidth, float halfHeight, float x, float y, float z) {
    glEnable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, mask);
    DrawRect(halfWidth, halfHeight, x, y, z, 0.0f, 0.0f, 0.0f, 0.0f);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, picture);
    DrawRect(halfWidth, halfHeight, x, y, z, 0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
}

// The full set of hall models at one placement, lit by the sphere-mapped
// space picture; the camera's glass glows additively.
void DrawHallModels(const DanceScene& scene, float beta, float x, float y, float z, float angle, bool withScreen) {
    scene.mekanModel.DrawTinted(beta, x, y, z, angle, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    scene.boruModel.DrawTinted(beta, x, y, z, angle, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    scene.dansalanModel.DrawTinted(beta, x, y, z, angle, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    if (withScreen) scene.ekranModel.Draw(x, y, z, angle, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    AdditiveBlending();
    scene.danscamModel.DrawTinted(beta, x, y, z, angle, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    glDisable(GL_BLEND);
}

constexpr float kFigureZ = -900.0f;
constexpr float kFloorY = -150.0f;

void PlayFigure(VertexAnimation& figure, int frame, float y) {
    figure.Play(frame, 0.0f, y, kFigureZ, 0.0f, 2.0f, 2.0f, 2.0f, 0.0f, 0.0f, 0.0f);
}

// The stretches of the choreography where a figure loops, each from its cue
// (after it) up to the next.
struct Loop {
    float after;
    float upTo;
    DanceScene::Figure figure;
};
constexpr Loop kLoops[] = {
    {cue::kSway, cue::kHipHop, DanceScene::kSallan},
    {cue::kHipHop, cue::kAir, DanceScene::kHiphop},
    {cue::kAir, cue::kDisco, DanceScene::kAir},
    {cue::kDisco, cue::kShrug, DanceScene::kDans},
};

const Loop* LoopAt(float t) {
    for (const Loop& loop : kLoops)
        if (t > loop.after && t <= loop.upTo) return &loop;
    return nullptr;
}

// The figures' frames since `start`, ten a second.
constexpr float kFramesPerMs = 1.0f / static_cast<float>(cue::kFigureFrameMs);
int FrameSince(float t, float start) { return static_cast<int>((t - start) * kFramesPerMs); }

}  // namespace

void DanceScene::Update(float t) {
    if (!hallWindow.Contains(t)) return;
    AimHallCamera(t);
    // The dance: from the figures' descent to the end picture.
    if (!(t > cue::kFiguresDescend && t <= cue::kEndPicture)) return;
    if (t <= cue::kDanceBegins) {
        // Coming down 600 units, landing at kFiguresLand.
        figureHeight = 600.0f - cue::kFiguresComeDown.Through(t, 600.0f);
        if (figureHeight <= 0.0f) figureHeight = 0.0f;
    } else if (const Loop* loop = LoopAt(t)) {
        // An animation without frames (its file missing or empty) cannot
        // loop: the count keeps its value.
        const int n = figures[loop->figure].frameCount;
        if (n > 0) loopCount = FrameSince(t, loop->after) / n;
    }
    // The frame ends with a copy for the next frame's screen.
    screenCopiedAt = t;
}

void DanceScene::AimHallCamera(float t) {
    // The camera rests looking down -z until the path takes over.
    if (t <= cue::kHallArrival) {
        hallCamera.yaw = 270.0f;
        hallCamera.pitch = 270.0f;
        hallCamera.position[0] = 0.0f;
        hallCamera.position[1] = 0.0f;
        hallCamera.position[2] = 0.0f;
    }
    if (t < cue::kHallArrival) {
        hallCamera.UpdateTarget();
    } else {
        if (smooth) {
            CameraPathBlendAt(t, hallCamera.position, hallCamera.target);
        } else {
            const CameraPathRecord& record = CameraPathRecordAt(t);
            for (int k = 0; k < 3; ++k) {
                hallCamera.position[k] = static_cast<float>(record.eye[k]);
                hallCamera.target[k] = static_cast<float>(record.target[k]);
            }
        }
    }
}

void DanceScene::Render(const Frame& frame) {
    const float t = frame.t;
    const MeshModel& logoModel = frame.shared.logoModel;
    const GLuint uzayTexture = frame.shared.spaceTexture;
    const GLuint uzay2Texture = frame.shared.space2Texture;
    const float alpha = t * 0.0016666667f;

    // 1. Base state.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    SetDiffuse(0.8f, 0.8f, 0.8f);

    // 2. The logo wall: eleven columns of nine logos, neighbouring columns
    // spinning opposite ways about x.
    if (t <= cue::kFiguresDescend) {
        glBindTexture(GL_TEXTURE_2D, uzay2Texture);
        SetSphereMap(1);
        const float spin = t * 0.04f;
        for (int i = 0; i <= 10; ++i) {
            const float x = -250.0f + 50.0f * static_cast<float>(i);
            const float angle = (i % 2 == 1) ? spin : -spin;
            for (int j = 0; j <= 8; ++j) {
                const float y = 180.0f - 50.0f * static_cast<float>(j);
                logoModel.Draw(x, y, -500.0f, angle, 0.2f, 0.2f, 0.2f, 1.0f, 0.0f, 0.0f);
            }
        }
        SetSphereMap(0);
    }

    // 3. The masked picture in a small viewport circling 50 pixels round the
    // corner, once every 3770 ms.
    if (titleWindow.Contains(t)) {
        glDisable(GL_LIGHTING);
        canvas::Viewport(static_cast<int>(50.0f * std::sin(alpha)), static_cast<int>(50.0f * std::cos(alpha)), 500,
                         600);
        glClear(GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        DrawMaskedRect(robocopMaskTexture, robocopTexture, 250.0f, 200.0f, -50.0f, 70.0f, -600.0f);
    }

    // 4. The space square behind everything.
    if (t <= cue::kFiguresDescend)
        DrawSpaceOverlay(uzay2Texture, 200.0f * std::sin(alpha) - 400.0f, 400.0f * std::cos(alpha));

    // 5. The hall.
    if (hallWindow.Contains(t)) DrawHallStretch(t, logoModel, uzayTexture, uzay2Texture);

    // 6. The title picture sliding right to left at 0.1 units per ms.
    if (titleWindow.Contains(t)) {
        glDisable(GL_LIGHTING);
        canvas::Viewport(550, 350, 350, 350);
        glClear(GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        DrawMaskedRect(zoltMaskTexture, zoltTexture, 220.0f, 200.0f, 600.0f - cue::kTitlesShown.Elapsed(t) * 0.1f,
                       100.0f, -700.0f);
    }
}

void DanceScene::DrawHallStretch(float t, const MeshModel& logoModel, GLuint uzayTexture, GLuint uzay2Texture) {
    const float alpha = t * 0.0016666667f;
    const float beta = t * 0.002f;

    FreshLayer(kLetterbox);
    hallCamera.Apply();

    glEnable(GL_LIGHTING);

    const float y0 = 25.0f * std::sin(beta) - 150.0f;
    if (t <= cue::kHallTurns) {
        // Entry: the hall slides in from x = 2000 to 0.
        SetSphereMap(1);
        glBindTexture(GL_TEXTURE_2D, uzayTexture);
        const float x = 2000.0f - cue::kHallSlides.Through(t, 2000.0f);
        mekanModel.DrawTinted(beta, x, y0, -1500.0f, 90.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        boruModel.DrawTinted(beta, x, y0, -1500.0f, 90.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        SetSphereMap(0);
    } else if (t <= cue::kHallApproach) {
        // Turn: from 90 to 0 degrees.
        glBindTexture(GL_TEXTURE_2D, uzayTexture);
        SetSphereMap(1);
        const float turn = 90.0f - cue::kHallTurning.Through(t, 90.0f);
        DrawHallModels(*this, beta, 0.0f, y0, -1500.0f, turn, true);
        SetSphereMap(0);
    } else if (t <= cue::kFiguresDescend) {
        // Approach: from z = -1500 to -900.
        glBindTexture(GL_TEXTURE_2D, uzayTexture);
        SetSphereMap(1);
        DrawHallModels(*this, beta, 0.0f, y0, cue::kHallComesCloser.Through(t, 600.0f) - 1500.0f, 0.0f, true);
        SetSphereMap(0);
    } else if (t <= cue::kEndPicture) {
        DrawDance(t, uzayTexture, uzay2Texture);
    }

    if (t >= cue::kEndPicture) DrawEndPicture(t, logoModel);

    // The closing square, over the whole hall.
    DrawSpaceOverlay(uzay2Texture, 200.0f * std::cos(alpha) - 400.0f, 400.0f * std::sin(alpha));
}

void DanceScene::DrawDance(float t, GLuint uzayTexture, GLuint uzay2Texture) {
    const float beta = t * 0.002f;

    // 1. The hall at rest.
    glBindTexture(GL_TEXTURE_2D, uzayTexture);
    SetSphereMap(1);
    DrawHallModels(*this, beta, 0.0f, kFloorY, -1000.0f, 0.0f, false);

    // 2. The figures, sphere-mapped with the second space picture.
    glBindTexture(GL_TEXTURE_2D, uzay2Texture);
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawChoreography(t);
    SetSphereMap(0);

    // 3. The square columns in front of the screen; then they flicker,
    // shown only when the whole milliseconds are not a multiple of 3.
    const bool flickerOn = static_cast<int>(t) % 3 != 0;
    if (t <= cue::kColumnsFlicker || (t <= cue::kDanceBegins && flickerOn)) {
        glBindTexture(GL_TEXTURE_2D, renksTexture);
        DrawColumnPair(t);
    }

    // 4. The screen, showing the copy taken at the end of the previous frame.
    glBindTexture(GL_TEXTURE_2D, screenTexture);
    glColor3f(1.0f, 1.0f, 1.0f);
    ekranModel.Draw(0.0f, kFloorY, -1000.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);

    // 5. The columns once more, in the screen's picture, until they flicker.
    if (t <= cue::kColumnsFlicker) DrawColumnPair(t);

    // 6. A grey copy of the middle of this frame, screen included, for the
    // next frame's screen: the picture within the picture.
    glBindTexture(GL_TEXTURE_2D, screenTexture);
    canvas::CopyToTexture(GL_LUMINANCE, 250, 150, 512, 512);
}

DanceScene::Priming DanceScene::PrimingFor(float t, int fps) const {
    Priming priming;
    // Before the hall's screen runs it is blank, as at the start.
    if (!(t > cue::kFiguresDescend)) {
        priming.clearScreen = screenCopiedAt >= 0.0f;
        return priming;
    }
    if (t > cue::kTimelineLength || fps <= 0) return priming;
    // The end picture shows the copy of the hall frame at its cue, the
    // last one a play-through draws on any whole frame rate; a copy taken
    // there already is the one.
    const bool end = t > cue::kEndPicture;
    if (end && screenCopiedAt == cue::kEndPicture) return priming;
    const float last = end ? cue::kEndPicture : t;
    // The frames a play-through at `fps` draws before `last` (whole ms, as
    // the clock reads them), oldest first; the end's own frame included.
    for (int j = kPrimingFrames; j >= (end ? 0 : 1); --j) {
        const int back = (j * 1000 + fps - 1) / fps;
        const float time = last - static_cast<float>(back);
        if (time <= cue::kFiguresDescend) {
            priming.clearScreen = true;
            continue;
        }
        priming.times[priming.count++] = time;
    }
    return priming;
}

void DanceScene::Jumped(float t, int fps, std::vector<float>* unseen) {
    const Priming priming = PrimingFor(t, fps);
    if (priming.clearScreen) ClearScreen();
    unseen->insert(unseen->end(), priming.times, priming.times + priming.count);
}

void DanceScene::ClearScreen() {
    ClearRenderTexture(screenTexture);
    screenCopiedAt = -1.0f;
}

void DanceScene::DrawChoreography(float t) {
    if (t <= cue::kDanceBegins) {
        // They stand on their frame 0 from the landing until the dance
        // begins. Smooth, they dance from the landing on (from its very
        // frame) on the frames stored last.
        for (Figure figure : {kSelamla, kRoket}) {
            if (smooth && t >= cue::kFiguresLand) {
                const int frame = figures[figure].frameCount - 1 - cue::kLandedFrames + FrameSince(t, cue::kFiguresLand);
                PlayAt(figure, frame, frame + 1, t, cue::kFiguresLand, figureHeight + kFloorY);
            } else {
                PlayFigure(figures[figure], 0, figureHeight + kFloorY);
            }
        }
    } else if (t <= cue::kSway) {
        const int frame = FrameSince(t, cue::kDanceBegins);
        PlayAt(kSelamla, frame, frame + 1, t, cue::kDanceBegins, kFloorY);
        if (t <= cue::kRocketLeaves) PlayAt(kRoket, frame, frame + 1, t, cue::kDanceBegins, kFloorY);
    } else if (const Loop* loop = LoopAt(t)) {
        PlayLooped(loop->figure, t, loop->after);
    } else {
        const int frame = FrameSince(t, cue::kShrug);
        PlayAt(kWtf, frame, frame + 1, t, cue::kShrug, kFloorY);
    }
}

void DanceScene::PlayAt(Figure figure, int frame, int next, float t, float start, float y) {
    VertexAnimation& animation = figures[figure];
    if (!smooth) {
        PlayFigure(animation, frame, y);
        return;
    }
    // The frames Play would show, and how far into this one the time is.
    const int last = animation.frameCount - 2;
    const int shown = std::max(0, std::min(frame, last));
    const int then = std::max(0, std::min(next, last));
    const float w = (t - start) * kFramesPerMs - static_cast<float>(FrameSince(t, start));
    animation.currentFrame = shown;
    if (last < 0) return;
    animation.DrawBlended(shown, then, w, 0.0f, y, kFigureZ, 0.0f, 2.0f, 2.0f, 2.0f, 0.0f, 0.0f, 0.0f);
}

// Frame after frame, starting over after the last one; loopCount (Update)
// counts the finished loops. An animation without frames (its file missing
// or empty) cannot loop: it is skipped.
void DanceScene::PlayLooped(Figure figure, float t, float loopStart) {
    VertexAnimation& animation = figures[figure];
    const int n = animation.frameCount;
    if (n <= 0) return;
    const float loopBegan = loopStart + static_cast<float>(cue::kFigureFrameMs * loopCount * n);
    const int frame = FrameSince(t, loopBegan);
    // The last frame of a loop moves on to the first of the next.
    PlayAt(figure, frame, frame + 1 < n ? frame + 1 : 0, t, loopBegan, kFloorY);
}

void DanceScene::DrawColumnPair(float t) {
    DrawHelixColumns(t, -20.0f, figureHeight - 125.0f, -910.0f);
    DrawHelixColumns(t, 15.0f, figureHeight - 125.0f, -910.0f);
}

void DanceScene::DrawHelixColumns(float t, float x, float y, float z) {
    AdditiveBlending();
    glDepthMask(GL_FALSE);

    // A yellow helix and a red one turning at 0.01 radians per ms, and a
    // straight red column, each 15 squares stacked 10 units apart and
    // shrinking upwards.
    for (int h = 0; h <= 14; ++h) {
        const float fh = static_cast<float>(h);
        glColor3f(1.0f, 1.0f, 0.0f);
        const float w = (t + 1000.0f * fh) * 0.01f;
        const float r = 6.0f - 0.2f * fh;
        DrawSquare(30.0f - 0.8f * fh, x + r * std::sin(w), y + 10.0f * fh, z + r * std::cos(w), 0.0f, 0.0f, 0.0f,
                   0.0f);
    }
    for (int h = 0; h <= 14; ++h) {
        const float fh = static_cast<float>(h);
        glColor3f(1.0f, 0.0f, 0.0f);
        const float w = (t + 1500.0f * fh) * 0.01f;
        const float r = 6.0f - 0.2f * fh;
        DrawSquare(30.0f - 0.8f * fh, x + r * std::cos(w), y + 10.0f * fh, z + r * std::sin(w), 90.0f, 0.0f, 1.0f,
                   0.0f);
    }
    for (int h = 0; h <= 14; ++h) {
        const float fh = static_cast<float>(h);
        glColor3f(1.0f, 0.0f, 0.0f);
        DrawSquare(30.0f - 0.8f * fh, x - 1.0f, y + 10.0f * fh, z, 145.0f, 0.0f, 1.0f, 0.0f);
    }

    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void DanceScene::DrawEndPicture(float t, const MeshModel& logoModel) {
    FreshLayer(kLetterbox);

    // The last grey copy, frozen over the letterboxed view, drawn in window
    // pixels with y running downwards.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, static_cast<double>(Canvas::kWidth), static_cast<double>(Canvas::kHeight), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    canvas::Viewport(0, 0, Canvas::kWidth, Canvas::kHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_DEPTH_TEST);
    DrawQuad(screenTexture, 0.0f, 100.0f, 1024.0f, 568.0f);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);

    // The logo, wearing the end picture, comes down and forward and rests at
    // (0, 25, -375) from its cue on, turning about x once every 5400 ms.
    FreshLayer(kLetterbox);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    const float u = cue::kLogoComesToRest.Through(t, 375.0f);
    float ze = u - 750.0f;
    if (ze > -375.0f) ze = -375.0f;
    float ye = 400.0f - u;
    if (ye < 25.0f) ye = 25.0f;
    glBindTexture(GL_TEXTURE_2D, theEndTexture);
    logoModel.Draw(0.0f, ye, ze, t * 0.06666667f, 0.8f, 0.8f, 0.8f, 1.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
}
