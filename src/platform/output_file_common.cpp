// The part of writing output files that is the same on every system.
#include <cerrno>
#include <cstring>

#include "platform/output_file.h"

namespace platform {

Result CloseWrittenStream(FILE* stream) {
    errno = 0;
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const int flushErrno = errno;
    errno = 0;
    const bool closed = std::fclose(stream) == 0;
    const int closeErrno = errno;
    if (flushed && closed) return Result();
    return Result::Because(std::strerror(flushErrno ? flushErrno : closeErrno ? closeErrno : EIO));
}

}  // namespace platform
