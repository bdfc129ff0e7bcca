// DanceScene: the show from 50000 ms to its end.
#pragma once

#include <GL/gl.h>

#include "assets/mesh_model.h"
#include "scene/scene_toolkit.h"

class GlWindow;

class DanceScene {
public:
    bool Load(GlWindow& window);
    void Render(GlWindow& window, float t, const MeshModel& logoModel, GLuint uzayTexture, GLuint uzay2Texture);

    GLuint yansiTexture = 0;
    int loopCount = 0;  // read by the authoring overlay
};
