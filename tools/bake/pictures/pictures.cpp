// zelvane-bake's pictures group: draws every picture of the show and writes
// it under veri/ (JPEG at quality 90, BMP as 24-bit).
#include "pictures/pictures.h"

#include <functional>

#include "bake.h"
#include "common/files.h"
#include "pictures/text.h"
#include "pictures/writers.h"
#include "timeline/content_files.h"

namespace pictures {
namespace {

struct Entry {
    std::string path;  // under veri/
    std::function<Image()> make;
};

// The show's names for its pictures, as written under veri/.
std::string J(const char* showPath) { return bake::JpegUnderVeri(showPath); }
std::string B(const char* showPath) { return bake::UnderVeri(showPath); }

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {J(content::kLoadingDark), [] { return LoadingCard(false); }},
        {J(content::kLoadingLit), [] { return LoadingCard(true); }},
        {B(content::kFont), FontSheet},
        {B(content::kCursor), [] { return CursorPicture(false); }},
        {B(content::kCursorMask), [] { return CursorPicture(true); }},
        {J(content::kSlider), SliderMetal},
        {J(content::kBackground), IntroBackground},
        {B(content::kLogoPicture), LogoLettering},
        {B(content::kSkin), RobotPlating},
        {B(content::kParticle), RoundParticle},
        {J(content::kSpace), Space},
        {J(content::kSpace2), DarkSpace},
        {J(content::kBurstTile), BlueTile},
        {J(content::kCover), Colourful},
        {J(content::kCredits), CreditStrip},
        {J(content::kPortraitCentre), [] { return Portrait(0); }},
        {J(content::kPortraitRight), [] { return Portrait(1); }},
        {J(content::kPortraitLeft), [] { return Portrait(2); }},
        {J(content::kReflection), ChromeReflection},
        {B(content::kRobocop), [] { return CyborgHead(false); }},
        {B(content::kRobocopMask), [] { return CyborgHead(true); }},
        {B(content::kTitle), [] { return TitleLettering(false); }},
        {B(content::kTitleMask), [] { return TitleLettering(true); }},
        {B(content::kColumnPicture), SquareGlow},
        {J(content::kTheEnd), EndPicture},
    };
    return entries;
}

bool EndsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

std::vector<std::string> PictureFiles() {
    std::vector<std::string> files;
    for (const Entry& e : Entries()) files.push_back(e.path);
    return files;
}

}  // namespace pictures

bool BakePictures(const std::string& veriDir) {
    using namespace pictures;
    for (const char* font : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSansMono-Bold.ttf"}) {
        if (!FontAvailable(font)) return false;
    }
    for (const Entry& e : Entries()) {
        std::string path = veriDir + "/" + e.path;
        Image img = e.make();
        bool ok = EndsWith(path, ".jpg") ? WriteJpeg(path, img, 90) : WriteBmp(path, img);
        if (!ok) return false;
    }
    return true;
}
