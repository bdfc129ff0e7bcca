// zelvane-bake's pictures: baked twice into scratch folders, every file read
// back through the show's own loaders (DecodeBmpFile, DecodeJpegFile) and
// checked for what the show relies on: sizes, formats, black where a picture
// is added, masks that match their pictures, the font sheet's cells, the
// darkness of the space picture that is added over whole scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/jpeg_reader.h"
#include "bake.h"
#include "pictures/pictures.h"
#include "assets/bmp_reader.h"
#include "support/test_io.h"

namespace {

// A picture as R, G, B rows, top row first, whichever loader read it.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    int Luma(int x, int y) const {
        const uint8_t* p = At(x, y);
        return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
    }
    int Max(int x, int y) const {
        const uint8_t* p = At(x, y);
        return std::max(p[0], std::max(p[1], p[2]));
    }
};

std::string MakeScratch() {
    char templ[] = "/tmp/zelvane-pictures-XXXXXX";
    const char* dir = mkdtemp(templ);
    return dir ? dir : "";
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class BakedPictures : public ::testing::Test {
protected:
    // One bake per test program (ctest runs each test in its own process);
    // the determinism test makes its own second bake.
    static void SetUpTestSuite() {
        first = MakeScratch();
        ASSERT_FALSE(first.empty());
        ASSERT_TRUE(BakePictures(first));
    }
    static void TearDownTestSuite() {
        for (const std::string& dir : {first, second}) {
            if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
        }
    }

    // Reads a baked file through the show's loader for its kind.
    static Picture Load(const std::string& relative) {
        Picture pic;
        std::string path = first + "/" + relative;
        // Both readers give the bottom row first.
        RgbImage* img = nullptr;
        if (EndsWith(path, ".bmp")) DecodeBmpFile(path.c_str(), &img);
        else DecodeJpegFile(path.substr(0, path.size() - 4).c_str(), &img);
        if (!img) return pic;
        pic.width = img->width;
        pic.height = img->height;
        pic.rgb.resize(size_t(img->width) * img->height * 3);
        for (int y = 0; y < img->height; ++y)
            std::copy_n(img->pixels + size_t(img->height - 1 - y) * img->width * 3, img->width * 3,
                        pic.rgb.begin() + long(y) * img->width * 3);
        FreeRgbImage(img);
        return pic;
    }

    static std::string first, second;
};
std::string BakedPictures::first;
std::string BakedPictures::second;

TEST_F(BakedPictures, EveryPictureLoadsAtItsPowerOfTwoSize) {
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"resim/noload.jpg", {1024, 512}},   {"resim/loaded.jpg", {1024, 512}},  {"arabirim/font.bmp", {256, 256}},
        {"arabirim/mouse.bmp", {32, 32}},     {"arabirim/mousem.bmp", {32, 32}},  {"arabirim/dugme.jpg", {256, 64}},
        {"resim/arka.jpg", {1024, 1024}},    {"resim/quorvel.bmp", {256, 256}},  {"resim/robot.bmp", {256, 256}},
        {"resim/yuvarlak.bmp", {64, 64}},     {"resim/uzay.jpg", {512, 512}},     {"resim/uzay2.jpg", {512, 512}},
        {"resim/mavi.jpg", {128, 128}},       {"resim/rengarenk.jpg", {512, 512}}, {"resim/credit.jpg", {1024, 256}},
        {"resim/pemrus1.jpg", {256, 256}},    {"resim/sulmerak.jpg", {256, 256}}, {"resim/tarvond.jpg", {256, 256}},
        {"resim/yansi.jpg", {512, 512}},      {"resim/robocop.bmp", {256, 256}},  {"resim/robocopmask.bmp", {256, 256}},
        {"resim/zolt.bmp", {256, 256}},       {"resim/zoltmask.bmp", {256, 256}}, {"resim/renks.bmp", {64, 64}},
        {"resim/theend.jpg", {512, 512}},
    };
    std::vector<std::string> files = pictures::PictureFiles();
    EXPECT_EQ(files.size(), sizes.size());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        auto want = sizes.find(file);
        ASSERT_NE(want, sizes.end()) << "unexpected picture";
        Picture pic = Load(file);
        EXPECT_EQ(pic.width, want->second.first);
        EXPECT_EQ(pic.height, want->second.second);
    }
}

// The second bake runs in a fresh zelvane-bake process when the tool is
// built, so no state left in this process can make the two agree.
TEST_F(BakedPictures, TwoBakesGiveTheSameBytes) {
    second = MakeScratch();
    ASSERT_FALSE(second.empty());
    const char* buildDir = std::getenv("ZELVANE_BUILD_DIR");
    std::string tool = buildDir ? std::string(buildDir) + "/zelvane-bake" : "";
    if (!tool.empty() && access(tool.c_str(), X_OK) == 0) {
        std::string command = "'" + tool + "' '" + second + "' pictures > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    } else {
        ASSERT_TRUE(BakePictures(second));
    }
    for (const std::string& file : pictures::PictureFiles()) {
        std::vector<char> a = ReadBytes(first + "/" + file), b = ReadBytes(second + "/" + file);
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_TRUE(a == b) << file << " differs between two bakes";
    }
}

TEST_F(BakedPictures, BmpFilesAre24BitWithTheInformationHeader) {
    for (const std::string& file : pictures::PictureFiles()) {
        if (!EndsWith(file, ".bmp")) continue;
        SCOPED_TRACE(file);
        std::vector<char> b = ReadBytes(first + "/" + file);
        ASSERT_GE(b.size(), 54u);
        auto u32 = [&](size_t o) {
            return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 |
                   uint32_t(uint8_t(b[o + 3])) << 24;
        };
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(u32(2), b.size());
        EXPECT_EQ(u32(10), 54u);
        EXPECT_EQ(u32(14), 40u);
        EXPECT_EQ(uint8_t(b[28]) | uint8_t(b[29]) << 8, 24);
        EXPECT_EQ(u32(30), 0u);
    }
}

// The overlay draws 16 x 16 cells 9 pixels apart: code k lives in column
// k % 16, row k / 16 from the top; white on black, baseline 3 pixels above
// the cell's bottom, each glyph within the first 10 columns of its cell.
TEST_F(BakedPictures, FontCellsHoldTheirGlyphs) {
    Picture font = Load("arabirim/font.bmp");
    ASSERT_EQ(font.width, 256);
    auto cellInk = [&](int code, int x0, int y0, int x1, int y1) {
        int cx = (code % 16) * 16, cy = (code / 16) * 16, ink = 0;
        for (int y = cy + y0; y < cy + y1; ++y)
            for (int x = cx + x0; x < cx + x1; ++x) ink += font.Luma(x, y);
        return ink;
    };
    for (int code = 0; code <= 32; ++code) EXPECT_EQ(cellInk(code, 0, 0, 16, 16), 0) << "code " << code;
    for (int code = 33; code < 127; ++code) {
        EXPECT_GT(cellInk(code, 0, 0, 16, 16), 255) << "code " << code << " has no glyph";
        EXPECT_EQ(cellInk(code, 10, 0, 16, 16), 0) << "code " << code << " spills past the 9-pixel advance";
    }
    // Capitals stand on the baseline (row 12 is their last row), descenders
    // go below it.
    for (int code : {'H', 'E', 'T'}) {
        EXPECT_GT(cellInk(code, 0, 12, 16, 13), 0) << char(code);
        EXPECT_EQ(cellInk(code, 0, 13, 16, 16), 0) << char(code);
    }
    for (int code : {'g', 'p', 'y'}) EXPECT_GT(cellInk(code, 0, 13, 16, 16), 0) << char(code);
    // Turkish letters of the Windows-1254 page: Ğ, İ, Ş, ğ, ı, ş; and the
    // capitals' accents are inside the cell.
    for (int code : {0xD0, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE, 0xC7, 0xD6, 0xDC, 0xE7, 0xF6, 0xFC})
        EXPECT_GT(cellInk(code, 0, 0, 16, 16), 255) << "code " << code;
    EXPECT_GT(cellInk(0xDD, 0, 0, 16, 3), 0) << "the dot of İ";
    // Glyphs are white: no tint.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint8_t* p = font.At(x, y);
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
        }
}

// A colour picture added after its mask multiplied the frame: where the mask
// is white (the scene shows through) the picture adds nothing, and the light
// it adds at a pixel never exceeds the share the mask took away there (the
// antialiased edges blend like a picture laid over the scene). The cyborg and
// the title are added weighted by their own colour, so they show squared.
TEST_F(BakedPictures, MasksMatchTheirPictures) {
    struct Pair {
        const char* picture;
        const char* mask;
        bool squared;
    };
    const Pair pairs[] = {
        {"arabirim/mouse.bmp", "arabirim/mousem.bmp", false},
        {"resim/robocop.bmp", "resim/robocopmask.bmp", true},
        {"resim/zolt.bmp", "resim/zoltmask.bmp", true},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.picture);
        Picture pic = Load(pair.picture), mask = Load(pair.mask);
        ASSERT_EQ(pic.width, mask.width);
        ASSERT_EQ(pic.height, mask.height);
        int white = 0, black = 0, lit = 0, overshoot = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const uint8_t* mp = mask.At(x, y);
                ASSERT_TRUE(mp[0] == mp[1] && mp[1] == mp[2]) << "mask is not grey at " << x << "," << y;
                int m = mp[0];
                if (m == 255) {
                    ++white;
                    ASSERT_EQ(pic.Max(x, y), 0) << "picture adds light outside its mask at " << x << "," << y;
                }
                if (m == 0) ++black;
                double shown = pic.Max(x, y) / 255.0;
                if (pair.squared) shown *= shown;
                if (shown > 0.5) ++lit;
                if (shown > 1.0 - m / 255.0 + 0.1) ++overshoot;
            }
        EXPECT_GT(white, pic.width * pic.height / 8);
        EXPECT_GT(black, pic.width * pic.height / 20);
        EXPECT_GT(lit, black / 10) << "a dull picture";
        EXPECT_EQ(overshoot, 0) << "pixels brighter than their mask's coverage";
    }
}

// The title slides through a small window whose sides cut it. It stands on
// a card: its mask darkens one solid block round all of the lettering, with
// a frame line along the block's top and bottom in every column, so that
// wherever the window's side cuts the card, it cuts both lines together.
TEST_F(BakedPictures, TitleStandsOnAFramedCard) {
    Picture mask = Load("resim/zoltmask.bmp"), pic = Load("resim/zolt.bmp");
    ASSERT_GT(mask.width, 0);
    int left = mask.width, right = -1, top = mask.height, bottom = -1;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.Max(x, y) < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, mask.width / 2);
    ASSERT_GT(bottom - top, mask.height / 2);
    for (int x = left + 10; x <= right - 10; ++x) {
        int darkened = 0;
        for (int y = top + 4; y <= bottom - 4; ++y) darkened += mask.Max(x, y) < 64;
        EXPECT_EQ(darkened, bottom - top - 7) << "the card lets the scene through in column " << x;
        // The frame lines: bright in the picture, fully covered in the mask.
        for (int y0 : {top, bottom - 3}) {
            int line = 0;
            for (int y = y0; y < y0 + 4; ++y) line += mask.Max(x, y) == 0 && pic.Max(x, y) > 128;
            EXPECT_GT(line, 0) << "no frame line in column " << x << " at row " << y0;
        }
    }
}

// Pictures drawn additively must be black where they add nothing: their
// whole border is exactly black.
TEST_F(BakedPictures, AdditiveSpritesAreBlackAtTheirEdges) {
    for (const char* file : {"resim/yuvarlak.bmp", "resim/renks.bmp", "resim/quorvel.bmp", "resim/mavi.jpg"}) {
        SCOPED_TRACE(file);
        Picture pic = Load(file);
        ASSERT_GT(pic.width, 0);
        const int limit = EndsWith(file, ".jpg") ? 4 : 0;  // JPEG ringing
        int centre = pic.Max(pic.width / 2, pic.height / 2);
        for (int i = 0; i < pic.width; ++i) {
            EXPECT_LE(pic.Max(i, 0), limit);
            EXPECT_LE(pic.Max(i, pic.height - 1), limit);
            EXPECT_LE(pic.Max(0, i), limit);
            EXPECT_LE(pic.Max(pic.width - 1, i), limit);
        }
        if (std::string(file) == "resim/yuvarlak.bmp") {
            EXPECT_GT(centre, 200) << "a particle with a dull centre";
        }
        if (std::string(file) == "resim/renks.bmp") {
            // The columns' rungs: black in the middle (fifteen stack there),
            // bright along the top and bottom edges.
            EXPECT_EQ(centre, 0);
            EXPECT_GT(pic.Max(pic.width / 2, pic.height * 0.08), 90);
        }
    }
}

// uzay2 is added over whole scenes by squares that fill the view and are
// sphere mapped, which reach only its middle: there it is a dark sky with
// bright stars. The figures and the logo wall reflect it by their normals
// (seen from the front a normal (x, y) shows the texel at (x, y) / 2 + 1/2):
// gold from above, teal from below, white just under the gold, so that their
// armour, suit and visor come out in those colours.
TEST_F(BakedPictures, SecondSpacePictureIsADarkSkyRingedByColouredLights) {
    Picture pic = Load("resim/uzay2.jpg");
    ASSERT_EQ(pic.width, 512);
    struct Zone {
        double r = 0, g = 0, b = 0;
        int n = 0, bright = 0;
    };
    // Normal (x, y) of a texel.
    auto zone = [&](float xLo, float xHi, float yLo, float yHi, bool round) {
        Zone z;
        for (int py = 0; py < pic.height; ++py)
            for (int px = 0; px < pic.width; ++px) {
                float x = (px + 0.5f) / pic.width * 2 - 1, y = 1 - (py + 0.5f) / pic.height * 2;
                if (round ? std::hypot(x, y) > xHi : (x < xLo || x > xHi || y < yLo || y > yHi)) continue;
                const uint8_t* p = pic.At(px, py);
                z.r += p[0] / 255.0, z.g += p[1] / 255.0, z.b += p[2] / 255.0;
                z.bright += pic.Luma(px, py) > 200;
                ++z.n;
            }
        z.r /= z.n, z.g /= z.n, z.b /= z.n;
        return z;
    };
    Zone sky = zone(0, 0.28f, 0, 0, true);
    EXPECT_LE((sky.r + sky.g + sky.b) / 3, 0.2) << "the sky over the scenes is too bright";
    EXPECT_GE((sky.r + sky.g + sky.b) / 3, 0.02) << "no gas in the sky";
    EXPECT_GE(sky.bright, 10) << "no stars";
    // What a square filling the view shows is the middle 30 % x 17 % of the
    // picture, six times enlarged. Seen as 8 x 4 cells it must hold clouds
    // and dark lanes, not one flat navy: cell brightness spans 30 levels
    // or more, and some cells are warmer (magenta) than teal.
    int darkest = 255, brightest = 0, warm = 0;
    const int x0 = pic.width * 35 / 100, y0 = pic.height * 415 / 1000;
    const int cw = pic.width * 30 / 100 / 8, ch = pic.height * 17 / 100 / 4;
    for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 8; ++cx) {
            double r = 0, g = 0, luma = 0;
            for (int py = y0 + cy * ch; py < y0 + (cy + 1) * ch; ++py)
                for (int px = x0 + cx * cw; px < x0 + (cx + 1) * cw; ++px) {
                    r += pic.At(px, py)[0], g += pic.At(px, py)[1];
                    luma += pic.Luma(px, py);
                }
            const int m = static_cast<int>(luma / (cw * ch));
            darkest = std::min(darkest, m), brightest = std::max(brightest, m);
            warm += r > g * 1.3;
        }
    EXPECT_GE(brightest - darkest, 30) << "the sky the scenes see is flat";
    EXPECT_GE(warm, 2) << "the sky's gas is all blue";
    Zone gold = zone(-0.4f, 0.4f, 0.78f, 0.92f, false), white = zone(-0.4f, 0.4f, 0.67f, 0.72f, false),
         teal = zone(-0.4f, 0.4f, -0.92f, -0.78f, false);
    EXPECT_GT(gold.r, 0.85);
    EXPECT_GT(gold.r, gold.b + 0.4) << "gold";
    EXPECT_GT(white.r, 0.85);
    EXPECT_GT(white.b, 0.8) << "white";
    EXPECT_GT(teal.g, 0.6);
    EXPECT_GT(teal.b, teal.r + 0.4) << "teal";
}

// The loading card is revealed from the bottom over its unlit twin: the two
// are one composition, the unlit one dark and nearly grey.
TEST_F(BakedPictures, LoadingCardsAreOneCompositionLitAndUnlit) {
    Picture lit = Load("resim/loaded.jpg"), dark = Load("resim/noload.jpg");
    ASSERT_EQ(lit.width, dark.width);
    ASSERT_EQ(lit.height, dark.height);
    double sumLit = 0, sumDark = 0, sumProduct = 0, sumLit2 = 0, sumDark2 = 0, chroma = 0;
    const double n = double(lit.width) * lit.height;
    for (int y = 0; y < lit.height; ++y)
        for (int x = 0; x < lit.width; ++x) {
            double a = lit.Luma(x, y), b = dark.Luma(x, y);
            sumLit += a;
            sumDark += b;
            sumProduct += a * b;
            sumLit2 += a * a;
            sumDark2 += b * b;
            const uint8_t* p = dark.At(x, y);
            chroma += std::max(p[0], std::max(p[1], p[2])) - std::min(p[0], std::min(p[1], p[2]));
        }
    double cov = sumProduct / n - sumLit / n * sumDark / n;
    double varLit = sumLit2 / n - (sumLit / n) * (sumLit / n), varDark = sumDark2 / n - (sumDark / n) * (sumDark / n);
    EXPECT_GT(cov / std::sqrt(varLit * varDark), 0.9) << "the two cards are not aligned";
    EXPECT_LT(sumDark, sumLit * 0.6);
    EXPECT_LT(chroma / n, 16.0);
}

}  // namespace
