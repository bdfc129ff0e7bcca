// A fake audio layer: a channel whose position the test sets, recording the
// calls the music clock makes.
#pragma once

#include <string>
#include <vector>

#include "platform/audio_system.h"
#include "platform/message_box.h"

// Stands in for the audio library so a test can drive the music clock by hand. FakeAudio hands out
// pointers to its own members, so the test and the player work on the same channel and sounds.
// Time never advances by itself: position changes only when a test or SetPosition writes it.
class FakeChannel : public platform::AudioChannel {
public:
    bool paused = false;
    uint32_t position = 0;
    // A nonzero code does not stop the getter from writing its out value.
    int pausedResult = 0;
    int positionResult = 0;
    // Only the setters log here, so polling the clock each frame adds no entries.
    std::vector<std::string> calls;

    platform::Result GetPaused(bool* out) override {
        *out = paused;
        return platform::AudioCode(pausedResult);
    }
    platform::Result GetPosition(uint32_t* ms) override {
        *ms = position;
        return platform::AudioCode(positionResult);
    }
    platform::Result SetPosition(uint32_t ms) override {
        calls.push_back("setPosition " + std::to_string(ms));
        position = ms;
        return platform::AudioCode(0);
    }
    platform::Result SetPaused(bool p) override {
        calls.push_back(p ? "setPaused true" : "setPaused false");
        paused = p;
        return platform::AudioCode(0);
    }
    uint32_t loopStart = 0, loopEnd = 0;
    // The region is only recorded; a test must move position itself to play a loop going round.
    platform::Result SetLoopRegion(uint32_t startMs, uint32_t endMs) override {
        calls.push_back("setLoop " + std::to_string(startMs) + " " + std::to_string(endMs));
        loopStart = startMs;
        loopEnd = endMs;
        return platform::AudioCode(0);
    }
};

class FakeSound : public platform::AudioSound {
public:
    bool loop = false;
    uint32_t lengthMs = 152000;
    platform::Result SetLoop(bool l) override {
        loop = l;
        return platform::AudioCode(0);
    }
    platform::Result GetLength(uint32_t* ms) override {
        *ms = lengthMs;
        return platform::AudioCode(0);
    }
};

class FakeAudio : public platform::AudioSystem {
public:
    FakeChannel channel;
    FakeSound sound;
    int initResult = 0;
    int streamResult = 0;
    int updates = 0;
    std::string path;

    platform::Result Init(int) override { return platform::AudioCode(initResult); }
    platform::Result CreateStream(const char* p, platform::AudioSound** out) override {
        // Kept before the result is chosen, so a failed open still shows its path.
        path = p;
        *out = streamResult == 0 ? &sound : nullptr;
        return platform::AudioCode(streamResult);
    }
    // Silence in place of the track: a sound of that length.
    FakeSound silence;
    // Uses its own object, leaving sound.lengthMs untouched; a second call changes the length of
    // the same object.
    platform::Result CreateSilence(uint32_t lengthMs, platform::AudioSound** out) override {
        silence.lengthMs = lengthMs;
        *out = &silence;
        return platform::AudioCode(0);
    }
    platform::Result PlaySound(platform::AudioSound* s, bool paused, platform::AudioChannel** out) override {
        // A nonzero streamResult makes CreateStream give null, which ends here as the invalid
        // handle error.
        if (!s) {
            *out = nullptr;
            return platform::AudioCode(platform::kAudioErrInvalidHandle);
        }
        // Set directly, so starting playback leaves calls empty and position as it was.
        channel.paused = paused;
        *out = &channel;
        return platform::AudioCode(0);
    }
    platform::Result Update() override {
        ++updates;
        return platform::AudioCode(0);
    }
};

// Says what the player had to tell, as the shell does.
inline void Say(const std::vector<platform::Result>& said) {
    // Reports in list order, so the sink receives them as the player returned them.
    for (const platform::Result& told : said) platform::Report(told);
}
