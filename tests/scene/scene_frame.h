// What the main loop does before a scene, for the render tests on real GL:
// a black clear of the whole window, the base state (depth test, lighting,
// colour tracking and texturing on, blending off, colour white) and the
// show's letterboxed perspective.
#pragma once

#include <GL/gl.h>

#include "scene/scene_toolkit.h"
#include "window/display.h"

namespace scenetest {

// The state the show starts from once its display is open: the display's
// fixed GL state, then the light and the material.
inline void StartState(Display& display) {
    display.InitGlState();
    SetupLight();
    SetupMaterial();
}

inline void BeginSceneFrame(Display& window) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glViewport(0, 0, 1024, 768);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    window.ResetPerspective();
}

}  // namespace scenetest
