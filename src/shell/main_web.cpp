// The entry in a web page. The page hands over the options of its address
// as command-line words (?start=84000&overlay=1 is --start 84000
// --overlay), fetches the content while the show's own loading screen shows
// how far it has come, and the browser calls BrowserFrame once a picture: the
// start-up in its steps a frame apart, then, after the viewer's click
// (browsers play sound only after one), one turn of the show's loop a frame.
// At the end the last picture stays and the page offers to play again.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/message_box.h"
#include "platform/web_page.h"
#include "shell/run_plan.h"
#include "shell/show.h"
#include "timeline/cues.h"

namespace {

namespace web = platform::web;

// The loading bar while the content arrives: the download fills it up to
// where the last scene's loading starts on the desktop, and the loading
// steps that follow (a frame each) never move it back.
constexpr float kDownloadBar = 520.0f;

struct WebRun {
    std::unique_ptr<Show> show;
    RunPlan plan;
    std::vector<float> steps;
    float bar = 0.0f;
    int drawnBar = 0;  // the bar as the picture on the canvas shows it (OpenDisplay drew 0)
    bool fontLoaded = false;
    size_t nextScene = 0;
    web::Phase phase = web::Phase::Loading;
    bool started = false;
    int frames = 0;
};
WebRun* gRun = nullptr;

void SetPhase(WebRun& run, web::Phase phase) {
    run.phase = phase;
    web::SetPhase(phase);
}

void Publish(WebRun& run, double stepMs) {
    Show& show = *run.show;
    web::ShowState state;
    state.showTime = show.showTime();
    state.overlayVisible = show.overlay.visible();
    state.paused = show.music.paused;
    state.driftMs = show.music.driftMs;
    state.fps = show.display.timer.fps;
    state.frames = run.frames;
    state.stepMs = stepMs;
    web::Publish(state);
}

// A frame of the loading screen, and the next start-up step once the
// content is in.
void Loading(WebRun& run) {
    Show& show = *run.show;
    const web::Download download = web::DownloadState();
    run.bar = std::max(run.bar, static_cast<float>(std::clamp(download.fraction, 0.0, 1.0)) * kDownloadBar);
    if (!download.done) {
        // A new picture only when the bar has grown by a whole pixel: the
        // frames between leave the processor to the download.
        if (static_cast<int>(run.bar) != run.drawnBar) {
            run.drawnBar = static_cast<int>(run.bar);
            show.LoadingScreen(run.bar);
        }
        return;
    }
    if (!run.fontLoaded) {
        show.LoadFont();
        run.fontLoaded = true;
        show.LoadingScreen(run.bar);
        return;
    }
    if (run.nextScene < show.scenes.size()) {
        run.bar = std::max(run.bar, run.steps[run.nextScene]);
        show.LoadingScreen(run.bar);
        show.LoadScene(run.nextScene++);
        return;
    }
    // A run on its own fixed clock plays no sound: it needs no click.
    if (run.plan.clockFps > 0) {
        run.started = true;
    } else if (run.phase != web::Phase::WaitingForClick) {
        SetPhase(run, web::Phase::WaitingForClick);
    }
    if (!run.started && web::TakeStartClick()) run.started = true;
    if (!run.started) return;
    show.StartMusic();
    SetPhase(run, web::Phase::Playing);
}

void Playing(WebRun& run) {
    Show& show = *run.show;
    const double before = emscripten_get_now();
    const bool more = show.Step();
    const double stepMs = emscripten_get_now() - before;
    if (more) ++run.frames;
    Publish(run, stepMs);
    if (!show.plan().shots.empty() && show.capture.ShotsDone()) {
        // A run of shots holds its last frame: "shot T" tells a test (or a
        // reviewer) that frame T is on the canvas.
        const std::string title = "shot " + std::to_string(static_cast<long long>(show.plan().shots.back().ms));
        web::SetTitle(title.c_str());
        if (!more || show.quitPosted()) {
            platform::Report(show.runResult());
            SetPhase(run, web::Phase::Held);
            emscripten_cancel_main_loop();
        }
        return;
    }
    if (more && show.state() == Show::State::Playing) return;
    // The end, Escape, or --to: the last picture stays, the music stops.
    platform::Report(show.runResult());
    show.music.PauseAt(show.showTime());
    SetPhase(run, web::Phase::Ended);
}

void Ended(WebRun& run) {
    if (!web::TakePlayAgain()) return;
    run.show->PlayAgain(run.plan.startMs);
    SetPhase(run, web::Phase::Playing);
}

void BrowserFrame() {
    WebRun& run = *gRun;
    switch (run.phase) {
        case web::Phase::Loading:
        case web::Phase::WaitingForClick:
            Loading(run);
            break;
        case web::Phase::Playing:
            Playing(run);
            break;
        case web::Phase::Ended:
            Ended(run);
            break;
        case web::Phase::Held:
            break;
    }
}

// What a page can't do: said in one line each, and the show plays without it.
void DropWhatAPageCannotDo(Options* options) {
    auto drop = [](const char* option, const char* why) {
        const std::string line = std::string(option) + " does not work in a web page (" + why + "); the show plays without it";
        platform::ReportLine(line.c_str());
    };
    if (!options->recordPath.empty()) {
        drop("--record", "a page cannot run ffmpeg");
        options->recordPath.clear();
    }
    if (!options->framesDir.empty()) {
        drop("--frames", "a page cannot write files");
        options->framesDir.clear();
    }
    if (options->watch) {
        drop("--watch", "the page's content is fetched once");
        options->watch = false;
    }
    if (!options->dataDir.empty()) {
        drop("--data", "the page plays the veri/ it was served with");
        options->dataDir.clear();
    }
    if (options->width > 0) {
        drop("--size", "the page draws at 1024 x 768 and scales the picture");
        options->width = options->height = 0;
    }
    if (options->msaa > 0) {
        drop("--msaa", "the page draws without multisampling");
        options->msaa = 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Emscripten starts with a umask that leaves a new file unreadable: the
    // page reads the shots the program writes.
    umask(022);
    Options options;
    const platform::Result parsed = ParseOptions(argc, argv, &options);
    if (!parsed) {
        platform::Report(parsed);
        return 2;
    }
    if (AnswerWithoutAShow(options)) return 0;
    DropWhatAPageCannotDo(&options);
    // Boxes would be the browser's alerts: every message is its one line,
    // in the page and on the console.
    platform::SetDialogsEnabled(false);

    gRun = new WebRun;
    WebRun& run = *gRun;
    run.plan = PlanRun(options, platform::DisplayAvailable());
    run.show.reset(new Show(run.plan));
    run.steps = run.show->LoadingSteps();
    const platform::Result opened = run.show->OpenDisplay("Zelvane 06", "Zazud Test Quorvel");
    if (!opened) {
        if (!opened.badRequest) run.show->display.ShowBoxOnly("Program acilamadi!");
        platform::Report(opened);
        return 1;
    }
    SetPhase(run, web::Phase::Loading);
    emscripten_set_main_loop(BrowserFrame, 0, 0);
    return 0;
}
