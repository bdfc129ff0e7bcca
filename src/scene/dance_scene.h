// DanceScene: the show from 50000 ms to its end. The logo wall and the masked
// pictures, the hall sliding in, turning and approaching, the flight along
// the camera path, the figures coming down and dancing, the screen showing
// the picture within the picture, and the end picture.
#pragma once

#include <GL/gl.h>

#include "assets/mesh_model.h"
#include "assets/vertex_animation.h"
#include "scene/scene_toolkit.h"

class GlWindow;
class ContentShelf;

class DanceScene {
public:
    // The figures, in the order they are loaded.
    enum Figure { kSelamla, kRoket, kWtf, kSallan, kHiphop, kDans, kAir, kFigureCount };

    bool Load(GlWindow& window, ContentShelf& shelf);
    void Render(GlWindow& window, float t, const MeshModel& logoModel, GLuint uzayTexture, GLuint uzay2Texture);
    // Three columns of additive squares around (x, y, z), with whatever
    // texture is bound.
    void DrawHelixColumns(float t, float x, float y, float z);

    GLuint yansiTexture = 0;  // lent to the stage scene as its reflection picture
    MeshModel mekanModel;
    GLuint robocopTexture = 0;
    GLuint robocopMaskTexture = 0;
    GLuint zoltTexture = 0;      // the title picture
    GLuint zoltMaskTexture = 0;  // its mask
    TimeWindow titleWindow;      // 53000 .. 67000 ms
    TimeWindow hallWindow;       // 67000 ms on
    MeshModel boruModel;
    MeshModel dansalanModel;
    MeshModel danscamModel;  // always drawn additively
    VertexAnimation figures[kFigureCount];
    GLuint renksTexture = 0;   // the square columns
    float figureHeight = 0.0f;  // how far above the floor the descending figures are
    int loopCount = 0;          // whole loops of the looping figure; shown by the authoring overlay
    MeshModel ekranModel;       // the screen in the hall
    GLuint screenTexture = 0;   // grey copy of the middle of the previous frame
    FreeCamera hallCamera;
    GLuint theEndTexture = 0;

private:
    void DrawHallStretch(GlWindow& window, float t, const MeshModel& logoModel, GLuint uzayTexture,
                         GLuint uzay2Texture);
    void DrawDance(GlWindow& window, float t, GLuint uzayTexture, GLuint uzay2Texture);
    void DrawChoreography(float t);
    void PlayLooped(Figure figure, float t, float loopStart);
    void DrawEndPicture(GlWindow& window, float t, const MeshModel& logoModel);
};
