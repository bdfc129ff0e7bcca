// Held messages: a caller that says in one line of its own what went wrong
// (a reload that failed) gets the reader's text with the system's reason,
// so each cause reads differently.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/bmp_reader.h"
#include "platform/message_box.h"
#include "platform/rgb_image.h"

TEST(MessageHold, KeepsEachFailedOpenWithItsReason) {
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
        {"/gone.bmp", "(No such file or directory)"},    {"/fifo.bmp", "(not a regular file)"},
        {"/folder.bmp", "(a folder, not a file)"},       {"/loop.bmp", "(Too many levels of symbolic links)"},
        {"/zero.bmp", "(not a regular file)"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + c.file;
        platform::MessageHold hold;
        RgbImage* image = ReadBmpImage(path.c_str());
        EXPECT_EQ(image, nullptr);
        FreeRgbImage(image);
        EXPECT_EQ(hold.first(), "Failed to open DIB file " + path + ". " + c.reason);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
