#include "shell/show.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "platform/message_box.h"
#include "platform/clock.h"
#include "platform/input_device.h"
#include "platform/stop_request.h"
#include "scene/dance_scene.h"
#include "scene/intro_scene.h"
#include "scene/stage_scene.h"
#include "scene/scene_toolkit.h"
#include "timeline/content_files.h"
#include "timeline/cues.h"

namespace {

constexpr uint16_t kEscapeKey = 27;
constexpr uint16_t kReloadKey = 114;  // R, with the overlay shown
constexpr float kFullBar = 528.0f;

// The loading bar: 100 pixels once the font is in, then each scene's share
// of the 528-pixel bar as it loads.
constexpr float kFontLoading = 100.0f;

}  // namespace

Show::Show(const RunPlan& plan, platform::AudioSystem* audio)
    : scenes(SceneTable(plan)),
      music(plan.audio, audio),
      overlay(input, font, music),
      capture(plan),
      plan_(plan) {}

std::vector<SceneRow> SceneTable(const RunPlan& plan) {
    std::vector<SceneRow> table;
    table.push_back({"intro", -std::numeric_limits<float>::infinity(), cue::kStageStart, 200.0f,
                     std::make_unique<IntroScene>()});
    table.push_back({"stage", cue::kStageStart, cue::kDanceStart, 220.0f,
                     std::make_unique<StageScene>(plan.insetsFramed)});
    table.push_back({"dance", cue::kDanceStart, cue::kTimelineLength, 8.0f,
                     std::make_unique<DanceScene>(plan.smoothMotion)});
    return table;
}

const SceneRow* Show::ChooseScene(float t) const {
    for (const SceneRow& row : scenes)
        if (t >= row.from && t <= row.to) return &row;
    return nullptr;
}

std::vector<float> Show::LoadingSteps() const {
    std::vector<float> steps;
    float progress = kFontLoading;
    for (const SceneRow& row : scenes) {
        steps.push_back(progress);
        progress += row.loading;
    }
    return steps;
}

platform::Result Show::Startup(const char* caption, const char* className) {
    const platform::Result opened = OpenDisplay(caption, className);
    if (!opened) return opened;
    LoadFont();
    const std::vector<float> steps = LoadingSteps();
    for (size_t i = 0; i < scenes.size(); ++i) {
        // Asked to stop: the rest is not loaded (the entry ends the run).
        if (platform::StopRequested()) return platform::Result();
        LoadingScreen(steps[i]);
        LoadScene(i);
    }
    StartMusic();
    return platform::Result();
}

platform::Result Show::OpenDisplay(const char* caption, const char* className) {
    DisplayDescription description = plan_.display;
    description.caption = caption;
    description.className = className;
    const platform::Result opened = display.Create(description);
    if (!opened) {
        if (!opened.badRequest) display.ShowBoxOnly("Pencere Olusturulamadi!");
        return opened;
    }
    // The light and the material every frame starts from.
    SetupLight();
    SetupMaterial();
    // The show goes on without the devices it can't read; when a failure
    // leaves some unread (Escape may not stop it), one line says which.
    platform::Report(input.Create(platform::SdlInputDevices(display.window)));
    input.SetMouseBounds(0, 0, display.width - 10, display.height - 5);
    capture.Prepare(display.canvas.targetWidth(), display.canvas.targetHeight());

    // Every file of the content table goes where its owner binds it; the
    // table loads in its order, a stretch a step: first the loading
    // screen's own pictures.
    BindContent();
    LoadRows([](const content::File& file) {
        return std::strcmp(file.name, content::kLoadingLit) == 0 || std::strcmp(file.name, content::kLoadingDark) == 0;
    });
    LoadingScreen(0.0f);
    return platform::Result();
}

void Show::LoadFont() {
    font.Build(display.height);
    // The shell's files up to the first scene's: the font.
    LoadRows([](const content::File& file) { return std::strcmp(file.owner, content::kShell) == 0; });
    showTime_ = 0.0f;
}

void Show::LoadScene(size_t index) {
    // The scene's files and the shared ones among them, up to the next
    // owner's.
    const char* owner = scenes[index].name;
    LoadRows([owner](const content::File& file) {
        return std::strcmp(file.owner, owner) == 0 || std::strcmp(file.owner, content::kShared) == 0;
    });
}

void Show::StartMusic() {
    // The rest: the overlay's files (the music is the player's to open).
    LoadRows([](const content::File&) { return true; });

    ReportFromMusic(music.Start(content::kMusic));
    if (plan_.seeksToStart) music.Seek(plan_.startMs);

    state_ = State::Playing;
    overlay.SetVisible(plan_.overlayShown);
    display.timer.Tick();
}

void Show::BindContent() {
    shelf.Bind(content::kLoadingLit, &loadedTexture);
    shelf.Bind(content::kLoadingDark, &noloadTexture);
    shelf.Bind(content::kFont, &font.fontTexture);
    shelf.Bind(content::kCursor, &overlay.cursorTexture);
    shelf.Bind(content::kCursorMask, &overlay.cursorMaskTexture);
    shelf.Bind(content::kSlider, &overlay.sliderTexture);
    shared.Bind(shelf);
    for (const SceneRow& row : scenes) row.scene->Bind(shelf);
}

void Show::LoadRows(const std::function<bool(const content::File&)>& belongs) {
    const size_t count = sizeof content::kFiles / sizeof content::kFiles[0];
    for (; nextRow_ < count && belongs(content::kFiles[nextRow_]); ++nextRow_)
        platform::Report(shelf.LoadBound(content::kFiles[nextRow_]));
}

void Show::LoadingScreen(float progress) {
    DrawLoadingScreen(progress);
    display.EndFrame();
}

void Show::DrawLoadingScreen(float progress) {
    const float w = static_cast<float>(display.width);
    const float h = static_cast<float>(display.height);
    input.Update();
    display.BeginFrame(true);
    Set2DMode(1);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    // A 528-row band whose bottom edge lies 100 rows above the window's
    // bottom; the lit picture rises from the band's bottom edge.
    DrawQuad2DPartial(kFullBar, kFullBar, noloadTexture, 0.0f, h - 628.0f, w, kFullBar);
    DrawQuad2DPartial(progress, kFullBar, loadedTexture, 0.0f, h - 100.0f - progress, w, progress);
    Set2DMode(0);
}

void Show::RenderScene() {
    const float t = showTime_;
    lastScene_ = ChooseScene(t);
    if (!lastScene_) return;
    lastScene_->scene->Update(t);
    lastScene_->scene->Render(Frame{t, shared});
}

void Show::RunFrame() {
    frameStart_ = platform::CounterNow();
    finishAtFrameStart_ = display.finishTicks;
    // Escape as the previous poll saw it: this frame still runs and is shown.
    if (input.KeyState(kEscapeKey) != 0) PostQuit();

    input.Update();
    display.BeginFrame(true);
    const bool reloadAsked = overlay.visible() && input.KeyState(kReloadKey) == InputManager::KeyPressed;
    if (plan_.watchesContent || reloadAsked) ReloadChangedContent(reloadAsked);
    else if (shelf.waiting()) ReportReload(shelf.ReloadWaiting());  // what R found still being written
    playingFrame_ = state_ == State::Playing;
    if (playingFrame_) {
        const MusicPlayer::Heard heard = music.Update(overlay.Commands());
        showTime_ = heard.showTime;
        ReportFromMusic(heard.said);
    } else {
        music.Idle();
    }

    if (playingFrame_) PrimeAfterJump();

    switch (state_) {
        case State::Playing:
            display.ResetPerspective();
            break;
        case State::Closing:
            display.SetViewportPerspective(0.0f, 0.0f, static_cast<float>(display.width),
                                          static_cast<float>(display.height));
            break;
        default:
            break;
    }

    lastScene_ = nullptr;
    switch (state_) {
        case State::Playing:
            RenderScene();
            if (showTime_ >= cue::kShowEnd) state_ = State::Ending;
            break;
        case State::Ending:
            state_ = State::Closing;
            break;
        case State::Closing:
            PostQuit();
            break;
    }

    AuthoringOverlay::FrameInfo info;
    info.showTime = showTime_;
    info.playing = state_ == State::Playing;
    info.fps = display.timer.fps;
    for (const SceneRow& row : scenes) info.loopCount += row.scene->LoopCount();
    overlay.Draw(info);

    display.FinishFrame();
    TakeFrame();
    display.Present();
    if (overlay.visible() && state_ == State::Playing) music.MeasureDrift(showTime_);
    AfterFrame();
}

void Show::PrimeAfterJump() {
    const float t = showTime_;
    const bool fixedClock = plan_.clockFps > 0;
    const int fps = plan_.playFps;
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

    std::vector<float> unseen;
    for (const SceneRow& row : scenes) row.scene->Jumped(t, fps, &unseen);
    for (const float time : unseen) {
        display.ResetPerspective();
        const SceneRow* row = ChooseScene(time);
        if (row) {
            row->scene->Update(time);
            row->scene->Render(Frame{time, shared});
        }
        // The state the overlay leaves for the next frame, and a clean frame.
        Set2DMode(1);
        Set2DMode(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
    }
}

void Show::ReportFromMusic(const MusicPlayer::Said& said) {
    // The library's boxes belong to the show's window.
    for (const platform::Result& told : said) platform::Report(told, display.window);
}

void Show::ReportReload(const ContentShelf::Reload& reload) {
    for (const platform::Result& said : reload.said) platform::Report(said);
}

void Show::ReloadChangedContent(bool asked) {
    const ContentShelf::Reload reload = shelf.ReloadChanged();
    ReportReload(reload);
    if (asked && reload.loaded == 0 && reload.failed == 0 && reload.waiting == 0)
        platform::ReportLine("no picture, model or animation changed under veri/ since it was loaded");
}

void Show::TakeFrame() {
    if (!capture.active()) return;
    CaptureSession::Frame frame;
    frame.showClock = showTime_;
    frame.drewScene = playingFrame_;
    frame.drawStart = frameStart_;
    frame.finishTicks = display.finishTicks - finishAtFrameStart_;
    CaptureSession::Taken taken = capture.TakeFrame(frame);
    if (runResult_.ok && !taken.result.ok) runResult_ = std::move(taken.result);
    if (!taken.more) PostQuit();
}

void Show::AfterFrame() {
    if (plan_.quitsAt && showTime_ >= plan_.quitAtMs) PostQuit();
    if (plan_.quitsAfterShots && capture.ShotsDone()) PostQuit();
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
            display.ResetPerspective();
            break;
        default:
            break;
    }
}

bool Show::Step() {
    // A stop request ends the run here, between frames.
    if (platform::StopRequested()) return false;
    platform::WindowEvent event;
    while (platform::PollWindowEvent(&event)) {
        if (event.type == platform::WindowEvent::kQuit) return false;
        HandleWindowEvent(event);
    }
    // The quit message could not be queued: leave all the same.
    if (quitPosted_) return false;
    RunFrame();
    return true;
}

platform::Result Show::Run() {
    while (Step()) {
    }
    return runResult_;
}

void Show::PlayAgain(float ms) {
    state_ = State::Playing;
    quitPosted_ = false;
    music.PlayFrom(ms);
}
