// Everything a run saves: shots at given show times, every frame as a PNG,
// and the recording. The shell starts it before the window opens (the
// encoder needs no screen), hands it each drawn frame before the swap, and
// finishes it at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"
#include "shell/run_plan.h"
#include "shell/video_recorder.h"
#include "window/frame_capture.h"

class CaptureSession {
public:
    explicit CaptureSession(const RunPlan& plan);

    // Whether this run saves anything at all.
    bool active() const { return plan_.savesOnly; }
    // Before the window opens: whether --record can start (ffmpeg is there,
    // the file can be written).
    platform::Result CheckRecording() const;
    // Starts the encoder for --record, with the music when `withMusic` (the
    // player took the track; the encoder then reads the very file checked
    // here).
    platform::Result StartRecording(int width, int height, bool withMusic);
    // The picture size shots and frames are read at.
    void Prepare(int width, int height);

    // One drawn frame, before the swap. `drewScene`: the frame began in the
    // playing state (only those are recorded); `drawStart` and `finishTicks`
    // time it for the recording's summary. Says whether the run goes on
    // (not when the recording is complete or a file could not be written)
    // and what went wrong.
    struct Frame {
        float showClock = 0.0f;
        bool drewScene = false;
        int64_t drawStart = 0;    // counter ticks when the frame began
        int64_t finishTicks = 0;  // of which waiting for the renderer
    };
    struct Taken {
        bool more = true;         // the run goes on
        platform::Result result;  // a shot or a frame that could not be written
    };
    Taken TakeFrame(const Frame& frame);

    // Every shot is taken (a run of shots alone then ends).
    bool ShotsDone() const;
    // The shots, each marked once taken.
    const std::vector<Shot>& shots() const { return plan_.shots; }
    // After the loop: the recording's file in place, or why not (a run
    // that ended early keeps nothing half done).
    platform::Result FinishRecording();
    // Stops the encoder of a run that never started its show.
    void AbortRecording();

private:
    void RecordFrame(const Frame& frame);

    RunPlan plan_;
    FrameCapture capture_;
    VideoRecorder recorder_;
    bool recordDone_ = false;
    platform::Result recorded_;  // how the recording ended, once done
    uint32_t frameIndex_ = 0;
    int width_ = 0;
    int height_ = 0;
};
