// A fake audio layer: a channel whose position the test sets, recording the
// calls the music clock makes.
#pragma once

#include <string>
#include <vector>

#include "platform/audio_system.h"

class FakeChannel : public platform::AudioChannel {
public:
    bool paused = false;
    uint32_t position = 0;
    int pausedResult = 0;
    int positionResult = 0;
    std::vector<std::string> calls;

    int GetPaused(bool* out) override {
        *out = paused;
        return pausedResult;
    }
    int GetPosition(uint32_t* ms) override {
        *ms = position;
        return positionResult;
    }
    int SetPosition(uint32_t ms) override {
        calls.push_back("setPosition " + std::to_string(ms));
        position = ms;
        return 0;
    }
    int SetPaused(bool p) override {
        calls.push_back(p ? "setPaused true" : "setPaused false");
        paused = p;
        return 0;
    }
    uint32_t loopStart = 0, loopEnd = 0;
    int SetLoopRegion(uint32_t startMs, uint32_t endMs) override {
        calls.push_back("setLoop " + std::to_string(startMs) + " " + std::to_string(endMs));
        loopStart = startMs;
        loopEnd = endMs;
        return 0;
    }
};

class FakeSound : public platform::AudioSound {
public:
    bool loop = false;
    uint32_t lengthMs = 152000;
    int SetLoop(bool l) override {
        loop = l;
        return 0;
    }
    int GetLength(uint32_t* ms) override {
        *ms = lengthMs;
        return 0;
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

    int Init(int) override { return initResult; }
    int CreateStream(const char* p, platform::AudioSound** out) override {
        path = p;
        *out = streamResult == 0 ? &sound : nullptr;
        return streamResult;
    }
    // Silence in place of the track: a sound of that length.
    FakeSound silence;
    int CreateSilence(uint32_t lengthMs, platform::AudioSound** out) override {
        silence.lengthMs = lengthMs;
        *out = &silence;
        return 0;
    }
    int PlaySound(platform::AudioSound* s, bool paused, platform::AudioChannel** out) override {
        if (!s) {
            *out = nullptr;
            return platform::kAudioErrInvalidHandle;
        }
        channel.paused = paused;
        *out = &channel;
        return 0;
    }
    int Update() override {
        ++updates;
        return 0;
    }
};
