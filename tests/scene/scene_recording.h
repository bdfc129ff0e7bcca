// Helpers shared by the scene draw tests that run on the recording GL.
#pragma once

#include <GL/gl.h>

#include <array>
#include <vector>

#include "support/gl_recorder.h"

namespace scenetest {

// The state the main loop hands every scene: letterboxed viewport, the show's
// projection, identity modelview, depth test, lighting, colour tracking and
// texturing on, blending off, colour white. The log is cleared afterwards.
inline void BaseState() {
    glrec::Reset();
    glViewport(0, 100, 1024, 568);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    glrec::ClearLog();
}

// Where a model was drawn: MeshModel::Draw pushes, translates, rotates and
// scales just before its glBegin(GL_TRIANGLES).
struct Placement {
    std::array<double, 3> position;
    std::array<double, 4> rotation;  // angle, axis
    std::array<double, 3> scale;
    const glrec::Primitive* primitive;
};

inline std::vector<Placement> ModelDraws() {
    std::vector<Placement> out;
    const auto& calls = glrec::Calls();
    for (const glrec::Primitive* p : glrec::PrimitivesOf(GL_TRIANGLES)) {
        size_t b = p->beginCall;
        if (b < 3 || calls[b - 1].name != "glScalef" || calls[b - 2].name != "glRotatef" ||
            calls[b - 3].name != "glTranslatef")
            continue;
        const auto& tr = calls[b - 3].args;
        const auto& ro = calls[b - 2].args;
        const auto& sc = calls[b - 1].args;
        out.push_back({{tr[0], tr[1], tr[2]}, {ro[0], ro[1], ro[2], ro[3]}, {sc[0], sc[1], sc[2]}, p});
    }
    return out;
}

// A quad drawn by DrawSquare / DrawRect: its translation and angle come from
// the two calls before its glBegin; its half-extents from its first corner.
struct Quad {
    std::array<double, 3> position;
    double angle;
    double halfWidth;
    double halfHeight;
    const glrec::Primitive* primitive;
};

inline std::vector<Quad> Quads() {
    std::vector<Quad> out;
    const auto& calls = glrec::Calls();
    for (const glrec::Primitive* p : glrec::PrimitivesOf(GL_QUADS)) {
        size_t b = p->beginCall;
        if (b < 2 || calls[b - 2].name != "glTranslatef" || calls[b - 1].name != "glRotatef" ||
            p->vertices.size() != 4)
            continue;
        const auto& tr = calls[b - 2].args;
        out.push_back({{tr[0], tr[1], tr[2]}, calls[b - 1].args[0], p->vertices[1].position[0],
                       p->vertices[1].position[1], p});
    }
    return out;
}

// The quads drawn with the given texture bound, in drawing order.
inline std::vector<Quad> QuadsWithTexture(GLuint texture) {
    std::vector<Quad> out;
    for (const Quad& q : Quads())
        if (q.primitive->state.texture2D == texture) out.push_back(q);
    return out;
}

// Values of glLightfv(GL_LIGHT0, GL_DIFFUSE, ...) calls (SetDiffuse), in order.
inline std::vector<std::array<double, 3>> DiffuseCalls() {
    std::vector<std::array<double, 3>> out;
    for (size_t i : glrec::Find("glLightfv")) {
        const auto& a = glrec::Calls()[i].args;
        if (a[0] == GL_LIGHT0 && a[1] == GL_DIFFUSE) out.push_back({a[2], a[3], a[4]});
    }
    return out;
}

}  // namespace scenetest
