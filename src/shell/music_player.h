// MusicPlayer: the owner of the show clock. It alone holds the audio
// channel: it streams the track, reads its position once per playing frame
// and turns it into that frame's show time, which it returns. The overlay's
// keys reach it as commands (pause or resume, loop marks, steps), the start
// of a run and the slider as seeks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio_system.h"
#include "platform/platform_window.h"
#include "timeline/content_files.h"

// One thing the authoring overlay asks of the player in a frame. The player
// carries out a PauseAt before it reads the track's position (the frame
// shows where the slider sent the show), the others in order after it.
struct PlayerCommand {
    enum Kind {
        PauseOrResume,  // freeze the show where it is, or play on from the edit time
        MarkLoopStart,  // at the frame's show time
        MarkLoopEnd,
        ClearLoop,
        Step,     // by `ms` while paused
        PauseAt,  // pause at `ms` (the slider)
    };
    Kind kind = PauseOrResume;
    float ms = 0.0f;
};
using PlayerCommands = std::vector<PlayerCommand>;

class MusicPlayer {
public:
    // Start creates the audio system the config names, unless one is handed
    // in (tests hand in a fake; the player does not own it).
    explicit MusicPlayer(const platform::AudioConfig& config, platform::AudioSystem* audio = nullptr);
    ~MusicPlayer();

    // What the player has to tell, in order: the audio library's boxes and
    // the lines; the caller reports them.
    using Said = std::vector<platform::Result>;

    // Streams the track; when it can't be played (after the messages that
    // say why), plays silence as long as the timeline instead, so the show
    // clock still runs to the end.
    Said Start(const char* path = content::kMusic);
    // A playing frame: runs the audio, reads the track's position, carries
    // out the overlay's commands and gives the frame's show time: the frozen
    // edit time while paused, the track's position otherwise.
    // The track loops, but the show's end lies inside it: a frame that
    // outlasts what is left of the track (the position comes back lower,
    // with no seek, step or loop to account for it) reads as the show's
    // end, never as the track's start again. A read that fails says so with
    // the library's box.
    struct Heard {
        float showTime = 0.0f;
        Said said;
    };
    Heard Update(const PlayerCommands& commands = {});
    // A frame of the ending show: the audio runs, the clock stands.
    void Idle();

    // The show time as the last update read it.
    float Now() const;
    // Where the paused show stands, and where a resume plays from.
    float editTime() const { return editTime_; }
    bool hasChannel() const { return channel_ != nullptr; }
    // Moves playback to ms, playing or paused as it is (the start of a run).
    void Seek(float ms);
    // Pauses at ms: the edit time and the track both go there (the slider).
    void PauseAt(float ms);
    // Plays on from ms, paused or not before.
    void PlayFrom(float ms);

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

    // Once the frame showing show time `shown` is on screen: how far the
    // music heard runs ahead of it (negative: behind).
    void MeasureDrift(float shown);
    float driftMs = 0.0f;
    // Counts every jump of the show time it makes: a seek, a step, the loop
    // sent back to its start.
    uint32_t jumps = 0;

    platform::AudioSystem* system = nullptr;
    platform::AudioSound* sound = nullptr;
    bool paused = false;
    uint32_t positionMs = 0;
    uint32_t lengthMs = 0;  // of what plays: the track, or the silence in its place
    bool silent = false;    // the track could not be played

private:
    // A failing call's box ("FMOD Hata! (4) ..."), with its line on
    // stderr naming `file` when given, or the box alone.
    static platform::Result Box(const platform::Result& failed, const char* file = nullptr, bool line = true);
    void PauseOrResume();
    // Hands the loop (or none) to the channel.
    void ApplyLoop();

    // Moves the channel's position (a seek, a step, a resume, the loop sent
    // round).
    void SetChannelPosition(uint32_t ms);

    platform::AudioChannel* channel_ = nullptr;
    // Where the track's position stood at the last playing read, or where
    // the player put it since (0: nothing known).
    uint32_t lastPositionMs_ = 0;
    platform::AudioConfig config_;
    bool ownsSystem_ = false;
    float editTime_ = 0.0f;
};
