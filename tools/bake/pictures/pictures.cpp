// zelvane-bake's pictures group: draws every picture of the show and writes
// it under veri/ (JPEG at quality 90, BMP as 24-bit).
#include "pictures/pictures.h"

#include <cstring>
#include <functional>

#include "bake.h"
#include "common/files.h"
#include "common/report.h"
#include "pictures/text.h"
#include "pictures/writers.h"
#include "timeline/content_files.h"

namespace pictures {
namespace {

// How the picture the show names `name` is drawn; the content table says
// whether it is written as JPEG or BMP.
struct Entry {
    // Must match the content table's name text exactly, since EntryFor compares with strcmp. Only
    // the pointer is kept, so the text has to outlive the static table.
    const char* name;
    // Nothing is drawn until this is called. Makers that take an argument are wrapped in a lambda
    // that fixes it, so one function can serve a picture and its mask.
    std::function<Image()> make;
};

// Built on the first call and kept until the program ends, so pointers into it stay valid. Its
// order is the drawing order.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {content::kLoadingDark, [] { return LoadingCard(false); }},
        {content::kLoadingLit, [] { return LoadingCard(true); }},
        {content::kFont, FontSheet},
        {content::kCursor, [] { return CursorPicture(false); }},
        {content::kCursorMask, [] { return CursorPicture(true); }},
        {content::kSlider, SliderMetal},
        {content::kBackground, IntroBackground},
        {content::kLogoPicture, LogoLettering},
        {content::kSkin, RobotPlating},
        {content::kParticle, RoundParticle},
        {content::kSpace, Space},
        {content::kSpace2, DarkSpace},
        {content::kBurstTile, BlueTile},
        {content::kCover, Colourful},
        {content::kCredits, CreditStrip},
        {content::kPortraitCentre, [] { return Portrait(0); }},
        {content::kPortraitRight, [] { return Portrait(1); }},
        {content::kPortraitLeft, [] { return Portrait(2); }},
        {content::kReflection, ChromeReflection},
        {content::kRobocop, [] { return CyborgHead(false); }},
        {content::kRobocopMask, [] { return CyborgHead(true); }},
        {content::kTitle, [] { return TitleLettering(false); }},
        {content::kTitleMask, [] { return TitleLettering(true); }},
        {content::kColumnPicture, SquareGlow},
        {content::kTheEnd, EndPicture},
    };
    return entries;
}

// Linear search by text; returns null when no entry has the name, and the first one if a name
// appears twice.
const Entry* EntryFor(const char* name) {
    for (const Entry& e : Entries())
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

bool IsPicture(const content::File& file) {
    return file.kind == content::Kind::BmpPicture || file.kind == content::Kind::JpegPicture;
}

}  // namespace

// Walks the content table rather than the entries, so the list comes in table order and costs no
// drawing.
std::vector<std::string> PictureFiles() {
    std::vector<std::string> files;
    for (const content::File& file : content::kFiles)
        if (IsPicture(file)) files.push_back(bake::UnderVeri(content::PathOf(file).c_str()));
    return files;
}

}  // namespace pictures

// Every picture of the content table, drawn by its entry (in the entries'
// order) and written as its kind says.
bool BakePictures(const std::string& veriDir) {
    using namespace pictures;
    // Checks the table against the entries before drawing, so a picture without a maker stops the
    // run with nothing written.
    for (const content::File& file : content::kFiles) {
        if (IsPicture(file) && !EntryFor(file.name)) {
            bake::ReportLine(std::string(file.name) + ": no picture of that name to draw");
            return false;
        }
    }
    for (const char* font : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSansMono-Bold.ttf"}) {
        if (!FontAvailable(font)) return false;
    }
    for (const Entry& e : Entries()) {
        const content::File* file = content::Find(e.name);
        // The opposite check: an entry must also be a picture in the table. It runs inside the
        // drawing loop, so pictures of earlier entries are already on disk when it fails.
        if (!file || !IsPicture(*file)) {
            bake::ReportLine(std::string(e.name) + ": not a picture of the content table");
            return false;
        }
        const std::string path = veriDir + "/" + bake::UnderVeri(content::PathOf(*file).c_str());
        const Image img = e.make();
        // IsPicture has passed, so a kind other than JPEG can only be BMP here.
        const bool ok = file->kind == content::Kind::JpegPicture ? WriteJpeg(path, img, 90) : WriteBmp(path, img);
        if (!ok) return false;
    }
    return true;
}
