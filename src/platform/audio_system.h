// The audio half of the stand-in platform layer: an MP3 stream decoded with
// libmpg123, played through an SDL2 audio callback, looped, paused, seeked to
// the exact sample and reporting a smooth millisecond position.
//
// Calls return a Result; a failure carries the library's numbered code
// (AudioResult) in `code`, which AudioResultText words. The interface is
// abstract so the music clock can be tested against a fake.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace platform {

enum AudioResult : int {
    kAudioOk = 0,
    kAudioErrNotInitialised = 1,
    kAudioErrAlreadyInitialised = 2,
    kAudioErrBadArgument = 3,
    kAudioErrFileNotFound = 4,
    kAudioErrFileRead = 5,
    kAudioErrFormat = 6,
    kAudioErrDecoder = 7,
    kAudioErrSeek = 8,
    kAudioErrOutput = 9,
    kAudioErrNoMemory = 10,
    kAudioErrInvalidHandle = 32,
};

// "No errors." for 0; "Unknown error." for codes outside the table.
const char* AudioResultText(int result);

// A call's result from its code: ok for kAudioOk, else a failure with the
// code.
inline Result AudioCode(int code) {
    Result result;
    result.ok = code == kAudioOk;
    result.code = code;
    return result;
}

class AudioSound {
public:
    virtual ~AudioSound() = default;
    virtual Result SetLoop(bool loop) = 0;
    // The sound's length in whole milliseconds.
    virtual Result GetLength(uint32_t* ms) = 0;
};

class AudioChannel {
public:
    virtual ~AudioChannel() = default;
    virtual Result GetPaused(bool* paused) = 0;
    virtual Result GetPosition(uint32_t* ms) = 0;  // playback position in ms
    virtual Result SetPosition(uint32_t ms) = 0;   // exact sample; also while paused
    virtual Result SetPaused(bool paused) = 0;
    // An A-B loop inside the track: playback that reaches endMs, having
    // started at or before it, goes on from startMs, sample-exactly and
    // without a gap. Playback that starts past endMs plays on. endMs at or
    // before startMs clears the loop. The position does not move.
    virtual Result SetLoopRegion(uint32_t startMs, uint32_t endMs) = 0;
};

class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual Result Init(int maxChannels) = 0;
    // Streams the file from disk (it is never loaded whole). Only a regular
    // file is opened; when it does not open, the failure's reason is the
    // system's ("No such file or directory", "not a regular file").
    virtual Result CreateStream(const char* path, AudioSound** sound) = 0;
    // Silence lengthMs long, for a show whose track could not be opened: it
    // plays on the same clock a track would (real time, or fixed steps).
    virtual Result CreateSilence(uint32_t lengthMs, AudioSound** sound) = 0;
    // Playback starts at once from position 0 unless paused. Without a
    // sound card it plays silently in real time: ok, saying so.
    virtual Result PlaySound(AudioSound* sound, bool paused, AudioChannel** channel) = 0;
    // Once per frame.
    virtual Result Update() = 0;
};

enum class AudioOutputKind {
    Device,     // the sound card through SDL; a silent real-time output when none opens
    Silent,     // no device: a silent output that advances in real time
    FixedStep,  // a virtual clock that advances exactly 1000 / fps ms per Update
};

struct AudioConfig {
    AudioOutputKind output = AudioOutputKind::Device;
    int fixedFps = 60;
};

Result CreateAudioSystem(const AudioConfig& config, AudioSystem** system);

// What the decoder makes of a file: its rate, channels and exact length.
struct StreamInfo {
    long rate = 0;
    int channels = 0;
    int64_t lengthSamples = 0;  // per channel, encoder delay and padding removed
};
Result ProbeStream(const char* path, StreamInfo* info);

// Decodes `frames` sample frames starting exactly at firstSample (interleaved
// 16-bit), through the same seek the player uses; with wrapAt >= 0, through
// the same A-B loop too: the sample wrapAt is never played, wrapTo follows
// the one before it.
Result DecodeAt(const char* path, int64_t firstSample, int frames, int16_t* out, int64_t wrapAt = -1,
             int64_t wrapTo = 0);

}  // namespace platform
