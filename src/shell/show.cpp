#include "shell/show.h"

#include <algorithm>
#include <limits>

#include "platform/message_box.h"
#include "platform/clock.h"
#include "scene/scene_toolkit.h"
#include "timeline/content_files.h"
#include "timeline/cues.h"

namespace {

constexpr uint16_t kEscapeKey = 27;
constexpr uint16_t kReloadKey = 114;  // R, with the overlay shown
constexpr float kFullBar = 528.0f;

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

platform::WindowMode WindowModeFor(const Options& options, bool savesOnly) {
    if (!options.recordPath.empty()) return platform::WindowMode::Offscreen;
    // Pictures of a size of their own are drawn off screen.
    if (savesOnly && (!platform::DisplayAvailable() || options.width > 0)) return platform::WindowMode::Offscreen;
    if (options.fit) return platform::WindowMode::Fit;
    if (options.windowed) return platform::WindowMode::Windowed;
    return platform::WindowMode::Fullscreen;
}

}  // namespace

const SceneRow kScenes[3] = {
    {"intro", -std::numeric_limits<float>::infinity(), cue::kStageStart, 100.0f,
     [](Show& s) { s.intro.Load(s.window, s.shelf); },
     [](Show& s, float t) { s.intro.Render(s.window, t, s.stage.uzay2Texture); }},
    {"stage", cue::kStageStart, cue::kDanceStart, 300.0f,
     [](Show& s) { s.stage.Load(s.window, s.shelf); },
     [](Show& s, float t) {
         s.stage.Render(s.window, t, s.intro.noteModel, s.intro.backgroundTexture, s.dance.yansiTexture);
     }},
    {"dance", cue::kDanceStart, cue::kTimelineLength, 520.0f,
     [](Show& s) { s.dance.Load(s.window, s.shelf); },
     [](Show& s, float t) {
         s.dance.Render(s.window, t, s.intro.logoModel, s.stage.uzayTexture, s.stage.uzay2Texture);
     }},
};

const SceneRow* ChooseScene(float t) {
    for (const SceneRow& row : kScenes)
        if (t >= row.from && t <= row.to) return &row;
    return nullptr;
}

Show::Show(const Options& options, platform::AudioSystem* audio)
    : music(window, data, AudioConfigFor(options), audio),
      overlay(window, font, data, music, dance),
      capture(options),
      options_(options) {
    window.mode = WindowModeFor(options, capture.active());
    window.targetWidth = options.width;
    window.targetHeight = options.height;
    window.samples = options.msaa;
    window.SetBeforeSwapHook(&Show::BeforeSwap, this);
    dance.smooth = options.smooth;
}

bool Show::Startup(int width, int height, int bits, const char* caption, const char* className) {
    if (!window.Create(width, height, bits, caption, className)) {
        if (!window.sizeRefused) window.ShowBoxOnly("Pencere Olusturulamadi!");
        return false;
    }
    // The light and the material every frame starts from.
    SetupLight();
    SetupMaterial();
    capture.Prepare(window.canvas.targetWidth(), window.canvas.targetHeight());

    shelf.LoadJpegTexture(&loadedTexture, content::kLoadingLit);
    shelf.LoadJpegTexture(&noloadTexture, content::kLoadingDark);
    LoadingScreen(0.0f);

    font.Build(window.height);
    shelf.LoadBmpTexture(&font.fontTexture, content::kFont);

    data.edit.editTime = 0.0f;
    data.edit.timelineLength = cue::kTimelineLength;
    data.edit.showClock = 0.0f;

    for (const SceneRow& scene : kScenes) {
        LoadingScreen(scene.loadingBefore);
        scene.load(*this);
    }

    shelf.LoadBmpTexture(&overlay.cursorTexture, content::kCursor);
    shelf.LoadBmpTexture(&overlay.cursorMaskTexture, content::kCursorMask);
    shelf.LoadJpegTexture(&overlay.sliderTexture, content::kSlider);

    music.Start(content::kMusic);
    if (options_.hasStart) music.Seek(options_.startMs);

    data.showState = Playing;
    data.knobX = 0.0f;
    data.overlayVisible = options_.overlay;
    window.timer.Tick();
    return true;
}

void Show::LoadingScreen(float progress) {
    const float w = static_cast<float>(window.width);
    const float h = static_cast<float>(window.height);
    window.BeginFrame(true);
    Set2DMode(1);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    // A 528-row band whose bottom edge lies 100 rows above the window's
    // bottom; the lit picture rises from the band's bottom edge.
    DrawQuad2DPartial(kFullBar, kFullBar, noloadTexture, 0.0f, h - 628.0f, w, kFullBar);
    DrawQuad2DPartial(progress, kFullBar, loadedTexture, 0.0f, h - 100.0f - progress, w, progress);
    Set2DMode(0);
    window.EndFrame();
}

void Show::RenderScene() {
    const float t = data.edit.showClock;
    lastScene_ = ChooseScene(t);
    if (lastScene_) lastScene_->render(*this, t);
}

void Show::RunFrame() {
    frameStart_ = platform::CounterNow();
    finishAtFrameStart_ = window.finishTicks;
    // Escape as the previous poll saw it: this frame still runs and is shown.
    if (window.input.KeyState(kEscapeKey) != 0) PostQuit();

    window.BeginFrame(true);
    const bool reloadAsked = data.overlayVisible && window.input.KeyState(kReloadKey) == InputManager::KeyPressed;
    if (options_.watch || reloadAsked) ReloadChangedContent(reloadAsked);
    else if (shelf.waiting()) shelf.ReloadWaiting();  // what R found still being written
    music.Update();
    playingFrame_ = data.showState == Playing;

    if (playingFrame_) PrimeAfterJump();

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

    lastScene_ = nullptr;
    switch (data.showState) {
        case Playing:
            RenderScene();
            if (data.edit.showClock >= cue::kShowEnd) data.showState = Ending;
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
    music.MeasureDrift();
    AfterFrame();
}

int Show::PlayFps() const {
    if (!options_.recordPath.empty()) return options_.recordFps;
    return options_.fixedFps > 0 ? options_.fixedFps : 50;
}

void Show::PrimeAfterJump() {
    const float t = data.edit.showClock;
    const bool fixedClock = !options_.recordPath.empty() || options_.fixedFps > 0;
    const int fps = PlayFps();
    // One frame of a play-through (a step of the paused show is one too);
    // on the music's own clock a slow frame may take longer, so only a
    // second's gap without a seek counts as a jump.
    const float frameMs = std::max(static_cast<float>((1000 + fps - 1) / fps), 20.0f);
    const bool sought = music.jumps != lastJumps_;
    const float longestStep = sought || fixedClock ? frameMs : 1000.0f;
    const bool jumped = !hasLastClock_ || t < lastClock_ || t - lastClock_ > longestStep;
    hasLastClock_ = true;
    lastClock_ = t;
    lastJumps_ = music.jumps;
    if (!jumped) return;

    // The platform's bob holds its last value while the platform rises.
    if (t < cue::kStageStart + 500.0f) stage.platformBob = 0.0f;
    const DanceScene::Priming priming = dance.PrimingFor(t, fps);
    if (priming.clearScreen) dance.ClearScreen(window);
    for (int i = 0; i < priming.count; ++i) {
        const float time = priming.times[i];
        window.ResetPerspective();
        const SceneRow* row = ChooseScene(time);
        if (row) row->render(*this, time);
        // The state the overlay leaves for the next frame, and a clean frame.
        Set2DMode(1);
        Set2DMode(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
    }
}

void Show::ReloadChangedContent(bool asked) {
    const ContentShelf::Reload reload = shelf.ReloadChanged();
    if (asked && reload.loaded == 0 && reload.failed == 0 && reload.waiting == 0)
        platform::ReportLine("no picture, model or animation changed under veri/ since it was loaded");
}

void Show::BeforeSwap(void* self) {
    Show& show = *static_cast<Show*>(self);
    if (!show.inShowFrame_ || !show.capture.active()) return;
    CaptureSession::Frame frame;
    frame.showClock = show.data.edit.showClock;
    frame.drewScene = show.playingFrame_;
    frame.drawStart = show.frameStart_;
    frame.finishTicks = show.window.finishTicks - show.finishAtFrameStart_;
    if (!show.capture.TakeFrame(frame)) show.PostQuit();
}

void Show::AfterFrame() {
    if (options_.hasTo && data.edit.showClock >= options_.toMs) PostQuit();
    if (!options_.hasTo && !options_.shots.empty() && capture.ShotsDone()) PostQuit();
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
