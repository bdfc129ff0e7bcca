// The file and folder layer on both systems: regular-file checks, whole-file
// replacement, folders named with non-ASCII letters, path shapes.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/output_file.h"
#include "platform/regular_file.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder with a Turkish name under the system's temporary folder.
class FileSystemTest : public ::testing::Test {
protected:
    // The gtest seed can repeat between runs, so two runs of one test may get the same folder
    // name. Whatever an earlier run left there is removed before the folder is made, and each test
    // starts with it empty.
    void SetUp() override {
        const std::string unique = std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root_ = fs::temp_directory_path() / fs::u8path("zelvane-şarkı-" + unique);
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // Names are UTF-8 on the way in and out: u8path reads them so whatever the system's own
    // encoding is, and u8string gives the platform calls the same encoding back.
    std::string Path(const std::string& name) const { return (root_ / fs::u8path(name)).u8string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps Windows from turning \n into \r\n. The unnamed stream closes at the
        // end of the statement, so the bytes are in the file when Write returns.
        std::ofstream(root_ / fs::u8path(name), std::ios::binary) << bytes;
    }
    // Appends by count, so zero bytes are kept, and stops at the first read that returns nothing.
    // The caller still has to close the file.
    static std::string ReadAll(FILE* file) {
        std::string text;
        char buffer[64];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        return text;
    }
    fs::path root_;
};

TEST_F(FileSystemTest, OpensRegularFilesUnderAnyFolderNameAndRefusesTheRest) {
    // The length 6 is given because a plain literal would end at the zero byte, after "a". The
    // \r\n would come back as \n if Windows read the file in text mode.
    Write("görüntü.bin", std::string("a\0b\r\nc", 6));
    const platform::Outcome<FILE*> opened = platform::OpenRegularFile(Path("görüntü.bin").c_str());
    ASSERT_TRUE(opened) << opened.result.reason;
    FILE* file = opened.value;
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), std::string("a\0b\r\nc", 6)) << "read in binary mode";
    std::fclose(file);

    struct Case {
        std::string path;
        const char* reason;
    };
    // Each refusal must leave a null file as well as its own reason: a missing file, an existing
    // folder and an empty name.
    const Case cases[] = {
        {Path("yok.bin"), "No such file or directory"},
        {root_.u8string(), "a folder, not a file"},
        {"", "no file name"},
    };
    for (const Case& c : cases) {
        const platform::Outcome<FILE*> refused = platform::OpenRegularFile(c.path.c_str());
        EXPECT_FALSE(refused) << c.path;
        EXPECT_EQ(refused.value, nullptr) << c.path;
        EXPECT_EQ(refused.result.reason, c.reason) << c.path;
    }
}

// The inner blocks matter: each ReplacingFile is destroyed before the folder is looked at. The
// first is committed and the second goes out of scope without Commit, so its "half" must neither
// reach resim.png nor stay beside it.
TEST_F(FileSystemTest, ReplacingFileReplacesAnExistingFileOnlyWhenCommitted) {
    Write("resim.png", "old");
    {
        platform::ReplacingFile file;
        const platform::Result created = file.Create(Path("resim.png"));
        ASSERT_TRUE(created) << created.reason;
        std::fputs("new", file.stream());
        const platform::Result committed = file.Commit();
        ASSERT_TRUE(committed) << committed.reason;
    }
    {
        platform::ReplacingFile abandoned;
        const platform::Result created = abandoned.Create(Path("resim.png"));
        ASSERT_TRUE(created) << created.reason;
        std::fputs("half", abandoned.stream());
    }
    std::ifstream in(root_ / "resim.png");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    int files = 0;
    // Counts the direct entries of the folder that are regular files; resim.png alone makes 1.
    for (const auto& entry : fs::directory_iterator(root_)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file is left";

    platform::ReplacingFile intoFolder;
    fs::create_directories(root_ / fs::u8path("klasör.png"));
    // A folder under the wanted name is refused by Create already, before anything is written or
    // committed.
    const platform::Result refused = intoFolder.Create(Path("klasör.png"));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.reason, "a folder is there");
}

TEST_F(FileSystemTest, FoldersWithNonAsciiNames) {
    const std::string folder = Path("veri ğüşiöç");
    fs::create_directories(fs::u8path(folder));
    const platform::Result writable = platform::CheckOutputFolder(folder);
    EXPECT_TRUE(writable) << writable.reason;
    // The current folder belongs to the whole process, so it is kept here and restored below.
    // Otherwise later tests would run inside a folder that TearDown removes, and Windows refuses
    // to remove a current folder.
    const platform::Outcome<std::string> before = platform::CurrentFolder();
    ASSERT_TRUE(before) << before.result.reason;
    ASSERT_FALSE(before.value.empty());
    const platform::Result moved = platform::ChangeFolder(folder);
    ASSERT_TRUE(moved) << moved.reason;
    const std::string inside = platform::CurrentFolder().value;
    // Compared as paths, not as strings, so a different separator on Windows does not matter. A
    // mismatch does not end the test, so the way back still runs.
    EXPECT_EQ(fs::u8path(inside), fs::u8path(folder)) << inside;
    const platform::Result back = platform::ChangeFolder(before.value);
    EXPECT_TRUE(back) << back.reason;

    Write("dosya", "x");
    struct Case {
        const char* what;
        platform::Result result;
        const char* reason;
    };
    // The calls run while this array is built, so "dosya" has to be written before it. The failed
    // ChangeFolder comes after the current folder has been restored.
    const Case cases[] = {
        {"a file as the output folder", platform::CheckOutputFolder(Path("dosya")), "not a folder"},
        {"a missing output folder", platform::CheckOutputFolder(Path("yok")), "No such file or directory"},
        {"moving into a missing folder", platform::ChangeFolder(Path("yok")), "No such file or directory"},
        {"a file asked for as a folder", platform::IsFolder(Path("dosya").c_str()), "not a folder"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result) << c.what;
        EXPECT_EQ(c.result.reason, c.reason) << c.what;
    }
    EXPECT_TRUE(platform::IsFolder(folder.c_str()));
}

// Takes a stamp of the missing file, of its 3 bytes, and of the 4 bytes that replace them through
// ReplacingFile.
TEST_F(FileSystemTest, StampChangesWithTheFile) {
    EXPECT_FALSE(platform::StampFile(Path("model.bin")).exists);
    Write("model.bin", "abc");
    const platform::FileStamp first = platform::StampFile(Path("model.bin"));
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3);
    platform::ReplacingFile file;
    const platform::Result created = file.Create(Path("model.bin"));
    ASSERT_TRUE(created) << created.reason;
    std::fputs("abcd", file.stream());
    const platform::Result committed = file.Commit();
    ASSERT_TRUE(committed) << committed.reason;
    const platform::FileStamp second = platform::StampFile(Path("model.bin"));
    EXPECT_EQ(second.size, 4);
    // One difference is enough: a quick replacement can fall within one step of the file clock,
    // and a file system may use an inode number again.
    EXPECT_TRUE(second.inode != first.inode || second.modified != first.modified);
}

TEST(PathShapes, AbsolutePathsAndFolders) {
    EXPECT_TRUE(platform::IsAbsolutePath("/tmp/x.png"));
    EXPECT_FALSE(platform::IsAbsolutePath("x.png"));
    EXPECT_FALSE(platform::IsAbsolutePath(""));
    // A bare name gives ".", which can be used as a folder where an empty string could not. For a
    // file in the root, the slash itself is the folder and is kept.
    EXPECT_EQ(platform::FolderOf("x.png"), ".");
    EXPECT_EQ(platform::FolderOf("/x.png"), "/");
    EXPECT_EQ(platform::FolderOf("shots/a/x.png"), "shots/a");
#ifdef _WIN32
    EXPECT_TRUE(platform::IsAbsolutePath("C:\\shots\\x.png"));
    EXPECT_TRUE(platform::IsAbsolutePath("c:/shots/x.png"));
    EXPECT_TRUE(platform::IsAbsolutePath("\\\\server\\share\\x.png"));
    // A drive letter without a slash is relative to that drive's current folder, so it does not
    // count as absolute. For the same reason the folder of C:\x.png keeps its backslash.
    EXPECT_FALSE(platform::IsAbsolutePath("C:x.png"));
    EXPECT_EQ(platform::FolderOf("C:\\shots\\x.png"), "C:\\shots");
    EXPECT_EQ(platform::FolderOf("C:\\x.png"), "C:\\");
    EXPECT_EQ(platform::FolderOf("shots\\x.png"), "shots");
#endif
}

}  // namespace
