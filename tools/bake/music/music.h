// The show's music track, "muzikler/funk_me.mp3": a funk piece at 120 beats
// a minute synthesised from the score in score.cpp, mixed, brought to about
// -14 LUFS under a -1 dBTP ceiling and encoded as 192 kbit/s stereo MP3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "timeline/cues.h"

namespace bake {
namespace music {

constexpr int kTrackMs = static_cast<int>(cue::kTimelineLength) + 2000;  // past the timeline's end
constexpr double kFadeFromMs = cue::kLastHit + 400.0;  // the last hit's tail fades from here
constexpr double kSilentFromMs = cue::kShowEnd - 200.0;  // silent from here to the end of the track
constexpr int kTrackFrames = kTrackMs / 10 * 441;  // samples per channel at 44.1 kHz
constexpr float kTargetLufs = -14.0f;

enum class Inst {
    Kick, Snare, Clap, HatClosed, HatOpen, Shaker, Tom, Crash, Rim,
    Bass, EPiano, Clav, Brass, Lead, Pad, Riser, Boom, Sweep,
};

// One note or hit of the score.
struct Note {
    Inst inst;
    double ms;          // start time on the show's timeline
    float lenMs;        // how long the key is held (drums ignore it)
    float pitch;        // MIDI note number (drums: a tuning offset in semitones)
    float vel;          // 0..1
    float pan = 0.0f;   // -1 left .. 1 right
    float tone = 0.0f;  // per instrument: a low-pass cutoff in Hz (0: open), a bend, a playing style
    uint32_t seed = 0;  // noise seed
};

std::vector<Note> BuildScore();

// Renders one note, mono, into out (resized to the note's sounding length).
void RenderNote(const Note& note, std::vector<float>& out);

struct StereoTrack {
    std::vector<float> left, right;
};

// The whole mastered track, kTrackFrames samples per channel in -1..1.
StereoTrack RenderTrack();

// EBU R128 / BS.1770 integrated loudness of a stereo signal at 44.1 kHz.
double IntegratedLoudness(const std::vector<float>& left, const std::vector<float>& right);

// 192 kbit/s joint-stereo MP3 with a LAME info tag (so decoders that honour
// it give back exactly the encoded samples: the pictures stay in sync).
bool EncodeMp3(const StereoTrack& track, std::vector<uint8_t>* mp3, std::string* error);

}  // namespace music
}  // namespace bake
