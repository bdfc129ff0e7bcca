// A page is never asked to stop from outside: closing its tab ends it.
#include "platform/stop_request.h"

namespace platform {

void WatchStopRequests() {}
std::string StopRequest() { return std::string(); }
bool StopRequested() { return false; }
int StopRequestDescriptor() { return -1; }
intptr_t StopRequestEvent() { return 0; }

}  // namespace platform
