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
    void SetUp() override {
        const std::string unique = std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root_ = fs::temp_directory_path() / fs::u8path("zelvane-şarkı-" + unique);
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string Path(const std::string& name) const { return (root_ / fs::u8path(name)).u8string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / fs::u8path(name), std::ios::binary) << bytes;
    }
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
    Write("görüntü.bin", std::string("a\0b\r\nc", 6));
    std::string why;
    FILE* file = platform::OpenRegularFile(Path("görüntü.bin").c_str(), &why);
    ASSERT_NE(file, nullptr) << why;
    EXPECT_EQ(ReadAll(file), std::string("a\0b\r\nc", 6)) << "read in binary mode";
    std::fclose(file);

    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {Path("yok.bin"), "No such file or directory"},
        {root_.u8string(), "a folder, not a file"},
        {"", "no file name"},
    };
    for (const Case& c : cases) {
        why.clear();
        EXPECT_EQ(platform::OpenRegularFile(c.path.c_str(), &why), nullptr) << c.path;
        EXPECT_EQ(why, c.reason) << c.path;
    }
}

TEST_F(FileSystemTest, ReplacingFileReplacesAnExistingFileOnlyWhenCommitted) {
    Write("resim.png", "old");
    std::string why;
    {
        platform::ReplacingFile file;
        ASSERT_TRUE(file.Create(Path("resim.png"), &why)) << why;
        std::fputs("new", file.stream());
        ASSERT_TRUE(file.Commit(&why)) << why;
    }
    {
        platform::ReplacingFile abandoned;
        ASSERT_TRUE(abandoned.Create(Path("resim.png"), &why)) << why;
        std::fputs("half", abandoned.stream());
    }
    std::ifstream in(root_ / "resim.png");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(root_)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file is left";

    platform::ReplacingFile intoFolder;
    fs::create_directories(root_ / fs::u8path("klasör.png"));
    EXPECT_FALSE(intoFolder.Create(Path("klasör.png"), &why));
    EXPECT_EQ(why, "a folder is there");
}

TEST_F(FileSystemTest, FoldersWithNonAsciiNames) {
    const std::string folder = Path("veri ğüşiöç");
    fs::create_directories(fs::u8path(folder));
    std::string why;
    EXPECT_TRUE(platform::CheckOutputFolder(folder, &why)) << why;
    const std::string before = platform::CurrentFolder();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(platform::ChangeFolder(folder, &why)) << why;
    const std::string inside = platform::CurrentFolder();
    EXPECT_EQ(fs::u8path(inside), fs::u8path(folder)) << inside;
    EXPECT_TRUE(platform::ChangeFolder(before, &why)) << why;

    Write("dosya", "x");
    EXPECT_FALSE(platform::CheckOutputFolder(Path("dosya"), &why));
    EXPECT_EQ(why, "not a folder");
    EXPECT_FALSE(platform::CheckOutputFolder(Path("yok"), &why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_FALSE(platform::ChangeFolder(Path("yok"), &why));
    EXPECT_EQ(why, "No such file or directory");
}

TEST_F(FileSystemTest, StampChangesWithTheFile) {
    EXPECT_FALSE(platform::StampFile(Path("model.bin")).exists);
    Write("model.bin", "abc");
    const platform::FileStamp first = platform::StampFile(Path("model.bin"));
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3);
    std::string why;
    platform::ReplacingFile file;
    ASSERT_TRUE(file.Create(Path("model.bin"), &why)) << why;
    std::fputs("abcd", file.stream());
    ASSERT_TRUE(file.Commit(&why)) << why;
    const platform::FileStamp second = platform::StampFile(Path("model.bin"));
    EXPECT_EQ(second.size, 4);
    EXPECT_TRUE(second.inode != first.inode || second.modified != first.modified);
}

TEST(PathShapes, AbsolutePathsAndFolders) {
    EXPECT_TRUE(platform::IsAbsolutePath("/tmp/x.png"));
    EXPECT_FALSE(platform::IsAbsolutePath("x.png"));
    EXPECT_FALSE(platform::IsAbsolutePath(""));
    EXPECT_EQ(platform::FolderOf("x.png"), ".");
    EXPECT_EQ(platform::FolderOf("/x.png"), "/");
    EXPECT_EQ(platform::FolderOf("shots/a/x.png"), "shots/a");
#ifdef _WIN32
    EXPECT_TRUE(platform::IsAbsolutePath("C:\\shots\\x.png"));
    EXPECT_TRUE(platform::IsAbsolutePath("c:/shots/x.png"));
    EXPECT_TRUE(platform::IsAbsolutePath("\\\\server\\share\\x.png"));
    EXPECT_FALSE(platform::IsAbsolutePath("C:x.png"));
    EXPECT_EQ(platform::FolderOf("C:\\shots\\x.png"), "C:\\shots");
    EXPECT_EQ(platform::FolderOf("C:\\x.png"), "C:\\");
    EXPECT_EQ(platform::FolderOf("shots\\x.png"), "shots");
#endif
}

}  // namespace
