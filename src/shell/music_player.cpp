#include "shell/music_player.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/platform_window.h"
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

void MusicPlayer::CheckResult(int result, const char* file, bool line) {
    if (result == 0) return;
    std::snprintf(message, sizeof message, "FMOD Hata! (%d) %s\n", result, platform::AudioResultText(result));
    platform::Message box;
    box.title = "Hata";
    box.text = message;
    box.file = file;
    box.box = true;
    box.line = line;
    box.owner = boxOwner;
    platform::Report(box);
}

namespace {

// A result text as the tail of a line: without its closing full stop.
std::string Reason(int result) {
    std::string text = platform::AudioResultText(result);
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    return text;
}

}  // namespace

void MusicPlayer::Start(const char* path) {
    // Every step runs, whatever the one before it gave, and each failure
    // raises its own box; stderr gets one line naming the track and the
    // first reason, and the show goes on silent without a channel.
    int firstFailure = 0;
    std::string why;
    auto step = [&](int result) {
        lastResult = result;
        CheckResult(result, nullptr, false);
        if (result != 0 && firstFailure == 0) firstFailure = result;
    };
    if (ownsSystem_ && !system) step(platform::CreateAudioSystem(config_, &system));
    step(system ? system->Init(32) : platform::kAudioErrInvalidHandle);
    lastResult = system ? system->CreateStream(path, &sound) : platform::kAudioErrInvalidHandle;
    CheckResult(lastResult, path, false);
    if (lastResult != 0 && firstFailure == 0) {
        firstFailure = lastResult;
        if (system) why = system->StreamFailure();
    }
    step(sound ? sound->SetLoop(true) : platform::kAudioErrInvalidHandle);
    step(system ? system->PlaySound(sound, false, &channel_) : platform::kAudioErrInvalidHandle);
    if (why.empty() && firstFailure != 0) why = Reason(firstFailure);

    // Without the track the show would stand at 0 ms for ever: it keeps time
    // on silence instead.
    if (!channel_ && system && system->CreateSilence(WholeMs(kTimelineEnd), &sound) == 0 &&
        system->PlaySound(sound, false, &channel_) == 0) {
        silent = true;
        platform::ReportFile(path, "the show plays on without its music", why.c_str());
    } else if (!channel_) {
        platform::ReportFile(path, "cannot play", why.c_str());
    } else if (firstFailure != 0) {
        platform::ReportFile(path, "plays, after a failure", why.c_str());
    }
    if (sound) sound->GetLength(&lengthMs);
}

void MusicPlayer::Idle() {
    if (system) system->Update();
}

float MusicPlayer::Update(const PlayerCommands& commands) {
    Idle();
    if (channel_) {
        lastResult = channel_->GetPaused(&paused);
        if (lastResult != 0 && lastResult != platform::kAudioErrInvalidHandle) CheckResult(lastResult);
        lastResult = channel_->GetPosition(&positionMs);
        if (lastResult != 0 && lastResult != platform::kAudioErrInvalidHandle) CheckResult(lastResult);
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
        }
    }
    return Now();
}

void MusicPlayer::PauseOrResume() {
    if (!channel_) return;
    if (paused) {
        // Resume where the edit time says.
        channel_->SetPosition(WholeMs(editTime_));
        channel_->SetPaused(false);
    } else {
        // Freeze the show where it is (within the timeline).
        editTime_ = std::min(static_cast<float>(positionMs), kTimelineEnd);
        channel_->SetPosition(WholeMs(editTime_));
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
    if (!loopActive()) {
        channel_->SetLoopRegion(0, 0);
        return;
    }
    channel_->SetLoopRegion(WholeMs(loopStart), WholeMs(loopEnd));
    // Playing at or past the end just marked: round again from the start.
    if (!paused && Now() >= loopEnd) {
        channel_->SetPosition(WholeMs(loopStart));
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
    if (channel_) channel_->SetPosition(WholeMs(edit));
    ++jumps;
    return true;
}

void MusicPlayer::MeasureDrift(float shown) {
    if (!channel_) return;
    uint32_t heard = 0;
    if (channel_->GetPosition(&heard) != 0) return;
    float drift = static_cast<float>(heard) - shown;
    // The loop (or the track) wrapping between the two reads is no drift.
    const float span = loopActive() ? loopEnd - loopStart : static_cast<float>(lengthMs);
    if (span > 0.0f && drift < -0.5f * span) drift += span;
    driftMs = drift;
}

float MusicPlayer::Now() const { return paused ? editTime_ : static_cast<float>(positionMs); }

void MusicPlayer::Seek(float ms) {
    if (channel_) channel_->SetPosition(WholeMs(ms));
    ++jumps;
}

void MusicPlayer::PauseAt(float ms) {
    // Without a channel playback is untouched, but the edit time still moves.
    if (channel_) channel_->SetPaused(true);
    editTime_ = std::min(std::max(ms, 0.0f), kTimelineEnd);
    if (channel_) channel_->SetPosition(WholeMs(ms));
    ++jumps;
}

void MusicPlayer::PlayFrom(float ms) {
    editTime_ = std::min(std::max(ms, 0.0f), kTimelineEnd);
    if (channel_) {
        channel_->SetPosition(WholeMs(ms));
        channel_->SetPaused(false);
    }
    paused = false;
    ++jumps;
}
