// A scene: a stretch of the show drawn as a function of the show time. The
// show keeps its scenes in one table (each row a scene and the cues it plays
// between); it loads them in that order behind the loading screen and has
// the row that holds a frame's show time draw it.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "assets/mesh_model.h"

class ContentShelf;

// The pictures and models more than one scene draws. The first scene of the
// table to draw one loads it.
struct SharedAssets {
    GLuint backgroundTexture = 0;  // "veri/resim/arka": the intro's background, the stage's red backdrop
    MeshModel noteModel;           // "veri/model/nota.bin": the notes circling the stage
    MeshModel logoModel;           // "veri/model/logo.bin": the intro's model, the logo wall, the end
    GLuint spaceTexture = 0;       // "veri/resim/uzay": the stage's white backdrop, the hall's walls
    GLuint space2Texture = 0;      // "veri/resim/uzay2": every scene's circling overlay
    GLuint reflectionTexture = 0;  // "veri/resim/yansi": the hall's floor, the stage's spinning model
};

// One frame to draw: its show time (ms) and what the scenes share.
struct Frame {
    float t = 0.0f;
    const SharedAssets& shared;
};

class Scene {
public:
    virtual ~Scene() = default;
    // Loads the scene's pictures and models through the shelf (a missing one
    // leaves its name 0 or its model empty) and sets its time windows.
    virtual void Load(ContentShelf& shelf, SharedAssets& shared) = 0;
    // Draws the frame into the base state the main loop sets up.
    virtual void Render(const Frame& frame) = 0;
    // The show time jumped to t (the first frame, a start part-way, a seek,
    // a loop going round) in a show playing `fps` frames a second: the scene
    // puts back what a play-through would have left and adds the show times
    // it needs drawn, unseen, before t is shown.
    virtual void Jumped(float /*t*/, int /*fps*/, std::vector<float>* /*unseen*/) {}
    // Whole loops of a looping figure so far, for the authoring overlay.
    virtual int LoopCount() const { return 0; }
};
