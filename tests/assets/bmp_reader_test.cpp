// DecodeBmpFile over every bit depth and header kind, from files written by an
// independent writer (this test, byte by byte, and ImageMagick when present),
// and the messages for files it must refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/asset_fixtures.h"
#include "assets/bmp_reader.h"
#include "platform/message_box.h"

using namespace fixtures;

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// A 5 x 3 picture of palette indices, top row first; 5 columns force row
// padding at every depth.
const int kWidth = 5;
const int kHeight = 3;
// Values stay in 0 to 3 so they index kPalette and fit 4 and 8 bits a pixel. They do not fit one
// bit, which is why OneBitPictures brings its own table.
const int kIndices[kHeight][kWidth] = {{0, 1, 2, 3, 0}, {3, 3, 1, 1, 2}, {2, 0, 0, 3, 1}};
const Rgb kPalette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Captures what the reader reports.
class Messages {
public:
    // The sink keeps a raw pointer to this object until the destructor clears it, so the object
    // must stay where it was built. Two alive at once would clash: the later one takes over the
    // messages, and whichever dies first unhooks both.
    Messages() { platform::SetMessageSink(&Messages::Take, this); }
    ~Messages() { platform::SetMessageSink(nullptr, nullptr); }
    std::vector<std::string> titles, texts;

private:
    // Static because the sink is a plain function; the object comes back through the user pointer.
    // Title and text are stored together, so the two vectors keep matching indices.
    static void Take(void* user, const char* title, const char* text) {
        auto* self = static_cast<Messages*>(user);
        self->titles.push_back(title);
        self->texts.push_back(text);
    }
};

// The bytes DecodeBmpFile must give for a picture: R, G, B, bottom row first.
std::vector<uint8_t> ExpectedRgb(const Rgb* palette, const int (*indices)[kWidth] = kIndices) {
    std::vector<uint8_t> out;
    // The last row of the table comes out first: with kIndices the output starts from {2, 0, 0, 3,
    // 1}, so its first six bytes under kPalette are 0, 0, 255, 255, 0, 0. No padding is added
    // between rows.
    for (int row = kHeight - 1; row >= 0; --row) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb& c = palette[indices[row][x]];
            out.insert(out.end(), {c.r, c.g, c.b});
        }
    }
    return out;
}

// Describes one BMP flavour for WriteBmp and PackedRow. Not all combinations make sense: a 12-byte
// header has no place for compression, top-down order or a colour count, and run-length data is
// produced bottom-up whatever topDown says.
struct Layout {
    int bits = 24;
    uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    bool core = false;         // 12-byte header
    bool topDown = false;
    // Zero means a full table of 1 << bits entries; another value sets how many entries are
    // written, and it goes into the 40-byte header as well.
    uint32_t coloursUsed = 0;
    // Red, green, blue in that order, read when compression is 3.
    uint32_t masks[3] = {0, 0, 0};
};

// Pixel bits of one row, padded to 4 bytes.
std::vector<uint8_t> PackedRow(const Layout& layout, const int* row, const Rgb* palette) {
    std::vector<uint8_t> out;
    // Emits the lowest byte first, so the 16-bit value 0x07e0 is stored as e0 07.
    auto pack = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
    };
    // Position of the mask's lowest set bit: 5 for 0x07e0. The test for a zero mask keeps the loop
    // from running forever.
    auto shiftFor = [](uint32_t mask) {
        int s = 0;
        while (mask && !(mask & 1)) { mask >>= 1; ++s; }
        return s;
    };
    // Counts the set bits, 6 for 0x07e0. Together with shiftFor this describes a channel fully as
    // long as the mask's bits are contiguous.
    auto widthOf = [](uint32_t mask) {
        int n = 0;
        for (; mask; mask >>= 1) n += mask & 1;
        return n;
    };
    // The leftmost pixel lands in the highest bits of a byte. At 4 bits the row {2, 0, 0, 3, 1}
    // becomes 20 03 and a half-filled third byte. The exact test for 8 filled bits works because
    // the depths used here, 1, 4 and 8, divide 8.
    if (layout.bits <= 8) {
        uint32_t acc = 0;
        int filled = 0;
        for (int x = 0; x < kWidth; ++x) {
            acc = (acc << layout.bits) | uint32_t(row[x]);
            filled += layout.bits;
            if (filled == 8) { out.push_back(uint8_t(acc)); acc = 0; filled = 0; }
        }
        // Moves a partial last byte up to the high bits. Five 1-bit pixels 0 1 0 1 1 give 01011,
        // shifted by 3 to 0x58; without the shift they would sit in the low bits and be read as
        // other pixels.
        if (filled) out.push_back(uint8_t(acc << (8 - filled)));
    } else {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb& c = palette[row[x]];
            if (layout.bits == 24) {
                out.insert(out.end(), {c.b, c.g, c.r});
                continue;
            }
            uint32_t masks[3] = {layout.masks[0], layout.masks[1], layout.masks[2]};
            // Without bit fields the file carries no masks, so the layouts implied by the format
            // apply: 5-5-5 at 16 bits, and blue in the lowest byte at 32 bits.
            if (layout.compression != 3) {
                if (layout.bits == 16) { masks[0] = 0x7c00; masks[1] = 0x03e0; masks[2] = 0x001f; }
                else { masks[0] = 0xff0000; masks[1] = 0x00ff00; masks[2] = 0x0000ff; }
            }
            const uint8_t channel[3] = {c.r, c.g, c.b};
            uint32_t value = 0;
            for (int i = 0; i < 3; ++i) {
                // Keeps the channel's top bits and moves them under its mask. Full green in 5-6-5
                // is 255 >> 2 = 63, then 63 << 5 = 0x07e0. Masks must be at most 8 bits wide, or
                // the first shift count would go negative.
                value |= (uint32_t(channel[i]) >> (8 - widthOf(masks[i]))) << shiftFor(masks[i]);
            }
            pack(value, layout.bits / 8);
        }
    }
    while (out.size() % 4) out.push_back(0);
    return out;
}

// Run-length codes: each row as one absolute run of its first three pixels
// and then single-pixel runs, closed by end-of-line; end-of-bitmap at the end.
std::vector<uint8_t> RleBits(const Layout& layout) {
    // Three pixels is the shortest possible absolute run, because after a zero byte the values 0,
    // 1 and 2 are escape codes. The row {2, 0, 0, 3, 1} becomes 00 03 02 00 00 00, 01 03, 01 01,
    // 00 00 in RLE8, and 00 03 20 00, 02 31, 00 00 in RLE4.
    Bytes b;
    for (int row = kHeight - 1; row >= 0; --row) {
        const int* px = kIndices[row];
        if (layout.compression == 1) {
            b.U8(0).U8(3).U8(uint8_t(px[0])).U8(uint8_t(px[1])).U8(uint8_t(px[2])).U8(0);  // padded to a word
            b.U8(1).U8(uint8_t(px[3]));
            b.U8(1).U8(uint8_t(px[4]));
        } else {
            b.U8(0).U8(3).U8(uint8_t(px[0] << 4 | px[1])).U8(uint8_t(px[2] << 4));  // two bytes: already word-aligned
            b.U8(2).U8(uint8_t(px[3] << 4 | px[4]));  // a run of 2 alternating nibbles
        }
        b.U8(0).U8(0);
    }
    b.U8(0).U8(1);
    return b.data;
}

// Builds palette or masks and pixel data first, because the file header needs the size of both
// before a byte of it can be written. The refused-file cases patch the result at fixed positions,
// so the field order here must not move.
std::vector<uint8_t> WriteBmp(const Layout& layout, const Rgb* palette = kPalette) {
    Bytes table;
    if (layout.bits <= 8) {
        const int entries = layout.coloursUsed ? int(layout.coloursUsed) : 1 << layout.bits;
        for (int i = 0; i < entries; ++i) {
            // Entries past the fourth get a grey that the picture never uses, so a reader that
            // picks a wrong index produces a visible mismatch.
            const Rgb c = i < 4 ? palette[i] : Rgb{9, 9, 9};
            table.U8(c.b).U8(c.g).U8(c.r);
            // Palette entries take four bytes after a 40-byte header but three after a 12-byte
            // one. A full 8-bit table is thus 1024 or 768 bytes.
            if (!layout.core) table.U8(0);
        }
    }
    if (layout.compression == 3) table.I32(int32_t(layout.masks[0])).I32(int32_t(layout.masks[1])).I32(int32_t(layout.masks[2]));
    std::vector<uint8_t> bits;
    if (layout.compression == 1 || layout.compression == 2) {
        bits = RleBits(layout);
    } else {
        for (int i = 0; i < kHeight; ++i) {
            const int row = layout.topDown ? i : kHeight - 1 - i;
            std::vector<uint8_t> packed = PackedRow(layout, kIndices[row], palette);
            bits.insert(bits.end(), packed.begin(), packed.end());
        }
    }
    const uint32_t headerSize = layout.core ? 12 : 40;
    // For the plain 8-bit picture this is 14 + 40 + 1024 = 1078; three padded rows of 8 bytes then
    // make a file of 1102 bytes. Bit-field masks count as part of the table, giving 14 + 40 + 12 =
    // 66.
    const uint32_t offset = 14 + headerSize + uint32_t(table.data.size());
    Bytes b;
    b.U8('B').U8('M').I32(int32_t(offset + bits.size())).I32(0).I32(int32_t(offset));
    if (layout.core) {
        b.I32(12).U16(kWidth).U16(kHeight).U16(1).U16(uint16_t(layout.bits));
    } else {
        // A negative height marks rows stored top first. The 12-byte header above has 16-bit sizes
        // and no such sign, so topDown must stay false with core.
        b.I32(40).I32(kWidth).I32(layout.topDown ? -kHeight : kHeight).U16(1).U16(uint16_t(layout.bits));
        b.I32(int32_t(layout.compression)).I32(int32_t(bits.size())).I32(2835).I32(2835);
        b.I32(int32_t(layout.coloursUsed)).I32(0);
    }
    b.Raw(table.data).Raw(bits);
    return b.data;
}

// The name becomes part of the GoogleTest test name, so it must be unique and use just letters,
// digits and underscores.
struct DepthCase {
    const char* name;
    Layout layout;
};

class BmpDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepths, ComeOutAsRgbRowsBottomFirst) {
    ScratchDir dir;
    Messages messages;
    const Layout& layout = GetParam().layout;
    // At 16 bits a channel keeps 5 or 6 bits: pick colours those hold exactly.
    const Rgb coarse[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    RgbImage* image = ReadBmpReported(dir.Write("p.bmp", WriteBmp(layout, coarse)).c_str());
    ASSERT_NE(image, nullptr) << (messages.texts.empty() ? "" : messages.texts[0]);
    // A successful read must also be silent; a picture returned along with a message counts as a
    // failure.
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(image->width, kWidth);
    EXPECT_EQ(image->height, kHeight);
    // The decoded rows are tightly packed, 5 * 3 * 3 = 45 bytes, although the file pads each
    // 24-bit row from 15 to 16 bytes.
    std::vector<uint8_t> got(image->pixels, image->pixels + kWidth * kHeight * 3);
    EXPECT_EQ(got, ExpectedRgb(coarse));
    FreeRgbImage(image);
}

Layout L(int bits, uint32_t compression = 0, bool core = false, bool topDown = false, uint32_t used = 0) {
    Layout l;
    l.bits = bits;
    l.compression = compression;
    l.core = core;
    l.topDown = topDown;
    l.coloursUsed = used;
    return l;
}

Layout Fields(int bits, uint32_t r, uint32_t g, uint32_t b) {
    Layout l = L(bits, 3);
    l.masks[0] = r;
    l.masks[1] = g;
    l.masks[2] = b;
    return l;
}

// Every layout must decode to the same 45 bytes, so a new flavour needs just one more line here.
// The cases with a used count of 4 store a four-entry palette: for 8 bits the pixels then start at
// 14 + 40 + 16 = 70 instead of 1078.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, BmpDepths,
    ::testing::Values(DepthCase{"rgb24", L(24)}, DepthCase{"rgb24_top_down", L(24, 0, false, true)},
                      DepthCase{"rgb32", L(32)}, DepthCase{"rgb16_555", L(16)},
                      DepthCase{"fields16_565", Fields(16, 0xf800, 0x07e0, 0x001f)},
                      DepthCase{"fields32_odd_order", Fields(32, 0x0000ff00, 0x00ff0000, 0xff000000)},
                      DepthCase{"palette8", L(8)}, DepthCase{"palette8_four_used", L(8, 0, false, false, 4)},
                      DepthCase{"palette4", L(4)}, DepthCase{"palette4_top_down", L(4, 0, false, true)},
                      DepthCase{"rle8", L(8, 1)}, DepthCase{"rle4", L(4, 2, false, false, 4)},
                      DepthCase{"core24", L(24, 0, true)}, DepthCase{"core8", L(8, 0, true)},
                      DepthCase{"core4", L(4, 0, true)}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST(BmpReader, OneBitPictures) {
    // Two colours only: indices 0 and 1.
    const int twoTone[kHeight][kWidth] = {{0, 1, 0, 1, 1}, {1, 1, 0, 0, 0}, {0, 0, 1, 1, 0}};
    const Rgb palette[2] = {{10, 20, 30}, {200, 150, 100}};
    for (bool core : {false, true}) {
        // The file is put together here rather than by WriteBmp, which packs kIndices: an index of
        // 2 or 3 would spill into the neighbouring pixel's bit.
        Layout layout = L(1, 0, core);
        Bytes table;
        for (const Rgb& c : palette) {
            table.U8(c.b).U8(c.g).U8(c.r);
            if (!core) table.U8(0);
        }
        std::vector<uint8_t> bits;
        for (int row = kHeight - 1; row >= 0; --row) {
            std::vector<uint8_t> packed = PackedRow(layout, twoTone[row], palette);
            bits.insert(bits.end(), packed.begin(), packed.end());
        }
        // The two-entry palette gives 14 + 12 + 6 = 32 for the short header and 14 + 40 + 8 = 62
        // for the long one.
        const uint32_t offset = 14 + (core ? 12 : 40) + uint32_t(table.data.size());
        Bytes b;
        b.U8('B').U8('M').I32(int32_t(offset + bits.size())).I32(0).I32(int32_t(offset));
        if (core) b.I32(12).U16(kWidth).U16(kHeight).U16(1).U16(1);
        else b.I32(40).I32(kWidth).I32(kHeight).U16(1).U16(1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
        b.Raw(table.data).Raw(bits);
        ScratchDir dir;
        RgbImage* image = ReadBmpReported(dir.Write("one.bmp", b.data).c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + kWidth * kHeight * 3),
                  ExpectedRgb(palette, twoTone));
        FreeRgbImage(image);
    }
}

// What the reader reports for files it turns away: one box titled "Error".
struct RefusedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* text;
};

// Starts from files that decode and damages one property in each, so the expected text belongs to
// that damage. Patched positions follow WriteBmp's 40-byte layout: header size at 14, width at 18,
// height at 22, depth at 28, compression at 30, colours used at 46.
std::vector<RefusedCase> RefusedFiles() {
    std::vector<RefusedCase> cases;
    const std::vector<uint8_t> good = WriteBmp(L(8));
    std::vector<uint8_t> v5 = WriteBmp(L(24));
    v5[14] = 108;  // a version 4 header size
    cases.push_back({"header of 108 bytes", v5, "Unknown DIB file format."});
    std::vector<uint8_t> zeroSize = good;
    zeroSize[14] = 0;
    cases.push_back({"header of 0 bytes", zeroSize, "Unknown DIB file format."});
    // The byte removed is padding of the top row, which holds 5 pixels and 3 padding bytes. The
    // picture itself is complete, yet the file must still be refused.
    cases.push_back({"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1),
                     "Image file conversion error."});
    // Leaves 100 of the 1024 palette bytes, so the file ends before any pixel data.
    cases.push_back({"palette cut short", std::vector<uint8_t>(good.begin(), good.begin() + 14 + 40 + 100),
                     "Image file conversion error."});
    std::vector<uint8_t> taller = WriteBmp(L(24));
    // 200 rows of 16 bytes need 3200 bytes, while the file holds 48.
    taller[22] = 200;  // promises 200 rows
    cases.push_back({"more rows than the file holds", taller, "Image file conversion error."});
    // Run-length data has no length that follows from the picture's size, so a short file alone
    // does not disprove these dimensions. The output would need 65535 * 65535 * 3 = 12,884,508,675
    // bytes, more than 32 bits can count, and the expected answer is the memory message.
    std::vector<uint8_t> huge = WriteBmp(L(8, 1));
    huge[18] = 0xff; huge[19] = 0xff; huge[20] = 0x00;  // 65535 wide, run-length coded
    huge[22] = 0xff; huge[23] = 0xff;
    cases.push_back({"run-length picture of 4 Gi pixels", huge, "Out of memory."});
    std::vector<uint8_t> notBm = good;
    notBm[0] = 'X';
    cases.push_back({"no BM signature", notBm, "Image file conversion error."});
    std::vector<uint8_t> depth = WriteBmp(L(24));
    depth[28] = 7;
    cases.push_back({"7 bits a pixel", depth, "Image file conversion error."});
    std::vector<uint8_t> rleCut = WriteBmp(L(8, 1));
    // Six bytes are the end-of-bitmap code, the last end-of-line and the run before it, so the top
    // row also lacks its fifth pixel.
    rleCut.resize(rleCut.size() - 6);
    cases.push_back({"run-length codes cut short", rleCut, "Image file conversion error."});
    std::vector<uint8_t> manyColours = good;
    for (int i = 46; i < 50; ++i) manyColours[size_t(i)] = 0xff;  // colours used: 0xFFFFFFFF
    cases.push_back({"more colours than a palette holds", manyColours, "Image file conversion error."});
    std::vector<uint8_t> rleTrueColour = WriteBmp(L(24));
    rleTrueColour[30] = 1;  // run-length coding marked on a 24-bit picture
    cases.push_back({"24-bit picture marked RLE8", rleTrueColour, "Image file conversion error."});
    return cases;
}

TEST(BmpReader, RefusedFilesShowOneErrorBoxEach) {
    ScratchDir dir;
    for (const RefusedCase& c : RefusedFiles()) {
        SCOPED_TRACE(c.name);
        // Created anew for each file, so the count of one below covers this read alone. The count
        // is asserted before the first entry is indexed.
        Messages messages;
        EXPECT_EQ(ReadBmpReported(dir.Write("bad.bmp", c.bytes).c_str()), nullptr);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.titles[0], "Error");
        EXPECT_EQ(messages.texts[0], c.text);
    }
}

// Without a box to show (dialogs off), the line on stderr names the file.
TEST(BmpReader, TheLineOnStderrNamesTheFile) {
    ScratchDir dir;
    std::vector<uint8_t> bad = WriteBmp(L(24));
    bad[0] = 'X';
    const std::string name = dir.Write("named.bmp", bad);
    platform::SetDialogsEnabled(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadBmpReported(name.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zelvane: Error: " + name + ": Image file conversion error.\n");
}

TEST(BmpReader, MissingEmptyOrSpecialFileNamesTheFile) {
    ScratchDir dir;
    // A FIFO with no writer: refused at once, never waited on.
    const std::string fifo = dir.File("fifo.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Four ways to have nothing to read: no such file, zero bytes, a directory and the FIFO. An
    // ordinary blocking open of a FIFO for reading waits for a writer, so a regression there would
    // hang the test instead of failing it.
    for (const std::string& name : {dir.File("nowhere.bmp"), dir.Write("empty.bmp", {}), dir.Path(), fifo}) {
        Messages messages;
        EXPECT_EQ(ReadBmpReported(name.c_str()), nullptr);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.titles[0], "Error");
        EXPECT_EQ(messages.texts[0], "Failed to open DIB file " + name + ".\n");
    }
}

// ImageMagick writes the same picture in its own BMP flavours; the reader
// must give back exactly the pixels of the source.
TEST(BmpReader, ReadsWhatImageMagickWrites) {
    if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    ScratchDir dir;
    // A 7 x 4 picture of four colours, as a binary PPM (top row first).
    const int w = 7, h = 4;
    Bytes ppm;
    std::string head = "P6\n7 4\n255\n";
    for (char ch : head) ppm.U8(uint8_t(ch));
    std::vector<uint8_t> top;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Varies along both axes, so swapped or shifted rows and columns show: the top row
            // uses indices 0, 3, 2, 1, 0, 3, 2 and the next one starts at 1.
            const Rgb& c = kPalette[(x * 3 + y) % 4];
            top.insert(top.end(), {c.r, c.g, c.b});
        }
    }
    ppm.Raw(top);
    const std::string source = dir.Write("source.ppm", ppm.data);
    std::vector<uint8_t> bottomFirst;
    // Copies whole rows of 7 * 3 = 21 bytes from last to first, giving the bottom-first order the
    // reader returns.
    for (int y = h - 1; y >= 0; --y) bottomFirst.insert(bottomFirst.end(), top.begin() + y * w * 3, top.begin() + (y + 1) * w * 3);

    const struct {
        const char* name;
        const char* options;
    } kinds[] = {
        {"truecolour, 40-byte header", "-type TrueColor BMP3:"},
        {"palette, 40-byte header", "-type Palette BMP3:"},
        {"run-length palette", "-type Palette -compress RLE BMP3:"},
        {"12-byte header", "-type TrueColor BMP2:"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string target = dir.File("out.bmp");
        // The options end in a format prefix such as BMP3:, which must directly touch the quoted
        // path; a space between them would split it into two arguments.
        const std::string command =
            "convert '" + source + "' " + kind.options + "'" + target + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Messages messages;
        RgbImage* image = ReadBmpReported(target.c_str());
        ASSERT_NE(image, nullptr) << (messages.texts.empty() ? "" : messages.texts[0]);
        EXPECT_EQ(image->width, w);
        EXPECT_EQ(image->height, h);
        EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + w * h * 3), bottomFirst);
        FreeRgbImage(image);
    }
}

}  // namespace

// A failed read's result: a caller that says in one line of its own what
// went wrong (a reload that failed) gets the reader's text with the system's
// reason, so each cause reads differently; reported, it is the reader's box.
TEST(FailedRead, KeepsEachFailedOpenWithItsReason) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/zelvane-hold-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    mkfifo((dir + "/fifo.bmp").c_str(), 0644);
    mkdir((dir + "/folder.bmp").c_str(), 0755);
    // A link to itself, so resolving it fails with the system's symbolic-link error.
    symlink((dir + "/loop.bmp").c_str(), (dir + "/loop.bmp").c_str());
    // Reached through a link, the device opens without error but never ends, so the refusal has to
    // come from the kind of file found, not from a failed open.
    symlink("/dev/zero", (dir + "/zero.bmp").c_str());
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"/gone.bmp", "No such file or directory"},    {"/fifo.bmp", "not a regular file"},
        {"/folder.bmp", "a folder, not a file"},       {"/loop.bmp", "Too many levels of symbolic links"},
        {"/zero.bmp", "not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + c.file;
        RgbImage* image = nullptr;
        // Calls the decoder directly, which hands the failure back as a result, so its separate
        // parts can be checked here. The checks in this loop are EXPECTs, so a mismatch still lets
        // the folder be removed at the end.
        const platform::Result result = DecodeBmpFile(path.c_str(), &image);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(image, nullptr);
        FreeRgbImage(image);
        EXPECT_EQ(result.what, "Failed to open DIB file " + path + ".\n");
        EXPECT_EQ(result.reason, c.reason);
        // The path is already in the text, so the separate file field stays empty. Conversion
        // errors have no path in their text; there the reported line puts the name in front.
        EXPECT_EQ(result.file, "") << "the text names the file";
        EXPECT_EQ(result.box, "Error");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
