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
bool TargetReplaceable(const std::string& path, std::string* why) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return true;
        *why = ErrorText(error);
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) *why = "a folder is there";
    else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) *why = "a link is there, not a regular file";
    else if (attributes & FILE_ATTRIBUTE_DEVICE) *why = "not a regular file";
    else return true;
    return false;
}

}  // namespace

bool CheckOutputFolder(const std::string& folder, std::string* why) {
    if (!IsFolder(folder.c_str(), why)) return false;
    // Folder rights are in its access list, not in its attributes: try it.
    const std::wstring probe = Widen(folder) + L"\\.zelvane-write-test";
    const HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS) return true;
        *why = ErrorText(error);
        return false;
    }
    CloseHandle(handle);
    return true;
}

bool CheckOutputPath(const std::string& path, std::string* why) {
    if (path.empty() || path.back() == '/' || path.back() == '\\') {
        *why = "no file name";
        return false;
    }
    const std::string folder = FolderOf(path);
    if (!CheckOutputFolder(folder, why)) {
        *why = folder + ": " + *why;
        return false;
    }
    // Everything the write will need, tried now: the temporary file is
    // made and removed again.
    ReplacingFile probe;
    return probe.Create(path, why);
}

uint64_t ReplacingFile::WrittenSize() const {
    uint64_t size = 0;
    std::string why;
    return stream_ && OpenFileSize(stream_, &size, &why) ? size : 0;
}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Create(const std::string& target, std::string* why) {
    Discard();
    if (!TargetReplaceable(target, why)) return false;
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
            *why = ErrorText(error);
            target_.clear();
            return false;
        }
        tempPath_ = candidate;
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
        stream_ = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        if (!stream_) {
            *why = std::strerror(errno);
            if (fd >= 0) _close(fd);
            else CloseHandle(handle);
            Discard();
            return false;
        }
        return true;
    }
    *why = "no free temporary name";
    target_.clear();
    return false;
}

bool ReplacingFile::Commit(std::string* why) {
    if (tempPath_.empty()) {
        *why = "nothing was written";
        return false;
    }
    bool ok = true;
    if (stream_) {
        ok = CloseWrittenStream(stream_, why);
        stream_ = nullptr;
    }
    if (ok) ok = TargetReplaceable(target_, why);
    if (ok && !MoveFileExW(Widen(tempPath_).c_str(), Widen(target_).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *why = ErrorText(GetLastError());
        ok = false;
    }
    if (ok) tempPath_.clear();
    Discard();
    return ok;
}

void ReplacingFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!tempPath_.empty()) DeleteFileW(Widen(tempPath_).c_str());
    tempPath_.clear();
    target_.clear();
}

}  // namespace platform
