// What one run does, decided once from its command line: what it saves,
// which clock it runs on, where it starts and where it must get to. The
// entry, the show and the capture session all read this one plan.
#pragma once

#include "platform/audio_system.h"
#include "platform/platform_window.h"
#include "shell/options.h"

struct RunPlan {
    Options options;               // as given, output paths anchored
    bool records = false;          // --record
    bool savesPictures = false;    // --shot or --frames
    bool savesOnly = false;        // it saves something, so it needs no screen
    int clockFps = 0;              // frames a second of a virtual clock (0: the music's own)
    int playFps = 50;              // a play-through's frame rate: clockFps, or 50
    float startMs = 0.0f;          // --start (or --from)
    float endMs = 0.0f;            // the show time the run must reach
    bool mustReachEnd = false;     // the run ends on a time of its own
    float recordEndMs = 0.0f;      // where a recording ends
    bool quitsAfterShots = false;  // shots without --to: done once they're taken
    platform::AudioConfig audio;   // the music's output: the device, or a fixed step
};

RunPlan PlanRun(const Options& options);

// How the window opens; `displayAvailable`: there is a screen to open it on.
platform::WindowMode WindowModeFor(const RunPlan& plan, bool displayAvailable);
