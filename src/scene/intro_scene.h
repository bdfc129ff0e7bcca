// IntroScene: the show from 0 to 15000 ms. Over a large lit background a logo
// glides in (0 .. 5 s), a textured model tumbles in, rests and moves on
// (5 .. 15 s), two particle streams fly at the viewer (9.8 .. 12.3 s), and a
// sphere-mapped picture circles over everything. The camera is the identity
// view; every frame is a function of the show time alone.
//
// The scene also owns the note model and the background picture that the
// stage scene draws, and the logo model that the dance scene draws.
#pragma once

#include <GL/gl.h>

#include "assets/mesh_model.h"
#include "scene/scene_toolkit.h"

class GlWindow;
class ContentShelf;

class IntroScene {
public:
    // Sets the windows and loads the pictures and models; always true (a
    // missing picture leaves its name 0, a missing model stays empty).
    bool Load(GlWindow& window, ContentShelf& shelf);
    // Draws the frame at show time t (ms) into the base state the main loop
    // sets up; spaceTexture is the picture of the circling overlay.
    void Render(GlWindow& window, float t, GLuint spaceTexture);

    GLuint particleTexture = 0;   // "veri/resim/yuvarlak.bmp"
    TimeWindow particleWindow;    // 9800 .. 12300 ms
    int liveParticles = 0;        // particles emitted so far, recomputed every frame
    TimeWindow logoWindow;        // 0 .. 5000 ms
    GLuint logoTexture = 0;       // "veri/resim/quorvel.bmp"
    TimeWindow modelWindow;       // 5000 .. 15000 ms
    GLuint skinTexture = 0;       // "veri/resim/robot.bmp"
    MeshModel noteModel;          // "veri/model/nota.bin", drawn by the stage scene
    GLuint backgroundTexture = 0; // "veri/resim/arka" (JPEG), also the stage scene's backdrop
    MeshModel logoModel;          // "veri/model/logo.bin", also drawn by the dance scene
};
