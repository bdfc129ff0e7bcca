// The show's timeline: every moment the pictures and the music meet, in
// milliseconds of show time. The scenes draw by these, the shell chooses
// scenes and ends the show by them, and zelvane-bake puts the music's hits
// on them; move a cue here and both follow.
#pragma once

namespace cue {

// The intro (up to kStageStart).
constexpr float kModelEntrance = 5000.0f;    // the textured model tumbles in
constexpr float kParticleStreams = 9800.0f;  // the particle streams ...
constexpr float kParticleStreamsEnd = 12300.0f;  // ... stop
constexpr float kModelStep = 13000.0f;       // the model steps back

// The stage.
constexpr float kStageStart = 15000.0f;     // the drop: the stage rises
constexpr float kCoverStart = 16000.0f;     // the colourful cover over the screens ...
constexpr float kSquareBurst = 22000.0f;    // ... gives way to a burst of squares
constexpr float kCredits = 24000.0f;        // the credits start scrolling
constexpr float kScreensEnd = 27000.0f;     // the monitors stop showing the stage
constexpr float kBurstIntoDance = 48000.0f;  // the burst that carries into the dance
constexpr float kStageEnd = 52000.0f;        // the burst ends and the stage with it

// The dance.
constexpr float kDanceStart = 50000.0f;      // the logo wall
constexpr float kTitles = 53000.0f;          // the masked pictures and the title
constexpr float kHallSlidesIn = 67000.0f;    // the hall slides in from the right
constexpr float kHallTurns = 73000.0f;       // ... turns to face the camera
constexpr float kHallApproach = 75700.0f;    // ... and comes closer
constexpr float kHallArrival = 76000.0f;     // the camera path takes over
constexpr float kFiguresDescend = 76300.0f;  // the logo wall is gone; the figures come down
constexpr float kFiguresLand = 88300.0f;     // ... and land (600 units at 0.05 a ms)
// Once landed the pair dances on frames of its own, ten a second up to and
// including kDanceBegins: the last ones stored in both animations, before
// one last stored frame that is never shown.
constexpr int kLandedFrames = 38;
constexpr float kColumnsFlicker = 89000.0f;  // the glowing columns flicker ...
constexpr float kDanceBegins = 92000.0f;     // ... and go: the figures greet and ride
constexpr float kRocketLeaves = 93000.0f;    // the rocket is gone
constexpr float kSway = 94500.0f;            // the choreography: sway,
constexpr float kHipHop = 100000.0f;         // hip-hop,
constexpr float kAir = 110000.0f;            // air,
constexpr float kDisco = 115000.0f;          // disco,
constexpr float kShrug = 131500.0f;          // and the shrug
constexpr float kEndPicture = 133000.0f;     // the end picture
constexpr float kLogoSettles = 136750.0f;    // the logo comes to rest on it

// The end and the length of the whole timeline.
constexpr float kShowEnd = 143000.0f;         // the show ends and the program quits
constexpr float kTimelineLength = 150000.0f;  // the overlay's slider; the dance scene draws up to here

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
