#include "shell/music_player.h"

#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/platform_window.h"
#include "window/gl_window.h"

namespace {

constexpr uint16_t kSpaceKey = 32;

// The overlay's keys, by their codes: A, B and C for the loop; the left and
// right arrows step a frame, down and up a beat.
constexpr uint16_t kLoopStartKey = 97;   // A
constexpr uint16_t kLoopEndKey = 98;     // B
constexpr uint16_t kLoopClearKey = 99;   // C
constexpr uint16_t kFrameBackKey = 134;  // LEFT ARROW
constexpr uint16_t kFrameOnKey = 135;    // RIGHT ARROW
constexpr uint16_t kBeatOnKey = 136;     // UP ARROW
constexpr uint16_t kBeatBackKey = 137;   // DOWN ARROW

constexpr float kFrameMs = 20.0f;  // one frame at 50 frames a second
constexpr float kBeatMs = 500.0f;  // one beat at 120 beats a minute

// A time in ms truncated toward zero to whole milliseconds (never negative).
uint32_t WholeMs(float ms) { return ms > 0.0f ? static_cast<uint32_t>(ms) : 0u; }

}  // namespace

MusicPlayer::MusicPlayer(GlWindow& window, ShowData& show, const platform::AudioConfig& config,
                         platform::AudioSystem* audio)
    : system(audio), window_(window), show_(show), config_(config), ownsSystem_(audio == nullptr) {}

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
    box.owner = window_.window;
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
    if (!channel_ && system && system->CreateSilence(WholeMs(show_.edit.timelineLength), &sound) == 0 &&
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

void MusicPlayer::Update() {
    if (system) system->Update();
    if (show_.showState != Playing) return;

    if (channel_) {
        lastResult = channel_->GetPaused(&paused);
        if (lastResult != 0 && lastResult != platform::kAudioErrInvalidHandle) CheckResult(lastResult);
        lastResult = channel_->GetPosition(&positionMs);
        if (lastResult != 0 && lastResult != platform::kAudioErrInvalidHandle) CheckResult(lastResult);
    }

    EditTime& edit = show_.edit;
    if (show_.overlayVisible && window_.input.KeyState(kSpaceKey) == InputManager::KeyPressed && channel_) {
        if (paused) {
            // Resume where the edit time says.
            channel_->SetPosition(WholeMs(edit.editTime));
            channel_->SetPaused(false);
        } else {
            // Freeze the show where it is.
            edit.editTime = static_cast<float>(positionMs);
            channel_->SetPosition(WholeMs(edit.editTime));
            channel_->SetPaused(true);
        }
    }
    if (show_.overlayVisible) AuthoringKeys();

    edit.showClock = Now();
}

void MusicPlayer::AuthoringKeys() {
    const InputManager& input = window_.input;
    auto pressed = [&input](uint16_t code) { return input.KeyState(code) == InputManager::KeyPressed; };
    if (pressed(kLoopStartKey)) MarkLoopStart(Now());
    if (pressed(kLoopEndKey)) MarkLoopEnd(Now());
    if (pressed(kLoopClearKey)) ClearLoop();
    if (pressed(kFrameBackKey)) Step(-kFrameMs);
    if (pressed(kFrameOnKey)) Step(kFrameMs);
    if (pressed(kBeatBackKey)) Step(-kBeatMs);
    if (pressed(kBeatOnKey)) Step(kBeatMs);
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
    float& edit = show_.edit.editTime;
    edit += ms;
    if (edit <= 0.0f) edit = 0.0f;
    else if (edit >= show_.edit.timelineLength) edit = show_.edit.timelineLength;
    if (channel_) channel_->SetPosition(WholeMs(edit));
    ++jumps;
    return true;
}

void MusicPlayer::MeasureDrift() {
    if (!channel_ || !show_.overlayVisible || show_.showState != Playing) return;
    uint32_t heard = 0;
    if (channel_->GetPosition(&heard) != 0) return;
    float drift = static_cast<float>(heard) - show_.edit.showClock;
    // The loop (or the track) wrapping between the two reads is no drift.
    const float span = loopActive() ? loopEnd - loopStart : static_cast<float>(lengthMs);
    if (span > 0.0f && drift < -0.5f * span) drift += span;
    driftMs = drift;
}

float MusicPlayer::Now() const { return paused ? show_.edit.editTime : static_cast<float>(positionMs); }

void MusicPlayer::Seek(float ms) {
    if (channel_) channel_->SetPosition(WholeMs(ms));
    ++jumps;
}

void MusicPlayer::PauseAt(float ms) {
    // Without a channel playback is untouched, but the edit time still moves.
    if (channel_) channel_->SetPaused(true);
    show_.edit.editTime = ms;
    if (channel_) channel_->SetPosition(WholeMs(ms));
    ++jumps;
}
