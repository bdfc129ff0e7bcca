// What one run does, decided once from its command line: where it plays
// from, what it saves, which clock it runs on, where it starts and where it
// must get to, how its display opens and what the show does beyond playing.
// The entry, the show and the capture session read this one plan; nothing
// after PlanRun reads the options.
#pragma once

#include <string>
#include <vector>

#include "platform/audio_system.h"
#include "shell/options.h"
#include "window/display.h"

struct RunPlan {
    // Before the show opens.
    std::string dataDir;  // the folder to change into first ("": where it started)
    bool dialogs = true;  // false: every message goes to stderr only

    // What it saves; output paths are anchored to the folder it started in.
    std::vector<Shot> shots;
    std::string framesDir;         // "": no frames
    std::string recordPath;        // "": no recording
    bool records = false;          // --record
    bool savesPictures = false;    // --shot or --frames
    bool savesOnly = false;        // it saves something, so it needs no screen
    int recordWidth = 1024;        // the recording's picture
    int recordHeight = 768;

    // Its clock and its times.
    int clockFps = 0;              // frames a second of a virtual clock (0: the music's own)
    int playFps = 50;              // a play-through's frame rate: clockFps, or 50
    bool seeksToStart = false;     // it starts part-way, at startMs
    float startMs = 0.0f;          // --start (or --from)
    float endMs = 0.0f;            // the show time the run must reach
    bool mustReachEnd = false;     // the run ends on a time of its own
    bool quitsAt = false;          // --to: it quits once the show time passes quitAtMs
    float quitAtMs = 0.0f;
    float recordEndMs = 0.0f;      // where a recording ends
    bool quitsAfterShots = false;  // shots without --to: done once they're taken
    platform::AudioConfig audio;   // the music's output: the device, or a fixed step

    // How the display opens (its caption and class are the show's own).
    DisplayDescription display;

    // What the show does beyond playing.
    bool smoothMotion = false;   // --smooth
    bool insetsFramed = false;   // --framed-insets
    bool overlayShown = false;   // --overlay
    bool watchesContent = false; // --watch
};

// `displayAvailable`: there is a screen to open a window on.
RunPlan PlanRun(const Options& options, bool displayAvailable);
