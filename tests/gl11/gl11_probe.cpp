// Pictures for holding the GL 1.1 layer against the desktop GL: built twice,
// once on Mesa's libGL (gl11_probe) and once on the layer over OpenGL ES 3.0
// (gl11_probe_es), it opens the show's window, loads the show, and saves
// into the current folder the loading screen and a few focused cases that
// each exercise one thing the layer must do as GL 1.1 does (a spot light
// with colour material, a sphere map, display lists, a quad's diagonal,
// client arrays, a luminance screen copy, a read-back with padded rows):
//   gl11_probe BUILD        (BUILD holds veri/)
// layer_shots.sh compares the two programs' pictures.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "shell/options.h"
#include "shell/run_plan.h"
#include "shell/show.h"
#include "window/frame_capture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

bool Save(const std::string& name) {
    std::vector<uint8_t> rgb(kWidth * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    const platform::Result written = WriteRgbPng("probe_" + name + ".png", kWidth, kHeight, rgb.data());
    if (!written) std::fprintf(stderr, "gl11_probe: %s: %s\n", name.c_str(), written.what.c_str());
    return static_cast<bool>(written);
}

struct Capture {
    std::string name;
    bool ok = true;
};

void Perspective() {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 4.0 / 3.0, 10.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Flat2D() {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A picture with detail at every scale (for mipmaps and sphere maps).
std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 3];
            q[0] = static_cast<uint8_t>((x * 255) / (w - 1));
            q[1] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 230 : 40);
            q[2] = static_cast<uint8_t>(128 + 127 * std::sin(y * 0.3));
        }
    return p;
}

// A grid of quads in the z = 0 plane from (-s, -s) to (s, s), normals +z,
// colours running over it.
void Grid(int n, float s) {
    glBegin(GL_QUADS);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x0 = -s + 2 * s * i / n, x1 = -s + 2 * s * (i + 1) / n;
            const float y0 = -s + 2 * s * j / n, y1 = -s + 2 * s * (j + 1) / n;
            const float corners[4][2] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
            for (const auto& c : corners) {
                glColor3f(0.5f + 0.5f * c[0] / s, 0.6f, 0.5f - 0.5f * c[1] / s);
                glNormal3f(0.0f, 0.0f, 1.0f);
                glTexCoord2f(0.5f + 0.5f * c[0] / s, 0.5f + 0.5f * c[1] / s);
                glVertex3f(c[0], c[1], 0.0f);
            }
        }
    glEnd();
}

// A sphere of triangles with outward normals.
void Sphere(float r, int stacks, int slices) {
    glBegin(GL_TRIANGLES);
    const auto point = [&](int i, int j) {
        const float phi = static_cast<float>(M_PI) * i / stacks;
        const float theta = 2.0f * static_cast<float>(M_PI) * j / slices;
        const float x = std::sin(phi) * std::cos(theta), y = std::cos(phi), z = std::sin(phi) * std::sin(theta);
        glNormal3f(x, y, z);
        glTexCoord2f(static_cast<float>(j) / slices, static_cast<float>(i) / stacks);
        glVertex3f(r * x, r * y, r * z);
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            point(i, j);
            point(i + 1, j);
            point(i + 1, j + 1);
            point(i, j);
            point(i + 1, j + 1);
            point(i, j + 1);
        }
    glEnd();
}

void Clear() {
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void ShowPicture(Display& display, const std::string& name, void (*draw)()) {
    Clear();
    draw();
    glFinish();
    Capture c{name};
    c.ok = Save(name);
    display.EndFrame();
}

// A spot light with attenuation over a coloured grid, colour material on.
void SpotLight() {
    Perspective();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    const GLfloat position[] = {60.0f, 40.0f, -200.0f, 1.0f};
    const GLfloat direction[] = {-0.3f, -0.2f, -1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 35.0f);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 6.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.002f);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -400.0f);
    glRotatef(-30.0f, 1.0f, 0.2f, 0.0f);
    Grid(60, 220.0f);
    glPopMatrix();
    // Back as the show keeps it.
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
    glPushMatrix();
    glLoadIdentity();
    const GLfloat home[] = {0.0f, 25.0f, 0.0f, 1.0f};
    const GLfloat down[] = {0.0f, -1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, home);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, down);
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
}

GLuint gPatternTexture = 0;
GLuint gOddTexture = 0;

// Sphere-mapped spheres from a display list (a static buffer), lit and
// modulated, and a mipmapped grid far away built from a picture whose
// sides are not powers of two.
void SphereMap() {
    Perspective();
    static GLuint list = 0;
    if (!list) {
        list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        Sphere(60.0f, 24, 32);
        glEndList();
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glBindTexture(GL_TEXTURE_2D, gPatternTexture);
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    const float places[3][3] = {{-150.0f, 40.0f, -500.0f}, {0.0f, -30.0f, -420.0f}, {160.0f, 50.0f, -600.0f}};
    for (int i = 0; i < 3; ++i) {
        glColor3f(1.0f - 0.2f * i, 0.8f, 0.6f + 0.2f * i);
        glPushMatrix();
        glTranslatef(places[i][0], places[i][1], places[i][2]);
        glRotatef(40.0f * i + 10.0f, 0.3f, 1.0f, 0.1f);
        glScalef(1.0f, 1.2f, 0.9f);
        glCallList(list);
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, gOddTexture);
    glPushMatrix();
    glTranslatef(0.0f, -200.0f, -1500.0f);
    glRotatef(-75.0f, 1.0f, 0.0f, 0.0f);
    Grid(8, 900.0f);
    glPopMatrix();
}

// Small lists played in a row (as the font's are) and one quad whose
// corner colours show which diagonal splits it.
void ListsAndQuads() {
    Flat2D();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    // The same quad drawn straight and from a display list, side by side.
    static GLuint quadList = 0;
    const auto quad = [] {
        glBegin(GL_QUADS);
        glColor3f(1.0f, 0.0f, 0.0f);
        glVertex2f(40.0f, 700.0f);
        glColor3f(0.0f, 1.0f, 0.0f);
        glVertex2f(450.0f, 620.0f);
        glColor3f(0.0f, 0.0f, 1.0f);
        glVertex2f(350.0f, 300.0f);
        glColor3f(1.0f, 1.0f, 1.0f);
        glVertex2f(75.0f, 380.0f);
        glEnd();
    };
    if (!quadList) {
        quadList = glGenLists(1);
        glNewList(quadList, GL_COMPILE);
        quad();
        glEndList();
    }
    quad();
    glPushMatrix();
    glTranslatef(500.0f, 0.0f, 0.0f);
    glCallList(quadList);
    glPopMatrix();
    static GLuint base = 0;
    if (!base) {
        base = glGenLists(4);
        for (int k = 0; k < 4; ++k) {
            glNewList(base + k, GL_COMPILE);
            glBegin(GL_QUADS);
            glColor3f(0.25f * k, 1.0f - 0.25f * k, 0.5f);
            glVertex2i(0, 0);
            glVertex2i(20, 0);
            glColor3f(1.0f, 1.0f, 0.25f * k);
            glVertex2i(20, 30 + 10 * k);
            glVertex2i(0, 30 + 10 * k);
            glEnd();
            glTranslated(24, 0, 0);
            glEndList();
        }
    }
    const unsigned char text[] = {0, 1, 2, 3, 3, 2, 1, 0, 2, 2, 1, 3, 0, 1, 2, 3, 1, 1, 0, 2};
    glPushMatrix();
    glTranslatef(60.0f, 120.0f, 0.0f);
    glScalef(1.5f, 1.0f, 1.0f);
    glListBase(base);
    glCallLists(sizeof text, GL_UNSIGNED_BYTE, text);
    glPopMatrix();
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
}

// A tinted array draw (colours per vertex, kept on the GPU), drawn twice
// with the colours changed in between, then a luminance copy of part of
// the picture shown grey beside it, and a padded read-back of a corner.
void ArraysAndCopies() {
    Perspective();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    static std::vector<float> positions, normals, colours;
    if (positions.empty()) {
        for (int i = 0; i < 300; ++i) {
            const float a = 0.05f * i, r = 40.0f + 0.5f * i;
            const float p[3][3] = {{r * std::cos(a), r * std::sin(a), 0.0f},
                                   {(r + 30) * std::cos(a + 0.1f), (r + 30) * std::sin(a + 0.1f), -20.0f},
                                   {(r + 10) * std::cos(a + 0.2f), (r + 10) * std::sin(a + 0.2f), 10.0f}};
            for (const auto& q : p) {
                positions.insert(positions.end(), q, q + 3);
                normals.insert(normals.end(), {0.2f * std::cos(a), 0.3f, 1.0f});
            }
        }
        colours.resize(positions.size());
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glColorPointer(3, GL_FLOAT, 0, colours.data());
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < colours.size(); k += 3) {
            colours[k] = pass ? 0.9f : 0.3f;
            colours[k + 1] = static_cast<float>((k / 3) % 3) * 0.4f;
            colours[k + 2] = pass ? 0.2f : 0.8f;
        }
        glPushMatrix();
        glTranslatef(pass ? 120.0f : -120.0f, 0.0f, -700.0f);
        glRotatef(25.0f, 1.0f, 0.0f, 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size() / 3));
        glPopMatrix();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor3f(1.0f, 1.0f, 1.0f);

    static GLuint copy = 0;
    if (!copy) glGenTextures(1, &copy);
    glBindTexture(GL_TEXTURE_2D, copy);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 256, 200, 512, 512, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    Flat2D();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(300, 0);
    glTexCoord2f(1, 1);
    glVertex2f(300, 300);
    glTexCoord2f(0, 1);
    glVertex2f(0, 300);
    glEnd();
    glEnable(GL_LIGHTING);

    // 37 x 23 pixels as RGB rows padded to 4 bytes, laid back into the
    // picture's top left corner, three times larger.
    std::vector<uint8_t> block(((37 * 3 + 3) / 4 * 4) * 23, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(300, 360, 37, 23, GL_RGB, GL_UNSIGNED_BYTE, block.data());
    std::vector<uint8_t> unpadded(37 * 23 * 3);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37 * 3; ++x) unpadded[y * 37 * 3 + x] = block[y * ((37 * 3 + 3) / 4 * 4) + x];
    GLuint shown = 0;
    glGenTextures(1, &shown);
    glBindTexture(GL_TEXTURE_2D, shown);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 37, 23, 0, GL_RGB, GL_UNSIGNED_BYTE, unpadded.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    Flat2D();
    glDisable(GL_LIGHTING);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 699);
    glTexCoord2f(1, 0);
    glVertex2f(111, 699);
    glTexCoord2f(1, 1);
    glVertex2f(111, 768);
    glTexCoord2f(0, 1);
    glVertex2f(0, 768);
    glEnd();
    glEnable(GL_LIGHTING);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gl11_probe BUILD\n");
        return 2;
    }
    const std::string out = platform::CurrentFolder().value;
    const platform::Result moved = platform::ChangeFolder(argv[1]);
    if (!moved) {
        std::fprintf(stderr, "gl11_probe: %s: %s\n", argv[1], moved.reason.c_str());
        return 1;
    }
    Options options;
    options.windowed = true;
    options.noDialogs = true;
    options.fixedFps = 50;
    RunPlan plan = PlanRun(options, true);
    plan.display.width = kWidth;
    plan.display.height = kHeight;
    Show show(plan);
    const platform::Result started = show.Startup("Zelvane 06", "gl11 probe");
    if (!started) {
        std::fprintf(stderr, "gl11_probe: %s\n", started.what.c_str());
        return 1;
    }
    if (!platform::ChangeFolder(out)) return 1;

    Capture loading{"loading"};
    show.DrawLoadingScreen(300.0f);
    show.display.FinishFrame();
    loading.ok = Save(loading.name);
    show.display.Present();

    gPatternTexture = 0;
    glGenTextures(1, &gPatternTexture);
    glBindTexture(GL_TEXTURE_2D, gPatternTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<uint8_t> pattern = Pattern(256, 256);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 256, 256, GL_RGB, GL_UNSIGNED_BYTE, pattern.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenTextures(1, &gOddTexture);
    glBindTexture(GL_TEXTURE_2D, gOddTexture);
    const std::vector<uint8_t> odd = Pattern(200, 120);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 200, 120, GL_RGB, GL_UNSIGNED_BYTE, odd.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    ShowPicture(show.display, "spot", &SpotLight);
    ShowPicture(show.display, "sphere", &SphereMap);
    ShowPicture(show.display, "lists", &ListsAndQuads);
    ShowPicture(show.display, "arrays", &ArraysAndCopies);
    show.display.Destroy();
    return loading.ok ? 0 : 1;
}
