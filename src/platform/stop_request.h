// Being asked from outside to stop: SIGINT (Ctrl+C), SIGTERM and SIGHUP (the
// terminal closed) on Linux; Ctrl+C, Ctrl+Break and the console closing on
// Windows. Once watched, such a request no longer ends the process where it
// stands: it is noted, every wait on the encoder wakes up, and the run ends
// at its next frame with its clean-up done.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Starts watching (before the video system starts, so that its own handlers
// stay out of the way). Safe to call more than once.
void WatchStopRequests();
// The request that came ("SIGTERM", "Ctrl+C"), or empty while none came.
std::string StopRequest();
bool StopRequested();

// What a wait watches alongside its own handle to wake at a request: a
// descriptor that turns readable (Linux), or an event that is set
// (Windows, as a HANDLE); -1 / 0 before watching.
int StopRequestDescriptor();
intptr_t StopRequestEvent();

}  // namespace platform
