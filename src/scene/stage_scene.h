// StageScene: the show from the stage's cue to the dance's. Layers drawn one
// over another, each after a depth clear: a red-lit backdrop with a platform
// rising into place (cue::kRedStage), then a white-lit stage with a
// loudspeaker, a spiral of monitors, circling notes, three portrait monitors
// and scrolling credits (cue::kWhiteStage); over them two backdrop squares, a
// spinning model, a second model (cue::kCover) and two bursts of squares.
//
// Up to cue::kScreensEnd the picture is drawn into the 512 x 512 lower-left
// corner of the back buffer, copied into a texture and shown on three
// approaching monitors and two insets; after that it is drawn straight into
// the letterboxed view and the camera sways.
#pragma once

#include <GL/gl.h>

#include "assets/mesh_model.h"
#include "scene/scene.h"
#include "scene/scene_toolkit.h"

class StageScene : public Scene {
public:
    // framedInsets (--framed-insets): the two insets of the screen composite
    // get a frame; as designed they are borderless.
    explicit StageScene(bool framedInsets = false) : insetsFramed(framedInsets) {}

    // Binds the models and pictures, sets the two windows and makes the
    // screen-copy texture.
    void Bind(ContentShelf& shelf) override;
    // Once the platform has risen, its bob follows the show time.
    void Update(float t) override;
    void Render(const Frame& frame) override;
    // Before the platform has risen its bob starts from rest again.
    void Jumped(float t, int fps, std::vector<float>* unseen) override;
    // Three monitors side by side (centre, left -150, right +150) showing the
    // portraits, with the base model under the centre one.
    void DrawMonitorTrio(float x, float y, float z, float angle, float sx, float sy, float sz, float ax, float ay,
                         float az, GLuint environmentTexture);
    // A burst of additive squares flying at the viewer, one more every 5 ms
    // after startTime.
    void DrawSquareStream(GLuint texture, float t, float startTime);

    GLuint maviTexture = 0;        // "veri/resim/mavi"
    MeshModel platformModel;       // "veri/model/platform.bin"
    MeshModel hoparlorModel;       // "veri/model/hoparlor.bin"
    TimeWindow firstWindow;        // cue::kRedStage
    TimeWindow secondWindow;       // cue::kWhiteStage
    MeshModel monitorModel;        // "veri/model/monitor.bin"
    MeshModel camModel;            // "veri/model/cam.bin": a monitor's screen
    GLuint portraitCentre = 0;     // "veri/resim/pemrus1"
    GLuint portraitRight = 0;      // "veri/resim/sulmerak"
    GLuint portraitLeft = 0;       // "veri/resim/tarvond"
    MeshModel sallaModel;          // "veri/model/salla.bin"
    MeshModel yerModel;            // "veri/model/yer.bin"
    GLuint rengarenkTexture = 0;   // "veri/resim/rengarenk"
    MeshModel sorModel;            // "veri/model/sor.bin"
    GLuint creditTexture = 0;      // "veri/resim/credit"
    GLuint screenCopyTexture = 0;  // 512 x 512, refilled from the back buffer up to cue::kScreensEnd

    // The platform's vertical bob; only updated once the platform has risen,
    // so while it rises (cue::kPlatformRises) it keeps its last value.
    float platformBob = 0.0f;

private:
    bool insetsFramed = false;

    // The layers Render draws, in order. `target` is where the stage goes:
    // the corner copied onto the monitors, or the letterboxed view.
    void Sway(float t, const Viewport& target);
    void DrawRedStage(const SharedAssets& shared, float t);
    void DrawWhiteStage(const SharedAssets& shared, float t);
    void DrawCredits(float t, bool throughScreens);
    void DrawBackdropOverlay(const SharedAssets& shared, float t, const Viewport& target);
    void DrawSpinningModel(const SharedAssets& shared, float t, const Viewport& target);
    void DrawRockingModel(const SharedAssets& shared, float t);
    void DrawScreenComposite(const SharedAssets& shared, float t);
    void DrawInsetFrame(const Viewport& inset);
};
