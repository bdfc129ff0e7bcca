#include "shell/music_player.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "timeline/cues.h"

namespace {

constexpr float kTimelineEnd = cue::kTimelineLength;

// A time in ms truncated toward zero to whole milliseconds (never negative).
uint32_t WholeMs(float ms) { return ms > 0.0f ? static_cast<uint32_t>(ms) : 0u; }

}  // namespace

MusicPlayer::MusicPlayer(const platform::AudioConfig& config, platform::AudioSystem* audio)
    : system(audio), config_(config), ownsSystem_(audio == nullptr) {}

MusicPlayer::~MusicPlayer() {
    if (ownsSystem_) delete system;
}

platform::Result MusicPlayer::Box(const platform::Result& failed, const char* file, bool line) {
    char message[256];
    std::snprintf(message, sizeof message, "FMOD Hata! (%d) %s\n", failed.code, platform::AudioResultText(failed.code));
    platform::Result box = platform::Result::Fail(file ? file : "", message);
    box.code = failed.code;
    box.box = "Hata";
    box.boxOnly = !line;
    return box;
}

namespace {

// A result text as the tail of a line: without its closing full stop.
std::string Reason(int result) {
    std::string text = platform::AudioResultText(result);
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    return text;
}

}  // namespace

MusicPlayer::Said MusicPlayer::Start(const char* path) {
    // Every step runs, whatever the one before it gave, and each failure
    // raises its own box; stderr gets one line naming the track and the
    // first reason, and the show goes on silent without a channel.
    Said said;
    int firstFailure = 0;
    std::string why;
    const platform::Result noHandle = platform::AudioCode(platform::kAudioErrInvalidHandle);
    auto step = [&](const platform::Result& result) {
        if (!result.what.empty()) said.push_back(result);  // a call that worked, with something to say
        if (result.ok) return;
        said.push_back(Box(result, nullptr, false));
        if (firstFailure == 0) {
            firstFailure = result.code;
            why = result.reason;  // the system's reason, when the stream's file did not open
        }
    };
    if (ownsSystem_ && !system) step(platform::CreateAudioSystem(config_, &system));
    step(system ? system->Init(32) : noHandle);
    step(system ? system->CreateStream(path, &sound) : noHandle);
    step(sound ? sound->SetLoop(true) : noHandle);
    step(system ? system->PlaySound(sound, false, &channel_) : noHandle);
    if (why.empty() && firstFailure != 0) why = Reason(firstFailure);

    // Without the track the show would stand at 0 ms for ever: it keeps time
    // on silence instead.
    bool onSilence = false;
    if (!channel_ && system && system->CreateSilence(WholeMs(kTimelineEnd), &sound)) {
        const platform::Result played = system->PlaySound(sound, false, &channel_);
        if (!played.what.empty()) said.push_back(played);
        onSilence = played.ok;
    }
    const auto line = [&](bool plays, const char* what) {
        platform::Result told = platform::Result::Fail(path, what, why);
        told.ok = plays;
        said.push_back(told);
    };
    if (onSilence) {
        silent = true;
        line(true, "the show plays on without its music");
    } else if (!channel_) {
        line(false, "cannot play");
    } else if (firstFailure != 0) {
        line(true, "plays, after a failure");
    }
    if (sound && !sound->GetLength(&lengthMs)) lengthMs = 0;
    return said;
}

void MusicPlayer::Idle() {
    if (system) system->Update();
}

MusicPlayer::Heard MusicPlayer::Update(const PlayerCommands& commands) {
    Heard heard;
    for (const PlayerCommand& command : commands)
        if (command.kind == PlayerCommand::PauseAt) PauseAt(command.ms);
    Idle();
    if (channel_) {
        // A read of a channel that is gone says nothing; any other failure
        // raises the library's box.
        const auto read = [&](const platform::Result& result) {
            if (!result && result.code != platform::kAudioErrInvalidHandle) heard.said.push_back(Box(result));
        };
        read(channel_->GetPaused(&paused));
        read(channel_->GetPosition(&positionMs));
        // Round past the track's end since the last frame: the show has
        // reached its end, which lies inside the track. (A track shorter
        // than the show repeats, as said when it started; the A-B loop goes
        // round between its marks.)
        const bool inLoop = loopActive() && static_cast<float>(lastPositionMs_) <= loopEnd;
        const uint32_t showEnd = WholeMs(cue::kShowEnd);
        if (!paused && !inLoop && positionMs < lastPositionMs_ && lengthMs > showEnd && lastPositionMs_ < showEnd)
            positionMs = showEnd;
        if (!paused) lastPositionMs_ = positionMs;
    }
    // `paused` is as read above for the whole frame: the frame that pauses
    // or resumes still shows the time it had.
    for (const PlayerCommand& command : commands) {
        switch (command.kind) {
            case PlayerCommand::PauseOrResume:
                PauseOrResume();
                break;
            case PlayerCommand::MarkLoopStart:
                MarkLoopStart(Now());
                break;
            case PlayerCommand::MarkLoopEnd:
                MarkLoopEnd(Now());
                break;
            case PlayerCommand::ClearLoop:
                ClearLoop();
                break;
            case PlayerCommand::Step:
                Step(command.ms);
                break;
            case PlayerCommand::PauseAt:
                break;  // before the reads, above
        }
    }
    heard.showTime = Now();
    return heard;
}

void MusicPlayer::PauseOrResume() {
    if (!channel_) return;
    if (paused) {
        // Resume where the edit time says.
        SetChannelPosition(WholeMs(editTime_));
        channel_->SetPaused(false);
    } else {
        // Freeze the show where it is (within the timeline).
        editTime_ = std::min(static_cast<float>(positionMs), kTimelineEnd);
        SetChannelPosition(WholeMs(editTime_));
        channel_->SetPaused(true);
    }
}

void MusicPlayer::MarkLoopStart(float ms) {
    loopStart = static_cast<float>(WholeMs(ms));
    hasLoopStart = true;
    if (hasLoopEnd && loopEnd <= loopStart) hasLoopEnd = false;
    ApplyLoop();
}

void MusicPlayer::MarkLoopEnd(float ms) {
    loopEnd = static_cast<float>(WholeMs(ms));
    hasLoopEnd = true;
    if (hasLoopStart && loopStart >= loopEnd) hasLoopStart = false;
    ApplyLoop();
}

void MusicPlayer::ClearLoop() {
    hasLoopStart = hasLoopEnd = false;
    ApplyLoop();
}

void MusicPlayer::ApplyLoop() {
    if (!channel_) return;
    // The channel starts its count afresh under the new loop: no reading
    // before it says where the next one may lie.
    lastPositionMs_ = 0;
    if (!loopActive()) {
        channel_->SetLoopRegion(0, 0);
        return;
    }
    channel_->SetLoopRegion(WholeMs(loopStart), WholeMs(loopEnd));
    // Playing at or past the end just marked: round again from the start.
    if (!paused && Now() >= loopEnd) {
        SetChannelPosition(WholeMs(loopStart));
        positionMs = WholeMs(loopStart);
        ++jumps;
    }
}

bool MusicPlayer::Step(float ms) {
    if (!paused) return false;
    float& edit = editTime_;
    edit += ms;
    if (edit <= 0.0f) edit = 0.0f;
    else if (edit >= kTimelineEnd) edit = kTimelineEnd;
    if (channel_) SetChannelPosition(WholeMs(edit));
    ++jumps;
    return true;
}

void MusicPlayer::MeasureDrift(float shown) {
    if (!channel_) return;
    uint32_t heard = 0;
    if (!channel_->GetPosition(&heard)) return;
    float drift = static_cast<float>(heard) - shown;
    // The loop (or the track) wrapping between the two reads is no drift.
    const float span = loopActive() ? loopEnd - loopStart : static_cast<float>(lengthMs);
    if (span > 0.0f && drift < -0.5f * span) drift += span;
    driftMs = drift;
}

float MusicPlayer::Now() const { return paused ? editTime_ : static_cast<float>(positionMs); }

void MusicPlayer::Seek(float ms) {
    if (channel_) SetChannelPosition(WholeMs(ms));
    ++jumps;
}

void MusicPlayer::PauseAt(float ms) {
    // Without a channel playback is untouched, but the edit time still moves.
    if (channel_) channel_->SetPaused(true);
    editTime_ = std::min(std::max(ms, 0.0f), kTimelineEnd);
    if (channel_) SetChannelPosition(WholeMs(ms));
    ++jumps;
}

void MusicPlayer::PlayFrom(float ms) {
    editTime_ = std::min(std::max(ms, 0.0f), kTimelineEnd);
    if (channel_) {
        SetChannelPosition(WholeMs(ms));
        channel_->SetPaused(false);
    }
    paused = false;
    ++jumps;
}

void MusicPlayer::SetChannelPosition(uint32_t ms) {
    channel_->SetPosition(ms);
    // Playing on from here, the next reading lies at or after it (or the
    // track went round).
    lastPositionMs_ = ms < lengthMs ? ms : 0;
}
