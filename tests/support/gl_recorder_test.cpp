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
    // Each argument is widened to double, so 0.8f must be written as a float here to match
    // exactly. For glLightfv the log holds the four values behind the pointer, not the pointer.
    EXPECT_EQ(glrec::Calls()[2].args, (std::vector<double>{GL_LIGHT0, GL_DIFFUSE, 0.8f, 0.1f, 0.1f, 1.0f}));
    // Next gives the index of the first match at or after its start. Searching from 4, past the
    // only glViewport at 3, gives 4, the log's size, as the not-found answer.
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
    // Rebinding after glEnd tells a copied state from a live one: a primitive that looked at the
    // current state would report 9 below instead of 7.
    glBindTexture(GL_TEXTURE_2D, 9);

    ASSERT_EQ(glrec::Primitives().size(), 1u);
    const glrec::Primitive& p = glrec::Primitives()[0];
    EXPECT_EQ(p.mode, static_cast<GLenum>(GL_QUADS));
    EXPECT_EQ(p.state.texture2D, 7u) << "snapshot taken at glBegin";
    ASSERT_EQ(p.vertices.size(), 2u);
    EXPECT_EQ(p.vertices[0].texCoord[1], 1.0f);
    EXPECT_EQ(p.vertices[1].position[2], 0.0f);
    // The colour was set before glBegin, so the vertex takes it from the current state, and
    // glColor3f fills in alpha as 1.
    EXPECT_EQ(p.vertices[1].color, (std::array<float, 4>{0.5f, 0.25f, 1.0f, 1.0f}));
    // The matrix has been popped by now, so this works only from the snapshot: (-1, 1, 0) moved by
    // (10, 20, -30) is (9, 21, -30).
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
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0). The cosine of 90 degrees does not come
    // out as exactly zero in floating point, hence the small tolerance.
    auto p = glrec::Current().Modelview().Point(1, 0, 0);
    EXPECT_NEAR(p[0], 0.0, 1e-12);
    EXPECT_NEAR(p[1], 1.0, 1e-12);

    glLoadIdentity();
    glRotatef(0.0f, 0.0f, 0.0f, 0.0f);  // no axis: no rotation, no NaN
    glRotatef(45.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(glrec::Current().Modelview().Near(glrec::Matrix(), 0.0));

    glScalef(2.0f, 3.0f, 4.0f);
    glTranslatef(1.0f, 1.0f, 1.0f);  // applied to the vertex first
    // The origin is moved to (1, 1, 1) and then scaled to (2, 3, 4). In the opposite order it
    // would end at (1, 1, 1).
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
    // The query names its matrix, so it must return the projection although the mode is back on
    // modelview. The array is column by column: element 5 is the y scale, 1 / tan(22.5 degrees) =
    // 2.4142, and element 11 is the -1 that puts -z into w.
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5], 2.4142135, 1e-6);
    EXPECT_EQ(projection[11], -1.0f);
    // Starting from -1 makes a query that writes nothing fail the check.
    GLint viewport[4] = {-1, -1, -1, -1};
    glViewport(0, 0, 512, 512);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 512);

    // Nothing was pushed since Reset, so this pop has no matrix to restore and must be counted as
    // an error.
    glPopMatrix();  // empty stack
    EXPECT_EQ(glrec::StackErrors(), 1);
}

TEST(GlRecorder, SphereMapAndTextureNames) {
    glrec::Reset();
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    // Choosing the sphere map mode is not enough; generation must also be enabled for S and T.
    EXPECT_FALSE(glrec::Current().SphereMap());
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    EXPECT_TRUE(glrec::Current().SphereMap());

    GLuint names[2] = {0, 0};
    glGenTextures(2, names);
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[1], 2u);
}

TEST(GlRecorder, CompiledListsChangeNothingAndReplayInPlaceOfTheirCall) {
    glrec::Reset();
    // Grey differs from the red set inside the list, so a compiled glColor3f that leaked into the
    // state would show.
    glColor3f(0.5f, 0.5f, 0.5f);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glTranslatef(1.0f, 2.0f, 3.0f);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    GLfloat v[3] = {0.0f, 1.0f, 0.0f};
    glVertex3fv(v);
    v[1] = 7.0f;  // the list keeps the values it was given
    glVertex3f(0.0f, 0.0f, 1.0f);
    glEnd();
    glEndList();
    // Compiled calls are in the log, marked, but left no trace in the state.
    ASSERT_EQ(glrec::Count("glVertex3f"), 2u);
    EXPECT_EQ(glrec::Calls()[glrec::Next("glBegin")].compiledInto, list);
    EXPECT_EQ(glrec::Calls()[glrec::Next("glBegin")].primitive, -1);
    EXPECT_TRUE(glrec::Primitives().empty());
    EXPECT_EQ(glrec::Current().color, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_TRUE(glrec::Current().Modelview().Near(glrec::Matrix::Identity(), 0.0));

    // Calling it makes its calls again, as if made here; Reset keeps lists.
    glrec::Reset();
    // The push and pop undo the list's translation, but colour is not part of the matrix stack, so
    // the list's red outlives the call.
    glPushMatrix();
    glCallList(list);
    glPopMatrix();
    const std::vector<std::string> want = {"glPushMatrix", "glTranslatef", "glBegin",    "glColor3f", "glVertex3f",
                                           "glVertex3fv",  "glVertex3f",   "glEnd",      "glPopMatrix"};
    ASSERT_EQ(glrec::Calls().size(), want.size()) << glrec::Dump();
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(glrec::Calls()[i].name, want[i]);
        // Only the first and last calls were made directly and have an empty via. The seven
        // between come from the list, and glCallList itself gets no entry.
        EXPECT_EQ(glrec::Calls()[i].via, i == 0 || i + 1 == want.size() ? "" : "glCallList " + std::to_string(list));
    }
    ASSERT_EQ(glrec::Primitives().size(), 1u);
    const glrec::Primitive& p = glrec::Primitives()[0];
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_EQ(p.vertices[1].position[1], 1.0f);
    EXPECT_EQ(p.vertices[2].color, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));
    // The vertices have z 0, 0 and 1, which the list's translation makes 3, 3 and 4, so their mean
    // is 10 / 3.
    EXPECT_EQ(p.EyeCentre()[2], 3.0 + 1.0 / 3.0);
    EXPECT_EQ(glrec::Current().color, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f})) << "the list's colour stays";

    // A list calling a list; a deleted or unknown list is logged as itself.
    const GLuint outer = glGenLists(1);
    // The first list survived Reset, so its name is still taken and the new one must differ.
    EXPECT_GT(outer, list);
    glNewList(outer, GL_COMPILE);
    glCallList(list);
    glEndList();
    glrec::Reset();
    glCallList(outer);
    // The triangle is reached through two levels: outer replays its glCallList, which replays the
    // inner list.
    EXPECT_EQ(glrec::PrimitivesOf(GL_TRIANGLES).size(), 1u);
    glDeleteLists(list, 1);
    EXPECT_FALSE(glIsList(list));
    glrec::ClearLog();
    glCallList(list);
    EXPECT_EQ(glrec::Dump(), "0: glCallList(" + std::to_string(list) + ")\n");
}

TEST(GlRecorder, ArrayDrawsShowAsTheImmediateCallsTheyStandFor) {
    glrec::Reset();
    // Every element has its own position, so the logged values tell which element was read; 9, 9,
    // 9 marks element 3.
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 9, 9, 9};
    const float normals[] = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1};
    const float texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const float colours[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glNormalPointer(GL_FLOAT, 0, normals);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glColorPointer(3, GL_FLOAT, 0, colours);
    EXPECT_TRUE(glrec::Calls().empty()) << "client state is not logged";
    glDrawArrays(GL_TRIANGLES, 1, 3);
    // Each vertex's attributes come before its glVertex3f, because that call is what emits the
    // vertex with the current values. Three vertices of four calls, plus glBegin and glEnd, make
    // 14 entries, with positions at 4, 8 and 12.
    const std::vector<std::string> want = {"glBegin",   "glColor3f",    "glTexCoord2f", "glNormal3f", "glVertex3f",
                                           "glColor3f", "glTexCoord2f", "glNormal3f",   "glVertex3f", "glColor3f",
                                           "glTexCoord2f", "glNormal3f", "glVertex3f",  "glEnd"};
    ASSERT_EQ(glrec::Calls().size(), want.size()) << glrec::Dump();
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(glrec::Calls()[i].name, want[i]);
        EXPECT_EQ(glrec::Calls()[i].via, "glDrawArrays");
    }
    EXPECT_EQ(glrec::Calls()[4].args, (std::vector<double>{1, 0, 0})) << "from element 1";
    EXPECT_EQ(glrec::Calls()[12].args, (std::vector<double>{9, 9, 9}));

    glrec::ClearLog();
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    const GLushort indices[] = {3, 0};
    glDrawElements(GL_LINES, 2, GL_UNSIGNED_SHORT, indices);
    // The indices pick element 3 before element 0, and the two disabled arrays add no calls.
    // GL_LINES is logged by its value, 1.
    EXPECT_EQ(glrec::Dump(), "0: glBegin(1)\n1: glNormal3f(0, 0, 1)\n2: glVertex3f(9, 9, 9)\n3: glNormal3f(0, 0, 1)\n"
                             "4: glVertex3f(0, 0, 0)\n5: glEnd()\n");
    EXPECT_EQ(glrec::Calls()[0].via, "glDrawElements");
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
