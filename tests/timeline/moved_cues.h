// The cues of the moved build (moved_cues_test.cpp), read by
// src/timeline/cues.h in place of the show's: the model's step and every
// cue after it come 500 ms later, from the hall's turn on 600 ms more and
// from the figures' descent on 200 ms more, so the hall slides in for
// 6600 ms (the show's 6000) and comes closer in 800 ms (the show's 600).
#pragma once

namespace cue {
constexpr float At(float ms) {
    return ms + (ms >= 13000.0f ? 500.0f : 0.0f) + (ms >= 73000.0f ? 600.0f : 0.0f) +
           (ms >= 76300.0f ? 200.0f : 0.0f);
}
}  // namespace cue
