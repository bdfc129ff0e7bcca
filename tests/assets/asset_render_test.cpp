// Render tests on real GL (Xvfb in CI): what a viewer sees of an uploaded BMP
// and JPEG, a blank render texture, a model placed on screen, and text from
// the bitmap font. Set ZELVANE_ASSET_SHOTS to a folder to keep the frames as
// PPM files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "asset_fixtures.h"
#include "assets/bitmap_font.h"
#include "assets/content_shelf.h"
#include "timeline/content_files.h"
#include "assets/mesh_model.h"
#include "platform/message_box.h"
#include "window/display.h"
#include "window/texture_upload.h"
#include "support/gl_test_context.h"

using namespace fixtures;

namespace {

class AssetRender : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetMessageSink(&AssetRender::Ignore, nullptr);
        if (!context.ok()) return;
        // The window's 2D mode: one unit per pixel, origin bottom-left.
        glViewport(0, 0, 1024, 768);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1024, 0, 768, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glClearColor(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
    void TearDown() override {
        platform::SetMessageSink(nullptr, nullptr);
        const char* shots = std::getenv("ZELVANE_ASSET_SHOTS");
        if (!shots || !context.ok()) return;
        std::vector<uint8_t> rgb = context.ReadRgb();
        std::string name = std::string(shots) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm";
        if (FILE* out = std::fopen(name.c_str(), "wb")) {
            std::fprintf(out, "P6\n1024 768\n255\n");
            for (int row = 767; row >= 0; --row) std::fwrite(rgb.data() + size_t(row) * 1024 * 3, 1, 1024 * 3, out);
            std::fclose(out);
        }
    }
    static void Ignore(void*, const char*, const char*) {}

    // A textured quad from (x, y) to (x + w, y + h), y upwards, t = 1 on top.
    static void Quad(GLuint texture, float x, float y, float w, float h) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0); glVertex2f(x, y);
        glTexCoord2f(1, 0); glVertex2f(x + w, y);
        glTexCoord2f(1, 1); glVertex2f(x + w, y + h);
        glTexCoord2f(0, 1); glVertex2f(x, y + h);
        glEnd();
    }

    static void ExpectColour(TestGlContext::Rgb got, int r, int g, int b, int tolerance, const std::string& where) {
        SCOPED_TRACE(where);
        EXPECT_NEAR(got.r, r, tolerance);
        EXPECT_NEAR(got.g, g, tolerance);
        EXPECT_NEAR(got.b, b, tolerance);
    }

    TestGlContext context;
    Display window;
    ContentShelf shelf;  // the one way pictures reach GL
    ScratchDir dir;
};

TEST_F(AssetRender, BmpWithOddWidthShowsEveryPixelInPlace) {
    REQUIRE_GL(context);
    // 5 x 3 pixels, 15 bytes a row: only an unpack alignment of 1 reads it right.
    const int w = 5, h = 3;
    Bytes b;
    const int stride = 16;
    b.U8('B').U8('M').I32(54 + h * stride).I32(0).I32(54);
    b.I32(40).I32(w).I32(h).U16(1).U16(24).I32(0).I32(h * stride).I32(0).I32(0).I32(0).I32(0);
    auto colour = [](int x, int y) {  // y counted from the bottom
        return std::array<int, 3>{40 * x + 20, 80 * y + 30, (x + y) % 2 ? 255 : 0};
    };
    for (int y = 0; y < h; ++y) {  // the file's rows run from the bottom
        for (int x = 0; x < w; ++x) {
            auto c = colour(x, y);
            b.U8(uint8_t(c[2])).U8(uint8_t(c[1])).U8(uint8_t(c[0]));
        }
        b.U8(0);
    }
    GLuint texture = 0;
    const std::string odd = dir.Write("odd.bmp", b.data);
    ASSERT_TRUE(shelf.Load(content::File{odd.c_str(), content::Kind::BmpPicture}, &texture));
    ASSERT_NE(texture, 0u);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
    Quad(texture, 100, 100, 50 * w, 50 * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto c = colour(x, y);
            ExpectColour(context.Pixel(100 + 50 * x + 25, 767 - (100 + 50 * y + 25)), c[0], c[1], c[2], 8,
                         "texel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

TEST_F(AssetRender, JpegWithOddSidesIsRescaledAndUpright) {
    REQUIRE_GL(context);
    if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    // 24 x 10: red over blue on the left, green over white on the right.
    ASSERT_EQ(std::system(("convert -size 12x5 xc:red xc:lime +append \\( -size 12x5 xc:blue xc:white +append \\) "
                           "-append -quality 95 '" + dir.File("odd.jpg") + "'").c_str()),
              0);
    GLuint texture = 0;
    ASSERT_TRUE(shelf.Load(content::File{dir.File("odd").c_str(), content::Kind::JpegPicture}, &texture));
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width & (width - 1), 0) << width;
    EXPECT_EQ(height & (height - 1), 0) << height;
    Quad(texture, 200, 200, 480, 200);  // y from 200 to 400, bottom-up
    ExpectColour(context.Pixel(300, 767 - 350), 255, 0, 0, 40, "top left red");
    ExpectColour(context.Pixel(580, 767 - 350), 0, 255, 0, 40, "top right green");
    ExpectColour(context.Pixel(300, 767 - 250), 0, 0, 255, 40, "bottom left blue");
    ExpectColour(context.Pixel(580, 767 - 250), 255, 255, 255, 40, "bottom right white");
}

TEST_F(AssetRender, BlankRenderTextureIsTransparentBlack) {
    REQUIRE_GL(context);
    const GLuint texture = CreateRenderTexture();
    Quad(texture, 0, 0, 200, 200);
    ExpectColour(context.Pixel(100, 667), 0, 0, 0, 0, "opaque draw shows black");
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Quad(texture, 300, 0, 200, 200);
    glDisable(GL_BLEND);
    ExpectColour(context.Pixel(400, 667), 100, 100, 100, 1, "alpha 0 leaves the background");
}

TEST_F(AssetRender, ModelLandsWhereItsPlacementPutsIt) {
    REQUIRE_GL(context);
    // One object: a unit square of two triangles, from (0, 0) to (1, 1).
    MeshObjectData square;
    const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        square.positions.insert(square.positions.end(), {c[0], c[1], 0});
        square.normals.insert(square.normals.end(), {0, 0, 1});
        square.texCoords.insert(square.texCoords.end(), {c[0], c[1]});
        square.extra.insert(square.extra.end(), {0, 0, 0});
    }
    MeshModel model;
    ASSERT_TRUE(model.Load(dir.Write("square.bin", MeshFile({square})).c_str()));
    glDisable(GL_TEXTURE_2D);
    glColor3f(0, 1, 0);
    // Scaled to 100 x 50, turned 90 degrees about z, moved to (500, 300): it
    // covers x 450..500 and y 300..400.
    model.Draw(500, 300, 0, 90, 100, 50, 1, 0, 0, 1);
    ExpectColour(context.Pixel(475, 767 - 350), 0, 255, 0, 0, "inside");
    ExpectColour(context.Pixel(525, 767 - 350), 100, 100, 100, 0, "right of it");
    ExpectColour(context.Pixel(475, 767 - 420), 100, 100, 100, 0, "above it");
    // Tinted at phase 0 the first corner of each triangle is (1, 0.4, 1).
    model.DrawTinted(0.0f, 100, 100, 0, 0, 100, 100, 1, 0, 0, 1);
    ExpectColour(context.Pixel(101, 767 - 101), 255, 102, 255, 8, "first corner");
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 1.0f) << "the tint leaves the colour white";
}

class FontRender : public AssetRender {
protected:
    // A 256 x 256 font picture: the cell of 'A' white, the cell of 0xC8 grey,
    // everything else black.
    GLuint LoadFontPicture() {
        Bytes b;
        b.U8('B').U8('M').I32(54 + 256 * 256 * 3).I32(0).I32(54);
        b.I32(40).I32(256).I32(256).U16(1).U16(24).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
        for (int yUp = 0; yUp < 256; ++yUp) {
            const int row = (255 - yUp) / 16;  // cell rows counted from the top
            for (int x = 0; x < 256; ++x) {
                const int code = row * 16 + x / 16;
                const uint8_t v = code == 'A' ? 255 : code == 0xC8 ? 128 : 0;
                b.U8(v).U8(v).U8(v);
            }
        }
        GLuint texture = 0;
        shelf.Load(content::File{dir.Write("font.bmp", b.data).c_str(), content::Kind::BmpPicture}, &texture);
        return texture;
    }
};

TEST_F(FontRender, GlyphCellsSitOnTheTurnedY) {
    REQUIRE_GL(context);
    BitmapFont font;
    font.Build(768);
    font.fontTexture = LoadFontPicture();
    ASSERT_NE(font.fontTexture, 0u);
    // y = 767 puts the bottom of the cells one unit above the window's bottom.
    font.Print(0, 11, 100, 767, 3, 0.0f, "AB\xc8");
    ExpectColour(context.Pixel(108, 759), 255, 255, 255, 3, "A is white");
    ExpectColour(context.Pixel(108, 766), 255, 255, 255, 3, "A's bottom row");
    ExpectColour(context.Pixel(108, 767), 100, 100, 100, 0, "the window's last row stays");
    ExpectColour(context.Pixel(108, 750), 100, 100, 100, 0, "above the cell");
    // B's cell (x 109..125) is black: the background shows through where
    // 0xC8 (grey, x 118..134) does not cover it. The blend takes the
    // source colour as its own factor: grey g gives g * g + background * (1 - g).
    ExpectColour(context.Pixel(117, 759), 100, 100, 100, 2, "B leaves the background");
    const int mixed = 128 * 128 / 255 + 100 * (255 - 128) / 255;
    ExpectColour(context.Pixel(130, 759), mixed, mixed, mixed, 4, "grey glyph mixes");
    // At y = 768 nothing is drawn.
    font.Print(0, 11, 400, 768, 3, 0.0f, "AAAA");
    for (int x = 400; x < 440; x += 4) ExpectColour(context.Pixel(x, 767), 100, 100, 100, 0, "off screen");
}

TEST_F(FontRender, WithoutItsPictureEachCharacterIsAWhiteCell) {
    REQUIRE_GL(context);
    BitmapFont font;
    font.Build(768);
    font.Print(0, 11, 300, 400, 0, 0.1f, "xy");  // style 0: scale 1.0
    ExpectColour(context.Pixel(308, 392), 255, 255, 255, 0, "plain white cell");
    ExpectColour(context.Pixel(300 + 9 + 15, 392), 255, 255, 255, 0, "second cell");
    ExpectColour(context.Pixel(300 + 9 + 17, 392), 100, 100, 100, 0, "after the text");
}

}  // namespace
