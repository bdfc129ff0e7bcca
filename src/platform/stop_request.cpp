/*
 * Turns SIGINT, SIGTERM and SIGHUP into a stored signal number and a readable pipe. The handler
 * sets both; the query functions only read them, so a caller can poll or wait on the descriptor.
 */
#include "platform/stop_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

std::atomic<int> gSignal{0};
int gWake[2] = {-1, -1};  // a pipe whose read end turns readable at a request

void Noted(int sig) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    int none = 0;
    // The first signal stays: a SIGTERM after SIGINT finds 2 instead of 0 and changes nothing.
    gSignal.compare_exchange_strong(none, sig);
    if (gWake[1] >= 0) {
        const char byte = 1;
        (void)!write(gWake[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

void WatchStopRequests() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    // Non-blocking, so a full pipe cannot hang the handler. If the pipe fails, signals are still
    // noted for polling.
    if (pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
    struct sigaction action = {};
    action.sa_handler = Noted;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call in the main thread returns to look.
    action.sa_flags = 0;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

std::string StopRequest() {
    switch (gSignal.load()) {
        case 0: return std::string();
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(gSignal.load());
    }
}

bool StopRequested() { return gSignal.load() != 0; }

int StopRequestDescriptor() { return gWake[0]; }

intptr_t StopRequestEvent() { return 0; }

}  // namespace platform
