// Files, folders and the process's start, by UTF-8 path, the same on both
// systems: POSIX calls on Linux, wide-character Win32 calls on Windows (so a
// folder named with any letters works). Reasons come back as short texts
// for a message line ("No such file or directory", "not a folder").
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/result.h"

namespace platform {

// On Windows: the arguments again as UTF-8, read from the wide command line,
// and, for a program started from a console, stdout and stderr on that
// console (the windowed program has none of its own). Elsewhere nothing.
void PrepareProcess(int* argc, char*** argv);

// A path that does not depend on the current folder ("/x"; on Windows also
// "C:\\x", "C:/x", "\\\\server\\x").
bool IsAbsolutePath(const std::string& path);
// The folder part of a path: "." when it names none, "/" for the root.
std::string FolderOf(const std::string& path);

// The folder the process runs in, or a failure with the reason (a folder
// removed since, or a path longer than the system takes).
Outcome<std::string> CurrentFolder();
Result ChangeFolder(const std::string& folder);

// What tells one version of a file from the next.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified = 0;  // ns
    int64_t changed = 0;   // ns
    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified == other.modified && changed == other.changed;
    }
};
FileStamp StampFile(const std::string& path);

}  // namespace platform
