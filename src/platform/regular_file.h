// Opening the show's files for reading. Only regular files are opened: a
// FIFO, a device or a folder in a file's place is refused at once, where a
// plain open would wait for a writer or read for ever.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// A descriptor open for reading, or -1 with the reason in *why
// ("No such file or directory", "not a regular file") and in errno (EISDIR
// for a folder, EINVAL for anything else that is not a regular file).
int OpenRegularFileDescriptor(const char* path, std::string* why);

// Whether path is a folder; false with the reason ("No such file or
// directory", "not a folder").
bool IsFolder(const char* path, std::string* why);

// Closes what OpenRegularFileDescriptor opened.
void CloseFileDescriptor(int fd);

// The same as a stdio stream in binary mode, or null with the reason.
FILE* OpenRegularFile(const char* path, std::string* why);

// The length of an open file in bytes, 64-bit on every system; false with
// the reason.
bool OpenFileSize(FILE* file, uint64_t* size, std::string* why);

}  // namespace platform
