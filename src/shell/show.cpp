#include "shell/show.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "assets/texture_loader.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

constexpr uint16_t kEscapeKey = 27;
constexpr float kShowEnd = 143000.0f;
constexpr float kFullBar = 528.0f;
constexpr char kMusicPath[] = "veri/muzikler/funk_me.mp3";

platform::AudioConfig AudioConfigFor(const Options& options) {
    platform::AudioConfig config;
    if (!options.recordPath.empty()) {
        config.output = platform::AudioOutputKind::FixedStep;
        config.fixedFps = options.recordFps;
    } else if (options.fixedFps > 0) {
        config.output = platform::AudioOutputKind::FixedStep;
        config.fixedFps = options.fixedFps;
    }
    return config;
}

// Runs that only save pictures need no screen.
bool SavesOnly(const Options& options) {
    return !options.recordPath.empty() || !options.shots.empty() || !options.framesDir.empty();
}

platform::WindowMode WindowModeFor(const Options& options) {
    if (!options.recordPath.empty()) return platform::WindowMode::Offscreen;
    if (SavesOnly(options) && !platform::DisplayAvailable()) return platform::WindowMode::Offscreen;
    if (options.fit) return platform::WindowMode::Fit;
    if (options.windowed) return platform::WindowMode::Windowed;
    return platform::WindowMode::Fullscreen;
}

float RecordEnd(const Options& options) { return options.hasTo ? options.toMs : kShowEnd; }

// The show time a run has to reach to do what it was asked: the end of a
// recording, its --to, its last shot, or the end of the show.
float RunEnd(const Options& options) {
    if (!options.recordPath.empty() || options.hasTo) return RecordEnd(options);
    if (!options.shots.empty() && options.framesDir.empty()) {
        float last = 0.0f;
        for (const Shot& shot : options.shots) last = std::max(last, shot.ms);
        return last;
    }
    return kShowEnd;
}

// Runs that end on a time of their own, rather than at the end of the show
// or when the user quits.
bool MustReachEnd(const Options& options) { return SavesOnly(options) || options.hasTo; }

// The music loops, so the show clock only ever reaches times inside the
// track, and a frame step may jump past the last moments before the wrap:
// a run's end must lie at least one frame before the end of the track.
bool TrackReaches(const MusicPlayer& music, const Options& options, float end) {
    const int fps = !options.recordPath.empty() ? options.recordFps : options.fixedFps;
    const float frame = fps > 0 ? 1000.0f / static_cast<float>(fps) : 100.0f;
    const float start = options.hasStart ? options.startMs : 0.0f;
    return std::max(start, end) + frame < static_cast<float>(music.lengthMs);
}

// An output folder that can't be written to fails the run before it starts.
bool CanWriteInto(const std::string& folder, std::string* why) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = "not a folder";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

bool OutputsWritable(const Options& options) {
    std::string why;
    for (const Shot& shot : options.shots) {
        const size_t slash = shot.file.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : shot.file.substr(0, slash);
        if (!CanWriteInto(folder, &why)) {
            platform::ReportFile(shot.file.c_str(), "cannot write the shot", why.c_str());
            return false;
        }
    }
    if (!options.framesDir.empty() && !CanWriteInto(options.framesDir, &why)) {
        platform::ReportFile(options.framesDir.c_str(), "cannot write frames into this folder", why.c_str());
        return false;
    }
    return true;
}

}  // namespace

SceneChoice ChooseScene(float t) {
    if (t <= 15000.0f) return SceneChoice::Intro;
    if (t >= 15000.0f && t <= 50000.0f) return SceneChoice::Stage;
    if (t >= 50000.0f && t <= 150000.0f) return SceneChoice::Dance;
    return SceneChoice::None;
}

Show::Show(const Options& options, platform::AudioSystem* audio)
    : music(window, data, AudioConfigFor(options), audio),
      overlay(window, font, data, music, dance),
      options_(options) {
    window.mode = WindowModeFor(options);
    window.SetBeforeSwapHook(&Show::BeforeSwap, this);
}

bool Show::Startup(int width, int height, int bits, const char* caption, const char* className) {
    if (!window.Create(width, height, bits, caption, className)) {
        window.ShowMessage("Pencere Olusturulamadi!");
        return false;
    }
    if (!options_.shots.empty() || !options_.framesDir.empty()) capture_.Resize(window.width, window.height);

    LoadJpegTexture(&loadedTexture, "veri/resim/loaded");
    LoadJpegTexture(&noloadTexture, "veri/resim/noload");
    LoadingScreen(0.0f);

    font.Build(window.height);
    window.LoadBmpTexture(&font.fontTexture, "veri/arabirim/font.bmp");

    data.edit.editTime = 0.0f;
    data.edit.timelineLength = 150000.0f;
    data.edit.showClock = 0.0f;

    LoadingScreen(100.0f);
    intro.Load(window);
    LoadingScreen(300.0f);
    stage.Load(window);
    LoadingScreen(520.0f);
    dance.Load(window);

    window.LoadBmpTexture(&overlay.cursorTexture, "veri/arabirim/mouse.bmp");
    window.LoadBmpTexture(&overlay.cursorMaskTexture, "veri/arabirim/mousem.bmp");
    LoadJpegTexture(&overlay.sliderTexture, "veri/arabirim/dugme");

    music.Start(kMusicPath);
    if (options_.hasStart && music.channel) {
        music.channel->SetPosition(static_cast<uint32_t>(options_.startMs));
    }

    data.showState = Playing;
    data.knobX = 0.0f;
    data.overlayVisible = false;
    window.timer.Tick();
    return true;
}

void Show::LoadingScreen(float progress) {
    const float w = static_cast<float>(window.width);
    const float h = static_cast<float>(window.height);
    window.BeginFrame(true);
    window.Set2DMode(1);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    // A 528-row band whose bottom edge lies 100 rows above the window's
    // bottom; the lit picture rises from the band's bottom edge.
    window.DrawQuad2DPartial(kFullBar, kFullBar, noloadTexture, 0.0f, h - 628.0f, w, kFullBar);
    window.DrawQuad2DPartial(progress, kFullBar, loadedTexture, 0.0f, h - 100.0f - progress, w, progress);
    window.Set2DMode(0);
    window.EndFrame();
}

void Show::RenderScene() {
    const float t = data.edit.showClock;
    lastScene_ = ChooseScene(t);
    switch (lastScene_) {
        case SceneChoice::Intro:
            intro.Render(window, t, stage.uzay2Texture);
            break;
        case SceneChoice::Stage:
            stage.Render(window, t, intro.noteModel, intro.backgroundTexture, dance.yansiTexture);
            break;
        case SceneChoice::Dance:
            dance.Render(window, t, intro.logoModel, stage.uzayTexture, stage.uzay2Texture);
            break;
        case SceneChoice::None:
            break;
    }
}

void Show::RunFrame() {
    frameStart_ = platform::CounterNow();
    finishAtFrameStart_ = window.finishTicks;
    // Escape as the previous poll saw it: this frame still runs and is shown.
    if (window.input.KeyState(kEscapeKey) != 0) PostQuit();

    window.BeginFrame(true);
    music.Update();
    playingFrame_ = data.showState == Playing;

    switch (data.showState) {
        case Playing:
            window.ResetPerspective();
            break;
        case Closing:
            window.SetViewportPerspective(0.0f, 0.0f, static_cast<float>(window.width),
                                          static_cast<float>(window.height));
            break;
        default:
            break;
    }

    lastScene_ = SceneChoice::None;
    switch (data.showState) {
        case Playing:
            RenderScene();
            if (data.edit.showClock >= kShowEnd) data.showState = Ending;
            break;
        case Ending:
            data.showState = Closing;
            break;
        case Closing:
            PostQuit();
            break;
        default:
            break;
    }

    overlay.Draw();

    inShowFrame_ = true;
    window.EndFrame();
    inShowFrame_ = false;
    AfterFrame();
}

bool Show::StartRecording(std::string* error) {
    RecordSettings settings;
    settings.path = options_.recordPath;
    settings.width = window.width;
    settings.height = window.height;
    settings.fps = options_.recordFps;
    settings.fromMs = options_.hasStart ? options_.startMs : 0.0f;
    settings.toMs = RecordEnd(options_);
    settings.musicPath = kMusicPath;
    return recorder_.Start(settings, error);
}

bool Show::FinishRecording(std::string* error) {
    if (!recorder_.active()) {
        if (recordDone_) {
            if (!recordOk_) *error = recordError_;
            return recordOk_;
        }
        *error = "the recording never started";
        return false;
    }
    // The show ended before the last frame (the window closed, Escape):
    // nothing half-done is kept.
    recorder_.Abort();
    *error = "recording interrupted; nothing was written";
    return false;
}

void Show::RecordFrame() {
    // Frames whose scene was drawn; the frame that reaches the end has
    // already moved the state on.
    if (recordDone_ || !recorder_.active() || !playingFrame_) return;
    const int64_t readStart = platform::CounterNow();
    recorder_.timing.drawTicks += readStart - frameStart_;
    recorder_.timing.finishTicks += window.finishTicks - finishAtFrameStart_;
    uint8_t* buffer = recorder_.FrameBuffer();
    const int64_t readFrom = platform::CounterNow();
    ReadRgbPixels(window.width, window.height, buffer);
    recorder_.timing.readbackTicks += platform::CounterNow() - readFrom;
    recorder_.SubmitFrame();
    if (data.edit.showClock >= RecordEnd(options_)) {
        recordDone_ = true;
        recordOk_ = recorder_.Finish(&recordError_);
        PostQuit();
    }
}

void Show::BeforeSwap(void* self) {
    Show& show = *static_cast<Show*>(self);
    if (!show.inShowFrame_) return;
    show.RecordFrame();
    const float t = show.data.edit.showClock;
    bool read = false;
    for (Shot& shot : show.options_.shots) {
        if (shot.taken || !(t >= shot.ms)) continue;
        if (!read) show.capture_.Read();
        read = true;
        if (!show.capture_.WritePng(shot.file)) show.CaptureFailed();
        shot.taken = true;
    }
    if (!show.options_.framesDir.empty()) {
        if (!read) show.capture_.Read();
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06u.png", show.frameIndex_);
        if (!show.capture_.WritePng(show.options_.framesDir + name)) show.CaptureFailed();
    }
    ++show.frameIndex_;
}

void Show::CaptureFailed() {
    // The message is out (it names the file); the run ends with a failure.
    captureFailed_ = true;
    PostQuit();
}

void Show::AfterFrame() {
    if (options_.hasTo && data.edit.showClock >= options_.toMs) PostQuit();
    if (!options_.hasTo && !options_.shots.empty()) {
        bool allTaken = true;
        for (const Shot& shot : options_.shots) allTaken = allTaken && shot.taken;
        if (allTaken) PostQuit();
    }
}

void Show::PostQuit() {
    if (quitPosted_) return;
    quitPosted_ = true;
    platform::PostQuit();
}

void Show::HandleWindowEvent(const platform::WindowEvent& event) {
    switch (event.type) {
        case platform::WindowEvent::kClose:
            PostQuit();
            break;
        case platform::WindowEvent::kSize:
            window.ResetPerspective();
            break;
        default:
            break;
    }
}

void Show::Run() {
    for (;;) {
        platform::WindowEvent event;
        if (platform::PollWindowEvent(&event)) {
            if (event.type == platform::WindowEvent::kQuit) break;
            HandleWindowEvent(event);
            continue;
        }
        // The quit message could not be queued: leave all the same.
        if (quitPosted_) break;
        RunFrame();
    }
}

int ShowMain(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "zelvane: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zelvane 0.6.0\n");
        return 0;
    }
    char startFolder[4096];
    if (getcwd(startFolder, sizeof startFolder)) AnchorOutputPaths(&options, startFolder);
    if (!options.dataDir.empty() && chdir(options.dataDir.c_str()) != 0) {
        std::fprintf(stderr, "zelvane: cannot use data folder %s: %s\n", options.dataDir.c_str(), std::strerror(errno));
        return 2;
    }
    if (options.noDialogs) platform::SetDialogsEnabled(false);
    if (!OutputsWritable(options)) return 1;

    const bool recording = !options.recordPath.empty();
    // Without a display, recordings and shots render off screen.
    if (SavesOnly(options) && !platform::DisplayAvailable()) platform::UseOffscreenVideo();

    // One of each global, on the heap: the input tables are large.
    std::unique_ptr<Show> show(new Show(options));
    if (recording && !show->StartRecording(&error)) {
        std::fprintf(stderr, "zelvane: %s\n", error.c_str());
        return 1;
    }
    if (!show->Startup(1024, 768, 32, "Zelvane 06", "Zazud Test Quorvel")) {
        show->window.ShowMessage("Program acilamadi!");
        if (recording) show->FinishRecording(&error);
        return 1;
    }
    // A clock that can never reach the run's end would run for ever.
    const MusicPlayer& music = show->music;
    const float end = RunEnd(options);
    if (!music.channel) {
        if (MustReachEnd(options)) {
            std::fprintf(stderr, "zelvane: without a music channel the show clock cannot move; this run cannot end\n");
            show->window.Destroy();
            if (recording) show->FinishRecording(&error);
            return 1;
        }
    } else if (!TrackReaches(music, options, end)) {
        char text[160];
        if (music.silent) {
            std::snprintf(text, sizeof text, "without its music the show clock stops at %u ms", music.lengthMs);
        } else {
            std::snprintf(text, sizeof text, "the track is only %u ms long", music.lengthMs);
        }
        if (MustReachEnd(options)) {
            char needs[96];
            std::snprintf(needs, sizeof needs, "%s; this run needs it past %.0f ms", text, static_cast<double>(end));
            platform::ReportFile(kMusicPath, needs);
            show->window.Destroy();
            if (recording) show->FinishRecording(&error);
            return 1;
        }
        std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text),
                      ", shorter than the show (%.0f ms): the show repeats its first %u ms", static_cast<double>(end),
                      music.lengthMs);
        platform::ReportFile(kMusicPath, text);
    }
    show->Run();
    show->window.Destroy();
    if (recording && !show->FinishRecording(&error)) {
        std::fprintf(stderr, "zelvane: %s\n", error.c_str());
        return 1;
    }
    return show->captureFailed() ? 1 : 0;
}
