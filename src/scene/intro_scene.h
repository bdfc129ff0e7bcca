// IntroScene: the show from 0 to 15000 ms. Over a large lit background a logo
// glides in (0 .. 5 s), a textured model tumbles in, rests and moves on
// (5 .. 15 s), two particle streams fly at the viewer (9.8 .. 12.3 s), and a
// sphere-mapped picture circles over everything. The camera is the identity
// view; every frame is a function of the show time alone.
//
// It loads the shared background picture, note model and logo model.
#pragma once

#include <GL/gl.h>

#include "scene/scene.h"
#include "scene/scene_toolkit.h"

class IntroScene : public Scene {
public:
    void Load(ContentShelf& shelf, SharedAssets& shared) override;
    void Render(const Frame& frame) override;

    GLuint particleTexture = 0;   // "veri/resim/yuvarlak.bmp"
    TimeWindow particleWindow;    // 9800 .. 12300 ms
    int liveParticles = 0;        // particles emitted so far, recomputed every frame
    TimeWindow logoWindow;        // 0 .. 5000 ms
    GLuint logoTexture = 0;       // "veri/resim/quorvel.bmp"
    TimeWindow modelWindow;       // 5000 .. 15000 ms
    GLuint skinTexture = 0;       // "veri/resim/robot.bmp"
};
