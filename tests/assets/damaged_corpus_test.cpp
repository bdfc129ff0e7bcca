// A corpus of damaged files for every loader: each valid file cut at every
// length, its header words replaced by hostile counts, single bytes flipped,
// and seeded garbage. Every one must load as a failure (or, where the format
// allows, as a consistent picture) without a crash, an over-read or a leak;
// run it under AddressSanitizer to see the last two. Huge files and small
// headers that declare huge pictures are refused before they cost memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "asset_fixtures.h"
#include "assets/mesh_model.h"
#include "assets/jpeg_reader.h"
#include "assets/vertex_animation.h"
#include "assets/bmp_reader.h"
#include "platform/message_box.h"

using namespace fixtures;

namespace {

const int32_t kHostile[] = {-1, -3, 0x7fffffff, int32_t(0x80000000), 0x40000000, 0x15555556, 0x0aaaaaab, 3, 1000};

// Every damaged variant of a valid file: all shorter lengths, each aligned
// word replaced by each hostile value, a few flipped bytes, and garbage.
std::vector<std::vector<uint8_t>> Variants(const std::vector<uint8_t>& good, size_t wordsToCorrupt, uint32_t seed) {
    std::vector<std::vector<uint8_t>> out;
    for (size_t n = 0; n < good.size(); ++n) out.emplace_back(good.begin(), good.begin() + long(n));
    for (size_t w = 0; w < wordsToCorrupt && 4 * w + 4 <= good.size(); ++w) {
        for (int32_t value : kHostile) {
            std::vector<uint8_t> v = good;
            for (int i = 0; i < 4; ++i) v[4 * w + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
            out.push_back(v);
        }
    }
    std::mt19937 random(seed);
    for (int i = 0; i < 64; ++i) {
        std::vector<uint8_t> v = good;
        v[random() % v.size()] ^= uint8_t(1u << (random() % 8));
        out.push_back(v);
    }
    for (int i = 0; i < 64; ++i) {
        std::vector<uint8_t> v(random() % 300);
        for (uint8_t& b : v) b = uint8_t(random());
        out.push_back(v);
    }
    return out;
}

// The lines a load reports (stderr-only lines arrive with an empty title).
struct Lines {
    std::vector<std::string> texts;
    Lines() { platform::SetMessageSink(&Lines::Take, this); }
    ~Lines() { platform::SetMessageSink(nullptr, nullptr); }
    static void Take(void* user, const char*, const char* text) { static_cast<Lines*>(user)->texts.push_back(text); }
};

// A refused file says so in exactly one line that starts with its name.
void ExpectOneLineNaming(const Lines& lines, const std::string& file) {
    ASSERT_EQ(lines.texts.size(), 1u);
    EXPECT_EQ(lines.texts[0].rfind(file + ": ", 0), 0u) << lines.texts[0];
}

TEST(DamagedCorpus, ModelsLoadEmptyOrConsistent) {
    ScratchDir dir;
    const std::vector<uint8_t> good = MeshFile({NumberedObject(0, 6), NumberedObject(1, 0), NumberedObject(2, 3)});
    int accepted = 0;
    for (const std::vector<uint8_t>& bytes : Variants(good, 5 + 12 * 3, 1)) {
        MeshModel model;
        Lines lines;
        const std::string file = dir.Write("m.bin", bytes);
        if (LoadReported(model, file.c_str())) {
            ++accepted;
            if (model.objectCount == 0) ExpectOneLineNaming(lines, file);  // says it draws nothing
            else EXPECT_TRUE(lines.texts.empty());
            // Only a file whose counts still describe its length gets through.
            uint64_t vertices = 0;
            for (int i = 0; i < model.objectCount; ++i) vertices += uint64_t(model.objects[i].vertexCount);
            EXPECT_EQ(20u + 48u * uint64_t(model.objectCount) + 44u * vertices, bytes.size());
        } else {
            EXPECT_EQ(model.objectCount, 0);
            EXPECT_EQ(model.objects, nullptr);
            ExpectOneLineNaming(lines, file);
        }
        model.Draw(0, 0, 0, 0, 1, 1, 1, 0, 0, 1);  // no context: GL ignores the calls, the reads still happen
    }
    EXPECT_GT(accepted, 0) << "flipped vertex bytes are still a model";
}

TEST(DamagedCorpus, AnimationsLoadEmptyOrConsistent) {
    ScratchDir dir;
    const std::vector<uint8_t> good = AnimationFile(
        {{NumberedAnimObject(0, 0, 3)}, {}, {NumberedAnimObject(2, 0, 6), NumberedAnimObject(2, 1, 3)}});
    for (const std::vector<uint8_t>& bytes : Variants(good, 2 + 6 + 9, 2)) {
        VertexAnimation animation;
        Lines lines;
        const std::string file = dir.Write("a.abin", bytes);
        if (LoadReported(animation, file.c_str())) {
            if (animation.frameCount < 2) ExpectOneLineNaming(lines, file);  // says it draws nothing
            else EXPECT_TRUE(lines.texts.empty());
            uint64_t objects = 0, vertices = 0;
            for (int f = 0; f < animation.frameCount; ++f) {
                objects += uint64_t(animation.frames[f].objectCount);
                for (int o = 0; o < animation.frames[f].objectCount; ++o)
                    vertices += uint64_t(animation.frames[f].objects[o].vertexCount);
            }
            EXPECT_EQ(8u + 8u * uint64_t(animation.frameCount) + 12u * objects + 24u * vertices, bytes.size());
        } else {
            EXPECT_EQ(animation.frameCount, 0);
            EXPECT_EQ(animation.frames, nullptr);
            ExpectOneLineNaming(lines, file);
        }
        for (int k = -1; k < 4; ++k) animation.Play(k, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1);
    }
}

// A BMP with the given depth and compression, 6 x 4 pixels, written simply.
std::vector<uint8_t> SmallBmp(int bits, int compression, bool core) {
    Bytes table;
    const int entries = bits <= 8 ? 1 << bits : 0;
    for (int i = 0; i < entries; ++i) {
        table.U8(uint8_t(i * 3)).U8(uint8_t(i * 5)).U8(uint8_t(i * 7));
        if (!core) table.U8(0);
    }
    if (compression == 3) table.I32(0xf800).I32(0x07e0).I32(0x001f);
    Bytes pixels;
    if (compression == 1) {
        for (int row = 0; row < 4; ++row) pixels.U8(6).U8(uint8_t(row)).U8(0).U8(0);
        pixels.U8(0).U8(1);
    } else {
        const int stride = ((6 * bits + 31) / 32) * 4;
        for (int i = 0; i < 4 * stride; ++i) pixels.U8(bits == 8 ? uint8_t(i % 200) : uint8_t(i * 37));
    }
    const uint32_t headerSize = core ? 12 : 40;
    const uint32_t offset = 14 + headerSize + uint32_t(table.data.size());
    Bytes b;
    b.U8('B').U8('M').I32(int32_t(offset + pixels.data.size())).I32(0).I32(int32_t(offset));
    if (core) b.I32(12).U16(6).U16(4).U16(1).U16(uint16_t(bits));
    else b.I32(40).I32(6).I32(4).U16(1).U16(uint16_t(bits)).I32(compression).I32(0).I32(0).I32(0).I32(0).I32(0);
    return b.Raw(table.data).Raw(pixels.data).data;
}

struct CountMessages {
    static void Take(void* user, const char*, const char*) { ++*static_cast<int*>(user); }
};

TEST(DamagedCorpus, BmpFilesFailWithOneMessageOrGiveWholePictures) {
    ScratchDir dir;
    int messages = 0;
    platform::SetMessageSink(&CountMessages::Take, &messages);
    const std::vector<uint8_t> seeds[] = {SmallBmp(24, 0, false), SmallBmp(8, 0, false), SmallBmp(8, 1, false),
                                          SmallBmp(16, 3, false), SmallBmp(4, 0, true), SmallBmp(1, 0, false)};
    uint32_t seed = 3;
    for (const std::vector<uint8_t>& good : seeds) {
        for (const std::vector<uint8_t>& bytes : Variants(good, 14, seed++)) {
            messages = 0;
            RgbImage* image = ReadBmpReported(dir.Write("p.bmp", bytes).c_str());
            if (image) {
                EXPECT_EQ(messages, 0);
                EXPECT_GT(image->width, 0);
                EXPECT_GT(image->height, 0);
                // Touch every byte, so an undersized block shows under ASan.
                unsigned sum = 0;
                for (size_t i = 0; i < size_t(image->width) * size_t(image->height) * 3; ++i) sum += image->pixels[i];
                (void)sum;
                FreeRgbImage(image);
            } else {
                EXPECT_EQ(messages, 1);
            }
        }
    }
    platform::SetMessageSink(nullptr, nullptr);
}

// A FIFO (or a folder) in a file's place is refused at once by every
// loader, with one line naming it; opening it would wait for a writer.
TEST(DamagedCorpus, SpecialFilesAreRefusedAtOnce) {
    ScratchDir dir;
    for (const char* name : {"m.bin", "a.abin", "p.jpg"}) ASSERT_EQ(mkfifo(dir.File(name).c_str(), 0644), 0);
    {
        Lines lines;
        MeshModel model;
        EXPECT_FALSE(LoadReported(model, dir.File("m.bin").c_str()));
        ExpectOneLineNaming(lines, dir.File("m.bin"));
        EXPECT_NE(lines.texts[0].find("not a regular file"), std::string::npos);
    }
    {
        Lines lines;
        VertexAnimation animation;
        EXPECT_FALSE(LoadReported(animation, dir.Path().c_str()));
        ExpectOneLineNaming(lines, dir.Path());
        lines.texts.clear();
        EXPECT_FALSE(LoadReported(animation, dir.File("a.abin").c_str()));
        ExpectOneLineNaming(lines, dir.File("a.abin"));
    }
    {
        Lines lines;
        EXPECT_EQ(DecodeJpegReported(dir.File("p").c_str()), nullptr);
        ExpectOneLineNaming(lines, dir.File("p.jpg"));
    }
}

TEST(DamagedCorpus, JpegFilesNeverEndTheProgram) {
    if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    ScratchDir dir;
    const char* kinds[] = {"", "-interlace JPEG", "-colorspace Gray", "-colorspace CMYK"};
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* options : kinds) {
        const std::string file = dir.File("seed.jpg");
        ASSERT_EQ(std::system(("convert -size 24x16 gradient:red-blue -quality 80 " + std::string(options) + " '" +
                               file + "' > /dev/null 2>&1").c_str()),
                  0);
        FILE* in = std::fopen(file.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::vector<uint8_t> bytes(65536);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
        seeds.push_back(bytes);
    }
    testing::internal::CaptureStderr();
    uint32_t seed = 20;
    int decoded = 0, refused = 0;
    for (const std::vector<uint8_t>& good : seeds) {
        for (const std::vector<uint8_t>& bytes : Variants(good, 0, seed++)) {
            dir.Write("d.jpg", bytes);
            RgbImage* image = DecodeJpegReported(dir.File("d").c_str());
            if (!image) {
                ++refused;
                continue;
            }
            ++decoded;
            unsigned sum = 0;
            for (size_t i = 0; i < size_t(image->width) * size_t(image->height) * 3; ++i) sum += image->pixels[i];
            (void)sum;
            FreeRgbImage(image);
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(refused, 0);
    EXPECT_GT(decoded, 0) << "a file cut inside its scan still decodes, grey where data is missing";
}

// The header of a JPEG picture of w x h pixels and `components` colours:
// as far as libjpeg reads before it decodes, and no further.
std::vector<uint8_t> JpegHeader(int w, int h, int components) {
    Bytes b;
    b.U8(0xff).U8(0xd8);
    b.U8(0xff).U8(0xc0).U8(0).U8(uint8_t(8 + 3 * components)).U8(8);
    b.U8(uint8_t(h >> 8)).U8(uint8_t(h)).U8(uint8_t(w >> 8)).U8(uint8_t(w)).U8(uint8_t(components));
    for (int c = 1; c <= components; ++c) b.U8(uint8_t(c)).U8(0x11).U8(0);
    b.U8(0xff).U8(0xda).U8(0).U8(8).U8(1).U8(1).U8(0).U8(0).U8(0x3f).U8(0);
    return b.data;
}

// A 2-colour run-length BMP of w x h pixels in a few bytes: one end-of-bitmap
// code (the rest of the picture is the first colour).
std::vector<uint8_t> RleHeader(int w, int h) {
    Bytes b;
    b.U8('B').U8('M').I32(14 + 40 + 8 + 2).I32(0).I32(14 + 40 + 8);
    b.I32(40).I32(w).I32(h).U16(1).U16(8).I32(1).I32(2).I32(0).I32(0).I32(2).I32(0);
    b.I32(0x000000).I32(0xffffff).U8(0).U8(1);
    return b.data;
}

// Files that would cost far more than anything the show loads: a sparse file
// of 1 TiB in each loader's place, and a few bytes of header that declare a
// picture past the bound. Each is refused in one line that says why, before
// it is read or decoded.
TEST(DamagedCorpus, HugeAndCraftedFilesAreRefusedBeforeTheyAreRead) {
    ScratchDir dir;
    const off_t tebibyte = off_t(1) << 40;
    auto sparse = [&](const std::string& name) {
        const std::string file = dir.Write(name, {});
        EXPECT_EQ(truncate(file.c_str(), tebibyte), 0);
        return file;
    };
    auto bmp = [](const std::string& file) {
        RgbImage* image = nullptr;
        const platform::Result result = DecodeBmpFile(file.c_str(), &image);
        FreeRgbImage(image);
        return result;
    };
    auto jpeg = [](const std::string& base) {
        RgbImage* image = nullptr;
        const platform::Result result = DecodeJpegFile(base.c_str(), &image);
        FreeRgbImage(image);
        return result;
    };
    const std::string tooLong = "file of 1099511627776 bytes, larger than the ";
    struct Case {
        const char* what;
        std::function<platform::Result()> load;
        std::string line;  // as stderr shows it after "zelvane: "
    };
    const std::vector<Case> cases = {
        {"a picture of 1 TiB", [&] { return bmp(sparse("huge.bmp")); },
         "Error: " + dir.File("huge.bmp") + ": Out of memory. (" + tooLong + "32 MiB a picture file may be)"},
        {"a JPEG of 1 TiB",
         [&] {
             sparse("huge.jpg");
             return jpeg(dir.File("huge"));
         },
         dir.File("huge.jpg") + ": picture not loaded (" + tooLong + "32 MiB a picture file may be)"},
        {"a model of 1 TiB", [&] { return MeshModel().Load(sparse("huge.bin").c_str()); },
         dir.File("huge.bin") + ": model not loaded (" + tooLong + "8 MiB such a file may be)"},
        {"an animation of 1 TiB", [&] { return VertexAnimation().Load(sparse("huge.abin").c_str()); },
         dir.File("huge.abin") + ": animation not loaded (" + tooLong + "24 MiB such a file may be)"},
        {"72 bytes of run-length BMP declaring 2049 x 2048", [&] { return bmp(dir.Write("rle.bmp", RleHeader(2049, 2048))); },
         "Error: " + dir.File("rle.bmp") + ": Out of memory. (2049 x 2048 pixels, more than the 4194304 a picture may have)"},
        {"a JPEG header declaring 8192 x 8192",
         [&] {
             dir.Write("big.jpg", JpegHeader(8192, 8192, 3));
             return jpeg(dir.File("big"));
         },
         dir.File("big.jpg") + ": picture too large (8192 x 8192 pixels, more than the 4194304 a picture may have)"},
        {"a JPEG header declaring 16385 x 16",
         [&] {
             dir.Write("wide.jpg", JpegHeader(16385, 16, 3));
             return jpeg(dir.File("wide"));
         },
         dir.File("wide.jpg") + ": picture too large (16385 x 16 pixels, more than the 4194304 a picture may have)"},
        {"a JPEG header declaring ten colours",
         [&] {
             dir.Write("ten.jpg", JpegHeader(2048, 2048, 10));
             return jpeg(dir.File("ten"));
         },
         dir.File("ten.jpg") + ": unsupported colour layout (10 components)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Result result = c.load();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(platform::LineOf(result.box, result.file, result.what, result.reason), c.line);
    }
    // At the bound itself a picture still loads.
    RgbImage* image = nullptr;
    EXPECT_TRUE(DecodeBmpFile(dir.Write("edge.bmp", RleHeader(2048, 2048)).c_str(), &image).clean());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2048);
    FreeRgbImage(image);
}

}  // namespace
