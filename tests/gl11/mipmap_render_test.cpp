// The layer's mipmap chains against GLU's own (gluBuild2DMipmaps on Mesa's
// libGL, each level read back): the show's pictures have sides that are
// powers of two, and their every level must come out byte for byte as
// GLU's; other sides must at least give GLU's sizes.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gl11/mipmap.h"
#include "support/gl_test_context.h"

namespace {

// Feeds the same noise picture to GLU and to gl11::BuildMipmaps, then holds the two results
// against each other inside a GL context made by each test. The texture GLU fills is the
// reference, and its sizes and pixels are asked back from GL. One test walks whole chains, the
// other looks at the base level's size alone. The seeds are fixed, so a failing case fails again
// with the same bytes.
std::vector<uint8_t> Noise(int w, int h, int components, uint32_t seed) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * components);
    for (uint8_t& b : p) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of a generator that wraps at 32 bits repeat
        // after very few steps.
        b = static_cast<uint8_t>(seed >> 24);
    }
    return p;
}

GLenum FormatOf(int components) { return components == 4 ? GL_RGBA : components == 3 ? GL_RGB : GL_LUMINANCE; }

TEST(LayerMipmaps, EveryLevelOfAPowerOfTwoPictureIsGlusOwn) {
    TestGlContext ctx(64, 64);
    REQUIRE_GL(ctx);
    // Uneven sides reach 1 at different levels: 256 x 32 is 8 x 1 at level 5 and still needs three
    // more halvings to 1 x 1.
    const struct {
        int w, h, components;
    } cases[] = {{64, 64, 3}, {256, 32, 3}, {8, 128, 3}, {16, 16, 4}, {32, 4, 1}, {1, 8, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " x " << c.components);
        const std::vector<uint8_t> picture = Noise(c.w, c.h, c.components, static_cast<uint32_t>(c.w * 31 + c.h));
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The small levels need this: a row of one RGB pixel is 3 bytes, which the default
        // alignment of 4 would pad, so the rows would no longer fit the tightly sized buffer
        // below.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        const GLenum format = FormatOf(c.components);
        ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, c.components, c.w, c.h, format, GL_UNSIGNED_BYTE, picture.data()), 0);
        const std::vector<gl11::MipLevel> chain = gl11::BuildMipmaps(picture.data(), c.w, c.h, c.components, 1, 4096);
        // A chain longer than GLU's fails here, since GL gives width 0 for a level that was never
        // defined; a shorter one is caught after the loop.
        for (size_t level = 0; level < chain.size(); ++level) {
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, static_cast<GLint>(level), GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, static_cast<GLint>(level), GL_TEXTURE_HEIGHT, &h);
            ASSERT_EQ(w, chain[level].width) << "level " << level;
            ASSERT_EQ(h, chain[level].height) << "level " << level;
            std::vector<uint8_t> glu(static_cast<size_t>(w) * h * c.components);
            glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), format, GL_UNSIGNED_BYTE, glu.data());
            EXPECT_EQ(glu, chain[level].pixels) << "level " << level;
        }
        GLint past = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, static_cast<GLint>(chain.size()), GL_TEXTURE_WIDTH, &past);
        EXPECT_EQ(past, 0) << "GLU builds down to 1 x 1, no further";
        glDeleteTextures(1, &texture);
    }
}

TEST(LayerMipmaps, OtherSidesGoToGlusPowerOfTwo) {
    TestGlContext ctx(64, 64);
    REQUIRE_GL(ctx);
    const struct {
        // GLU goes to a near power of two, up or down: 100 x 60 becomes 128 x 64, while 5 x 3
        // becomes 4 x 4.
        int w, h;
    } cases[] = {{100, 60}, {200, 120}, {5, 3}, {47, 96}, {1, 7}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> picture = Noise(c.w, c.h, 3, 7u);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, c.w, c.h, GL_RGB, GL_UNSIGNED_BYTE, picture.data()), 0);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        const std::vector<gl11::MipLevel> chain = gl11::BuildMipmaps(picture.data(), c.w, c.h, 3, 1, 4096);
        EXPECT_EQ(chain[0].width, w) << c.w << " x " << c.h;
        EXPECT_EQ(chain[0].height, h) << c.w << " x " << c.h;
        glDeleteTextures(1, &texture);
    }
}

}  // namespace
