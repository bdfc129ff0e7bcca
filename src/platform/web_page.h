// The web page around the show (the web build only). What the page tells
// the program: how far the content's download has come, and whether the
// viewer has clicked to start (browsers play sound only after a click) or
// asked to play again. What the program tells the page: its phase (the
// page shows "click to start" and "play again" by it), the title, and the
// show's state, which the page's tests read.
#pragma once

namespace platform::web {

struct Download {
    double fraction = 0.0;  // of the bytes to fetch, 0 to 1
    bool done = false;      // every file is in (or known to be missing)
};
Download DownloadState();

enum class Phase { Loading, WaitingForClick, Playing, Ended, Held };
// Loading: the loading screen; WaitingForClick: the content is in and the
// page asks for the click; Playing; Ended: the show reached its end or was
// stopped, its last picture stays and the page offers to play again; Held:
// a shot's frame stays on the canvas for good.
void SetPhase(Phase phase);

// The viewer's click to start, and "play again", each taken once.
bool TakeStartClick();
bool TakePlayAgain();

void SetTitle(const char* title);

// The state the page publishes for its tests, once a frame.
struct ShowState {
    float showTime = 0.0f;
    bool overlayVisible = false;
    bool paused = false;
    float driftMs = 0.0f;
    float fps = 0.0f;
    int frames = 0;
    double stepMs = 0.0;  // the last frame's time in the show's frame callback
};
void Publish(const ShowState& state);

}  // namespace platform::web
