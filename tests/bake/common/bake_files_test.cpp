// zelvane-bake's WriteFile: a file appears under its name whole or not at
// all (through a temporary file of its own and a rename), readable as a plain
// create leaves it, with no temporary file left behind; a file that already
// holds the bytes is not touched, so a show that watches veri/ reloads only
// what changed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/files.h"
#include "support/test_io.h"

namespace {

class BakeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zelvane-bake-files-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::vector<std::string> Names(const std::string& folder) const {
        std::vector<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    static struct stat Stat(const std::string& path) {
        struct stat info = {};
        stat(path.c_str(), &info);
        return info;
    }

    std::string dir;
};

TEST_F(BakeFiles, WholeFilesUnderTheirNamesAndUnchangedOnesLeftAlone) {
    const std::string path = dir + "/resim/arka.jpg";
    const std::vector<uint8_t> first(70000, 0x11);
    ASSERT_TRUE(bake::WriteFile(path, first));
    EXPECT_EQ(ReadBytes(path), std::vector<char>(first.begin(), first.end()));
    EXPECT_EQ(Names(dir + "/resim"), (std::vector<std::string>{"arka.jpg"})) << "no temporary file left";
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(Stat(path).st_mode & 0777, 0666u & ~mask) << "readable as a plain create leaves it";

    // The same bytes again: the very same file, untouched.
    const struct stat before = Stat(path);
    ASSERT_TRUE(bake::WriteFile(path, first));
    const struct stat same = Stat(path);
    EXPECT_EQ(same.st_ino, before.st_ino);
    EXPECT_EQ(same.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(same.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // Other bytes (even one, even of the same length): a new file in its
    // place, put there whole by a rename, so a reader that holds the old
    // one open keeps reading the old one.
    FILE* reader = std::fopen(path.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    std::vector<uint8_t> second = first;
    second[69999] = 0x22;
    ASSERT_TRUE(bake::WriteFile(path, second));
    EXPECT_NE(Stat(path).st_ino, before.st_ino);
    EXPECT_EQ(ReadBytes(path), std::vector<char>(second.begin(), second.end()));
    std::fseek(reader, 69999, SEEK_SET);
    EXPECT_EQ(std::fgetc(reader), 0x11);
    std::fclose(reader);
    EXPECT_EQ(Names(dir + "/resim").size(), 1u);
}

TEST_F(BakeFiles, AFileThatCannotBePutInPlaceLeavesNoTemporaryFile) {
    // A folder stands where the file should go: the rename fails.
    const std::string folder = dir + "/model";
    const std::string path = folder + "/logo.bin";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ASSERT_TRUE(bake::WriteFile(path + "/inside", std::vector<uint8_t>{1}));
    EXPECT_FALSE(bake::WriteFile(path, std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"logo.bin"}));
    EXPECT_EQ(Names(path), (std::vector<std::string>{"inside"}));
}

}  // namespace
