// Opening the show's files for reading. Only regular files are opened: a
// FIFO, a device or a folder in a file's place is refused at once, where a
// plain open would wait for a writer or read for ever.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/result.h"

namespace platform {

// A descriptor open for reading, or a failure whose reason says why
// ("No such file or directory", "not a regular file"); errno is then set
// too (EISDIR for a folder, EINVAL for anything else that is not a regular
// file). The descriptor is -1 on a failure.
Outcome<int> OpenRegularFileDescriptor(const char* path);

// Whether path is a folder; a failure with the reason ("No such file or
// directory", "not a folder").
Result IsFolder(const char* path);

// Closes what OpenRegularFileDescriptor opened.
void CloseFileDescriptor(int fd);

// The same as a stdio stream in binary mode (null on a failure).
Outcome<FILE*> OpenRegularFile(const char* path);

// The length of an open file in bytes, 64-bit on every system, or a
// failure with the reason.
Outcome<uint64_t> OpenFileSize(FILE* file);

}  // namespace platform
