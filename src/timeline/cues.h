// The show's timeline: every moment the pictures and the music meet, in
// milliseconds of show time, and the spans between them. The scenes draw by
// these, the shell chooses scenes and ends the show by them, and zelvane-bake
// puts the music's hits on them; move a cue here and both follow.
#pragma once

// Every cue below stands At its time. A test build moves cues by giving At
// another meaning (tests/timeline/moved_cues.h), to see that the pictures
// and the music follow; the show and the bake never do.
#ifdef ZELVANE_TEST_CUES
#include ZELVANE_TEST_CUES
#else
namespace cue {
constexpr float At(float ms) { return ms; }
}  // namespace cue
#endif

namespace cue {

// The intro (up to kStageStart).
constexpr float kModelEntrance = At(5000.0f);        // the textured model tumbles in
constexpr float kParticleStreams = At(9800.0f);      // the particle streams ...
constexpr float kStreamsArrive = kParticleStreams + 400.0f;  // ... fly past the eye ...
constexpr float kParticleStreamsEnd = At(12300.0f);  // ... stop
constexpr float kModelStep = At(13000.0f);           // the model steps back

// The stage.
constexpr float kStageStart = At(15000.0f);      // the drop: the stage rises
constexpr float kCoverStart = At(16000.0f);      // the colourful cover over the screens ...
constexpr float kSquareBurst = At(22000.0f);     // ... gives way to a burst of squares
constexpr float kCredits = At(24000.0f);         // the credits start scrolling
constexpr float kScreensEnd = At(27000.0f);      // the monitors stop showing the stage
constexpr float kBurstIntoDance = At(48000.0f);  // the burst that carries into the dance
constexpr float kStageEnd = At(52000.0f);        // the burst ends and the stage with it

// The dance.
constexpr float kDanceStart = At(50000.0f);      // the logo wall
constexpr float kTitles = At(53000.0f);          // the masked pictures and the title
constexpr float kHallSlidesIn = At(67000.0f);    // the hall slides in from the right
constexpr float kHallTurns = At(73000.0f);       // ... turns to face the camera
constexpr float kHallApproach = At(75700.0f);    // ... and comes closer
constexpr float kHallArrival = At(76000.0f);     // the camera path takes over
constexpr float kFiguresDescend = At(76300.0f);  // the logo wall is gone; the figures come down
constexpr float kFiguresLand = At(88300.0f);     // ... and land
// The landed pair stands on its frame 0 until kDanceBegins. With --smooth it
// dances from the landing on frames of its own, ten a second up to and
// including kDanceBegins: the last ones stored in both animations, before
// one last stored frame that is never shown.
constexpr int kLandedFrames = 38;
constexpr float kColumnsFlicker = At(89000.0f);  // the glowing columns flicker ...
constexpr float kDanceBegins = At(92000.0f);     // ... and go: the figures greet and ride
constexpr float kRocketLeaves = At(93000.0f);    // the rocket is gone
constexpr float kSway = At(94500.0f);            // the choreography: sway,
constexpr float kHipHop = At(100000.0f);         // hip-hop,
constexpr float kAir = At(110000.0f);            // air,
constexpr float kDisco = At(115000.0f);          // disco,
constexpr float kShrug = At(131500.0f);          // and the shrug
constexpr float kEndPicture = At(133000.0f);     // the end picture
constexpr float kLogoSettles = At(136750.0f);    // the logo comes to rest on it

// The end and the length of the whole timeline.
constexpr float kLastHit = At(140000.0f);         // the music's last hit, ringing out to the end
constexpr float kShowEnd = At(143000.0f);         // the show ends and the program quits
constexpr float kTimelineLength = At(150000.0f);  // the overlay's slider; the dance scene draws up to here

// The music's beat (120 a minute, four to a bar), and the paces of what
// moves in steps: the figures' frames (ten a second) and the hall camera's
// records.
constexpr float kBeatMs = 500.0f;
constexpr int kFigureFrameMs = 100;
constexpr float kCameraRecordMs = 40.0f;

// The hall camera's cuts: the records of its path (scene/camera_path.cpp)
// where the eye jumps to a new place, counted from kHallArrival. The music
// hits each one. (Its last cut, home at record 1462, falls in the end
// picture, which shows the hall's frame of kEndPicture, and is never seen.)
constexpr float kCutToTheStack = kHallArrival + 529 * kCameraRecordMs;  // high on the right, onto the stack
constexpr float kCutToTheRig = kHallArrival + 794 * kCameraRecordMs;    // on the left, up to the rig
constexpr float kCutAbove = kHallArrival + 977 * kCameraRecordMs;       // high above the floor
constexpr float kCutNear = kHallArrival + 1162 * kCameraRecordMs;       // near the dancers
constexpr float kHallCuts[] = {kCutToTheStack, kCutToTheRig, kCutAbove, kCutNear};

// A stretch of show time: from `start`, `length` ms long.
struct Span {
    float start = 0.0f;
    float length = 0.0f;

    constexpr float end() const { return start + length; }
    // True for start <= t <= end: both ends are inside.
    constexpr bool Contains(float t) const { return start <= t && t <= start + length; }
    // The ms since the span began (negative before it).
    constexpr float Elapsed(float t) const { return t - start; }
    // How far through the span t is, measured in `whole`: 0 at its start,
    // `whole` at its end, and on at the same rate either side. Something
    // that moves 2000 units over the span stands at Through(t, 2000).
    constexpr float Through(float t, float whole) const { return (t - start) * (whole / length); }
};

// The span from one cue to another.
constexpr Span Between(float from, float to) { return Span{from, to - from}; }

// The spans the scenes draw by, each named for what happens in it.
// The intro.
constexpr Span kLogoGlides = Between(0.0f, kModelEntrance);
constexpr Span kModelFlies = Between(kModelEntrance, kStageStart);
constexpr Span kParticles = Between(kParticleStreams, kParticleStreamsEnd);
// The stage.
constexpr Span kRedStage = Between(kStageStart, kCredits);
constexpr Span kWhiteStage = Between(kCredits, kStageEnd);
constexpr Span kPlatformRises = Span{kStageStart, 500.0f};  // 500 units up, then it bobs
constexpr Span kPlatformTilts = Span{kStageStart, 4500.0f};  // from 90 degrees about x to upright
constexpr Span kCover = Between(kCoverStart, kSquareBurst);
constexpr Span kFirstBurst = Between(kSquareBurst, kCredits);
constexpr Span kLastBurst = Between(kBurstIntoDance, kStageEnd);
constexpr Span kStageSways = Between(kScreensEnd, kDanceStart);
// The dance.
constexpr Span kTitlesShown = Between(kTitles, kHallSlidesIn);
constexpr Span kHallShown = Between(kHallSlidesIn, kTimelineLength);
constexpr Span kHallSlides = Between(kHallSlidesIn, kHallTurns);      // in from x = 2000
constexpr Span kHallTurning = Between(kHallTurns, kHallApproach);     // from 90 degrees to facing us
constexpr Span kHallComesCloser = Between(kHallApproach, kFiguresDescend);  // 600 units nearer
constexpr Span kFiguresComeDown = Between(kFiguresDescend, kFiguresLand);   // 600 units down
constexpr Span kLogoComesToRest = Between(kEndPicture, kLogoSettles);       // 375 units down and nearer

// The sections of the show, each from its cue to the next one: the overlay
// names the one the show time is in.
struct Section {
    float from;
    const char* name;
};
constexpr Section kSections[] = {
    {0.0f, "intro: the logo"},
    {kModelEntrance, "intro: the model"},
    {kParticleStreams, "intro: particle streams"},
    {kModelStep, "intro: the model steps back"},
    {kStageStart, "stage: the drop"},
    {kCoverStart, "stage: the cover"},
    {kSquareBurst, "stage: burst of squares"},
    {kCredits, "stage: credits"},
    {kScreensEnd, "stage: the monitors"},
    {kBurstIntoDance, "stage: burst into the dance"},
    {kDanceStart, "dance: logo wall"},
    {kTitles, "dance: titles"},
    {kHallSlidesIn, "dance: the hall slides in"},
    {kHallTurns, "dance: the hall turns"},
    {kHallApproach, "dance: the hall comes closer"},
    {kHallArrival, "dance: arrival in the hall"},
    {kFiguresDescend, "dance: the figures come down"},
    {kFiguresLand, "dance: the figures land"},
    {kColumnsFlicker, "dance: the columns flicker"},
    {kDanceBegins, "dance: greeting and rocket"},
    {kRocketLeaves, "dance: the rocket is gone"},
    {kSway, "dance: sway"},
    {kHipHop, "dance: hip-hop"},
    {kAir, "dance: air"},
    {kDisco, "dance: disco"},
    {kShrug, "dance: shrug"},
    {kEndPicture, "the end picture"},
    {kShowEnd, "the end"},
};

// The section show time t lies in (the first one before it starts).
inline const char* SectionAt(float t) {
    const char* name = kSections[0].name;
    for (const Section& section : kSections)
        if (section.from <= t) name = section.name;
    return name;
}

}  // namespace cue
