// The program's side of the page (web/zelvane.js holds the page's side):
// each call reads or sets a field of the page's `zelvanePage` object.
#include "platform/web_page.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(double, zelvane_download_fraction, (), {
    return Module.zelvanePage ? Module.zelvanePage.downloadFraction() : 1;
});
// Without a page object the download counts as done, matching the fraction of 1 above.
EM_JS(int, zelvane_download_done, (), {
    return Module.zelvanePage ? (Module.zelvanePage.downloadDone() ? 1 : 0) : 1;
});
EM_JS(void, zelvane_set_phase, (int phase), {
    if (Module.zelvanePage) Module.zelvanePage.setPhase(phase);
});
// With no page object each call answers 1, as if the viewer had clicked, so the start is not held
// up.
EM_JS(int, zelvane_take_start_click, (), {
    return Module.zelvanePage ? (Module.zelvanePage.takeStartClick() ? 1 : 0) : 1;
});
// Here a missing page object gives 0, unlike the start click: a 1 would ask for a replay at every
// call.
EM_JS(int, zelvane_take_play_again, (), {
    return Module.zelvanePage ? (Module.zelvanePage.takePlayAgain() ? 1 : 0) : 0;
});
// Needs no zelvanePage, as the title belongs to the document; UTF8ToString makes a JavaScript
// string from the C string's bytes in program memory.
EM_JS(void, zelvane_set_title, (const char* title), {
    document.title = UTF8ToString(title);
});
// The flags cross as int and become JavaScript booleans through the != 0 tests.
EM_JS(void, zelvane_publish, (double showTime, int overlay, int paused, double drift, double fps, int frames,
                              double stepMs), {
    if (Module.zelvanePage) Module.zelvanePage.publish({showTime: showTime, overlayVisible: overlay != 0,
        paused: paused != 0, driftMs: drift, fps: fps, frames: frames, stepMs: stepMs});
});
// clang-format on

namespace platform::web {

Download DownloadState() {
    Download download;
    download.fraction = zelvane_download_fraction();
    download.done = zelvane_download_done() != 0;
    return download;
}

// The page receives the enumerator's position, Loading 0 to Held 4, so reordering Phase changes
// the numbers its script gets.
void SetPhase(Phase phase) { zelvane_set_phase(static_cast<int>(phase)); }

bool TakeStartClick() { return zelvane_take_start_click() != 0; }

bool TakePlayAgain() { return zelvane_take_play_again() != 0; }

void SetTitle(const char* title) { zelvane_set_title(title); }

void Publish(const ShowState& state) {
    zelvane_publish(state.showTime, state.overlayVisible, state.paused, state.driftMs, state.fps, state.frames,
                    state.stepMs);
}

}  // namespace platform::web
