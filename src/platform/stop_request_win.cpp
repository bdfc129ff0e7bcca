#include "platform/stop_request.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<DWORD> gEvent{static_cast<DWORD>(-1)};  // the control event that came, or -1
HANDLE gWake = nullptr;  // set at a request

BOOL WINAPI Noted(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT: {
            DWORD none = static_cast<DWORD>(-1);
            gEvent.compare_exchange_strong(none, event);
            if (gWake) SetEvent(gWake);
            // The console ends the process once this returns from a close:
            // give the run a moment to clean up first.
            if (event == CTRL_CLOSE_EVENT) Sleep(3000);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

void WatchStopRequests() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    gWake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(Noted, TRUE);
}

std::string StopRequest() {
    switch (gEvent.load()) {
        case static_cast<DWORD>(-1): return std::string();
        case CTRL_C_EVENT: return "Ctrl+C";
        case CTRL_BREAK_EVENT: return "Ctrl+Break";
        default: return "the console closing";
    }
}

bool StopRequested() { return gEvent.load() != static_cast<DWORD>(-1); }

int StopRequestDescriptor() { return -1; }

intptr_t StopRequestEvent() { return reinterpret_cast<intptr_t>(gWake); }

}  // namespace platform
