// IntroScene: the show up to the stage. Over a large lit background a logo
// glides in (cue::kLogoGlides), a textured model tumbles in, rests and moves
// on (cue::kModelFlies), two particle streams fly at the viewer
// (cue::kParticles), and a sphere-mapped picture circles over everything. The camera is the identity
// view; every frame is a function of the show time alone.
#pragma once

#include <GL/gl.h>

#include "scene/scene.h"
#include "scene/scene_toolkit.h"

class IntroScene : public Scene {
public:
    void Bind(ContentShelf& shelf) override;
    void Update(float t) override;
    void Render(const Frame& frame) override;

    GLuint particleTexture = 0;   // "veri/resim/yuvarlak.bmp"
    TimeWindow particleWindow;    // cue::kParticles
    int liveParticles = 0;        // particles emitted so far, recomputed every frame
    TimeWindow logoWindow;        // cue::kLogoGlides
    GLuint logoTexture = 0;       // "veri/resim/quorvel.bmp"
    TimeWindow modelWindow;       // cue::kModelFlies
    GLuint skinTexture = 0;       // "veri/resim/robot.bmp"
};
