// Every file the show reads, relative to the folder it runs from, as the
// show names them: BMP pictures with their extension, JPEG pictures without
// (".jpg" is appended when they load). zelvane-bake writes exactly these.
#pragma once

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

}  // namespace content
