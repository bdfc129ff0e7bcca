// The content shelf on real GL: pictures, models and animations loaded
// through it are read again when their files change on disk. A picture keeps
// its texture name (whoever borrowed the name sees the new one), a model or
// an animation keeps its object; a damaged replacement leaves the old content
// and says so in one line. A change is read only once the file has kept still
// for the settle time (on a clock the tests move), so a file written slowly
// in place is read once, whole. Pictures are written with ImageMagick.
#include "assets/content_shelf.h"
#include "timeline/content_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "asset_fixtures.h"
#include "assets/mesh_model.h"
#include "assets/vertex_animation.h"
#include "platform/message_box.h"
#include "support/gl_test_context.h"
#include "support/test_io.h"

using namespace fixtures;

namespace {

bool HaveConvert() { return std::system("convert -version > /dev/null 2>&1") == 0; }

struct Lines {
    std::vector<std::string> lines;
    int boxes = 0;
    static void Sink(void* user, const char* title, const char* text) {
        auto* self = static_cast<Lines*>(user);
        if (title && *title) ++self->boxes;
        self->lines.push_back(text);
    }
};

class ContentShelfTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessageSink(&Lines::Sink, &messages); }
    void TearDown() override { platform::SetMessageSink(nullptr, nullptr); }

    // Writes the file the way the bake does: a temporary name, then a rename.
    void Replace(const std::string& file, const std::vector<uint8_t>& bytes) {
        const std::string temp = dir.Write("incoming.tmp", bytes);
        ASSERT_EQ(std::rename(temp.c_str(), file.c_str()), 0);
    }
    // A picture of one colour, size x size, through ImageMagick ("BMP3:" for
    // the 24-bit BMPs the show reads), moved into place by a rename.
    void Picture(const std::string& file, const char* colour, int size) {
        const bool bmp = file.size() > 4 && file.compare(file.size() - 4, 4, ".bmp") == 0;
        const std::string temp = dir.File(bmp ? "incoming.bmp" : "incoming.jpg");
        const std::string command = "convert -size " + std::to_string(size) + "x" + std::to_string(size) + " xc:" +
                                    colour + " " + (bmp ? "BMP3:" : "-quality 95 ") + "'" + temp + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_EQ(std::rename(temp.c_str(), file.c_str()), 0);
    }

    struct Texel {
        int r, g, b;
    };
    static Texel FirstTexel(GLuint texture, GLint* width = nullptr) {
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (width) *width = w;
        std::vector<uint8_t> pixels(static_cast<size_t>(w > 0 ? w : 1) * (h > 0 ? h : 1) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return {pixels[0], pixels[1], pixels[2]};
    }
    static bool Near(Texel t, int r, int g, int b) {
        return std::abs(t.r - r) < 12 && std::abs(t.g - g) < 12 && std::abs(t.b - b) < 12;
    }

    // One look that finds the changes (none is read yet), then one once
    // they have kept still for the settle time.
    ContentShelf::Reload Settled() {
        const ContentShelf::Reload first = Reloaded();
        EXPECT_EQ(first.loaded + first.failed, 0) << "read before it settled";
        nowMs += ContentShelf::kSettleMs;
        return Reloaded();
    }
    // As the shell does it: a look, and each of its lines said.
    ContentShelf::Reload Reloaded() {
        ContentShelf::Reload reload = shelf.ReloadChanged();
        for (const platform::Result& said : reload.said) platform::Report(said);
        return reload;
    }
    // A load, its result said as the shell says it.
    template <class Target>
    platform::Result Load(const content::File& file, Target* target) {
        platform::Result loaded = shelf.Load(file, target);
        platform::Report(loaded);
        return loaded;
    }

    TestGlContext gl;
    ScratchDir dir;
    Lines messages;
    int64_t nowMs = 1000;  // the shelf's clock
    ContentShelf shelf{[this] { return nowMs; }};
};

TEST_F(ContentShelfTest, APictureIsReplacedUnderItsNameAndADamagedOneLeavesItBe) {
    REQUIRE_GL(gl);
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    struct Case {
        const char* kind;
        std::string file;  // the file on disk
        bool jpeg;
    };
    for (const Case& c : {Case{"BMP", dir.File("p.bmp"), false}, Case{"JPEG", dir.File("q.jpg"), true}}) {
        SCOPED_TRACE(c.kind);
        messages.lines.clear();
        Picture(c.file, "red", 64);
        GLuint texture = 0;
        const std::string base = c.jpeg ? c.file.substr(0, c.file.size() - 4) : c.file;
        ASSERT_TRUE(c.jpeg ? Load(content::File{base.c_str(), content::Kind::JpegPicture}, &texture)
                           : Load(content::File{base.c_str(), content::Kind::BmpPicture}, &texture));
        ASSERT_NE(texture, 0u);
        const GLuint lent = texture;  // what a scene that borrows it holds
        EXPECT_TRUE(Near(FirstTexel(lent), 255, 0, 0));

        ContentShelf::Reload reload = Reloaded();
        EXPECT_EQ(reload.loaded + reload.failed, 0) << "nothing changed";

        // A new picture, smaller: the same name shows it.
        Picture(c.file, "blue", 16);
        reload = Settled();
        EXPECT_EQ(reload.loaded, 1);
        EXPECT_EQ(texture, lent);
        GLint width = 0;
        EXPECT_TRUE(Near(FirstTexel(lent, &width), 0, 0, 255));
        EXPECT_EQ(width, 16);
        if (c.jpeg) {
            // 16 x 16 has levels 0 to 4; the old chain's levels 5 and 6 are freed.
            GLint stale = -1;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 5, GL_TEXTURE_WIDTH, &stale);
            EXPECT_EQ(stale, 0);
            GLint last = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH, &last);
            EXPECT_EQ(last, 1);
        }
        ASSERT_EQ(messages.lines.size(), 1u);
        EXPECT_EQ(messages.lines[0], c.file + ": reloaded");

        // A damaged replacement: the blue picture stays, one line says so.
        messages.lines.clear();
        Replace(c.file, std::vector<uint8_t>(300, 0x5A));
        reload = Settled();
        EXPECT_EQ(reload.failed, 1);
        EXPECT_EQ(texture, lent);
        EXPECT_TRUE(Near(FirstTexel(lent), 0, 0, 255));
        ASSERT_EQ(messages.lines.size(), 1u);
        EXPECT_EQ(messages.lines[0].rfind(c.file + ": not reloaded, the old picture stays: ", 0), 0u)
            << messages.lines[0];
        EXPECT_EQ(messages.boxes, 0) << "no box stops the show";
        // Tried once per change.
        reload = Reloaded();
        EXPECT_EQ(reload.loaded + reload.failed, 0);
    }
}

TEST_F(ContentShelfTest, AJpegCutShortIsRefusedAndAMissingPictureThatAppearsGetsAName) {
    REQUIRE_GL(gl);
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string file = dir.File("cut.jpg");
    Picture(file, "lime", 32);
    GLuint texture = 0;
    ASSERT_TRUE(Load(content::File{dir.File("cut").c_str(), content::Kind::JpegPicture}, &texture));

    // Half of a red picture, as a writer that writes in place leaves it
    // midway: the decoder would fill the rest with grey; the green stays.
    Picture(dir.File("whole.jpg"), "red", 256);
    std::vector<char> bytes = ReadBytes(dir.File("whole.jpg"));
    ASSERT_GT(bytes.size(), 400u);
    Replace(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)));
    messages.lines.clear();
    EXPECT_EQ(Settled().failed, 1);
    EXPECT_TRUE(Near(FirstTexel(texture), 0, 255, 0));
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_NE(messages.lines[0].find("not reloaded, the old picture stays"), std::string::npos) << messages.lines[0];

    // A picture missing at start: no name; once its file appears, it has one.
    GLuint late = 0;
    EXPECT_FALSE(Load(content::File{dir.File("late.bmp").c_str(), content::Kind::BmpPicture}, &late));
    EXPECT_EQ(late, 0u);
    Picture(dir.File("late.bmp"), "white", 8);
    EXPECT_EQ(Settled().loaded, 1);
    ASSERT_NE(late, 0u);
    EXPECT_TRUE(Near(FirstTexel(late), 255, 255, 255));
}

// First loads and reloads go one way: a picture loaded into a texture that
// already has a name goes in under that name, whatever kind it was before.
TEST_F(ContentShelfTest, APictureLoadedIntoANamedTextureKeepsTheName) {
    REQUIRE_GL(gl);
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    Picture(dir.File("a.bmp"), "red", 8);
    Picture(dir.File("b.jpg"), "blue", 16);
    GLuint texture = 0;
    ASSERT_TRUE(Load(content::File{dir.File("a.bmp").c_str(), content::Kind::BmpPicture}, &texture));
    const GLuint lent = texture;
    ASSERT_TRUE(Load(content::File{dir.File("b").c_str(), content::Kind::JpegPicture}, &texture));
    EXPECT_EQ(texture, lent);
    GLint width = 0;
    EXPECT_TRUE(Near(FirstTexel(lent, &width), 0, 0, 255));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(shelf.Files(), (std::vector<std::string>{dir.File("b.jpg")}));
    EXPECT_TRUE(messages.lines.empty());
}

TEST_F(ContentShelfTest, ModelsAndAnimationsKeepTheirObjectAndOnlyAWholeFileReplacesThem) {
    REQUIRE_GL(gl);
    const std::string modelFile = dir.Write("m.bin", MeshFile({NumberedObject(0, 3)}));
    const std::string animFile = dir.Write("a.abin", AnimationFile({{NumberedAnimObject(0, 0, 3)}}));
    MeshModel model;
    VertexAnimation animation;
    ASSERT_TRUE(Load(content::File{modelFile.c_str(), content::Kind::Model}, &model));
    ASSERT_TRUE(Load(content::File{animFile.c_str(), content::Kind::Animation}, &animation));
    const MeshModel& lentModel = model;  // as the intro lends its logo to the dance
    EXPECT_EQ(shelf.Files(), (std::vector<std::string>{modelFile, animFile}));

    // Two objects and three frames now.
    Replace(modelFile, MeshFile({NumberedObject(0, 6), NumberedObject(1, 3)}));
    Replace(animFile, AnimationFile({{NumberedAnimObject(0, 0, 3)},
                                     {NumberedAnimObject(1, 0, 3)},
                                     {NumberedAnimObject(2, 0, 6)}}));
    messages.lines.clear();
    ContentShelf::Reload reload = Settled();
    EXPECT_EQ(reload.loaded, 2);
    ASSERT_EQ(lentModel.objectCount, 2);
    EXPECT_EQ(lentModel.objects[0].vertexCount, 6);
    EXPECT_FLOAT_EQ(lentModel.objects[1].positions[0], 1000.0f);
    ASSERT_EQ(animation.frameCount, 3);
    EXPECT_EQ(animation.frames[2].objects[0].vertexCount, 6);
    EXPECT_EQ(messages.lines, (std::vector<std::string>{modelFile + ": reloaded", animFile + ": reloaded"}));

    // Cut short, the model and the animation stay as they were.
    std::vector<uint8_t> cutModel = MeshFile({NumberedObject(0, 9)});
    cutModel.resize(cutModel.size() - 7);
    Replace(modelFile, cutModel);
    Replace(animFile, {1, 2, 3});
    messages.lines.clear();
    reload = Settled();
    EXPECT_EQ(reload.failed, 2);
    EXPECT_EQ(lentModel.objectCount, 2);
    EXPECT_EQ(lentModel.objects[0].vertexCount, 6);
    EXPECT_EQ(animation.frameCount, 3);
    ASSERT_EQ(messages.lines.size(), 2u);
    EXPECT_EQ(messages.lines[0].rfind(modelFile + ": not reloaded, the old model stays: model not loaded", 0), 0u)
        << messages.lines[0];
    EXPECT_EQ(messages.lines[1].rfind(animFile + ": not reloaded, the old animation stays: ", 0), 0u)
        << messages.lines[1];

    // Loaded again through the shelf, a target keeps one entry.
    const std::string m2 = dir.Write("m2.bin", MeshFile({NumberedObject(0, 3)}));
    ASSERT_TRUE(Load(content::File{m2.c_str(), content::Kind::Model}, &model));
    EXPECT_EQ(shelf.Files(), (std::vector<std::string>{dir.File("m2.bin"), animFile}));
}

// A model rewritten in eight chunks, each after a pause just short of the
// settle time: in place (every step a whole-length file mixing new and old
// bytes, which would load) and truncating (empty for a second first, as
// ImageMagick leaves its output, then a growing prefix, which would not).
// Neither is read midway; each is read once, whole, when it has settled.
TEST_F(ContentShelfTest, AFileWrittenSlowlyIsReadOnceWholeWhenItHasSettled) {
    REQUIRE_GL(gl);
    const std::vector<uint8_t> before = MeshFile({NumberedObject(0, 60)});
    const std::vector<uint8_t> after = MeshFile({NumberedObject(5, 60)});
    ASSERT_EQ(before.size(), after.size());
    for (const bool truncating : {false, true}) {
        SCOPED_TRACE(truncating ? "truncating" : "in place");
        const std::string file = dir.Write(truncating ? "t.bin" : "p.bin", before);
        MeshModel model;
        ASSERT_TRUE(Load(content::File{file.c_str(), content::Kind::Model}, &model));
        messages.lines.clear();

        FILE* out = std::fopen(file.c_str(), truncating ? "wb" : "r+b");
        ASSERT_NE(out, nullptr);
        if (truncating) {
            for (int ms = 0; ms < 1000; ms += 100, nowMs += 100) EXPECT_EQ(Reloaded().waiting, 1);
        }
        const size_t chunk = after.size() / 8 + 1;
        for (size_t at = 0; at < after.size(); at += chunk) {
            std::fwrite(after.data() + at, 1, std::min(chunk, after.size() - at), out);
            std::fflush(out);
            // Long enough for the file's time to move on the coarsest clock
            // a file system keeps (10 ms).
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            EXPECT_EQ(Reloaded().waiting, 1) << "at byte " << at;
            nowMs += ContentShelf::kSettleMs - 1;
            EXPECT_EQ(Reloaded().waiting, 1) << "at byte " << at;
        }
        std::fclose(out);
        const ContentShelf::Reload reload = Settled();
        EXPECT_EQ(reload.loaded, 1);
        EXPECT_EQ(reload.waiting, 0);
        EXPECT_FALSE(shelf.waiting());
        ASSERT_EQ(model.objectCount, 1);
        ASSERT_EQ(model.objects[0].vertexCount, 60);
        EXPECT_FLOAT_EQ(model.objects[0].positions[0], 5000.0f);
        EXPECT_FLOAT_EQ(model.objects[0].positions[59 * 3], 5059.0f);
        EXPECT_EQ(messages.lines, (std::vector<std::string>{file + ": reloaded"}));
    }

    // A file emptied and left so is tried once it has stayed empty for the
    // longer time: one line, the old model stays.
    const std::string file = dir.File("t.bin");
    std::fclose(std::fopen(file.c_str(), "wb"));
    messages.lines.clear();
    EXPECT_EQ(Reloaded().waiting, 1);
    nowMs += ContentShelf::kEmptySettleMs - 1;
    EXPECT_EQ(Reloaded().waiting, 1);
    nowMs += 1;
    EXPECT_EQ(Reloaded().failed, 1);
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_EQ(messages.lines[0].rfind(file + ": not reloaded, the old model stays: ", 0), 0u) << messages.lines[0];
}

// After R the frames look again only at what R found still being written.
TEST_F(ContentShelfTest, AWaitingLookReadsOnlyTheFilesFoundChangingBefore) {
    REQUIRE_GL(gl);
    const std::string first = dir.Write("a.bin", MeshFile({NumberedObject(0, 3)}));
    const std::string second = dir.Write("b.bin", MeshFile({NumberedObject(0, 3)}));
    MeshModel a, b;
    ASSERT_TRUE(Load(content::File{first.c_str(), content::Kind::Model}, &a));
    ASSERT_TRUE(Load(content::File{second.c_str(), content::Kind::Model}, &b));
    EXPECT_FALSE(shelf.waiting());

    Replace(first, MeshFile({NumberedObject(1, 3)}));
    EXPECT_EQ(Reloaded().waiting, 1);
    EXPECT_TRUE(shelf.waiting());
    Replace(second, MeshFile({NumberedObject(2, 3)}));
    nowMs += ContentShelf::kSettleMs;
    const ContentShelf::Reload reload = shelf.ReloadWaiting();
    EXPECT_EQ(reload.loaded, 1);
    EXPECT_EQ(reload.waiting, 0);
    EXPECT_FLOAT_EQ(a.objects[0].positions[0], 1000.0f);
    EXPECT_FLOAT_EQ(b.objects[0].positions[0], 0.0f) << "not asked for";
    EXPECT_FALSE(shelf.waiting());
    EXPECT_EQ(Settled().loaded, 1);
    EXPECT_FLOAT_EQ(b.objects[0].positions[0], 2000.0f);
}

}  // namespace
