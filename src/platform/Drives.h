// Drives and volumes (stands in for GetDriveTypeA, GetVolumeInformationA and
// GetFileAttributesA). A "CD-ROM drive" is a mounted iso9660 or udf file system from
// /proc/self/mounts; such mounts get the drive letters d, e, f... in mount-table order, and
// their labels come from /dev/disk/by-label. A name that starts with such a letter and a
// colon ("d:\setup\cg\x") is resolved by NativePath to the mount point.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum DriveType : unsigned {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

// The type of the drive whose root is `rootPath` ("d:\"): DRIVE_CDROM for a lettered
// optical volume, DRIVE_NO_ROOT_DIR for any other letter or name.
unsigned GetDriveType(const char* rootPath);

// The volume label of the drive (code page 932, at most `size` - 1 bytes and a terminator).
// False when the drive does not exist; a volume without a label gives an empty text.
bool GetVolumeLabel(const char* rootPath, char* label, uint32_t size);

// The native folder of drive `letter` (either case), or empty when there is none.
std::string DriveRoot(char letter);

// True when the named file or folder exists (its attributes can be read).
bool PathExists(const char* name);

// Test hook: a native folder that stands in for a mounted data disc with `label`; it takes
// letter d before any real volume. An empty folder removes it.
void SetDiscForTests(const std::string& folder, const std::string& label);

// Test hook: read the mount table and the label links from these native paths instead of
// /proc/self/mounts and /dev/disk/by-label. Empty texts restore the real ones.
void SetVolumeSourcesForTests(const std::string& mountsFile, const std::string& labelFolder);

}  // namespace platform
