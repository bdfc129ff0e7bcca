// A scene: a stretch of the show drawn as a function of the show time. The
// show keeps its scenes in one table (each row a scene and the cues it plays
// between); behind the loading screen it loads the content table
// (timeline/content_files.h), each row into what its owner bound it to, and
// has the row that holds a frame's show time draw it.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "assets/mesh_model.h"

class ContentShelf;

// The pictures and models more than one scene draws (the content table's
// shared rows). The shell binds and loads them; the scenes only draw them.
struct SharedAssets {
    GLuint backgroundTexture = 0;  // "veri/resim/arka": the intro's background, the stage's red backdrop
    MeshModel noteModel;           // "veri/model/nota.bin": the notes circling the stage
    MeshModel logoModel;           // "veri/model/logo.bin": the intro's model, the logo wall, the end
    GLuint spaceTexture = 0;       // "veri/resim/uzay": the stage's white backdrop, the hall's walls
    GLuint space2Texture = 0;      // "veri/resim/uzay2": every scene's circling overlay
    GLuint reflectionTexture = 0;  // "veri/resim/yansi": the hall's floor, the stage's spinning model

    // Binds the shared rows to these members.
    void Bind(ContentShelf& shelf);
};

// One frame to draw: its show time (ms) and what the scenes share.
struct Frame {
    float t = 0.0f;
    const SharedAssets& shared;
};

class Scene {
public:
    virtual ~Scene() = default;
    // Binds the content rows the scene owns to the members that draw them
    // (a file that does not load leaves its name 0 or its model empty), sets
    // its time windows and makes the textures it draws into.
    virtual void Bind(ContentShelf& shelf) = 0;
    // Moves what the scene keeps from frame to frame on to show time t (a
    // count of particles, the platform's bob, the figures' height, a loop's
    // count, the hall's camera). The show calls it before each Render,
    // unseen frames included.
    virtual void Update(float /*t*/) {}
    // Draws the frame at the time of the last Update into the base state
    // the main loop sets up; drawing changes none of that state.
    virtual void Render(const Frame& frame) = 0;
    // The show time jumped to t (the first frame, a start part-way, a seek,
    // a loop going round) in a show playing `fps` frames a second: the scene
    // puts back what a play-through would have left and adds the show times
    // it needs drawn, unseen, before t is shown.
    virtual void Jumped(float /*t*/, int /*fps*/, std::vector<float>* /*unseen*/) {}
    // Whole loops of a looping figure so far, for the authoring overlay.
    virtual int LoopCount() const { return 0; }
};
