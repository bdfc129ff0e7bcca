/*
 * Streams rendered frames as raw RGB to an ffmpeg child process, which encodes them, with music
 * when it is given, into a hidden file that replaces the target only after a good end. The drawing
 * thread takes a slot from FrameBuffer, fills it and hands it over with SubmitFrame; WriterLoop,
 * on its own thread, feeds the queued slots to the encoder in the same order. The ring's indices
 * and the failure flags are shared under mutex_, and changed_ wakes whichever side is waiting.
 * Start comes first, then one FrameBuffer and SubmitFrame pair per frame, then Finish or Abort,
 * which both join the writer.
 */
#include "shell/video_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/result.h"
#include "platform/stop_request.h"

namespace {

// Fixed notation keeps exponents out of ffmpeg's arguments: 1.5 becomes "1.500000".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

// The dot is part of the result, so "a.webm" gives ".webm". A path without a dot gives an empty
// string, which FfmpegArguments treats as MP4.
std::string Extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string FormatClock(double seconds) {
    // Written as a negated test so that NaN fails it too; such values show as 0:00. The upper
    // bound keeps the text within its 16 characters.
    if (!(seconds >= 0.0) || seconds > 359999.0) seconds = 0.0;
    // Rounds to the nearest second: 89.6 becomes 90 and prints as "1:30". Minutes run on past 59,
    // so 3725 s prints as "62:05".
    const int total = static_cast<int>(seconds + 0.5);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", total / 60, total % 60);
    return text;
}

}  // namespace

std::string H264Level(int width, int height, int fps) {
    // The smallest level whose frame size and macroblock rate hold the
    // recording (16 x 16 pixel macroblocks).
    struct Level {
        const char* name;
        long maxFrame;   // macroblocks a frame
        long maxRate;    // macroblocks a second
    };
    // The rows must stay in ascending order, because the first one that holds both limits is
    // taken.
    static const Level kLevels[] = {
        {"4.0", 8192, 245760},   {"4.2", 8704, 522240},    {"5.0", 22080, 589824},  {"5.1", 36864, 983040},
        {"5.2", 36864, 2073600}, {"6.0", 139264, 4177920}, {"6.1", 139264, 8355840}, {"6.2", 139264, 16711680},
    };
    // A partly covered macroblock counts as a whole one: 1440 x 1080 is 90 x 68 = 6120. At 60 fps
    // that makes 367200 a second, too many for 4.0, so 4.2 is chosen.
    const long frame = static_cast<long>((width + 15) / 16) * ((height + 15) / 16);
    const long rate = frame * fps;
    for (const Level& level : kLevels)
        if (frame <= level.maxFrame && rate <= level.maxRate) return level.name;
    // Beyond the table the highest level is still named, so the argument is never empty.
    return "6.2";
}

int RecordFrameCount(float fromMs, float toMs, int fps) {
    // The negated comparison also catches NaN times; a span that cannot be measured still counts
    // as one frame.
    if (fps <= 0 || !(toMs >= fromMs)) return 1;
    // The first k with k * 1000 / fps >= toMs - fromMs, plus frame 0.
    const double span = static_cast<double>(toMs) - static_cast<double>(fromMs);
    // At 50 fps, 100 ms gives 5 steps and 6 frames, while 110 ms gives 5.5, rounded up to 6 steps
    // and 7 frames. The small subtraction stops a product that rounding left just above a whole
    // number from adding a frame.
    return static_cast<int>(std::ceil(span * fps / 1000.0 - 1e-9)) + 1;
}

std::vector<std::string> FfmpegArguments(const RecordSettings& s, const std::string& output, bool withMusic) {
    const int frames = RecordFrameCount(s.fromMs, s.toMs, s.fps);
    // The length follows from whole frames, not from toMs - fromMs, so sound and picture end
    // together: 6 frames at 50 fps last 0.12 s.
    const std::string duration = Seconds(static_cast<double>(frames) / s.fps);
    // Raw video has no header, so the pixel format, size and rate given here must match the bytes
    // written to the pipe: width x height x 3 per frame.
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24",
        "-video_size", std::to_string(s.width) + "x" + std::to_string(s.height),
        "-framerate", std::to_string(s.fps), "-i", "pipe:0",
    };
    if (withMusic) {
        // ffmpeg applies options to the next file named, so -ss and -t must stand before the
        // music's -i to cut the music itself. The maps then take the picture from input 0 and the
        // sound from input 1.
        args.insert(args.end(), {"-ss", Seconds(s.fromMs / 1000.0), "-t", duration, "-i", s.musicName,
                                 "-map", "0:v:0", "-map", "1:a:0"});
    }
    // GL reads rows bottom first.
    args.insert(args.end(), {"-vf", "vflip"});
    // The container is chosen by the target's extension and passed with -f, because the name
    // ffmpeg gets for its output is that of a handed descriptor.
    const std::string ext = Extension(s.path);
    if (ext == ".webm") {
        // Large pictures encode in parallel tile columns (at least 256 pixels wide each).
        int tileColumns = 0;
        while (tileColumns < 4 && (s.width >> (tileColumns + 1)) >= 256) ++tileColumns;
        // The tile option takes a power of two: a width of 1440 gives 2, which means 4 columns of
        // 360 pixels, as halving once more would leave 180. For VP9, a bit rate of 0 makes -crf
        // aim at constant quality.
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "32", "-b:v", "0", "-deadline", "realtime",
                                 "-cpu-used", "8", "-row-mt", "1", "-tile-columns", std::to_string(tileColumns),
                                 "-pix_fmt", "yuv420p"});
        if (withMusic) args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k"});
        args.insert(args.end(), {"-t", duration, "-f", "webm"});
    } else {
        // Without yuv420p, libx264 would keep full colour resolution for RGB input, which many
        // players cannot decode.
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"});
        // The level players expect for the size and rate, and a peak rate to
        // match (about 0.2 bits a pixel, twice that buffered): a 1440 x 1080
        // recording at 60 fps peaks near 19 Mbit/s, a 2880 x 2160 one near 75.
        const double bitsPerSecond = 0.2 * s.width * s.height * s.fps;
        const std::string maxrate = std::to_string(static_cast<long>(bitsPerSecond / 1000.0)) + "k";
        const std::string bufsize = std::to_string(static_cast<long>(2.0 * bitsPerSecond / 1000.0)) + "k";
        args.insert(args.end(), {"-level", H264Level(s.width, s.height, s.fps), "-maxrate", maxrate, "-bufsize", bufsize});
        if (withMusic) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
        args.insert(args.end(), {"-t", duration});
        if (ext == ".mkv") {
            args.insert(args.end(), {"-f", "matroska"});
        } else {
            // Faststart moves the index to the front in a second pass once encoding is done, so
            // the output has to be a seekable file and not a pipe.
            args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"});
        }
    }
    // The output goes last, since options placed after it would not apply to it.
    args.push_back(output);
    return args;
}

VideoRecorder::VideoRecorder() = default;

VideoRecorder::~VideoRecorder() {
    // The writer thread must be joined before its std::thread member is destroyed, or the program
    // would terminate.
    if (active()) Abort();
    output_.Discard();
}

namespace {

// A failure told in one line of the recorder's own.
platform::Result Failed(const std::string& line) { return platform::Result::Fail(std::string(), line); }

}  // namespace

// Both answers can change after the check, so Start still handles a failing Create or encoder
// start.
platform::Result VideoRecorder::Check(const std::string& path) {
    if (platform::FindProgramOnPath("ffmpeg").empty())
        return Failed("cannot record: " + platform::ProgramMissingText("ffmpeg"));
    const platform::Result writable = platform::CheckOutputPath(path);
    if (!writable) return Failed("cannot write " + platform::Printable(path) + ": " + writable.reason);
    return platform::Result();
}

platform::Result VideoRecorder::Start(const RecordSettings& settings) {
    settings_ = settings;
    const platform::Result usable = Check(settings.path);
    if (!usable) return usable;
    // ffmpeg writes the hidden file beside the target, handed to it open;
    // it is renamed into place only once the encode has succeeded.
    const platform::Result created = output_.Create(settings.path);
    if (!created) return Failed("cannot write " + platform::Printable(settings.path) + ": " + created.reason);
    // HandedFileName's second argument is the descriptor's position in this list: music 0 and
    // output 1, or output 0 without music. The output's name is therefore built before it is
    // pushed.
    std::vector<int> handed;
    const bool withMusic = settings.musicFd >= 0;
    if (withMusic) {
        settings_.musicName = platform::ChildProcess::HandedFileName(settings.musicFd, 0);
        handed.push_back(settings.musicFd);
    }
    const int outputFd = fileno(output_.stream());
    outputName_ = platform::ChildProcess::HandedFileName(outputFd, static_cast<int>(handed.size()));
    handed.push_back(outputFd);
    // Takes the member copy and not the parameter, because musicName was filled in only there.
    const std::vector<std::string> args = FfmpegArguments(settings_, outputName_, withMusic);
    const platform::Result started = encoder_.Start(platform::FindProgramOnPath("ffmpeg"), args, handed);
    if (!started) {
        output_.Discard();
        return Failed("cannot start ffmpeg: " + started.reason);
    }
    running_ = true;

    // Widening before multiplying keeps large pictures from overflowing int; 1024 x 768 needs
    // 2359296 bytes.
    frameBytes_ = static_cast<size_t>(settings.width) * static_cast<size_t>(settings.height) * 3;
    for (auto& buffer : buffers_) buffer.reset(new uint8_t[frameBytes_]);
    total_ = RecordFrameCount(settings.fromMs, settings.toMs, settings.fps);
    submitted_ = 0;
    // No lock is needed for these resets, as the writer thread does not exist yet.
    fillIndex_ = queued_ = writeIndex_ = 0;
    writeFailed_ = closing_ = false;
    writeEnd_ = platform::ChildProcess::Written::All;
    tty_ = isatty(2) != 0;
    startCounter_ = lastReport_ = platform::CounterNow();
    // No real tenth equals -1, so the first submitted frame always gets its log line.
    reportedDecile_ = -1;
    // Started last, because the loop uses the encoder, the buffers and the queue state at once.
    writer_ = std::thread(&VideoRecorder::WriterLoop, this);
    return platform::Result();
}

platform::Result VideoRecorder::EncoderAlive() {
    // During a stop request an ended encoder is not reported as a failed recording.
    if (!running_ || platform::StopRequested()) return platform::Result();
    bool failed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failed = writeFailed_;
    }
    if (!failed && !encoder_.Ended()) return platform::Result();
    // The encoder is gone (or going, or stalled) before the last frame: the
    // rest of the show is not drawn for nothing. Its reason is read before
    // it is ended here.
    const std::string reason = FailureReason();
    Abort();
    return Failed("recording " + platform::Printable(settings_.path) + " failed: " + reason);
}

// Blocks while every slot is queued. The wait cannot hang on a failed encoder, since WriterLoop
// keeps freeing slots after a failure. The slot stays the caller's until SubmitFrame counts it.
uint8_t* VideoRecorder::FrameBuffer() {
    const int64_t start = platform::CounterNow();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queued_ < kBuffers; });
    // The first free slot follows the queued ones: with 3 buffers, writeIndex_ 2 and queued_ 2
    // give slot 1. The writer raises one and lowers the other together, so the slot stays the same
    // while the caller fills it.
    fillIndex_ = (writeIndex_ + queued_) % kBuffers;
    timing.encoderWaitTicks += platform::CounterNow() - start;
    return buffers_[fillIndex_].get();
}

// Queues the slot FrameBuffer last gave out, so each call needs its own FrameBuffer call before
// it.
void VideoRecorder::SubmitFrame() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++queued_;
        ++submitted_;
    }
    changed_.notify_all();
    ReportProgress(false);
}

void VideoRecorder::WriterLoop() {
    for (;;) {
        int index;
        bool failed;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return queued_ > 0 || closing_; });
            // Tests the queue and not closing_, so frames submitted before the close are still
            // handled.
            if (queued_ == 0) return;
            index = writeIndex_;
            failed = writeFailed_;
        }
        // After a failed write the frames are only drained.
        const platform::ChildProcess::Written written =
            failed ? platform::ChildProcess::Written::Closed
                   : encoder_.Write(buffers_[index].get(), frameBytes_, kStallSeconds * 1000);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only the first failure is recorded; the Closed results of later drained frames would
            // otherwise hide a stall.
            if (written != platform::ChildProcess::Written::All && !failed) {
                writeFailed_ = true;
                writeEnd_ = written;
            }
            writeIndex_ = (writeIndex_ + 1) % kBuffers;
            --queued_;
        }
        changed_.notify_all();
    }
}

double VideoRecorder::ElapsedSeconds() const {
    return static_cast<double>(platform::CounterNow() - startCounter_) / static_cast<double>(platform::CounterFrequency());
}

void VideoRecorder::ReportProgress(bool last) {
    const int64_t now = platform::CounterNow();
    const double elapsed = ElapsedSeconds();
    const double fps = elapsed > 0.0 ? submitted_ / elapsed : 0.0;
    // Assumes the average rate so far holds: 100 of 400 frames in 5 s is 20 fps, which leaves 15
    // s.
    const double left = fps > 0.0 ? (total_ - submitted_) / fps : 0.0;
    if (tty_) {
        // Redraws at most five times a second, except for the last bar, which is always shown.
        if (!last && now - lastReport_ < platform::CounterFrequency() / 5) return;
        lastReport_ = now;
        const int width = 30;
        // The 64-bit product cannot overflow on long recordings; 100 of 400 frames fill 7 of the
        // 30 places.
        const int filled = total_ > 0 ? static_cast<int>(static_cast<int64_t>(width) * submitted_ / total_) : 0;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(width, '.');
        char text[160];
        std::snprintf(text, sizeof text, "recording [%s] %d/%d frames  %.1f fps  %s left ", bar.c_str(), submitted_,
                      total_, fps, FormatClock(left).c_str());
        // Its line stays open until the next bar; a message ends it first.
        platform::ShowProgress(text);
        if (last) platform::EndProgress();
        return;
    }
    // A log file gets a line every tenth of the way.
    const int decile = total_ > 0 ? static_cast<int>(static_cast<int64_t>(10) * submitted_ / total_) : 10;
    if (decile == reportedDecile_ && !last) return;
    reportedDecile_ = decile;
    char text[160];
    std::snprintf(text, sizeof text, "recording: %d/%d frames  %.1f fps  %s left", submitted_, total_, fps,
                  FormatClock(left).c_str());
    platform::ReportStatus(text);
}

// Why the encoder failed: its own last line, or how it ended.
std::string VideoRecorder::FailureReason() {
    platform::ChildProcess::Written writeEnd;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        writeEnd = writeEnd_;
    }
    // A stalled encoder is still running, so this case is answered before the wait for its end
    // below.
    if (writeEnd == platform::ChildProcess::Written::Stalled)
        return "ffmpeg took no frame data for " + std::to_string(kStallSeconds) + " s";
    // An encoder that closed its input is about to end: its end is the reason.
    for (int i = 0; i < 50 && !encoder_.Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop above has given the encoder up to a second (50 waits of 20 ms) to end and leave its
    // last message.
    const std::string lastLine = encoder_.LastMessage();
    if (!lastLine.empty()) return "ffmpeg: " + lastLine;
    if (!encoder_.Ended()) return "ffmpeg stopped taking frames";
    return "ffmpeg ended early (" + encoder_.EndText() + ")";
}

platform::Result VideoRecorder::Finish() {
    if (!active()) return Failed("the recording never started");
    ReportProgress(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so the writer cannot miss it between testing its condition and going
        // to sleep.
        closing_ = true;
    }
    changed_.notify_all();
    // After the join the failure flags can be read without the lock, and no write is under way
    // when the input is closed.
    writer_.join();
    if (writeFailed_ && writeEnd_ == platform::ChildProcess::Written::Stalled) {
        // A stalled encoder would not end with its input: it is ended here.
        const std::string stalled = FailureReason();
        Abort();
        return Failed("recording " + platform::Printable(settings_.path) + " failed: " + stalled);
    }
    // The end of its input tells ffmpeg that no more frames follow; without it, the wait below
    // would not end normally.
    encoder_.CloseInput();
    const int64_t drainStart = platform::CounterNow();
    const bool ended = encoder_.Wait();
    timing.encoderWaitTicks += platform::CounterNow() - drainStart;
    if (!ended) {
        // A stop request came while the encoder was finishing.
        Abort();
        return Failed(platform::Printable(settings_.path) + ": recording stopped by " + platform::StopRequest() +
                      "; nothing was written");
    }
    // The encoder has ended and the writer is joined, so nothing is left to abort, even if the
    // checks below fail.
    running_ = false;

    std::string reason;
    // The checks run from the most telling reason to the least, and the first that applies is
    // reported. Only when none does is the file moved into place.
    if (!encoder_.Succeeded()) {
        const std::string line = encoder_.LastMessage();
        reason = "ffmpeg failed" + (!line.empty() ? ": " + line : " (" + encoder_.EndText() + ")");
    } else if (writeFailed_) {
        reason = "ffmpeg stopped taking frames";
    } else if (const std::string line = encoder_.LastMessage(outputName_); !line.empty()) {
        // It may end well after all, having failed to write its file (a
        // full disk under a Matroska file).
        reason = "ffmpeg: " + line;
    } else if (output_.WrittenSize() == 0) {
        // A clean exit that wrote nothing is no recording.
        reason = "ffmpeg wrote nothing";
    }
    if (reason.empty()) {
        const platform::Result committed = output_.Commit();
        if (!committed) reason = "cannot move the recording into place: " + committed.reason;
    }
    if (!reason.empty()) {
        output_.Discard();
        return Failed("recording " + platform::Printable(settings_.path) + " failed: " + reason);
    }
    const double elapsed = ElapsedSeconds();
    char text[256];
    std::snprintf(text, sizeof text, "recorded %d frames (%.2f s at %d fps) in %s (%.1f fps) to ", submitted_,
                  static_cast<double>(submitted_) / settings_.fps, settings_.fps, FormatClock(elapsed).c_str(),
                  elapsed > 0.0 ? submitted_ / elapsed : 0.0);
    platform::ReportStatus(text + platform::Printable(settings_.path));
    const double frequency = static_cast<double>(platform::CounterFrequency());
    // Turns ticks into a percentage of the whole run: 3 s of waiting in 12 s gives 25.
    auto share = [&](int64_t ticks) { return elapsed > 0.0 ? 100.0 * ticks / frequency / elapsed : 0.0; };
    // The finishing ticks are part of the drawing ticks, so the two shares in brackets add up to
    // the drawing share.
    std::snprintf(text, sizeof text,
                  "time: drawing %.0f%% (our code and GL calls %.0f%%, renderer finishing %.0f%%), read-back %.0f%%, "
                  "waiting for the encoder %.0f%%; the encoder used %.1f s of CPU",
                  share(timing.drawTicks), share(timing.drawTicks - timing.finishTicks), share(timing.finishTicks),
                  share(timing.readbackTicks), share(timing.encoderWaitTicks), encoder_.CpuSeconds());
    platform::ReportStatus(text);
    return platform::Result();
}

void VideoRecorder::Abort() {
    // The kill comes first because the writer may be blocked in Write on a full pipe, and the join
    // below would then wait for it.
    encoder_.Kill();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        // Makes the writer drain what is still queued instead of writing it to a dead encoder.
        writeFailed_ = true;
    }
    changed_.notify_all();
    // Finish may already have joined the thread, and joining twice would throw.
    if (writer_.joinable()) writer_.join();
    // Closed only after the join, so the writer never uses a closed pipe.
    encoder_.CloseInput();
    running_ = false;
    output_.Discard();
}
