#include "platform/audio_system.h"

#include <SDL.h>
#include <mpg123.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/regular_file.h"

namespace platform {

namespace {

const char* const kResultTexts[] = {
    "No errors.",                                         // 0
    "The audio system has not been initialised.",         // 1
    "The audio system is already initialised.",           // 2
    "An invalid argument was passed.",                    // 3
    "The sound file could not be found.",                 // 4
    "The sound file could not be read.",                  // 5
    "The sound file is not an MPEG audio stream.",        // 6
    "The MPEG audio decoder failed.",                     // 7
    "Seeking in the stream failed.",                      // 8
    "The audio output could not be opened.",              // 9
    "Out of memory.",                                     // 10
    "Unused result code 11.",                             // 11
    "Unused result code 12.",                             // 12
    "Unused result code 13.",                             // 13
    "Unused result code 14.",                             // 14
    "Unused result code 15.",                             // 15
    "Unused result code 16.",                             // 16
    "Unused result code 17.",                             // 17
    "Unused result code 18.",                             // 18
    "Unused result code 19.",                             // 19
    "Unused result code 20.",                             // 20
    "Unused result code 21.",                             // 21
    "Unused result code 22.",                             // 22
    "Unused result code 23.",                             // 23
    "Unused result code 24.",                             // 24
    "Unused result code 25.",                             // 25
    "Unused result code 26.",                             // 26
    "Unused result code 27.",                             // 27
    "Unused result code 28.",                             // 28
    "Unused result code 29.",                             // 29
    "Unused result code 30.",                             // 30
    "Unused result code 31.",                             // 31
    "An invalid object handle was used. ",                // 32
};
constexpr int kResultCount = static_cast<int>(sizeof kResultTexts / sizeof kResultTexts[0]);

// ---------------------------------------------------------------------------
// The decoder: one MP3 file, 16-bit samples at the file's own rate and
// channel count, exact sample positions (full frame index, gapless).

class Mp3Decoder {
public:
    ~Mp3Decoder() {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
        if (fd_ >= 0) close(fd_);
    }

    // Silence of `ms` milliseconds: one sample per millisecond, nothing to
    // decode.
    void OpenSilence(uint32_t ms) {
        rate_ = 1000;
        channels_ = 1;
        length_ = ms;
    }
    bool silent() const { return handle_ == nullptr; }
    std::string openFailure;  // the system's reason when the file did not open

    int Open(const char* path) {
        if (!path) return kAudioErrBadArgument;
        const Outcome<int> opened = OpenRegularFileDescriptor(path);
        if (!opened) {
            openFailure = opened.result.reason;
            return errno == ENOENT ? kAudioErrFileNotFound : kAudioErrFileRead;
        }
        fd_ = opened.value;

        static const bool initialised = mpg123_init() == MPG123_OK;
        if (!initialised) return kAudioErrDecoder;
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        if (!handle_) return kAudioErrDecoder;
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
        mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_FUZZY, 0.0);
        // After a seek, decode enough frames ahead to refill the layer-3 bit
        // reservoir (it reaches back up to 511 bytes: at low rates that is
        // twenty or more small VBR frames), so the first sample out is the
        // one a straight decode gives.
        mpg123_param(handle_, MPG123_PREFRAMES, 32, 0.0);
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i) {
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
        if (mpg123_open_fd(handle_, fd_) != MPG123_OK) return kAudioErrFileRead;
        int encoding = 0;
        if (mpg123_getformat(handle_, &rate_, &channels_, &encoding) != MPG123_OK || rate_ <= 0 ||
            channels_ < 1 || channels_ > 2) {
            return kAudioErrFormat;
        }
        // Keep that one format for the whole stream.
        mpg123_format_none(handle_);
        mpg123_format(handle_, rate_, channels_, encoding);
        // A full frame index: exact length and sample-exact seeks (reads the
        // frame headers only; the file is still streamed when played).
        if (mpg123_scan(handle_) != MPG123_OK) return kAudioErrFormat;
        const off_t length = mpg123_length(handle_);
        if (length <= 0) return kAudioErrFormat;
        length_ = static_cast<int64_t>(length);
        return kAudioOk;
    }

    long rate() const { return rate_; }
    int channels() const { return channels_; }
    int64_t length() const { return length_; }

    int64_t next() const { return next_; }

    bool Seek(int64_t sample) {
        next_ = std::clamp<int64_t>(sample, 0, length_);
        return !handle_ || mpg123_seek(handle_, static_cast<off_t>(next_), SEEK_SET) >= 0;
    }

    // Decodes frames into out (interleaved), looping at the end when asked;
    // past the end of an unlooped stream, or on a decoder error, silence.
    // With wrapAt >= 0 (an A-B loop, wrapTo < wrapAt), the sample wrapAt is
    // never decoded: wrapTo follows the sample before it.
    void Read(int16_t* out, int frames, bool loop, int64_t wrapAt = -1, int64_t wrapTo = 0) {
        const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
        uint8_t* dst = reinterpret_cast<uint8_t*>(out);
        size_t want = frameBytes * static_cast<size_t>(frames);
        int restarts = 0;
        while (want > 0 && handle_) {
            if (wrapAt >= 0 && next_ >= wrapAt) {
                if (!Seek(wrapTo) || next_ >= wrapAt) break;
                continue;
            }
            size_t chunk = want;
            if (wrapAt >= 0) chunk = std::min(chunk, frameBytes * static_cast<size_t>(wrapAt - next_));
            size_t done = 0;
            const int result = mpg123_read(handle_, dst, chunk, &done);
            dst += done;
            want -= done;
            next_ += static_cast<int64_t>(done / frameBytes);
            if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
                if (done == 0 && result == MPG123_OK && ++restarts > 4) break;
                continue;
            }
            if (result == MPG123_DONE && loop && restarts++ < 4) {
                Seek(0);
                continue;
            }
            break;
        }
        if (want > 0) std::memset(dst, 0, want);
    }

private:
    mpg123_handle* handle_ = nullptr;
    int fd_ = -1;
    long rate_ = 0;
    int channels_ = 0;
    int64_t length_ = 0;
    int64_t next_ = 0;
};

class Mp3Sound : public AudioSound {
public:
    Result SetLoop(bool loop) override {
        loop_ = loop;
        return AudioCode(kAudioOk);
    }
    Result GetLength(uint32_t* ms) override {
        if (!ms) return AudioCode(kAudioErrBadArgument);
        *ms = static_cast<uint32_t>(decoder.length() * 1000 / decoder.rate());
        return AudioCode(kAudioOk);
    }
    Mp3Decoder decoder;
    bool loop_ = false;
};

// ---------------------------------------------------------------------------
// The channel: playback state of one sound on one output.
//
// Positions are kept in samples of the track. An "epoch" starts at every
// play, seek and resume: it has a base position and counts what the output
// has consumed since, so positions never drift and seeks land exactly.

// No sound card: the show keeps time all the same, and says so.
Result SilentOutput() {
    Result said;
    said.what = std::string("no audio device (") + SDL_GetError() + "); the music plays silently";
    return said;
}

class OutputChannel : public AudioChannel {
public:
    OutputChannel(Mp3Sound* sound, const AudioConfig& config) : sound_(sound), config_(config) {}
    ~OutputChannel() override {
        if (device_) SDL_CloseAudioDevice(device_);
    }

    // Opens the output; a device that cannot be opened gives a silent
    // output that still advances in real time (the result says so).
    Result Start(bool paused) {
        kind_ = config_.output;
        // Silence needs no sound card: it only keeps the time.
        if (kind_ == AudioOutputKind::Device && sound_->decoder.silent()) kind_ = AudioOutputKind::Silent;
        Result opened;
        if (kind_ == AudioOutputKind::Device) {
            opened = OpenDevice();
            if (!opened.clean()) kind_ = AudioOutputKind::Silent;
        }
        paused_ = paused;
        BeginEpoch(0);
        if (device_) SDL_PauseAudioDevice(device_, 0);
        return opened;
    }

    Result GetPaused(bool* paused) override {
        if (!paused) return AudioCode(kAudioErrBadArgument);
        Lock lock(device_);
        *paused = paused_;
        return AudioCode(kAudioOk);
    }

    Result GetPosition(uint32_t* ms) override {
        if (!ms) return AudioCode(kAudioErrBadArgument);
        Lock lock(device_);
        *ms = PositionMsLocked();
        return AudioCode(kAudioOk);
    }

    Result SetPosition(uint32_t ms) override {
        Lock lock(device_);
        BeginEpochMs(ms);
        return AudioCode(kAudioOk);
    }

    Result SetPaused(bool paused) override {
        Lock lock(device_);
        if (paused == paused_) return AudioCode(kAudioOk);
        if (paused) {
            // Freeze where the listener is; what the device already holds is
            // decoded again from there on resume.
            if (kind_ == AudioOutputKind::FixedStep) {
                frozenMs_ = PositionMsLocked();
            } else {
                frozenSample_ = CurrentSampleLocked();
                frozenMs_ = static_cast<uint32_t>(frozenSample_ * 1000 / sound_->decoder.rate());
            }
            paused_ = true;
        } else {
            paused_ = false;
            if (kind_ == AudioOutputKind::FixedStep) {
                BeginEpochMs(frozenMs_);
            } else {
                BeginEpoch(frozenSample_);
            }
        }
        return AudioCode(kAudioOk);
    }

    Result SetLoopRegion(uint32_t startMs, uint32_t endMs) override {
        Lock lock(device_);
        // Playing on from where it stands under the loop as it was: the
        // position does not move, only what comes after it.
        if (!paused_) RebaseLocked();
        endMs = std::min(endMs, LengthMs());
        region_ = endMs > startMs;
        const int64_t rate = sound_->decoder.rate();
        regionStartMs_ = startMs;
        regionEndMs_ = endMs;
        regionStart_ = (static_cast<int64_t>(startMs) * rate + 999) / 1000;
        regionEnd_ = (static_cast<int64_t>(endMs) * rate + 999) / 1000;
        if (regionStart_ >= regionEnd_) region_ = false;
        Arm();
        return AudioCode(kAudioOk);
    }

    void Update() {
        if (kind_ != AudioOutputKind::FixedStep || paused_) return;
        // The first frame after a start or a seek shows that very moment.
        if (holdNextStep_) {
            holdNextStep_ = false;
            return;
        }
        ++steps_;
    }

private:
    // Locks the audio callback out while the channel's state changes.
    struct Lock {
        explicit Lock(SDL_AudioDeviceID device) : device_(device) {
            if (device_) SDL_LockAudioDevice(device_);
        }
        ~Lock() {
            if (device_) SDL_UnlockAudioDevice(device_);
        }
        SDL_AudioDeviceID device_;
    };

    // The sound card, or the line that says the music plays silently.
    Result OpenDevice() {
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return SilentOutput();
        }
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = static_cast<int>(sound_->decoder.rate());
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(sound_->decoder.channels());
        want.samples = want.freq > 32000 ? 1024 : 512;
        want.callback = &OutputChannel::Callback;
        want.userdata = this;
        SDL_AudioSpec have;
        // SDL converts to whatever the device wants; positions stay in the
        // track's own samples.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            return SilentOutput();
        }
        bufferFrames_ = have.samples;
        return Result();
    }

    static void SDLCALL Callback(void* user, Uint8* stream, int bytes) {
        static_cast<OutputChannel*>(user)->Fill(stream, bytes);
    }

    // Runs on SDL's audio thread with the device lock held.
    void Fill(Uint8* stream, int bytes) {
        const int frameBytes = static_cast<int>(sizeof(int16_t)) * sound_->decoder.channels();
        const int frames = bytes / frameBytes;
        if (paused_) {
            std::memset(stream, 0, static_cast<size_t>(bytes));
            return;
        }
        sound_->decoder.Read(reinterpret_cast<int16_t*>(stream), frames, sound_->loop_, armed_ ? regionEnd_ : -1,
                             regionStart_);
        callbackCounter_ = CounterNow();
        callbackStart_ = consumed_;
        callbackFrames_ = frames;
        consumed_ += frames;
        if (!sound_->loop_ && epochBase_ + consumed_ >= sound_->decoder.length()) {
            consumed_ = sound_->decoder.length() - epochBase_;
        }
    }

    void BeginEpoch(int64_t sample) {
        const int64_t length = sound_->decoder.length();
        epochBase_ = length > 0 ? ((sample % length) + length) % length : 0;
        consumed_ = 0;
        callbackStart_ = 0;
        callbackFrames_ = 0;
        callbackCounter_ = CounterNow();
        lastReported_ = 0;
        epochCounter_ = callbackCounter_;
        steps_ = 0;
        holdNextStep_ = true;
        epochMs_ = static_cast<uint32_t>(epochBase_ * 1000 / sound_->decoder.rate());
        if (kind_ == AudioOutputKind::Device) sound_->decoder.Seek(epochBase_);
        if (paused_) {
            frozenSample_ = epochBase_;
            frozenMs_ = epochMs_;
        }
        Arm();
    }

    // An epoch that begins at or before the loop's end is caught by it.
    void Arm() {
        armed_ = region_ && (kind_ == AudioOutputKind::FixedStep ? epochMs_ <= regionEndMs_ : epochBase_ <= regionEnd_);
    }

    // A new epoch where playback stands, without a seek: the device's
    // queue and the decoder go on undisturbed.
    void RebaseLocked() {
        if (kind_ == AudioOutputKind::FixedStep) {
            epochMs_ = PositionMsLocked();
            steps_ = 0;
        } else if (kind_ == AudioOutputKind::Device) {
            // The decoder's next sample starts the new epoch; what the
            // device still holds plays before it.
            epochBase_ = sound_->decoder.next();
            callbackStart_ -= consumed_;
            consumed_ = 0;
            lastReported_ = 0;
        } else {
            epochBase_ = CurrentSampleLocked();
            epochCounter_ = CounterNow();
            lastReported_ = 0;
        }
    }

    // Where the epoch's linear sample (or ms) count plays in the track:
    // the A-B loop first, then the track's own loop or its end.
    int64_t MapSample(int64_t linear) const {
        if (armed_ && linear >= regionEnd_) linear = regionStart_ + (linear - regionEnd_) % (regionEnd_ - regionStart_);
        const int64_t length = sound_->decoder.length();
        if (sound_->loop_) return length > 0 ? ((linear % length) + length) % length : 0;
        return std::min(linear, length);
    }
    uint64_t MapMs(uint64_t linear) const {
        if (armed_ && linear >= regionEndMs_)
            linear = regionStartMs_ + (linear - regionEndMs_) % (regionEndMs_ - regionStartMs_);
        const uint32_t lengthMs = LengthMs();
        if (!lengthMs) return linear;
        return sound_->loop_ ? linear % lengthMs : std::min<uint64_t>(linear, lengthMs);
    }

    // The first sample at or after ms, so that reading the position back
    // gives ms again.
    void BeginEpochMs(uint32_t ms) {
        const int64_t rate = sound_->decoder.rate();
        BeginEpoch((static_cast<int64_t>(ms) * rate + 999) / 1000);
        if (kind_ == AudioOutputKind::FixedStep) {
            const uint32_t lengthMs = LengthMs();
            epochMs_ = lengthMs ? ms % lengthMs : 0;
            if (paused_) frozenMs_ = epochMs_;
            Arm();
        }
    }

    uint32_t LengthMs() const {
        return static_cast<uint32_t>(sound_->decoder.length() * 1000 / sound_->decoder.rate());
    }

    // Samples played since the epoch began, as the listener hears them.
    int64_t PlayedLocked() {
        const int64_t rate = sound_->decoder.rate();
        const int64_t elapsed = CounterNow() - (kind_ == AudioOutputKind::Device ? callbackCounter_ : epochCounter_);
        const int64_t elapsedSamples =
            elapsed > 0 ? static_cast<int64_t>(static_cast<double>(elapsed) * rate / CounterFrequency()) : 0;
        int64_t played;
        if (kind_ == AudioOutputKind::Device) {
            // The device holds about one buffer ahead of the listener. Between
            // callbacks the position runs on with the counter, but never past
            // what has been handed to the device.
            const int64_t latency = bufferFrames_;
            played = callbackStart_ - latency + elapsedSamples;
            played = std::min(played, callbackStart_ + callbackFrames_ - latency);
        } else {
            played = elapsedSamples;
        }
        played = std::max<int64_t>(played, 0);
        played = std::max(played, lastReported_);  // monotonic within an epoch
        lastReported_ = played;
        return played;
    }

    int64_t CurrentSampleLocked() {
        if (paused_) return frozenSample_;
        return MapSample(epochBase_ + PlayedLocked());
    }

    uint32_t PositionMsLocked() {
        if (paused_) return frozenMs_;
        if (kind_ == AudioOutputKind::FixedStep) {
            const uint64_t fps = static_cast<uint64_t>(std::max(1, config_.fixedFps));
            return static_cast<uint32_t>(MapMs(epochMs_ + static_cast<uint64_t>(steps_) * 1000 / fps));
        }
        return static_cast<uint32_t>(CurrentSampleLocked() * 1000 / sound_->decoder.rate());
    }

    Mp3Sound* sound_;
    AudioConfig config_;
    AudioOutputKind kind_ = AudioOutputKind::Silent;
    SDL_AudioDeviceID device_ = 0;
    int bufferFrames_ = 0;

    bool paused_ = false;
    int64_t frozenSample_ = 0;
    uint32_t frozenMs_ = 0;

    int64_t epochBase_ = 0;       // track sample where the epoch began
    uint32_t epochMs_ = 0;        // the same in ms (fixed-step output)
    int64_t epochCounter_ = 0;    // counter when the epoch began (silent output)
    int64_t consumed_ = 0;        // samples handed to the device in this epoch
    int64_t callbackStart_ = 0;   // consumed_ before the last callback
    int64_t callbackFrames_ = 0;  // samples handed in the last callback
    int64_t callbackCounter_ = 0;
    int64_t lastReported_ = 0;
    int64_t steps_ = 0;  // fixed-step frames since the epoch began
    bool holdNextStep_ = true;

    // The A-B loop, in the track's samples and in ms (the fixed-step clock);
    // armed_ while this epoch began at or before its end.
    bool region_ = false;
    int64_t regionStart_ = 0;
    int64_t regionEnd_ = 0;
    uint32_t regionStartMs_ = 0;
    uint32_t regionEndMs_ = 0;
    bool armed_ = false;
};

class Mp3AudioSystem : public AudioSystem {
public:
    explicit Mp3AudioSystem(const AudioConfig& config) : config_(config) {}

    Result Init(int maxChannels) override {
        if (initialised_) return AudioCode(kAudioErrAlreadyInitialised);
        if (maxChannels < 1) return AudioCode(kAudioErrBadArgument);
        initialised_ = true;
        return AudioCode(kAudioOk);
    }

    Result CreateStream(const char* path, AudioSound** sound) override {
        if (!sound) return AudioCode(kAudioErrBadArgument);
        *sound = nullptr;
        if (!initialised_) return AudioCode(kAudioErrNotInitialised);
        std::unique_ptr<Mp3Sound> created(new Mp3Sound);
        const int result = created->decoder.Open(path);
        if (result != kAudioOk) {
            Result failed = AudioCode(result);
            failed.reason = created->decoder.openFailure;
            return failed;
        }
        channel_.reset();  // the one channel plays the one sound
        sound_ = std::move(created);
        *sound = sound_.get();
        return AudioCode(kAudioOk);
    }

    Result CreateSilence(uint32_t lengthMs, AudioSound** sound) override {
        if (!sound) return AudioCode(kAudioErrBadArgument);
        *sound = nullptr;
        if (!initialised_) return AudioCode(kAudioErrNotInitialised);
        if (lengthMs == 0) return AudioCode(kAudioErrBadArgument);
        std::unique_ptr<Mp3Sound> created(new Mp3Sound);
        created->decoder.OpenSilence(lengthMs);
        channel_.reset();  // the one channel plays the one sound
        sound_ = std::move(created);
        *sound = sound_.get();
        return AudioCode(kAudioOk);
    }

    Result PlaySound(AudioSound* sound, bool paused, AudioChannel** channel) override {
        if (!channel) return AudioCode(kAudioErrBadArgument);
        *channel = nullptr;
        if (!initialised_) return AudioCode(kAudioErrNotInitialised);
        if (!sound || sound != sound_.get()) return AudioCode(kAudioErrInvalidHandle);
        channel_.reset();
        channel_.reset(new OutputChannel(sound_.get(), config_));
        // A channel that plays silently for want of a device still plays:
        // ok, with that said.
        Result started = channel_->Start(paused);
        *channel = channel_.get();
        return started;
    }

    Result Update() override {
        if (!initialised_) return AudioCode(kAudioErrNotInitialised);
        if (channel_) channel_->Update();
        return AudioCode(kAudioOk);
    }

private:
    AudioConfig config_;
    bool initialised_ = false;
    std::unique_ptr<Mp3Sound> sound_;
    std::unique_ptr<OutputChannel> channel_;
};

}  // namespace

const char* AudioResultText(int result) {
    if (result < 0 || result >= kResultCount) return "Unknown error.";
    return kResultTexts[result];
}

Result ProbeStream(const char* path, StreamInfo* info) {
    if (!info) return AudioCode(kAudioErrBadArgument);
    Mp3Decoder decoder;
    const int result = decoder.Open(path);
    if (result != kAudioOk) return AudioCode(result);
    info->rate = decoder.rate();
    info->channels = decoder.channels();
    info->lengthSamples = decoder.length();
    return AudioCode(kAudioOk);
}

Result DecodeAt(const char* path, int64_t firstSample, int frames, int16_t* out, int64_t wrapAt, int64_t wrapTo) {
    if (!out || frames < 0 || (wrapAt >= 0 && (wrapTo < 0 || wrapTo >= wrapAt))) return AudioCode(kAudioErrBadArgument);
    Mp3Decoder decoder;
    const int result = decoder.Open(path);
    if (result != kAudioOk) return AudioCode(result);
    if (!decoder.Seek(firstSample)) return AudioCode(kAudioErrSeek);
    decoder.Read(out, frames, false, wrapAt, wrapTo);
    return AudioCode(kAudioOk);
}

Result CreateAudioSystem(const AudioConfig& config, AudioSystem** system) {
    if (!system) return AudioCode(kAudioErrBadArgument);
    *system = new (std::nothrow) Mp3AudioSystem(config);
    return AudioCode(*system ? kAudioOk : kAudioErrNoMemory);
}

}  // namespace platform
