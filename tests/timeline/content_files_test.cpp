// The bake writes every file the show reads, under the names the show
// gives them (src/timeline/content_files.h), into the build's veri/.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/test_io.h"
#include "timeline/content_files.h"

namespace {

bool RegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

TEST(BakedContent, EveryFileTheShowReadsIsThere) {
    // Pictures named without an extension are JPEG files.
    const std::vector<std::string> jpegs = {content::kLoadingLit, content::kLoadingDark, content::kSlider,
                                            content::kBackground, content::kPortraitCentre, content::kPortraitLeft,
                                            content::kPortraitRight, content::kSpace,       content::kSpace2,
                                            content::kBurstTile,  content::kCover,          content::kCredits,
                                            content::kReflection, content::kTheEnd};
    std::vector<std::string> files = {
        content::kMusic,       content::kFont,          content::kCursor,          content::kCursorMask,
        content::kParticle,    content::kLogoPicture,   content::kSkin,            content::kNoteModel,
        content::kLogoModel,   content::kPlatformModel, content::kSpeakerModel,    content::kMonitorModel,
        content::kFloorModel,  content::kScreenModel,   content::kSwayModel,       content::kQuestionModel,
        content::kRobocop,     content::kRobocopMask,   content::kTitle,           content::kTitleMask,
        content::kColumnPicture, content::kHallModel,   content::kDanceFloorModel, content::kPipeModel,
        content::kHallGlassModel, content::kHallScreenModel,
    };
    for (const char* figure : content::kFigures) files.push_back(figure);
    for (const std::string& jpeg : jpegs) files.push_back(jpeg + ".jpg");
    for (const std::string& file : files) EXPECT_TRUE(RegularFile(BuildDir() + "/" + file)) << file;
}

}  // namespace
