// MusicPlayer: the owner of the show clock. It alone holds the audio
// channel: it streams the track, reads its position once per frame and turns
// it into the show time; Space (overlay shown) pauses and resumes, and the
// shell and the overlay seek through it.
#pragma once

#include <cstdint>

#include "platform/audio_system.h"
#include "shell/show_state.h"
#include "timeline/content_files.h"

class GlWindow;

class MusicPlayer {
public:
    // Start creates the audio system the config names, unless one is handed
    // in (tests hand in a fake; the player does not own it).
    MusicPlayer(GlWindow& window, ShowData& show, const platform::AudioConfig& config,
                platform::AudioSystem* audio = nullptr);
    ~MusicPlayer();

    // Streams the track; when it can't be played (after the messages that
    // say why), plays silence as long as the timeline instead, so the show
    // clock still runs to the end.
    void Start(const char* path = content::kMusic);
    void Update();

    // The show time as this frame's music update read it: the frozen edit
    // time while paused, the track's position otherwise.
    float Now() const;
    bool hasChannel() const { return channel_ != nullptr; }
    // Moves playback to ms, playing or paused as it is (the start of a run).
    void Seek(float ms);
    // Pauses at ms: the edit time and the track both go there (the slider).
    void PauseAt(float ms);
    // A failing call's box; the stderr line names `file` when given.
    void CheckResult(int result, const char* file = nullptr);

    platform::AudioSystem* system = nullptr;
    platform::AudioSound* sound = nullptr;
    int32_t lastResult = 0;
    bool paused = false;
    uint32_t positionMs = 0;
    uint32_t lengthMs = 0;  // of what plays: the track, or the silence in its place
    bool silent = false;    // the track could not be played
    char message[256] = {};

private:
    platform::AudioChannel* channel_ = nullptr;
    GlWindow& window_;
    ShowData& show_;
    platform::AudioConfig config_;
    bool ownsSystem_ = false;
};
