// MusicPlayer: the owner of the show clock. It alone holds the audio
// channel: it streams the track, reads its position once per frame and turns
// it into the show time; Space (overlay shown) pauses and resumes, and the
// shell and the overlay seek through it. With the overlay shown it also
// keeps the A-B loop and steps the paused show by frames and beats.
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

    // The A-B loop. Each mark is a whole ms of show time; the loop plays
    // while both are set (a new mark that would put the end at or before
    // the start drops the other one). Marking the end while playing jumps
    // back to the start at once.
    void MarkLoopStart(float ms);
    void MarkLoopEnd(float ms);
    void ClearLoop();
    bool loopActive() const { return hasLoopStart && hasLoopEnd; }
    bool hasLoopStart = false;
    bool hasLoopEnd = false;
    float loopStart = 0.0f;
    float loopEnd = 0.0f;

    // Moves the paused show by ms (kept within the timeline), the track with
    // it, so that resuming plays from there. While playing it does nothing
    // and gives false.
    bool Step(float ms);

    // Once the frame is on screen: how far the music heard runs ahead of the
    // picture's show time (negative: behind), while the overlay is shown.
    void MeasureDrift();
    float driftMs = 0.0f;
    // Counts every jump of the show time it makes: a seek, a step, the loop
    // sent back to its start.
    uint32_t jumps = 0;
    // A failing call's box; the stderr line names `file` when given.
    void CheckResult(int result, const char* file = nullptr, bool line = true);

    platform::AudioSystem* system = nullptr;
    platform::AudioSound* sound = nullptr;
    int32_t lastResult = 0;
    bool paused = false;
    uint32_t positionMs = 0;
    uint32_t lengthMs = 0;  // of what plays: the track, or the silence in its place
    bool silent = false;    // the track could not be played
    char message[256] = {};

private:
    // The overlay's keys for the loop and the steps (Space is in Update).
    void AuthoringKeys();
    // Hands the loop (or none) to the channel.
    void ApplyLoop();

    platform::AudioChannel* channel_ = nullptr;
    GlWindow& window_;
    ShowData& show_;
    platform::AudioConfig config_;
    bool ownsSystem_ = false;
};
