// The plain data the shell's pieces share: the edit-time record, the show
// state and the overlay's two globals. The entry owns one ShowData and hands
// it by reference to the music player and the overlay.
#pragma once

#include <cstdint>

// Times in milliseconds.
struct EditTime {
    float editTime = 0.0f;        // the seek target; the show time while paused
    float timelineLength = 0.0f;  // 150000 after start-up
    float showClock = 0.0f;       // the show time of the current frame
};

enum ShowState : int32_t {
    Playing = 1,
    Ending = 3,
    Closing = 4,
};

struct ShowData {
    EditTime edit;
    int32_t showState = Playing;
    bool overlayVisible = false;
    float knobX = 0.0f;
};
