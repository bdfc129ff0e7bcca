// Writing the files a run saves (shots, frames, recordings). A file is
// written under a hidden temporary name beside its target and renamed into
// place only when it is whole, and only over a regular file or nothing:
// a device, a FIFO, a folder or a link at the target is refused, never
// replaced.
//
// The temporary file is opened once and only ever reached through what was
// opened: on Linux it sits in a private folder of its own beside the target
// (".NAME.XXXXXX/NAME", readable by its owner alone), made and used through
// open folder handles, so another user who may write to the target's folder
// can't swap a link in for it or for its name; an encoder is handed the open
// file. On Windows the file is held open without delete sharing while it is
// written, so its name can't be moved or replaced meanwhile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/result.h"

namespace platform {

// Whether a file may be saved at `path`: nothing or a regular file is there
// and the hidden temporary file can be made beside it (it is made and
// removed again: the folder takes new files, and its name fits the file
// system's limit). A failure with the reason ("not a regular file", "File
// name too long", "DIR: Permission denied", ...).
Result CheckOutputPath(const std::string& path);
// Whether files may be saved into `folder`.
Result CheckOutputFolder(const std::string& folder);

// Flushes and closes a stream that was written; a failure with the
// system's reason when any write, the flush or the close failed.
Result CloseWrittenStream(FILE* stream);

// A hidden temporary file beside the target, renamed over the target by
// Commit. Destroyed without a commit, it removes itself.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file, or a failure with the reason.
    Result Create(const std::string& target);
    // The open temporary file, for writing through stdio, or for handing
    // to another program (platform::ChildProcess) as fileno(stream()).
    FILE* stream() const { return stream_; }
    // How many bytes the file holds now (whoever wrote them).
    uint64_t WrittenSize() const;
    // Closes the stream (a failed close or earlier write error fails), and
    // renames the temporary file over the target; a failure with the
    // reason, and the temporary file is gone.
    Result Commit();
    // Removes the temporary file.
    void Discard();

private:
    std::string target_;
    FILE* stream_ = nullptr;
    // Linux: the target's folder and the private folder, open, and the
    // names in them.
    int folder_ = -1;
    int private_ = -1;
    std::string privateName_;
    std::string name_;
    // Windows: the temporary file's path.
    std::string tempPath_;
};

}  // namespace platform
