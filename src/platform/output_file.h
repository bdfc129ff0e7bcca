// Writing the files a run saves (shots, frames, recordings). A file is
// written under a hidden temporary name beside its target and renamed into
// place only when it is whole, and only over a regular file or nothing:
// a device, a FIFO, a folder or a link at the target is refused, never
// replaced.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Whether a file may be saved at `path`: nothing or a regular file is there
// and its folder takes new files. False with the reason ("not a regular
// file", "Permission denied", ...).
bool CheckOutputPath(const std::string& path, std::string* why);
// Whether files may be saved into `folder`.
bool CheckOutputFolder(const std::string& folder, std::string* why);

// Flushes and closes a stream that was written; false with the system's
// reason when any write, the flush or the close failed.
bool CloseWrittenStream(FILE* stream, std::string* why);

// A hidden temporary file ".NAME.XXXXXX" beside the target, renamed over
// the target by Commit. Destroyed without a commit, it removes itself.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file; false with the reason.
    bool Create(const std::string& target, std::string* why);
    // The open temporary file, for writing through stdio.
    FILE* stream() const { return stream_; }
    const std::string& tempPath() const { return tempPath_; }
    // Closes the stream and keeps the file, for another program to write
    // it by name.
    void CloseStream();
    // Closes the stream (a failed close or earlier write error fails), and
    // renames the temporary file over the target; false with the reason,
    // and the temporary file is gone.
    bool Commit(std::string* why);
    // Removes the temporary file.
    void Discard();

private:
    std::string target_;
    std::string tempPath_;
    FILE* stream_ = nullptr;
};

}  // namespace platform
