// The entry: options, the checks a run needs before it starts, start-up,
// the loop and the tear-down. Exit status 0 when the run did what was
// asked, 1 when it failed, 2 for a bad command line.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/output_file.h"
#include "platform/regular_file.h"
#include "platform/platform_window.h"
#include "platform/stop_request.h"
#include "shell/run_plan.h"
#include "shell/show.h"
#include "timeline/content_files.h"
#include "timeline/cues.h"

namespace {

// The music loops, so the show clock only ever reaches times inside the
// track, and a frame step may jump past the last moments before the wrap:
// a run's end must lie at least one frame before the end of the track.
bool TrackReaches(const MusicPlayer& music, const RunPlan& plan) {
    const float frame = plan.clockFps > 0 ? 1000.0f / static_cast<float>(plan.clockFps) : 100.0f;
    return std::max(plan.startMs, plan.endMs) + frame < static_cast<float>(music.lengthMs);
}

// Outputs are checked before the window opens: a folder that can't be
// written to, or something other than a regular file at the path, fails
// the run at once.
platform::Result OutputsWritable(const RunPlan& plan, const CaptureSession& capture) {
    for (const Shot& shot : plan.shots) {
        const platform::Result writable = platform::CheckOutputPath(shot.file);
        if (!writable) return platform::Result::Fail(shot.file, "cannot write the shot", writable.reason);
    }
    if (!plan.framesDir.empty()) {
        const platform::Result writable = platform::CheckOutputFolder(plan.framesDir);
        if (!writable) return platform::Result::Fail(plan.framesDir, "cannot write frames into this folder", writable.reason);
    }
    return capture.CheckRecording();
}

// A clock that can never reach the run's end would run for ever: a failure
// when this run could not end. The plain show only says so and plays on.
platform::Result ClockReachesTheEnd(const MusicPlayer& music, const RunPlan& plan) {
    const float end = plan.endMs;
    if (!music.hasChannel()) {
        if (!plan.mustReachEnd) return platform::Result();
        return platform::Result::Fail(std::string(), "without a music channel the show clock cannot move; this run cannot end");
    }
    if (TrackReaches(music, plan)) return platform::Result();
    char text[256];
    if (music.silent) {
        std::snprintf(text, sizeof text, "without its music the show clock stops at %u ms", music.lengthMs);
    } else {
        std::snprintf(text, sizeof text, "the track is only %u ms long", music.lengthMs);
    }
    const size_t used = std::strlen(text);
    if (plan.mustReachEnd) {
        std::snprintf(text + used, sizeof text - used, "; this run needs it past %.0f ms", static_cast<double>(end));
        return platform::Result::Fail(content::kMusic, text);
    }
    std::snprintf(text + used, sizeof text - used, ", shorter than the show (%.0f ms): the show repeats its first %u ms",
                  static_cast<double>(end), music.lengthMs);
    platform::Result playsOn;  // it plays, with this said
    playsOn.file = content::kMusic;
    playsOn.what = text;
    return playsOn;
}

// The first output path (shot, frames or recording) that is relative, or empty.
std::string FirstRelativeOutput(const Options& options) {
    std::vector<std::string> paths = {options.recordPath, options.framesDir};
    for (const Shot& shot : options.shots) paths.push_back(shot.file);
    for (const std::string& path : paths)
        if (!path.empty() && !platform::IsAbsolutePath(path)) return path;
    return std::string();
}

// A run ended by a stop request (SIGINT, SIGTERM, SIGHUP): the plain show
// simply ends, as after Escape; a run that had shots to take or a time of
// its own to reach fails, saying where it stood.
platform::Result StoppedBeforeItsEnd(const RunPlan& plan, const Show& show) {
    const std::string stop = platform::StopRequest();
    if (stop.empty() || !plan.mustReachEnd) return platform::Result();
    if (plan.records)  // stopped before the encoder started
        return platform::Result::Fail(plan.recordPath, "recording stopped by " + stop + "; nothing was written");
    for (const Shot& shot : show.capture.shots())
        if (!shot.taken) return platform::Result::Fail(shot.file, "shot not taken: the run was stopped by " + stop);
    if (show.showTime() >= plan.endMs) return platform::Result();
    char text[160];
    std::snprintf(text, sizeof text, "the run was stopped by %s at %.0f ms, before its end at %.0f ms", stop.c_str(),
                  static_cast<double>(show.showTime()), static_cast<double>(plan.endMs));
    return platform::Result::Fail(plan.framesDir, text);
}

int ShowMain(int argc, char** argv) {
    // From here on SIGINT, SIGTERM and SIGHUP end the run at its next frame,
    // with its clean-up, however it is waiting.
    platform::WatchStopRequests();
    Options options;
    const platform::Result parsed = ParseOptions(argc, argv, &options);
    if (!parsed) {
        platform::Report(parsed);
        return 2;
    }
    if (AnswerWithoutAShow(options)) return 0;
    // Output paths are taken from the folder the program was started in.
    // One that can't be told (removed since, or a path longer than the
    // system takes) leaves relative paths where they are, which is right
    // until --data moves the run elsewhere: then they could not be placed.
    const platform::Outcome<std::string> current = platform::CurrentFolder();
    std::string startFolder = current.value;
    if (!current) {
        const std::string relative = FirstRelativeOutput(options);
        if (!relative.empty() && !options.dataDir.empty()) {
            platform::Report(platform::Result::Fail(
                relative, "cannot tell the folder the program was started in, which output paths are taken from",
                current.result.reason));
            return 1;
        }
        startFolder = ".";
    } else {
        AnchorOutputPaths(&options, startFolder);
    }
    // From here on the run reads its plan, never the options again.
    const RunPlan plan = PlanRun(options, platform::DisplayAvailable());
    if (!plan.dataDir.empty()) {
        const platform::Result moved = platform::ChangeFolder(plan.dataDir);
        if (!moved) {
            platform::Report(platform::Result::Fail(plan.dataDir, "cannot use this data folder", moved.reason));
            return 2;
        }
    }
    if (!plan.dialogs) platform::SetDialogsEnabled(false);
    // Every file the show reads lies under veri/: a folder without it is
    // not the show's, and playing on would only list every missing file.
    const platform::Result content = platform::IsFolder("veri");
    if (!content) {
        const std::string folder = plan.dataDir.empty() ? std::string(startFolder) : plan.dataDir;
        platform::Report(platform::Result::Fail(folder, "no veri/ folder here; --data names the folder that holds it",
                                                content.reason));
        return 1;
    }

    // Without a display, recordings and shots render off screen.
    if (plan.savesOnly && !platform::DisplayAvailable()) platform::UseOffscreenVideo();

    // One of each global, on the heap: the input tables are large.
    std::unique_ptr<Show> show(new Show(plan));
    const platform::Result writable = OutputsWritable(plan, show->capture);
    if (!writable) {
        platform::Report(writable);
        return 1;
    }
    const platform::Result started = show->Startup("Zelvane 06", "Zazud Test Quorvel");
    if (!started) {
        // The boxes are the show's own; stderr gets one line with the
        // reason. A picture size the GL can't draw is a bad request.
        if (!started.badRequest) show->display.ShowBoxOnly("Program acilamadi!");
        platform::Report(started);
        return started.badRequest ? 2 : 1;
    }
    if (platform::StopRequested()) {
        // Asked to stop while it loaded: nothing was drawn or started.
        show->display.Destroy();
        const platform::Result stopped = StoppedBeforeItsEnd(plan, *show);
        platform::Report(stopped);
        return stopped.ok ? 0 : 1;
    }
    const platform::Result reaches = ClockReachesTheEnd(show->music, plan);
    platform::Report(reaches);
    if (!reaches) {
        show->display.Destroy();
        return 1;
    }
    // The encoder starts once the music is known: a track the player
    // refused makes a recording without sound.
    const bool recording = plan.records;
    if (recording) {
        const platform::Result encoding = show->capture.StartRecording(
            plan.recordWidth, plan.recordHeight, show->music.hasChannel() && !show->music.silent);
        if (!encoding) {
            show->display.Destroy();
            platform::Report(encoding);
            return 1;
        }
        platform::Report(encoding);  // a recording that goes on, with something to say
    }
    const platform::Result ran = show->Run();
    show->display.Destroy();
    platform::Report(ran);
    const platform::Result recorded = recording ? show->capture.FinishRecording() : platform::Result();
    platform::Report(recorded);
    // A recording says it was stopped; any other run that was to save
    // something or reach a time of its own says where it stood.
    const platform::Result stopped = recording || !ran.ok ? platform::Result() : StoppedBeforeItsEnd(plan, *show);
    platform::Report(stopped);
    return ran.ok && recorded.ok && stopped.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::PrepareProcess(&argc, &argv);
    return ShowMain(argc, argv);
}
