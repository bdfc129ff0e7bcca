// IntroScene: the show from 0 to 15000 ms.
#pragma once

#include <GL/gl.h>

#include "assets/mesh_model.h"
#include "scene/scene_toolkit.h"

class GlWindow;

class IntroScene {
public:
    bool Load(GlWindow& window);
    void Render(GlWindow& window, float t, GLuint spaceTexture);

    GLuint particleTexture = 0;
    TimeWindow particleWindow;
    int liveParticles = 0;
    TimeWindow logoWindow;
    GLuint logoTexture = 0;
    TimeWindow modelWindow;
    GLuint skinTexture = 0;
    MeshModel noteModel;
    GLuint backgroundTexture = 0;
    MeshModel logoModel;
};
