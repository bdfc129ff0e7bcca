// The show's spine: the globals in their order, start-up with its loading
// screen, the scene table, one frame, the show states and the message loop.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "assets/bitmap_font.h"
#include "assets/content_shelf.h"
#include "input/input_manager.h"
#include "platform/audio_system.h"
#include "platform/platform_window.h"
#include "platform/result.h"
#include "scene/scene.h"
#include "shell/authoring_overlay.h"
#include "shell/capture_session.h"
#include "shell/music_player.h"
#include "shell/run_plan.h"
#include "timeline/content_files.h"
#include "window/display.h"

// The scenes, one row each, in the order they load and play. A scene draws
// the show times from `from` to `to`, both included; where two rows meet
// the earlier one draws.
struct SceneRow {
    const char* name;
    float from;
    float to;
    float loading;  // how far its loading moves the loading bar, in pixels
    std::unique_ptr<Scene> scene;
};

// The show's scenes, for a run of this plan.
std::vector<SceneRow> SceneTable(const RunPlan& plan);

class Show {
public:
    // With audio given, the music plays through it (tests); otherwise the
    // plan chooses the output.
    explicit Show(const RunPlan& plan, platform::AudioSystem* audio = nullptr);

    // Opens the display the plan describes under the show's caption and
    // window class, shows the loading screen while everything loads, and
    // starts the music. A display that did not open gives its line.
    platform::Result Startup(const char* caption, const char* className);
    // Start-up in its steps, in this order (the web page runs them a frame
    // apart, so the loading screen shows between them): the display with
    // the loading screen at 0, the font, each scene's content (the loading
    // screen before it is the caller's), then the overlay's and the music.
    // Together they load the content table (timeline/content_files.h) in
    // its order, each file into what its owner bound it to.
    platform::Result OpenDisplay(const char* caption, const char* className);
    void LoadFont();
    void LoadScene(size_t index);
    void StartMusic();
    // Binds every row of the content table to its owner's member: the
    // shell's own files, the shared ones (SharedAssets) and each scene's.
    void BindContent();
    // The loading screen at `progress` pixels of its bar: drawn, then shown.
    void LoadingScreen(float progress);
    void DrawLoadingScreen(float progress);
    void RunFrame();
    void RenderScene();
    // The row that draws show time t, or null (past the timeline, or not a
    // number).
    const SceneRow* ChooseScene(float t) const;
    // The loading bar's progress before each scene loads, in table order.
    std::vector<float> LoadingSteps() const;
    // The window procedure: quit, close and size messages.
    void HandleWindowEvent(const platform::WindowEvent& event);
    // The message loop: messages first, a frame whenever none waits. Gives
    // what ended the run early, when something did (a shot that could not
    // be written).
    platform::Result Run();
    // One turn of that loop: every waiting message, then one frame. False
    // once the run is over (the quit message came, or was posted and could
    // not be queued); no frame is drawn then.
    bool Step();
    const platform::Result& runResult() const { return runResult_; }
    const RunPlan& plan() const { return plan_; }
    // The show from `ms` once more, playing, after it ended (the web page's
    // "play again").
    void PlayAgain(float ms);

    // Reads again every picture, model and animation whose file changed
    // (every frame with --watch; R with the overlay shown). A file still
    // being written is read once it has settled (after R, in the frames
    // that follow).
    void ReloadChangedContent(bool asked);
    // Says what the player had to tell.
    void ReportFromMusic(const MusicPlayer::Said& said);
    // Says what a look at the shelf found, a line a file.
    static void ReportReload(const ContentShelf::Reload& reload);

    void PostQuit();
    bool quitPosted() const { return quitPosted_; }
    // The scene the last frame drew, or null.
    const SceneRow* lastScene() const { return lastScene_; }

    // Where the show stands: playing, then for one frame each ending and
    // closing once the show time reaches its end.
    enum class State { Playing, Ending, Closing };
    State state() const { return state_; }
    // The show time of the current frame, as the music player gave it.
    float showTime() const { return showTime_; }

    // The globals, constructed in this order and destroyed in reverse.
    Display display;
    // The keyboard and mouse, read once at the start of every frame drawn.
    InputManager input;
    // Every picture, model and animation loaded, with its file.
    ContentShelf shelf;
    // What more than one scene draws, and the scenes.
    SharedAssets shared;
    const std::vector<SceneRow> scenes;
    BitmapFont font;
    MusicPlayer music;
    AuthoringOverlay overlay;
    // What the run saves (shots, frames, the recording).
    CaptureSession capture;

    GLuint loadedTexture = 0;  // the loading screen's lit picture
    GLuint noloadTexture = 0;  // ... and its dark one

private:
    // Hands the finished frame, before it is shown, to the capture.
    void TakeFrame();
    void AfterFrame();
    // Loads the content table's next rows, as long as they belong to the
    // step that asks.
    void LoadRows(const std::function<bool(const content::File&)>& belongs);
    size_t nextRow_ = 0;  // the first row of the table not yet loaded
    // After a jump in show time, the frames a play-through would have drawn
    // just before it, drawn unseen, so the pictures that show earlier frames
    // (the hall's screen, the end picture) show what a play-through shows.
    void PrimeAfterJump();
    RunPlan plan_;
    platform::Result runResult_;
    State state_ = State::Playing;
    float showTime_ = 0.0f;
    int64_t frameStart_ = 0;
    int64_t finishAtFrameStart_ = 0;
    bool playingFrame_ = false;  // this frame began in the Playing state
    bool quitPosted_ = false;
    const SceneRow* lastScene_ = nullptr;
    bool hasLastClock_ = false;  // a Playing frame has been drawn
    float lastClock_ = 0.0f;     // ... at this show time
    uint32_t lastJumps_ = 0;     // the music's jumps as that frame saw them
};
