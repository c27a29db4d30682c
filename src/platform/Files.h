// Program location and file names (stands in for GetModuleFileName and the Windows file-name
// rules). The game works with Windows-style names in code page 932; these turn them into paths
// that the POSIX file calls accept.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// The program's own path, as a Windows-style name: code page 932, `\` separators, for example
// "\home\me\game\velmo". Empty when /proc/self/exe cannot be read.
std::string GetModuleFileName();

// Test hook: makes GetModuleFileName report `path` (native, UTF-8) instead, so that a test can
// play from a folder of its own. Empty restores the real path.
void SetModuleFileNameForTests(const std::string& path);

// Turns a name given with `\` or `/` separators (code page 932) into a native UTF-8 path. Each
// component that does not exist by its exact name is looked up in its folder ignoring case
// (data sets made on Windows mix cases); where several match, the first in name order wins.
// Components that match nothing are kept as given, so that a file can still be created there.
// A name that starts with a drive letter and a colon lies on that lettered volume
// (platform/Drives.h); with no such volume the result is empty and nothing opens.
std::string NativePath(const char* name);

// --- File service (stands in for CreateFileA, ReadFile, WriteFile, SetFilePointer,
// GetFileSize, FlushFileBuffers, CloseHandle, DeleteFileA and MoveFileExA). Names are
// Windows-style program names; each call turns them into native paths with NativePath.

// An open file; null stands for INVALID_HANDLE_VALUE.
struct OpenFile;
using FileHandle = OpenFile*;

enum FileAccess : unsigned { kFileRead = 1, kFileWrite = 2 };

enum class FileDisposition {
    kCreateAlways,  // create, or empty an existing file (CREATE_ALWAYS)
    kOpenAlways,    // open, or create when missing (OPEN_ALWAYS)
    kOpenExisting,  // open only an existing file (OPEN_EXISTING)
};

// Opens `name` with `access` (kFileRead, kFileWrite or both). Null on failure or for a null
// or empty name; new files get the user's normal permissions.
FileHandle CreateFile(const char* name, unsigned access, FileDisposition disposition);

// Reads up to `length` bytes at the file position; `*moved` (never null) receives the count,
// which is less than `length` only at the end of the file. False when the system call fails.
bool ReadFile(FileHandle file, void* buffer, uint32_t length, uint32_t* moved);

// Writes `length` bytes at the file position; `*moved` receives the count. False when not
// every byte could be written (a full disk, an error).
bool WriteFile(FileHandle file, const void* buffer, uint32_t length, uint32_t* moved);

// Moves the file position to `offset` from the start (kFromStart) or from the end (kFromEnd);
// a position before the start is refused. The new position goes to `*position` when given.
enum class SeekOrigin { kFromStart, kFromEnd };
bool SetFilePointer(FileHandle file, int64_t offset, SeekOrigin origin, int64_t* position = nullptr);

// The file's size in bytes, or -1 when it cannot be asked.
int64_t GetFileSize(FileHandle file);

// Pushes the written bytes to the disk; returns when they are there.
bool FlushFileBuffers(FileHandle file);

// Closes the file and frees the handle; false when the system reports a failed close (a late
// write error). A null handle is false.
bool CloseHandle(FileHandle file);

// Deletes the named file; false when it does not exist or cannot be removed.
bool DeleteFile(const char* name);

// Renames `from` to `to`, replacing an existing `to` in one step (MoveFileEx with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH): either the old or the new file is
// there at any moment. Both must lie in the same folder tree of one file system.
bool MoveFileReplace(const char* from, const char* to);

// Gives the file (or folder) `from` the name `to` as well, never over an existing `to`: a
// second link to the same file (CreateHardLinkA), so that `from` stays where it is; where the
// file system has no links, or `from` is a folder, `from` is moved to `to` instead (MoveFileA,
// which fails when `to` exists). Made durable like MoveFileReplace.
enum class KeepAsResult {
    kLinked,  // both names hold the file
    kMoved,   // only `to` holds it
    kTaken,   // `to` exists already; nothing changed
    kFailed,  // neither worked; nothing changed
};
KeepAsResult KeepFileAs(const char* from, const char* to);

}  // namespace platform
