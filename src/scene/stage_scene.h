// StageScene: the show from 15000 to 50000 ms.
#pragma once

#include <GL/gl.h>

#include "assets/mesh_model.h"
#include "scene/scene_toolkit.h"

class GlWindow;

class StageScene {
public:
    bool Load(GlWindow& window);
    void Render(GlWindow& window, float t, const MeshModel& noteModel, GLuint backgroundTexture,
                GLuint reflectionTexture);

    GLuint uzayTexture = 0;
    GLuint uzay2Texture = 0;
};
