// DanceScene: the show from 50000 ms to its end. The logo wall and the masked
// pictures, the hall sliding in, turning and approaching, the flight along
// the camera path, the figures coming down and dancing, the screen showing
// the picture within the picture, and the end picture.
#pragma once

#include <GL/gl.h>

#include "assets/mesh_model.h"
#include "assets/vertex_animation.h"
#include "scene/scene.h"
#include "scene/scene_toolkit.h"

class DanceScene : public Scene {
public:
    // The figures, in the order they are loaded.
    enum Figure { kSelamla, kRoket, kWtf, kSallan, kHiphop, kDans, kAir, kFigureCount };

    // Binds the pictures, the hall's models and the figures, sets the
    // windows and makes the screen's texture.
    void Bind(ContentShelf& shelf) override;
    // The hall's camera, the figures' height, the looping figure's count
    // and the time of the screen's copy, for show time t.
    void Update(float t) override;
    void Render(const Frame& frame) override;
    // The frames PrimingFor names, after a blank screen where it says so.
    void Jumped(float t, int fps, std::vector<float>* unseen) override;
    int LoopCount() const override { return loopCount; }

    explicit DanceScene(bool smoothMotion = false) : smooth(smoothMotion) {}
    // Three columns of additive squares around (x, y, z), with whatever
    // texture is bound.
    void DrawHelixColumns(float t, float x, float y, float z);

    // The screen shows the copy the previous frame took, nested ever deeper,
    // and the end picture the copy of the last hall frame. A show that jumps
    // (a start part-way, a seek, a loop going round) draws these frames
    // unseen first, so that it shows what a play-through shows: the frames
    // just before t, or for the end picture the last ones up to its cue,
    // at `fps` frames a second. `clearScreen`: the screen starts blank, as
    // it does when the hall first shows.
    static constexpr int kPrimingFrames = 48;
    struct Priming {
        bool clearScreen = false;
        int count = 0;
        float times[kPrimingFrames + 1] = {};
    };
    Priming PrimingFor(float t, int fps) const;
    // Back to the blank screen of the start.
    void ClearScreen();

    MeshModel mekanModel;
    GLuint robocopTexture = 0;
    GLuint robocopMaskTexture = 0;
    GLuint zoltTexture = 0;      // the title picture
    GLuint zoltMaskTexture = 0;  // its mask
    TimeWindow titleWindow;      // cue::kTitlesShown
    TimeWindow hallWindow;       // cue::kHallShown
    MeshModel boruModel;
    MeshModel dansalanModel;
    MeshModel danscamModel;  // always drawn additively
    VertexAnimation figures[kFigureCount];
    GLuint renksTexture = 0;   // the square columns
    float figureHeight = 0.0f;  // how far above the floor the descending figures are
    int loopCount = 0;          // whole loops of the looping figure; shown by the authoring overlay
    MeshModel ekranModel;       // the screen in the hall
    GLuint screenTexture = 0;   // grey copy of the middle of the previous frame
    float screenCopiedAt = -1.0f;  // the show time of that copy; below 0 while blank
    FreeCamera hallCamera;
    // --smooth: the figures blend between their frames and the hall camera
    // between its path records, by the time passed between them.
    bool smooth = false;
    GLuint theEndTexture = 0;

private:
    void DrawHallStretch(float t, const MeshModel& logoModel, GLuint uzayTexture, GLuint uzay2Texture);
    void DrawDance(float t, GLuint uzayTexture, GLuint uzay2Texture);
    void AimHallCamera(float t);
    void DrawChoreography(float t);
    // The two columns of light side by side behind the landing pair, at
    // the figures' height.
    void DrawColumnPair(float t);
    void PlayLooped(Figure figure, float t, float loopStart);
    // Plays `frame` (counted ten a second from `start`); smooth, it blends
    // on towards `next` by the time passed since the frame began.
    void PlayAt(Figure figure, int frame, int next, float t, float start, float y);
    void DrawEndPicture(float t, const MeshModel& logoModel);
};
