#include "shell/run_plan.h"

#include <algorithm>

#include "timeline/cues.h"

namespace {

// How the window opens.
platform::WindowMode WindowModeFor(const Options& options, const RunPlan& plan, bool displayAvailable) {
    if (plan.records) return platform::WindowMode::Offscreen;
    // Pictures of a size of their own are drawn off screen.
    if (plan.savesOnly && (!displayAvailable || options.width > 0)) return platform::WindowMode::Offscreen;
    if (options.fit) return platform::WindowMode::Fit;
    if (options.windowed) return platform::WindowMode::Windowed;
    return platform::WindowMode::Fullscreen;
}

}  // namespace

RunPlan PlanRun(const Options& options, bool displayAvailable) {
    RunPlan plan;
    plan.dataDir = options.dataDir;
    plan.dialogs = !options.noDialogs;

    plan.shots = options.shots;
    plan.framesDir = options.framesDir;
    plan.recordPath = options.recordPath;
    plan.records = !options.recordPath.empty();
    plan.savesPictures = !options.shots.empty() || !options.framesDir.empty();
    plan.savesOnly = plan.records || plan.savesPictures;
    // The window's own 1024 x 768 unless --size gives another.
    if (options.width > 0) plan.recordWidth = options.width;
    if (options.height > 0) plan.recordHeight = options.height;

    plan.clockFps = plan.records ? options.recordFps : options.fixedFps;
    plan.playFps = plan.clockFps > 0 ? plan.clockFps : 50;
    plan.seeksToStart = options.hasStart;
    plan.startMs = options.hasStart ? options.startMs : 0.0f;
    plan.quitsAt = options.hasTo;
    plan.quitAtMs = options.toMs;
    plan.recordEndMs = options.hasTo ? options.toMs : cue::kShowEnd;

    // A run of shots alone ends at its last shot; --to ends any run there;
    // the rest (a recording, frames, the show itself) at the show's end.
    plan.quitsAfterShots = !options.hasTo && !options.shots.empty();
    if (options.hasTo) {
        plan.endMs = options.toMs;
    } else if (!plan.records && !options.shots.empty() && options.framesDir.empty()) {
        for (const Shot& shot : options.shots) plan.endMs = std::max(plan.endMs, shot.ms);
    } else {
        plan.endMs = cue::kShowEnd;
    }
    plan.mustReachEnd = plan.savesOnly || options.hasTo;

    if (plan.clockFps > 0) {
        plan.audio.output = platform::AudioOutputKind::FixedStep;
        plan.audio.fixedFps = plan.clockFps;
    }

    plan.display.mode = WindowModeFor(options, plan, displayAvailable);
    plan.display.pictureWidth = options.width;
    plan.display.pictureHeight = options.height;
    plan.display.samples = options.msaa;

    plan.smoothMotion = options.smooth;
    plan.insetsFramed = options.framedInsets;
    plan.overlayShown = options.overlay;
    plan.watchesContent = options.watch;
    return plan;
}
