// Records the show to a video file: every frame read back from GL is piped
// to ffmpeg (started without a shell, its arguments as a list), which encodes
// it and muxes in the music cut to exactly the same stretch of the show. A
// writer thread feeds the pipe while the next frame renders; the frame
// buffers are made once. ffmpeg is handed the open track and the open
// temporary file it writes (never names it would open itself), and its
// messages are kept in memory. The file appears under its final name only
// when the encode succeeded. An encoder that takes no frame data for
// kStallSeconds is given up on; a stop request ends every wait on it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/output_file.h"
#include "timeline/cues.h"

struct RecordSettings {
    std::string path;       // .mp4, .mkv or .webm
    int width = 1024;
    int height = 768;
    int fps = 60;
    float fromMs = 0.0f;
    float toMs = cue::kShowEnd;
    int musicFd = -1;       // the checked track, open for reading; -1: a recording without sound
    std::string musicName;  // what ffmpeg opens to read it
};

// How long ffmpeg may take no frame data before the recording fails: far
// longer than any frame takes it to encode, even at 4K on a busy machine.
constexpr int kStallSeconds = 60;

// The number of frames of a recording from fromMs to toMs at fps: frame k
// shows fromMs + k * 1000 / fps, the last is the first at or after toMs.
int RecordFrameCount(float fromMs, float toMs, int fps);

// The H.264 level a recording of that size and rate needs ("4.0" .. "6.2").
std::string H264Level(int width, int height, int fps);

// ffmpeg's arguments for a recording into `output`, the name it reaches the
// temporary file under (program name first).
std::vector<std::string> FfmpegArguments(const RecordSettings& settings, const std::string& output,
                                         bool withMusic);

class VideoRecorder {
public:
    VideoRecorder();
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Whether a recording to `path` can start: ffmpeg is there and the file
    // can be written (nothing or a regular file at the path). A failure
    // says why in one line (its `what`).
    static platform::Result Check(const std::string& path);
    // Checks, then starts the encoder; a failure says why in one line.
    platform::Result Start(const RecordSettings& settings);
    bool active() const { return running_; }
    // Looked at every frame, without waiting: false once the encoder has
    // ended before its last frame or stopped taking frames, its line giving
    // the reason (the encoder's own last line). The recording is then over,
    // and nothing is left behind. (A stop request is not the encoder's
    // failure: the run ends and Abort says it.)
    platform::Result EncoderAlive();

    // A free buffer of width * height * 3 bytes to read the next frame into
    // (bottom row first, as GL reads); waits while every buffer is queued.
    uint8_t* FrameBuffer();
    // Queues the frame read into the buffer FrameBuffer gave.
    void SubmitFrame();

    // Waits for the encoder; renames the file into place. A failure says
    // in one line what failed (nothing is left behind then).
    platform::Result Finish();
    // Stops the encoder and removes the partial file.
    void Abort();
    const std::string& path() const { return settings_.path; }

    // Where the time of a recording went, for the summary: the caller adds
    // its drawing and GL-finish ticks; read-back and encoder waits are timed
    // here.
    struct Timing {
        int64_t drawTicks = 0;      // building frames (our code and the GL calls)
        int64_t finishTicks = 0;    // of which waiting for the renderer
        int64_t readbackTicks = 0;  // glReadPixels
        int64_t encoderWaitTicks = 0;
    };
    Timing timing;

    int framesSubmitted() const { return submitted_; }
    int totalFrames() const { return total_; }
    double ElapsedSeconds() const;

private:
    void WriterLoop();
    void ReportProgress(bool last);

    std::string FailureReason();

    RecordSettings settings_;
    platform::ReplacingFile output_;
    std::string outputName_;  // what ffmpeg writes it under
    platform::ChildProcess encoder_;
    bool running_ = false;
    int total_ = 0;
    int submitted_ = 0;
    int64_t startCounter_ = 0;
    int64_t lastReport_ = 0;
    int reportedDecile_ = -1;
    bool tty_ = false;

    static constexpr int kBuffers = 3;
    std::unique_ptr<uint8_t[]> buffers_[kBuffers];
    size_t frameBytes_ = 0;
    int fillIndex_ = 0;   // the buffer being filled
    int queued_ = 0;      // buffers waiting for the writer
    int writeIndex_ = 0;  // the next buffer the writer takes
    bool writeFailed_ = false;
    platform::ChildProcess::Written writeEnd_ = platform::ChildProcess::Written::All;  // how it failed
    bool closing_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread writer_;
};
