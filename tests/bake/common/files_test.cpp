// zelvane-bake's WriteFile: a file appears under its name whole or not at
// all (through a temporary file of its own and a rename), readable as a plain
// create leaves it, with no temporary file left behind; a file that already
// holds the bytes is not touched, so a show that watches veri/ reloads only
// what changed; a rerun of a bake killed while writing removes the temporary
// files it left, and nothing that only looks like one.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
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
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bake::WriteFile(path, std::vector<uint8_t>{4, 5, 6}));
    // One line in the show's format: the file, what failed, the reason.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zelvane-bake: " + path + ": cannot write (Is a directory)\n");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"logo.bin"}));
    EXPECT_EQ(Names(path), (std::vector<std::string>{"inside"}));
}

// zelvane-bake OUTDIR models, its files allowed at most `limit` bytes (0: no
// limit); the exit status, or 128 + the signal that ended it.
int BakeModels(const std::string& out, rlim_t limit) {
    const std::string bake = BuildDir() + "/zelvane-bake";
    const pid_t pid = fork();
    if (pid == 0) {
        if (limit) {
            const rlimit size = {limit, limit}, core = {0, 0};
            setrlimit(RLIMIT_FSIZE, &size);
            setrlimit(RLIMIT_CORE, &core);
        }
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(bake.c_str(), bake.c_str(), out.c_str(), "models", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Killed inside the write of its first file over 2 MiB (selamla.abin, 4.7
// MiB): the system kills it there (SIGXFSZ at a 2 MiB file size limit), like
// a kill by hand at that moment but every time. The rerun removes what the
// killed one left, in every folder it writes, and leaves alone what only
// looks like it: other names, word-like endings, a folder, a link, and the
// file a bake running at the same time holds.
TEST_F(BakeFiles, ARerunRemovesWhatAKilledBakeLeftAndNothingElse) {
    if (access((BuildDir() + "/zelvane-bake").c_str(), X_OK) != 0) GTEST_SKIP() << "no zelvane-bake in " << BuildDir();
    ASSERT_EQ(BakeModels(dir, 2 << 20), 128 + SIGXFSZ);
    const std::string anim = dir + "/model/anim";
    std::vector<std::string> left;
    for (const std::string& name : Names(anim))
        if (name.rfind(".selamla.abin.", 0) == 0) left.push_back(name);
    ASSERT_EQ(left.size(), 1u) << "the killed bake's temporary file";
    EXPECT_EQ(Stat(anim + "/" + left[0]).st_size, 2 << 20);

    // Another one left in the models' folder; and what is not ours.
    const std::vector<uint8_t> keep = {'k', 'e', 'e', 'p'};
    ASSERT_TRUE(bake::WriteFile(dir + "/model/.logo.bin.Ab12Cd", keep));
    const std::vector<std::string> notOurs = {".selamla.abin.bak", ".selamla.abin.backup", ".notes",
                                              "selamla.abin.Q7x9Lm", ".selamla.abin.Q7x9Lm.old", ".roket.abin.Q7x9"};
    for (const std::string& name : notOurs) ASSERT_TRUE(bake::WriteFile(anim + "/" + name, keep));
    ASSERT_EQ(mkdir((anim + "/.wtf.abin.Dir123").c_str(), 0755), 0);
    const std::string target = bake::WriteFile(dir + "/target", keep) ? dir + "/target" : "";
    ASSERT_EQ(symlink(target.c_str(), (anim + "/.air.abin.Lnk456").c_str()), 0);
    const std::string held = anim + "/.dans.abin.Held42";
    const int holder = open(held.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    EXPECT_EQ(BakeModels(dir, 0), 0);
    close(holder);

    std::set<std::string> expected = {"air.abin", "dans.abin", "hiphop.abin", "roket.abin", "sallan.abin",
                                      "selamla.abin", "wtf.abin", ".wtf.abin.Dir123", ".air.abin.Lnk456",
                                      ".dans.abin.Held42"};
    expected.insert(notOurs.begin(), notOurs.end());
    const std::vector<std::string> names = Names(anim);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    for (const std::string& name : notOurs)
        EXPECT_EQ(ReadBytes(anim + "/" + name), std::vector<char>(keep.begin(), keep.end())) << name;
    EXPECT_EQ(ReadBytes(target), std::vector<char>(keep.begin(), keep.end()));
    EXPECT_GT(Stat(anim + "/selamla.abin").st_size, 2 << 20) << "written whole";
    for (const std::string& name : Names(dir + "/model")) EXPECT_NE(name[0], '.') << name;
}

}  // namespace
