// Every file the show reads, relative to the folder it runs from, as the
// show names them: BMP pictures with their extension, JPEG pictures without
// (".jpg" is appended when they load), and the one table of them all (kFiles
// below) that the show loads, zelvane-bake writes and the tests check.
#pragma once

#include <cstring>
#include <string>

namespace content {

constexpr char kMusic[] = "veri/muzikler/funk_me.mp3";

// The shell: the loading screen, the font and the overlay.
constexpr char kLoadingLit[] = "veri/resim/loaded";
constexpr char kLoadingDark[] = "veri/resim/noload";
constexpr char kFont[] = "veri/arabirim/font.bmp";
constexpr char kSlider[] = "veri/arabirim/dugme";
constexpr char kCursor[] = "veri/arabirim/mouse.bmp";
constexpr char kCursorMask[] = "veri/arabirim/mousem.bmp";

// The intro.
constexpr char kParticle[] = "veri/resim/yuvarlak.bmp";
constexpr char kLogoPicture[] = "veri/resim/quorvel.bmp";
constexpr char kSkin[] = "veri/resim/robot.bmp";
constexpr char kBackground[] = "veri/resim/arka";
constexpr char kNoteModel[] = "veri/model/nota.bin";
constexpr char kLogoModel[] = "veri/model/logo.bin";

// The stage.
constexpr char kPlatformModel[] = "veri/model/platform.bin";
constexpr char kSpeakerModel[] = "veri/model/hoparlor.bin";
constexpr char kMonitorModel[] = "veri/model/monitor.bin";
constexpr char kFloorModel[] = "veri/model/yer.bin";
constexpr char kScreenModel[] = "veri/model/cam.bin";
constexpr char kSwayModel[] = "veri/model/salla.bin";
constexpr char kQuestionModel[] = "veri/model/sor.bin";
constexpr char kPortraitCentre[] = "veri/resim/pemrus1";
constexpr char kPortraitLeft[] = "veri/resim/tarvond";
constexpr char kPortraitRight[] = "veri/resim/sulmerak";
constexpr char kSpace[] = "veri/resim/uzay";
constexpr char kSpace2[] = "veri/resim/uzay2";
constexpr char kBurstTile[] = "veri/resim/mavi";
constexpr char kCover[] = "veri/resim/rengarenk";
constexpr char kCredits[] = "veri/resim/credit";

// The dance.
constexpr char kRobocop[] = "veri/resim/robocop.bmp";
constexpr char kRobocopMask[] = "veri/resim/robocopmask.bmp";
constexpr char kTitle[] = "veri/resim/zolt.bmp";
constexpr char kTitleMask[] = "veri/resim/zoltmask.bmp";
constexpr char kColumnPicture[] = "veri/resim/renks.bmp";
constexpr char kReflection[] = "veri/resim/yansi";
constexpr char kTheEnd[] = "veri/resim/theend";
constexpr char kHallModel[] = "veri/model/mekan.bin";
constexpr char kDanceFloorModel[] = "veri/model/dansalan.bin";
constexpr char kPipeModel[] = "veri/model/boru.bin";
constexpr char kHallGlassModel[] = "veri/model/danscam.bin";
constexpr char kHallScreenModel[] = "veri/model/ekran.bin";

// The figures' animations, in the dance scene's order.
constexpr const char* kFigures[] = {
    "veri/model/anim/selamla.abin", "veri/model/anim/roket.abin",  "veri/model/anim/wtf.abin",
    "veri/model/anim/sallan.abin",  "veri/model/anim/hiphop.abin", "veri/model/anim/dans.abin",
    "veri/model/anim/air.abin",
};

// What a file holds, which says how it is read.
enum class Kind { Music, BmpPicture, JpegPicture, Model, Animation };

// Who draws what a file holds: the shell (the loading screen, the font, the
// overlay, the music), several scenes (SharedAssets), or one scene, named as
// the show's scene table names it.
constexpr char kShell[] = "shell";
constexpr char kShared[] = "shared";

struct File {
    const char* name = nullptr;  // as the show names it
    Kind kind = Kind::BmpPicture;
    const char* owner = kShell;
};

// Every file, in the order the show loads them behind its loading screen
// (the music last: the player starts it once everything else is in). A
// shared file stands where the first scene that draws it has always had it
// loaded, so the loading screen's steps and any warnings come in the show's
// order.
constexpr File kFiles[] = {
    {kLoadingLit, Kind::JpegPicture, kShell},
    {kLoadingDark, Kind::JpegPicture, kShell},
    {kFont, Kind::BmpPicture, kShell},
    // The intro.
    {kParticle, Kind::BmpPicture, "intro"},
    {kLogoPicture, Kind::BmpPicture, "intro"},
    {kSkin, Kind::BmpPicture, "intro"},
    {kBackground, Kind::JpegPicture, kShared},
    {kNoteModel, Kind::Model, kShared},
    {kLogoModel, Kind::Model, kShared},
    // The stage.
    {kPlatformModel, Kind::Model, "stage"},
    {kSpeakerModel, Kind::Model, "stage"},
    {kMonitorModel, Kind::Model, "stage"},
    {kFloorModel, Kind::Model, "stage"},
    {kScreenModel, Kind::Model, "stage"},
    {kSwayModel, Kind::Model, "stage"},
    {kQuestionModel, Kind::Model, "stage"},
    {kPortraitCentre, Kind::JpegPicture, "stage"},
    {kPortraitLeft, Kind::JpegPicture, "stage"},
    {kPortraitRight, Kind::JpegPicture, "stage"},
    {kSpace, Kind::JpegPicture, kShared},
    {kSpace2, Kind::JpegPicture, kShared},
    {kBurstTile, Kind::JpegPicture, "stage"},
    {kCover, Kind::JpegPicture, "stage"},
    {kCredits, Kind::JpegPicture, "stage"},
    // The dance.
    {kRobocop, Kind::BmpPicture, "dance"},
    {kRobocopMask, Kind::BmpPicture, "dance"},
    {kTitle, Kind::BmpPicture, "dance"},
    {kTitleMask, Kind::BmpPicture, "dance"},
    {kColumnPicture, Kind::BmpPicture, "dance"},
    {kReflection, Kind::JpegPicture, kShared},
    {kTheEnd, Kind::JpegPicture, "dance"},
    {kHallModel, Kind::Model, "dance"},
    {kDanceFloorModel, Kind::Model, "dance"},
    {kPipeModel, Kind::Model, "dance"},
    {kHallGlassModel, Kind::Model, "dance"},
    {kHallScreenModel, Kind::Model, "dance"},
    {kFigures[0], Kind::Animation, "dance"},
    {kFigures[1], Kind::Animation, "dance"},
    {kFigures[2], Kind::Animation, "dance"},
    {kFigures[3], Kind::Animation, "dance"},
    {kFigures[4], Kind::Animation, "dance"},
    {kFigures[5], Kind::Animation, "dance"},
    {kFigures[6], Kind::Animation, "dance"},
    // The overlay, then the music.
    {kCursor, Kind::BmpPicture, kShell},
    {kCursorMask, Kind::BmpPicture, kShell},
    {kSlider, Kind::JpegPicture, kShell},
    {kMusic, Kind::Music, kShell},
};

// The file on disk for a file the show names: a JPEG picture's name
// without its extension gets ".jpg".
inline std::string PathOf(const File& file) {
    return file.kind == Kind::JpegPicture ? std::string(file.name) + ".jpg" : std::string(file.name);
}

// The table's row for a name, or null.
inline const File* Find(const char* name) {
    for (const File& file : kFiles)
        if (name && std::strcmp(file.name, name) == 0) return &file;
    return nullptr;
}

}  // namespace content
