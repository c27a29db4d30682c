/*
 * Maps a drive letter to an optical volume from the mount table. The type, label and root queries
 * share one lookup, which checks the root text, rebuilds the volume list and picks an entry by the
 * letter's distance from d. Nothing is cached, so a letter can name another volume after a mount
 * or unmount. The existence check goes through NativePath instead, which calls back into
 * DriveRoot. The test hooks just store strings that the next lookup reads.
 */
#include "platform/Drives.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {

namespace {

struct Volume {
    std::string root;   // native mount point
    std::string label;  // UTF-8
};

std::string g_discFolder;
std::string g_discLabel;
std::string g_mountsFile;
std::string g_labelFolder;

// /proc/self/mounts writes blanks, tabs, newlines and backslashes as \ooo.
std::string DecodeOctal(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash counts as an escape only with three digits after it; otherwise it is copied
        // as it stands. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// udev names label links with unsafe bytes as \xHH.
std::string DecodeHex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            // stoi cannot throw here, as both characters were tested as hex digits: "\x20" gives
            // 32, a blank.
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return std::string();
    return resolved;
}

std::string LabelOf(const std::string& device, const std::string& labelFolder) {
    std::string target = RealPath(device);
    // Without this exit, a dangling label link, which also resolves to an empty text, would match
    // a device that does not resolve.
    if (target.empty()) return std::string();
    DIR* dir = opendir(labelFolder.c_str());
    if (dir == nullptr) return std::string();
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        // Both sides are compared fully resolved, so a device that the mount table names through a
        // link still matches its label.
        if (RealPath(labelFolder + "/" + entry->d_name) == target) {
            found = DecodeHex(entry->d_name);
            break;
        }
    }
    closedir(dir);
    return found;
}

// The lettered volumes, d first; read afresh on each call so that a disc mounted while the
// program runs is found.
std::vector<Volume> Volumes() {
    std::vector<Volume> volumes;
    if (!g_discFolder.empty()) volumes.push_back({g_discFolder, g_discLabel});
    std::ifstream mounts(g_mountsFile.empty() ? "/proc/self/mounts" : g_mountsFile);
    std::string labelFolder = g_labelFolder.empty() ? "/dev/disk/by-label" : g_labelFolder;
    std::string line;
    while (std::getline(mounts, line) && volumes.size() < 23) {
        std::istringstream fields(line);
        std::string device, root, type;
        if (!(fields >> device >> root >> type)) continue;
        if (type != "iso9660" && type != "udf") continue;
        // Decoding waits until the fields are split: a blank decoded earlier would end the mount
        // point too soon.
        volumes.push_back({DecodeOctal(root), LabelOf(DecodeOctal(device), labelFolder)});
    }
    return volumes;
}

// The volume of a root path "x:\" (or "x:" / "x:/"); false when there is none.
bool VolumeOfRoot(const char* rootPath, Volume* volume) {
    if (rootPath == nullptr || !std::isalpha(static_cast<unsigned char>(rootPath[0])) || rootPath[1] != ':')
        return false;
    if (rootPath[2] != 0 && !((rootPath[2] == '\\' || rootPath[2] == '/') && rootPath[3] == 0)) return false;
    // 'E' gives 'e' - 'd' = 1, the second volume; a, b and c come out negative and are refused.
    int index = std::tolower(static_cast<unsigned char>(rootPath[0])) - 'd';
    if (index < 0) return false;
    std::vector<Volume> volumes = Volumes();
    if (index >= static_cast<int>(volumes.size())) return false;
    *volume = volumes[static_cast<size_t>(index)];
    return true;
}

}  // namespace

unsigned GetDriveType(const char* rootPath) {
    Volume volume;
    return VolumeOfRoot(rootPath, &volume) ? DRIVE_CDROM : DRIVE_NO_ROOT_DIR;
}

bool GetVolumeLabel(const char* rootPath, char* label, uint32_t size) {
    Volume volume;
    if (label == nullptr || size == 0 || !VolumeOfRoot(rootPath, &volume)) return false;
    std::string text = Utf8ToCp932(volume.label.c_str());
    // One byte is kept for the terminator: a 5-byte label with size 4 gives 3 bytes and a NUL.
    // Size 0 was refused above because size - 1 would wrap to a huge value.
    size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(label, text.data(), length);
    label[length] = 0;
    return true;
}

std::string DriveRoot(char letter) {
    char root[3] = {letter, ':', 0};
    Volume volume;
    return VolumeOfRoot(root, &volume) ? volume.root : std::string();
}

bool PathExists(const char* name) {
    if (name == nullptr || name[0] == 0) return false;
    std::string path = NativePath(name);
    struct stat st;
    // The path is empty for a letter without a volume. stat follows links, so a link whose target
    // is missing counts as absent.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

void SetDiscForTests(const std::string& folder, const std::string& label) {
    g_discFolder = folder;
    g_discLabel = label;
}

void SetVolumeSourcesForTests(const std::string& mountsFile, const std::string& labelFolder) {
    g_mountsFile = mountsFile;
    g_labelFolder = labelFolder;
}

}  // namespace platform
