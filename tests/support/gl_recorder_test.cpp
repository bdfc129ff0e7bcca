// The recording GL stand-in: call log, state model, primitives, and the
// fall-through of unrecorded calls to libGL without a context.
#include "support/gl_recorder.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

namespace {

TEST(GlRecorder, LogsCallsInOrderWithArguments) {
    glrec::Reset();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    GLfloat diffuse[4] = {0.8f, 0.1f, 0.1f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glViewport(0, 100, 1024, 568);

    ASSERT_EQ(glrec::Calls().size(), 4u) << glrec::Dump();
    EXPECT_EQ(glrec::Calls()[0].name, "glEnable");
    EXPECT_EQ(glrec::Calls()[0].args, (std::vector<double>{GL_BLEND}));
    EXPECT_EQ(glrec::Calls()[1].args, (std::vector<double>{GL_ONE, GL_ONE}));
    EXPECT_EQ(glrec::Calls()[2].args, (std::vector<double>{GL_LIGHT0, GL_DIFFUSE, 0.8f, 0.1f, 0.1f, 1.0f}));
    EXPECT_EQ(glrec::Next("glViewport"), 3u);
    EXPECT_EQ(glrec::Next("glViewport", 4), 4u);

    const glrec::State& s = glrec::Current();
    EXPECT_TRUE(s.IsEnabled(GL_BLEND));
    EXPECT_FALSE(s.IsEnabled(GL_LIGHTING));
    EXPECT_EQ(s.lightDiffuse, (std::array<float, 4>{0.8f, 0.1f, 0.1f, 1.0f}));
    EXPECT_EQ(s.viewport, (std::array<int, 4>{0, 100, 1024, 568}));

    glrec::ClearLog();
    EXPECT_TRUE(glrec::Calls().empty());
    EXPECT_TRUE(glrec::Current().IsEnabled(GL_BLEND)) << "ClearLog keeps the state";
    glrec::Reset();
    EXPECT_FALSE(glrec::Current().IsEnabled(GL_BLEND));
}

TEST(GlRecorder, PrimitivesCarryVerticesAttributesAndStateSnapshot) {
    glrec::Reset();
    glBindTexture(GL_TEXTURE_2D, 7);
    glColor3f(0.5f, 0.25f, 1.0f);
    glPushMatrix();
    glTranslatef(10.0f, 20.0f, -30.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glEnd();
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 9);

    ASSERT_EQ(glrec::Primitives().size(), 1u);
    const glrec::Primitive& p = glrec::Primitives()[0];
    EXPECT_EQ(p.mode, static_cast<GLenum>(GL_QUADS));
    EXPECT_EQ(p.state.texture2D, 7u) << "snapshot taken at glBegin";
    ASSERT_EQ(p.vertices.size(), 2u);
    EXPECT_EQ(p.vertices[0].texCoord[1], 1.0f);
    EXPECT_EQ(p.vertices[1].position[2], 0.0f);
    EXPECT_EQ(p.vertices[1].color, (std::array<float, 4>{0.5f, 0.25f, 1.0f, 1.0f}));
    auto eye = p.EyePosition(0);
    EXPECT_DOUBLE_EQ(eye[0], 9.0);
    EXPECT_DOUBLE_EQ(eye[1], 21.0);
    EXPECT_DOUBLE_EQ(eye[2], -30.0);
    EXPECT_EQ(glrec::Calls()[p.endCall].name, "glEnd");
    EXPECT_EQ(glrec::PrimitivesOf(GL_QUADS).size(), 1u);
    EXPECT_TRUE(glrec::PrimitivesOf(GL_TRIANGLES).empty());
    EXPECT_EQ(glrec::Current().Modelview().m, glrec::Matrix().m);
}

TEST(GlRecorder, MatrixModelFollowsGlRules) {
    glrec::Reset();
    glMatrixMode(GL_MODELVIEW);
    glRotatef(90.0f, 0.0f, 0.0f, 2.0f);  // axis normalised
    auto p = glrec::Current().Modelview().Point(1, 0, 0);
    EXPECT_NEAR(p[0], 0.0, 1e-12);
    EXPECT_NEAR(p[1], 1.0, 1e-12);

    glLoadIdentity();
    glRotatef(0.0f, 0.0f, 0.0f, 0.0f);  // no axis: no rotation, no NaN
    glRotatef(45.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(glrec::Current().Modelview().Near(glrec::Matrix(), 0.0));

    glScalef(2.0f, 3.0f, 4.0f);
    glTranslatef(1.0f, 1.0f, 1.0f);  // applied to the vertex first
    p = glrec::Current().Modelview().Point(0, 0, 0);
    EXPECT_DOUBLE_EQ(p[0], 2.0);
    EXPECT_DOUBLE_EQ(p[2], 4.0);

    // Looking from the origin down -z with +y up is the identity view.
    glLoadIdentity();
    gluLookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
    EXPECT_TRUE(glrec::Current().Modelview().Near(glrec::Matrix(), 1e-12));

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1024.0 / 768.0, 10.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5], 2.4142135, 1e-6);
    EXPECT_EQ(projection[11], -1.0f);
    GLint viewport[4] = {-1, -1, -1, -1};
    glViewport(0, 0, 512, 512);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 512);

    glPopMatrix();  // empty stack
    EXPECT_EQ(glrec::StackErrors(), 1);
}

TEST(GlRecorder, SphereMapAndTextureNames) {
    glrec::Reset();
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    EXPECT_FALSE(glrec::Current().SphereMap());
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    EXPECT_TRUE(glrec::Current().SphereMap());

    GLuint names[2] = {0, 0};
    glGenTextures(2, names);
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[1], 2u);
}

TEST(GlRecorder, UnrecordedCallsFallThroughToLibGlWithoutContext) {
    glrec::Reset();
    // Not defined by the recorder: these reach Mesa, which ignores them while
    // no context is current.
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glTexCoord3f(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(glrec::Calls().empty());
}

}  // namespace
