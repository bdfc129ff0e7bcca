// The show's spine: the globals in their order, start-up with its loading
// screen, the message loop, one frame, the scene table and the show states.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "assets/bitmap_font.h"
#include "platform/audio_system.h"
#include "platform/platform_window.h"
#include "scene/dance_scene.h"
#include "scene/intro_scene.h"
#include "scene/stage_scene.h"
#include "shell/authoring_overlay.h"
#include "shell/frame_capture.h"
#include "shell/gl_window.h"
#include "shell/music_player.h"
#include "shell/options.h"
#include "shell/show_state.h"
#include "shell/video_recorder.h"

enum class SceneChoice { None, Intro, Stage, Dance };

// Which scene draws show time t (inclusive ends; not-a-number draws none).
SceneChoice ChooseScene(float t);

class Show {
public:
    // With audio given, the music plays through it (tests); otherwise the
    // options choose the output.
    explicit Show(const Options& options, platform::AudioSystem* audio = nullptr);

    bool Startup(int width, int height, int bits, const char* caption, const char* className);
    void LoadingScreen(float progress);
    void RunFrame();
    void RenderScene();
    // The window procedure: quit, close and size messages.
    void HandleWindowEvent(const platform::WindowEvent& event);
    // The message loop: messages first, a frame whenever none waits.
    void Run();

    void PostQuit();
    bool quitPosted() const { return quitPosted_; }

    // Recording (--record): starts the encoder before the window opens, and
    // ends it after the loop. False with a one-line message.
    bool StartRecording(std::string* error);
    bool FinishRecording(std::string* error);
    SceneChoice lastScene() const { return lastScene_; }
    // A shot or frame could not be written (the run ended there).
    bool captureFailed() const { return captureFailed_; }

    // The globals, constructed in this order and destroyed in reverse.
    GlWindow window;
    ShowData data;
    IntroScene intro;
    StageScene stage;
    DanceScene dance;
    BitmapFont font;
    MusicPlayer music;
    AuthoringOverlay overlay;

    GLuint loadedTexture = 0;  // "veri/resim/loaded"
    GLuint noloadTexture = 0;  // "veri/resim/noload"

private:
    static void BeforeSwap(void* self);
    void AfterFrame();

    void RecordFrame();
    void CaptureFailed();

    Options options_;
    FrameCapture capture_;
    VideoRecorder recorder_;
    bool recordDone_ = false;
    int64_t frameStart_ = 0;
    int64_t finishAtFrameStart_ = 0;
    bool recordOk_ = false;
    std::string recordError_;
    bool inShowFrame_ = false;
    bool playingFrame_ = false;  // this frame began in the Playing state
    bool quitPosted_ = false;
    bool captureFailed_ = false;
    uint32_t frameIndex_ = 0;
    SceneChoice lastScene_ = SceneChoice::None;
};

// The program: options, start-up, the loop, the tear-down. Returns the exit status.
int ShowMain(int argc, char** argv);
