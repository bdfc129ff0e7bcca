// zelvane-bake's picture writers: a BMP written by the bake reads back through
// the show's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/asset_fixtures.h"
#include "pictures/writers.h"
#include "assets/bmp_reader.h"

namespace {

// Rows of a width that is not a multiple of four carry padding in the file;
// the reader gives back exactly the pixels written, bottom row first.
TEST(BmpWriter, PaddedRowsReadBackThroughTheShowsReader) {
    const int w = 3, h = 2;
    std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255,  // top row
                                10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::vector<uint8_t> file = pictures::EncodeBmp24(rgb, w, h);
    EXPECT_EQ(file.size(), 54u + 2u * 12u);
    fixtures::ScratchDir dir;
    RgbImage* img = nullptr;
    ASSERT_TRUE(DecodeBmpFile(dir.Write("odd.bmp", file).c_str(), &img).ok);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->width, w);
    ASSERT_EQ(img->height, h);
    EXPECT_TRUE(std::equal(rgb.begin() + 9, rgb.end(), img->pixels));
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.begin() + 9, img->pixels + 9));
    FreeRgbImage(img);
}

}  // namespace
