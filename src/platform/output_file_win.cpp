// The Windows side of output_file.h: wide-character paths, the temporary
// file beside the target, MoveFileEx with replace.
#include "platform/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/regular_file.h"
#include "platform/win32_text.h"

namespace platform {

namespace {

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Nothing or a regular file at the path (a link or junction is not
// followed: replacing it would replace the link).
Result TargetReplaceable(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return Result();
        return Result::Because(ErrorText(error));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Result::Because("a folder is there");
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Result::Because("a link is there, not a regular file");
    if (attributes & FILE_ATTRIBUTE_DEVICE) return Result::Because("not a regular file");
    return Result();
}

}  // namespace

Result CheckOutputFolder(const std::string& folder) {
    Result isFolder = IsFolder(folder.c_str());
    if (!isFolder) return isFolder;
    // Folder rights are in its access list, not in its attributes: try it.
    const std::wstring probe = Widen(folder) + L"\\.zelvane-write-test";
    const HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS) return Result();
        return Result::Because(ErrorText(error));
    }
    CloseHandle(handle);
    return Result();
}

Result CheckOutputPath(const std::string& path) {
    if (path.empty() || path.back() == '/' || path.back() == '\\') return Result::Because("no file name");
    const std::string folder = FolderOf(path);
    Result usable = CheckOutputFolder(folder);
    if (!usable) {
        usable.reason = folder + ": " + usable.reason;
        return usable;
    }
    // Everything the write will need, tried now: the temporary file is
    // made and removed again.
    ReplacingFile probe;
    return probe.Create(path);
}

uint64_t ReplacingFile::WrittenSize() const {
    if (!stream_) return 0;
    const Outcome<uint64_t> size = OpenFileSize(stream_);
    return size ? size.value : 0;
}

ReplacingFile::~ReplacingFile() { Discard(); }

Result ReplacingFile::Create(const std::string& target) {
    Discard();
    Result replaceable = TargetReplaceable(target);
    if (!replaceable) return replaceable;
    target_ = target;
    // ".NAME.<process>-<n>", the name cut (between letters) so that the
    // whole fits in 255 characters.
    const std::wstring name = Widen(NameOf(target));
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring suffix = L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
        std::wstring part = name;
        const size_t room = 255 - 1 - suffix.size();
        if (part.size() > room) {
            size_t cut = room;
            if (cut > 0 && part[cut] >= 0xDC00 && part[cut] <= 0xDFFF) --cut;  // not inside a surrogate pair
            part.resize(cut);
        }
        const std::string candidate = FolderOf(target) + "/" + Narrow((L"." + part + suffix).c_str());
        // Held open, without delete sharing, until it is renamed: its name
        // can't be moved or replaced meanwhile; an encoder may open it to
        // write (read and write sharing).
        const HANDLE handle = CreateFileW(Widen(candidate).c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS) continue;
            target_.clear();
            return Result::Because(ErrorText(error));
        }
        tempPath_ = candidate;
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
        stream_ = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        if (!stream_) {
            Result failed = Result::Because(std::strerror(errno));
            if (fd >= 0) _close(fd);
            else CloseHandle(handle);
            Discard();
            return failed;
        }
        return Result();
    }
    target_.clear();
    return Result::Because("no free temporary name");
}

Result ReplacingFile::Commit() {
    if (tempPath_.empty()) return Result::Because("nothing was written");
    Result done;
    if (stream_) {
        done = CloseWrittenStream(stream_);
        stream_ = nullptr;
    }
    if (done) done = TargetReplaceable(target_);
    if (done && !MoveFileExW(Widen(tempPath_).c_str(), Widen(target_).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        done = Result::Because(ErrorText(GetLastError()));
    if (done) tempPath_.clear();
    Discard();
    return done;
}

void ReplacingFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!tempPath_.empty()) DeleteFileW(Widen(tempPath_).c_str());
    tempPath_.clear();
    target_.clear();
}

}  // namespace platform
