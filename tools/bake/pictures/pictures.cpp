// zelvane-bake's pictures group: draws every picture of the show and writes
// it under veri/ (JPEG at quality 90, BMP as 24-bit).
#include "pictures/pictures.h"

#include <functional>

#include "bake.h"
#include "pictures/text.h"
#include "pictures/writers.h"

namespace pictures {
namespace {

struct Entry {
    const char* path;  // under veri/
    std::function<Image()> make;
};

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"resim/noload.jpg", [] { return LoadingCard(false); }},
        {"resim/loaded.jpg", [] { return LoadingCard(true); }},
        {"arabirim/font.bmp", FontSheet},
        {"arabirim/mouse.bmp", [] { return CursorPicture(false); }},
        {"arabirim/mousem.bmp", [] { return CursorPicture(true); }},
        {"arabirim/dugme.jpg", SliderMetal},
        {"resim/arka.jpg", IntroBackground},
        {"resim/quorvel.bmp", LogoLettering},
        {"resim/robot.bmp", RobotPlating},
        {"resim/yuvarlak.bmp", RoundParticle},
        {"resim/uzay.jpg", Space},
        {"resim/uzay2.jpg", DarkSpace},
        {"resim/mavi.jpg", BlueTile},
        {"resim/rengarenk.jpg", Colourful},
        {"resim/credit.jpg", CreditStrip},
        {"resim/pemrus1.jpg", [] { return Portrait(0); }},
        {"resim/sulmerak.jpg", [] { return Portrait(1); }},
        {"resim/tarvond.jpg", [] { return Portrait(2); }},
        {"resim/yansi.jpg", ChromeReflection},
        {"resim/robocop.bmp", [] { return CyborgHead(false); }},
        {"resim/robocopmask.bmp", [] { return CyborgHead(true); }},
        {"resim/zolt.bmp", [] { return TitleLettering(false); }},
        {"resim/zoltmask.bmp", [] { return TitleLettering(true); }},
        {"resim/renks.bmp", SquareGlow},
        {"resim/theend.jpg", EndPicture},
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
