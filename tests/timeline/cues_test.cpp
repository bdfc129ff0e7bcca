// The timeline's sections, in order, each long enough for the whole-show run
// (whole_show_runs_to_the_end, on a virtual clock of WHOLE_SHOW_FPS frames a
// second) to draw at least one frame of it.
#include "timeline/cues.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(Cues, TheWholeShowRunDrawsEverySectionAndTheEnd) {
    const float step = 1000.0f / static_cast<float>(WHOLE_SHOW_FPS);
    const size_t count = std::size(cue::kSections);
    EXPECT_EQ(cue::kSections[0].from, 0.0f);
    for (size_t i = 1; i < count; ++i) {
        SCOPED_TRACE(cue::kSections[i - 1].name);
        EXPECT_GE(cue::kSections[i].from - cue::kSections[i - 1].from, step);
    }
    EXPECT_EQ(cue::kSections[count - 1].from, cue::kShowEnd);
    EXPECT_LT(cue::kShowEnd, cue::kTimelineLength);
}

}  // namespace
