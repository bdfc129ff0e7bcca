#include "shell/capture_session.h"

#include <cstdio>
#include <utility>

#include "platform/regular_file.h"

#include "platform/clock.h"
#include "platform/stop_request.h"
#include "window/canvas.h"
#include "timeline/content_files.h"

namespace {

// Every picture due is written; the first that could not be is the one said.
void Keep(platform::Result* first, platform::Result written) {
    if (first->ok && !written.ok) *first = std::move(written);
}

}  // namespace

CaptureSession::CaptureSession(const RunPlan& plan) : plan_(plan) {}

platform::Result CaptureSession::CheckRecording() const {
    return plan_.records ? VideoRecorder::Check(plan_.recordPath) : platform::Result();
}

platform::Result CaptureSession::StartRecording(int width, int height, bool withMusic) {
    RecordSettings settings;
    settings.path = plan_.recordPath;
    settings.width = width;
    settings.height = height;
    settings.fps = plan_.clockFps;
    settings.fromMs = plan_.startMs;
    settings.toMs = plan_.recordEndMs;
    // The encoder is handed the track opened here, a regular file, never
    // a name it would open itself: a FIFO or a device in its place would
    // stall it. A track that can no longer be opened leaves the recording
    // silent, and that is said.
    platform::Outcome<int> music(-1);
    if (withMusic) music = platform::OpenRegularFileDescriptor(content::kMusic);
    settings.musicFd = music.value;
    platform::Result started = recorder_.Start(settings);
    platform::CloseFileDescriptor(music.value);
    if (started && !music) {
        started.file = content::kMusic;
        started.what = "the recording has no music";
        started.reason = music.result.reason;
    }
    return started;
}

void CaptureSession::Prepare(int width, int height) {
    width_ = width;
    height_ = height;
    if (plan_.savesPictures) capture_.Resize(width, height);
}

CaptureSession::Taken CaptureSession::TakeFrame(const Frame& frame) {
    Taken taken;
    RecordFrame(frame);
    const float t = frame.showClock;
    bool read = false;
    for (Shot& shot : plan_.shots) {
        if (shot.taken || !(t >= shot.ms)) continue;
        if (!read) capture_.Read();
        read = true;
        Keep(&taken.result, capture_.WritePng(shot.file));
        shot.taken = true;
    }
    if (!plan_.framesDir.empty()) {
        if (!read) capture_.Read();
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06u.png", frameIndex_);
        Keep(&taken.result, capture_.WritePng(plan_.framesDir + name));
    }
    ++frameIndex_;
    taken.more = taken.result.ok && !recordDone_;
    return taken;
}

void CaptureSession::RecordFrame(const Frame& frame) {
    // Frames whose scene was drawn; the frame that reaches the end has
    // already moved the state on.
    if (recordDone_ || !recorder_.active()) return;
    // An encoder that died is noticed at the next frame, not at the end.
    platform::Result alive = recorder_.EncoderAlive();
    if (!alive) {
        recordDone_ = true;
        recorded_ = std::move(alive);
        return;
    }
    if (!frame.drewScene) return;
    const int64_t readStart = platform::CounterNow();
    recorder_.timing.drawTicks += readStart - frame.drawStart;
    recorder_.timing.finishTicks += frame.finishTicks;
    uint8_t* buffer = recorder_.FrameBuffer();
    const int64_t readFrom = platform::CounterNow();
    canvas::ReadTarget(buffer);
    recorder_.timing.readbackTicks += platform::CounterNow() - readFrom;
    recorder_.SubmitFrame();
    if (frame.showClock >= plan_.recordEndMs) {
        recordDone_ = true;
        recorded_ = recorder_.Finish();
    }
}

bool CaptureSession::ShotsDone() const {
    for (const Shot& shot : plan_.shots)
        if (!shot.taken) return false;
    return true;
}

platform::Result CaptureSession::FinishRecording() {
    if (!recorder_.active()) {
        if (recordDone_) return recorded_;
        return platform::Result::Fail(plan_.recordPath, "the recording never started");
    }
    // The show ended before the last frame (a stop request, the window
    // closed, Escape): nothing half-done is kept.
    recorder_.Abort();
    const std::string stop = platform::StopRequest();
    return platform::Result::Fail(plan_.recordPath, stop.empty() ? "recording interrupted; nothing was written"
                                                                 : "recording stopped by " + stop +
                                                                       "; nothing was written");
}

void CaptureSession::AbortRecording() {
    if (recorder_.active()) recorder_.Abort();
}
