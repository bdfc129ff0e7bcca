// model_viewer: draws baked models and figure frames with real GL (Mesa under
// Xvfb) and saves a PNG, so their shapes, sizes and normals can be looked at.
//
//   model_viewer OUT.png [options] ITEM...
//   ITEM:  FILE.bin[@x,y,z[,s]]   or   FILE.abin:FRAME[@x,y,z[,s]]
//   --size WxH        picture size (default 480x360)
//   --eye x,y,z       camera position (default: orbit round the items)
//   --target x,y,z    look-at point
//   --orbit yaw,pitch degrees round the items' centre (default 30,20)
//   --fov deg         vertical field of view (default 45)
//   --aspect a        projection aspect (default width / height)
//   --mode sphere|tex|normal   chrome sphere map (default), checker on the
//                     texture coordinates, or normals as colours
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL2/SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bake/models/model_files.h"

namespace {

// One thing to draw, its objects joined into a single triangle list: three floats a vertex in pos
// and nrm, two in uv. A point p is drawn at (x, y, z) + s * p.
struct Item {
    std::vector<float> pos, nrm, uv;  // uv empty for figures
    float x = 0, y = 0, z = 0, s = 1;
};

// Reads up to n numbers separated by commas and accepts n - 1 of them, leaving the missing one as
// the caller set it. With n = 4, "1,2,3" keeps the caller's out[3]. Text where a number should
// start gives false.
bool ParseVec(const char* s, float* out, int n) {
    int got = 0;
    const char* p = s;
    while (got < n && *p) {
        char* end;
        out[got++] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
        if (*p == ',') ++p;
    }
    return got >= n - 1;  // the last one may be left out (scale)
}

bool LoadItem(const std::string& arg, Item& item) {
    std::string path = arg;
    size_t at = arg.find('@');
    if (at != std::string::npos) {
        path = arg.substr(0, at);
        // The scale is preset to 1 because ParseVec lets it be left out.
        float v[4] = {0, 0, 0, 1};
        if (!ParseVec(arg.c_str() + at + 1, v, 4)) return false;
        item.x = v[0];
        item.y = v[1];
        item.z = v[2];
        item.s = v[3];
    }
    // The placement is already cut off, so the last colon is the one before the frame:
    // "a.abin:12@1,0,0,2" gives frame 12 at x = 1, twice the size. A path without a colon is read
    // as a .bin.
    size_t colon = path.rfind(':');
    if (colon != std::string::npos && path.find(".abin") != std::string::npos) {
        int frame = std::atoi(path.c_str() + colon + 1);
        AnimFile a;
        if (!ReadAbin(path.substr(0, colon), a) || frame < 0 || frame >= static_cast<int>(a.frames.size())) return false;
        // The readers give each object as many normals as positions, so after joining, the same
        // index still finds both in the draw loop.
        for (const auto& o : a.frames[frame]) {
            item.pos.insert(item.pos.end(), o.positions.begin(), o.positions.end());
            item.nrm.insert(item.nrm.end(), o.normals.begin(), o.normals.end());
        }
        return true;
    }
    BinFile b;
    if (!ReadBin(path, b)) return false;
    for (const auto& o : b.objects) {
        item.pos.insert(item.pos.end(), o.positions.begin(), o.positions.end());
        item.nrm.insert(item.nrm.end(), o.normals.begin(), o.normals.end());
        item.uv.insert(item.uv.end(), o.texCoords.begin(), o.texCoords.end());
    }
    return true;
}

// Builds a 256 x 256 picture and leaves it bound, so the caller can draw with it without keeping
// the returned name. Row 0 is the bottom of the texture (t = 0), which is why the sky is the half
// with fy above 0.5.
GLuint MakeTexture(bool sphere) {
    const int n = 256;
    std::vector<unsigned char> px(n * n * 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            unsigned char* p = &px[(y * n + x) * 3];
            if (sphere) {  // a chrome environment: sky above, horizon, dark floor, a few lights
                float fy = static_cast<float>(y) / n, fx = static_cast<float>(x) / n;
                float r, g, b;
                if (fy > 0.5f) {
                    r = 0.35f + 0.6f * (fy - 0.5f);
                    g = 0.5f + 0.5f * (fy - 0.5f);
                    b = 0.9f;
                } else {
                    r = g = b = 0.12f + 0.3f * fy;
                    r += 0.1f;
                }
                float d = std::hypot(fx - 0.7f, fy - 0.75f);
                if (d < 0.06f) r = g = b = 1.0f;
                // Rows 126 to 130 fall within 0.01 of the middle, giving a white horizon five
                // texels high.
                if (std::fabs(fy - 0.5f) < 0.01f) r = g = b = 1.0f;
                p[0] = static_cast<unsigned char>(std::min(1.0f, r) * 255);
                p[1] = static_cast<unsigned char>(std::min(1.0f, g) * 255);
                p[2] = static_cast<unsigned char>(std::min(1.0f, b) * 255);
            } else {  // checker with a coloured corner marker: the picture's bottom left is red
                // Squares of 32 texels, eight to a side. The markers below cover the corner at (0,
                // 0) in red and the opposite one in blue, so a flipped or turned picture shows at
                // once.
                bool c = ((x / 32) + (y / 32)) % 2;
                p[0] = p[1] = p[2] = c ? 220 : 60;
                if (x < 64 && y < 64) p[0] = 255, p[1] = p[2] = 40;
                if (x > 192 && y > 192) p[2] = 255, p[0] = p[1] = 40;
            }
        }
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The default minifying filter wants mipmaps; with only level 0 uploaded the texture would
    // count as incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, n, n, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return tex;
}

bool SavePng(const char* path, int w, int h, const std::vector<unsigned char>& rgb) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a failure in any of the calls below ends in
    // this cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL's first row is the bottom one and PNG's is the top one, so rows go out last to first.
    for (int y = h - 1; y >= 0; --y) png_write_row(png, const_cast<unsigned char*>(&rgb[y * w * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: model_viewer OUT.png [options] ITEM...\n");
        return 2;
    }
    const char* out = argv[1];
    int w = 480, h = 360;
    // An aspect of 0 stands for width / height.
    float eye[3], target[3], orbit[2] = {30, 20}, fov = 45, aspect = 0;
    bool haveEye = false, haveTarget = false;
    std::string mode = "sphere";
    std::vector<Item> items;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the option's value and moves i past it. At the end of the arguments it returns an
        // empty string, which --size then refuses.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--size") {
            if (std::sscanf(next(), "%dx%d", &w, &h) != 2) return 2;
        } else if (a == "--eye") {
            haveEye = ParseVec(next(), eye, 3);
        } else if (a == "--target") {
            haveTarget = ParseVec(next(), target, 3);
        } else if (a == "--orbit") {
            ParseVec(next(), orbit, 2);
        } else if (a == "--fov") {
            fov = std::strtof(next(), nullptr);
        } else if (a == "--aspect") {
            aspect = std::strtof(next(), nullptr);
        } else if (a == "--mode") {
            mode = next();
        } else {
            Item it;
            if (!LoadItem(a, it)) {
                std::fprintf(stderr, "model_viewer: cannot read %s\n", a.c_str());
                return 1;
            }
            items.push_back(std::move(it));
        }
    }
    if (items.empty()) return 2;

    SDL_Init(SDL_INIT_VIDEO);
    // GL attributes must be set before the window is created to have an effect on it.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* win = SDL_CreateWindow("model_viewer", 0, 0, w, h, SDL_WINDOW_OPENGL);
    if (!win || !SDL_GL_CreateContext(win)) {
        std::fprintf(stderr, "model_viewer: no GL window: %s\n", SDL_GetError());
        return 1;
    }

    // The box round all items after placing and scaling. It starts inside out, so the first vertex
    // sets both ends.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const Item& it : items)
        for (size_t k = 0; k + 2 < it.pos.size(); k += 3) {
            float p[3] = {it.x + it.s * it.pos[k], it.y + it.s * it.pos[k + 1], it.z + it.s * it.pos[k + 2]};
            for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
        }
    float centre[3], radius = 0;
    for (int c = 0; c < 3; ++c) {
        centre[c] = (lo[c] + hi[c]) / 2;
        // Half of the longest side: a box of 4 x 2 x 2 gives 2.
        radius = std::max(radius, (hi[c] - lo[c]) / 2);
    }
    if (!haveTarget) std::copy(centre, centre + 3, target);
    if (!haveEye) {
        // fov * pi / 360 is half the angle in radians. With radius 2 and fov 45, d = 1.8 / 0.414 +
        // 2, about 6.35. Yaw 0 looks from +z; the default 30,20 then puts the eye about (2.98,
        // 2.17, 5.16) from the target.
        float d = radius * 0.9f / std::tan(fov * 3.14159265f / 360) + radius;
        float ya = orbit[0] * 3.14159265f / 180, pa = orbit[1] * 3.14159265f / 180;
        eye[0] = target[0] + d * std::cos(pa) * std::sin(ya);
        eye[1] = target[1] + d * std::sin(pa);
        eye[2] = target[2] + d * std::cos(pa) * std::cos(ya);
    }
    // Measured again from the final points, since either may have come from the command line.
    float dist = std::sqrt((eye[0] - target[0]) * (eye[0] - target[0]) + (eye[1] - target[1]) * (eye[1] - target[1]) +
                           (eye[2] - target[2]) * (eye[2] - target[2]));

    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.1f, 0.16f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The clip planes follow the distance: at 6.35 with radius 2, near is 1 and far is 33.4. Near
    // stays at 1 or more, which keeps depth precision.
    gluPerspective(fov, aspect > 0 ? aspect : static_cast<double>(w) / h, std::max(1.0f, dist / 500), dist * 4 + radius * 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The show's light: a point 25 units above the eye.
    const float amb[4] = {0.1f, 0.1f, 0.1f, 1}, dif[4] = {0.8f, 0.8f, 0.8f, 1}, specular[4] = {0.5f, 0.5f, 0.5f, 1},
                lpos[4] = {0, 25, 0, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, amb);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, dif);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    // GL transforms the position by the modelview matrix current at this call. It is still the
    // identity, so the light moves with the camera; after gluLookAt it would be fixed in the
    // world.
    glLightfv(GL_LIGHT0, GL_POSITION, lpos);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32);
    glEnable(GL_LIGHT0);
    // With this on, glColor sets the ambient and diffuse material, so the white set before drawing
    // takes effect under lighting too.
    glEnable(GL_COLOR_MATERIAL);
    // glScalef changes the length of the normals as well; without this, scaled items would be lit
    // too brightly or too darkly.
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], 0, 1, 0);

    // In this mode lighting and texturing stay off, so the vertex colours reach the picture
    // unchanged.
    bool normals = mode == "normal";
    if (!normals) {
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        MakeTexture(mode == "sphere");
        if (mode == "sphere") {
            // Texture coordinates now come from the eye-space normal and view direction, in place
            // of those given by glTexCoord, so figures without uv get the chrome as well.
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
        }
    }
    glColor3f(1, 1, 1);
    for (const Item& it : items) {
        glPushMatrix();
        glTranslatef(it.x, it.y, it.z);
        glScalef(it.s, it.s, it.s);
        glBegin(GL_TRIANGLES);
        for (size_t v = 0; v * 3 + 2 < it.pos.size(); ++v) {
            const float* n = &it.nrm[v * 3];
            if (normals) {
                float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // A zero normal is divided by 1 and comes out mid grey. Otherwise -1..1 maps to
                // 0..1: straight up (0, 1, 0) becomes (0.5, 1, 0.5).
                l = l > 0 ? l : 1;
                glColor3f(0.5f + 0.5f * n[0] / l, 0.5f + 0.5f * n[1] / l, 0.5f + 0.5f * n[2] / l);
            }
            // glVertex takes the colour, texture coordinate and normal current at that moment, so
            // it has to come last.
            if (!it.uv.empty()) glTexCoord2f(it.uv[v * 2], it.uv[v * 2 + 1]);
            glNormal3fv(n);
            glVertex3fv(&it.pos[v * 3]);
        }
        glEnd();
        glPopMatrix();
    }
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    // Rows are packed without padding, as SavePng expects. With the default alignment of 4, a
    // width of 481 would take 1444 bytes a row, not 1443, and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The buffers are not swapped, so the finished picture is still in the back one; after a swap
    // its contents would be undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    bool ok = SavePng(out, w, h, rgb);
    SDL_Quit();
    if (!ok) std::fprintf(stderr, "model_viewer: cannot write %s\n", out);
    return ok ? 0 : 1;
}
