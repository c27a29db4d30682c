#include "platform/Files.h"

#include "platform/Drives.h"
#include "platform/Text.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {

namespace {
std::string g_modulePathForTests;
}

void SetModuleFileNameForTests(const std::string& path) { g_modulePathForTests = path; }

std::string GetModuleFileName() {
    std::vector<char> buffer(4096);
    if (!g_modulePathForTests.empty()) {
        buffer.assign(g_modulePathForTests.begin(), g_modulePathForTests.end());
        buffer.push_back(0);
    } else {
        // readlink writes no terminator, so one byte of the buffer is held back for it.
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (n <= 0) return std::string();
        buffer[static_cast<size_t>(n)] = 0;
    }
    std::string name = Utf8ToCp932(buffer.data());
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

namespace {

bool Exists(const std::string& path) {
    // lstat looks at the entry itself, so a link counts as existing even when its target is
    // missing.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `component` ignoring ASCII case, or empty.
std::string FindIgnoringCase(const std::string& folder, const std::string& component) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::string();
    std::vector<std::string> matches;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) matches.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (matches.empty()) return std::string();
    // readdir gives no fixed order; sorting makes the choice repeatable. With both "CG" and "cg"
    // present, a search for "Cg" gives "CG".
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

}  // namespace

std::string NativePath(const char* name) {
    if (name == nullptr) return std::string();
    // Conversion must come before the separators are replaced: in code page 932 the byte 0x5C can
    // be the second half of a character (0x83 0x5C is one), and replacing it first would break
    // that character.
    std::string text = Cp932ToUtf8(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    // A drive letter names a lettered volume's folder; without that volume nothing can be
    // opened there.
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        std::string root = DriveRoot(text[0]);
        if (root.empty()) return std::string();
        // With the volume at "/mnt/cd", "d:\setup\x" becomes "/mnt/cd//setup/x"; the doubled slash
        // is harmless, as the walk below skips empty components. "d:x" is also taken from the
        // volume's root.
        text = root + "/" + text.substr(2);
    }
    if (Exists(text)) return text;

    std::string result;
    size_t pos = 0;
    if (!text.empty() && text[0] == '/') {
        result = "/";
        pos = 1;
    }
    // Cleared at the first component that has no match. The rest is then appended as written, so a
    // file yet to be created lands in the existing folder: "Save\New.dat" beside a folder "save"
    // gives "save/New.dat".
    bool searching = true;
    while (pos <= text.size()) {
        size_t slash = text.find('/', pos);
        if (slash == std::string::npos) slash = text.size();
        std::string component = text.substr(pos, slash - pos);
        pos = slash + 1;
        if (component.empty()) continue;
        std::string candidate = result + component;
        // An exact spelling wins; the folder is scanned only when that fails.
        if (searching && !Exists(candidate)) {
            std::string folder = result.empty() ? std::string() : result;
            std::string found = FindIgnoringCase(folder, component);
            if (!found.empty()) {
                candidate = result + found;
            } else {
                searching = false;
            }
        }
        result = candidate;
        // A separator follows only where the text had one, so a trailing slash is kept and the
        // last name gets none.
        if (slash < text.size()) result += '/';
    }
    return result;
}

}  // namespace platform

// --- File service ---------------------------------------------------------------------------

#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <new>

namespace platform {

struct OpenFile {
    int descriptor;
};

FileHandle CreateFile(const char* name, unsigned access, FileDisposition disposition) {
    if (name == nullptr || name[0] == 0) return nullptr;
    // Keeps the descriptor from leaking into programs started through exec.
    int flags = O_CLOEXEC;
    if ((access & kFileRead) != 0 && (access & kFileWrite) != 0) {
        flags |= O_RDWR;
    } else if ((access & kFileWrite) != 0) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    switch (disposition) {
        // Truncation happens within open itself, so the old content is gone once the call
        // succeeds; kOpenAlways creates a missing file but keeps existing content.
        case FileDisposition::kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
        case FileDisposition::kOpenAlways: flags |= O_CREAT; break;
        case FileDisposition::kOpenExisting: break;
    }
    std::string path = NativePath(name);
    int descriptor;
    // An empty path, as for a letter without a volume, makes open fail and so gives null. Only an
    // interrupted call is repeated.
    do {
        descriptor = open(path.c_str(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return nullptr;
    // A folder opens read-only on POSIX; as a file it is of no use.
    struct stat st;
    if (fstat(descriptor, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(descriptor);
        return nullptr;
    }
    // If the record cannot be allocated, the descriptor is closed here, since no handle would be
    // left to close it.
    OpenFile* file = new (std::nothrow) OpenFile{descriptor};
    if (file == nullptr) close(descriptor);
    return file;
}

// Reaching the end of the file is a success with `moved` below `length`, so callers must compare
// the two. `moved` must not be null; after an error it still holds the bytes read before it.
bool ReadFile(FileHandle file, void* buffer, uint32_t length, uint32_t* moved) {
    *moved = 0;
    if (file == nullptr || (buffer == nullptr && length > 0)) return false;
    auto* bytes = static_cast<unsigned char*>(buffer);
    // read() may return fewer bytes than asked before the end; go on until the end or an error.
    while (*moved < length) {
        ssize_t n = read(file->descriptor, bytes + *moved, length - *moved);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        *moved += static_cast<uint32_t>(n);
    }
    return true;
}

// Unlike ReadFile, success means that the whole length was written. On failure `moved` tells how
// much went out first.
bool WriteFile(FileHandle file, const void* buffer, uint32_t length, uint32_t* moved) {
    *moved = 0;
    if (file == nullptr || (buffer == nullptr && length > 0)) return false;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (*moved < length) {
        ssize_t n = write(file->descriptor, bytes + *moved, length - *moved);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Counting a write of nothing as failure keeps the loop from spinning without progress.
        if (n == 0) return false;
        *moved += static_cast<uint32_t>(n);
    }
    return true;
}

// From the end, a negative offset steps back: -16 lands 16 bytes before it. `position` may be
// null.
bool SetFilePointer(FileHandle file, int64_t offset, SeekOrigin origin, int64_t* position) {
    if (file == nullptr) return false;
    off_t result = lseek(file->descriptor, static_cast<off_t>(offset),
                         origin == SeekOrigin::kFromStart ? SEEK_SET : SEEK_END);
    if (result < 0) return false;
    if (position != nullptr) *position = static_cast<int64_t>(result);
    return true;
}

// Leaves the file position alone; -1 marks failure, since 0 is a valid size.
int64_t GetFileSize(FileHandle file) {
    if (file == nullptr) return -1;
    struct stat st;
    if (fstat(file->descriptor, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// WriteFile may leave data in the system's cache; fsync waits until it has been passed to the
// storage device.
bool FlushFileBuffers(FileHandle file) { return file != nullptr && fsync(file->descriptor) == 0; }

bool CloseHandle(FileHandle file) {
    if (file == nullptr) return false;
    // After close() fails with EINTR the descriptor is gone on Linux; do not retry.
    bool closed = close(file->descriptor) == 0;
    // The record is freed even when close reports an error, so the handle is invalid after either
    // result.
    delete file;
    return closed;
}

bool DeleteFile(const char* name) {
    if (name == nullptr || name[0] == 0) return false;
    return unlink(NativePath(name).c_str()) == 0;
}

namespace {

// Write-through: makes the directory entries of `path`'s folder durable.
void SyncFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

}  // namespace

bool MoveFileReplace(const char* from, const char* to) {
    if (from == nullptr || to == nullptr || from[0] == 0 || to[0] == 0) return false;
    std::string target = NativePath(to);
    if (rename(NativePath(from).c_str(), target.c_str()) != 0) return false;
    SyncFolderOf(target);
    return true;
}

KeepAsResult KeepFileAs(const char* from, const char* to) {
    if (from == nullptr || to == nullptr || from[0] == 0 || to[0] == 0) return KeepAsResult::kFailed;
    const std::string source = NativePath(from);
    const std::string target = NativePath(to);
    if (source.empty() || target.empty()) return KeepAsResult::kFailed;
    if (link(source.c_str(), target.c_str()) == 0) {
        SyncFolderOf(target);
        return KeepAsResult::kLinked;
    }
    if (errno == EEXIST) return KeepAsResult::kTaken;
    int moved = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: look first (one copy plays at a time).
        if (Exists(target)) return KeepAsResult::kTaken;
        moved = rename(source.c_str(), target.c_str());
    }
    if (moved == 0) {
        SyncFolderOf(target);
        return KeepAsResult::kMoved;
    }
    return errno == EEXIST ? KeepAsResult::kTaken : KeepAsResult::kFailed;
}

}  // namespace platform
