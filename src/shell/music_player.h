// MusicPlayer: streams the track, reads its position once per frame and turns
// it into the show clock; Space (overlay shown) pauses and resumes.
#pragma once

#include <cstdint>

#include "platform/audio_system.h"
#include "shell/show_state.h"

class GlWindow;

class MusicPlayer {
public:
    // The audio system is created by Start through the factory the config
    // names; tests hand in their own system instead.
    MusicPlayer(GlWindow& window, ShowData& show, const platform::AudioConfig& config);
    MusicPlayer(GlWindow& window, ShowData& show, platform::AudioSystem* system);
    ~MusicPlayer();

    void Start(const char* path = "veri/muzikler/funk_me.mp3");
    void Update();
    void CheckResult(int result);

    platform::AudioSystem* system = nullptr;
    platform::AudioSound* sound = nullptr;
    platform::AudioChannel* channel = nullptr;
    int32_t lastResult = 0;
    bool paused = false;
    uint32_t positionMs = 0;
    char message[256] = {};

private:
    GlWindow& window_;
    ShowData& show_;
    platform::AudioConfig config_;
    bool ownsSystem_ = false;
};
