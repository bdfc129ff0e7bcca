// A failed read's result: a caller that says in one line of its own what
// went wrong (a reload that failed) gets the reader's text with the system's
// reason, so each cause reads differently; reported, it is the reader's box.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/bmp_reader.h"
#include "platform/message_box.h"
#include "platform/rgb_image.h"

TEST(FailedRead, KeepsEachFailedOpenWithItsReason) {
    char folder[] = "/tmp/zelvane-hold-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    mkfifo((dir + "/fifo.bmp").c_str(), 0644);
    mkdir((dir + "/folder.bmp").c_str(), 0755);
    symlink((dir + "/loop.bmp").c_str(), (dir + "/loop.bmp").c_str());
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
        const platform::Result result = DecodeBmpFile(path.c_str(), &image);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(image, nullptr);
        FreeRgbImage(image);
        EXPECT_EQ(result.what, "Failed to open DIB file " + path + ".\n");
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.file, "") << "the text names the file";
        EXPECT_EQ(result.box, "Error");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
