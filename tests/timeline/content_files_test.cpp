// The content table: every file the show reads is there in the bake's
// veri/, and every row has an owner that binds it.
#include "timeline/content_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "support/test_io.h"

namespace {

bool RegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

TEST(ContentTable, EveryFileTheShowReadsIsBaked) {
    for (const content::File& file : content::kFiles)
        EXPECT_TRUE(RegularFile(BuildDir() + "/" + content::PathOf(file))) << file.name;
}

TEST(ContentTable, EachFileIsNamedOnceAndJpegNamesGetTheirExtension) {
    for (const content::File& file : content::kFiles) {
        EXPECT_EQ(content::Find(file.name), &file) << file.name;
        const bool jpeg = file.kind == content::Kind::JpegPicture;
        EXPECT_EQ(content::PathOf(file), std::string(file.name) + (jpeg ? ".jpg" : "")) << file.name;
    }
    EXPECT_EQ(content::Find("veri/resim/none"), nullptr);
}

}  // namespace
