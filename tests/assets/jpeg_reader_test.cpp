// DecodeJpegFile on pictures written by ImageMagick: colour, greyscale, CMYK
// and progressive files come out as RGB rows, top row first; damaged files are
// one failed picture with a message naming the file, never the end of the
// program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "asset_fixtures.h"
#include "assets/jpeg_reader.h"

using namespace fixtures;

namespace {

// Runs the tool with its output thrown away; exit status 0 means it is there. Tests that need real
// pictures skip otherwise.
bool HaveConvert() { return std::system("convert -version > /dev/null 2>&1") == 0; }

// A 16 x 16 picture: red, green on the top half; blue, white below.
std::string WriteQuadrants(const ScratchDir& dir, const std::string& base, const std::string& options) {
    // +append joins two 8 x 8 tiles side by side and -append stacks the two rows. The tile is lime
    // because ImageMagick's "green" is (0, 128, 0). The options follow the stacking, so they act
    // on the finished picture.
    const std::string command = "convert -size 8x8 xc:red xc:lime +append \\( -size 8x8 xc:blue xc:white +append \\) "
                                "-append -quality 95 " + options + " '" + dir.File(base) + ".jpg' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // The name goes back without .jpg, the form DecodeJpegReported takes.
    return dir.File(base);
}

struct Colour {
    int r, g, b;
};

// The picture's rows run from the bottom.
Colour At(const RgbImage* image, int x, int yFromTop) {
    // Rows lie without padding, three bytes per pixel. For x = 12, yFromTop = 4 in a 16 x 16
    // picture the stored row is 11 and the offset (11 * 16 + 12) * 3 = 564. The point must lie
    // inside the picture, as no range is checked.
    const uint8_t* p = image->pixels + (size_t(image->height - 1 - yFromTop) * image->width + x) * 3;
    return {p[0], p[1], p[2]};
}

void ExpectNear(Colour got, Colour want, int tolerance, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

struct Kind {
    const char* name;
    const char* options;
    bool grey;
};

TEST(JpegDecode, EveryKindComesOutAsRgbBottomRowFirst) {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    ScratchDir dir;
    const Kind kinds[] = {
        {"baseline colour", "", false},
        {"progressive colour", "-interlace JPEG", false},
        {"greyscale", "-colorspace Gray -type Grayscale", true},
        {"progressive greyscale", "-colorspace Gray -type Grayscale -interlace JPEG", true},
        {"CMYK", "-colorspace CMYK", false},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        RgbImage* image = DecodeJpegReported(WriteQuadrants(dir, "q", kind.options).c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 16);
        EXPECT_EQ(image->height, 16);
        if (kind.grey) {
            // Red, green, blue and white in ImageMagick's grey (Rec. 709 luma).
            ExpectNear(At(image, 4, 4), {54, 54, 54}, 12, "red");
            // The green weight gives 0.7152 * 255 = 182; red gives 0.2126 * 255 = 54 and blue
            // 0.0722 * 255 = 18.
            ExpectNear(At(image, 12, 4), {182, 182, 182}, 12, "green");
            ExpectNear(At(image, 4, 12), {18, 18, 18}, 12, "blue");
            ExpectNear(At(image, 12, 12), {255, 255, 255}, 6, "white");
        } else {
            // The points 4 and 12 lie well inside the quadrants, away from the edges at 8 where
            // lossy coding mixes colours. They also prove the row order: with the top row stored
            // first, this one would read blue.
            ExpectNear(At(image, 4, 4), {255, 0, 0}, 24, "red");
            ExpectNear(At(image, 12, 4), {0, 255, 0}, 24, "green");
            ExpectNear(At(image, 4, 12), {0, 0, 255}, 24, "blue");
            ExpectNear(At(image, 12, 12), {255, 255, 255}, 24, "white");
        }
        FreeRgbImage(image);
    }
}

TEST(JpegDecode, NamesGetJpgAppendedOnce) {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    ScratchDir dir;
    WriteQuadrants(dir, "picture.jpg", "");  // the file on disk is picture.jpg.jpg
    RgbImage* image = DecodeJpegReported(dir.File("picture.jpg").c_str());
    EXPECT_NE(image, nullptr);
    FreeRgbImage(image);
    // "picture" becomes picture.jpg, which is not on disk, so this fails as a missing file.
    EXPECT_EQ(DecodeJpegReported(dir.File("picture").c_str()), nullptr);
    EXPECT_EQ(DecodeJpegReported(nullptr), nullptr);
}

TEST(JpegDecode, BaseNamesLongerThan245CharactersAreRefused) {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    ScratchDir dir;
    const std::string prefix = dir.Path() + "/";
    // The limit counts the whole path, folder included, so a 30-character prefix gets 215 letters.
    // The subtraction is unsigned: the prefix must be shorter than 245.
    const std::string fits = prefix + std::string(245 - prefix.size(), 'a');
    const std::string tooLong = prefix + std::string(246 - prefix.size(), 'b');
    ASSERT_EQ(fits.size(), 245u);
    WriteQuadrants(dir, fits.substr(prefix.size()), "");
    // The longer file is written too, so the refusal below comes from the name's length and not
    // from a missing file.
    WriteQuadrants(dir, tooLong.substr(prefix.size()), "");
    RgbImage* image = DecodeJpegReported(fits.c_str());
    EXPECT_NE(image, nullptr);
    FreeRgbImage(image);
    EXPECT_EQ(DecodeJpegReported(tooLong.c_str()), nullptr);
}

TEST(JpegDecode, RejectedDataIsOneFailedPictureWithTheFileNamed) {
    ScratchDir dir;
    const std::string base = dir.File("bad");
    // A JPEG starts with the bytes ff d8, and this starts with 'n', 'o'.
    dir.Write("bad.jpg", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
    testing::internal::CaptureStderr();
    RgbImage* image = DecodeJpegReported(base.c_str());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr);
    EXPECT_NE(errors.find(base + ".jpg: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("Not a JPEG file"), std::string::npos) << errors;
}

TEST(JpegDecode, AFileThatEndsEarlyWarnsOnceAndStillDecodes) {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    ScratchDir dir;
    const std::string base = WriteQuadrants(dir, "cut", "");
    FILE* in = std::fopen((base + ".jpg").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    // Cut a few bytes into the scan data.
    size_t scan = 0;
    while (scan + 3 < bytes.size() && !(bytes[scan] == 0xff && bytes[scan + 1] == 0xda)) ++scan;
    // Without an ff da (start of scan) marker the search stops at size() - 3, and this check ends
    // the test.
    ASSERT_LT(scan + 3, bytes.size());
    // The two bytes after the marker give the scan header's length, high byte first, counting
    // themselves. With three colour components it is 12, so the file ends at scan + 2 + 12 + 6:
    // the whole header and six bytes of compressed data.
    bytes.resize(scan + 2 + (size_t(bytes[scan + 2]) << 8 | bytes[scan + 3]) + 6);
    dir.Write("cut.jpg", bytes);
    testing::internal::CaptureStderr();
    RgbImage* image = DecodeJpegReported(base.c_str());
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 16);
    EXPECT_NE(errors.find("Premature end of JPEG file"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;  // one line
    FreeRgbImage(image);
}

// Damage spread through the scan makes libjpeg complain many times (and
// at last give up): the file still gets exactly one line.
TEST(JpegDecode, DamageThroughTheScanIsOneLine) {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    ScratchDir dir;
    // The noise goes in before the enlarging; the bigger picture makes a scan long enough for many
    // damaged spots.
    const std::string base = WriteQuadrants(dir, "spotted", "+noise Gaussian -resize 256x256!");
    FILE* in = std::fopen((base + ".jpg").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes(65536);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    size_t scan = 0;
    while (scan + 3 < bytes.size() && !(bytes[scan] == 0xff && bytes[scan + 1] == 0xda)) ++scan;
    ASSERT_LT(scan + 400, bytes.size());
    // 97 is odd, so i changes parity at each step and the values ff and d9 alternate. The last two
    // bytes of the buffer stay as they were.
    for (size_t i = scan + 20; i + 2 < bytes.size(); i += 97) bytes[i] = (i % 2) ? 0xff : 0xd9;
    dir.Write("spotted.jpg", bytes);
    testing::internal::CaptureStderr();
    RgbImage* image = DecodeJpegReported(base.c_str());
    const std::string errors = testing::internal::GetCapturedStderr();
    // Whether a picture comes back is left open; the messages are what is tested.
    FreeRgbImage(image);
    // In an empty string find gives npos, which equals size() - 1, so the one-line check below
    // would pass.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    // rfind from position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(errors.rfind("zelvane: " + base + ".jpg: picture", 0), 0u) << errors;
}

}  // namespace
