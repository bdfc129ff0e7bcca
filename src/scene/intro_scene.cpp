// IntroScene: background, gliding logo, tumbling model, particle streams and
// the circling overlay, drawn in that order every frame.
#include "scene/intro_scene.h"

#include <cmath>

#include "assets/content_shelf.h"
#include "timeline/content_files.h"
#include "timeline/cues.h"
#include "window/canvas.h"

void IntroScene::Bind(ContentShelf& shelf) {
    logoWindow.Set(cue::kLogoGlides);
    modelWindow.Set(cue::kModelFlies);
    particleWindow.Set(cue::kParticles);

    shelf.Bind(content::kParticle, &particleTexture);
    shelf.Bind(content::kLogoPicture, &logoTexture);
    shelf.Bind(content::kSkin, &skinTexture);
}

namespace {

// The model flies 0.1 units a ms; when it moves on at its step it is where
// 4000 ms of that flight put it, (0, 0, -350).
constexpr float kFlownBeforeStep = 4000.0f;

// The state every foreground block starts from: textured, filled on both
// faces, thin lines, the given colour.
void BeginBlock(bool depthTest, float grey) {
    glPushMatrix();
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor3f(grey, grey, grey);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    canvas::LineWidth(1.0f);
}

}  // namespace

void IntroScene::Update(float t) {
    // One more particle every 5 ms.
    if (particleWindow.Contains(t)) liveParticles = particleWindow.StepIndex(t, 5);
}

void IntroScene::Render(const Frame& frame) {
    const float t = frame.t;
    // 1. Background: lit, depth-tested, in the current colour.
    SetDiffuse(0.8f, 0.8f, 0.8f);
    glBindTexture(GL_TEXTURE_2D, frame.shared.backgroundTexture);
    DrawSquare(2000.0f, 0.0f, 0.0f, -2000.0f, 0.0f, 0.0f, 0.0f, 0.0f);

    // 2. The logo pair glides toward the viewer and down, added onto the picture.
    if (logoWindow.Contains(t)) {
        BeginBlock(false, 0.8f);
        glBindTexture(GL_TEXTURE_2D, logoTexture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        const float y = 300.0f - 0.1f * t;
        const float z = 0.1f * t - 750.0f;
        DrawSquare(40.0f, 0.0f, y, z, 0.0f, 1.0f, 0.0f, 0.0f);
        DrawSquare(41.0f, 0.0f, y, z, 0.0f, 1.0f, 0.0f, 0.0f);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glPopMatrix();
    }

    // 3. The logo model tumbles about x (a turn every 5400 ms), flies in and
    // down to rest at (0, 25, -375), and from its step moves on from
    // (0, 0, -350).
    if (modelWindow.Contains(t)) {
        BeginBlock(true, 0.8f);
        glBindTexture(GL_TEXTURE_2D, skinTexture);
        const float s = modelWindow.start;
        float y;
        float z;
        if (t <= cue::kModelStep) {
            const float d = t - s;
            y = 400.0f - 0.1f * d;
            if (y < 25.0f) y = 25.0f;
            z = 0.1f * d - 750.0f;
            if (z > -375.0f) z = -375.0f;
        } else {
            const float d = t - (cue::kModelStep - kFlownBeforeStep);
            y = 400.0f - 0.1f * d;
            z = 0.1f * d - 750.0f;
        }
        frame.shared.logoModel.Draw(0.0f, y, z, t * 0.06666667f, 0.6f, 0.6f, 0.6f, 1.0f, 0.0f, 0.0f);
        glEnable(GL_DEPTH_TEST);
        glPopMatrix();
    }

    // 4. Two streams of particles, one more every 5 ms, each flying at
    // 0.2 units per ms and dropped once it passes z = 10.
    if (particleWindow.Contains(t)) {
        BeginBlock(false, 1.0f);
        glBindTexture(GL_TEXTURE_2D, particleTexture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        DrawSquareStreams(t, liveParticles, 0.2f * (t - particleWindow.start), FlownAdded::First);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glPopMatrix();
    }

    // 5. The circling sphere-mapped overlay, unlit, over everything (fresh
    // depth), tinted by whatever colour the last block left.
    const float a = t * 0.0016666667f;
    DrawSpaceOverlay(frame.shared.space2Texture, 100.0f * std::sin(a) - 400.0f, 400.0f * std::cos(a));
    glEnable(GL_LIGHTING);
}
