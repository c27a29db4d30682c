// Where the data files are: the graphics and sound packs beside the program or on the data
// disc, the music tracks, and pictures loaded by their bare name.
#include <string>

#include "app/Application.h"
#include "engine/File.h"
#include "engine/PngCodec.h"
#include "platform/Drives.h"
#include "platform/MessageBox.h"

namespace {

// Folders on the data disc; the blank becomes the drive letter.
const char kDiscCgPattern[] = " :\\setup\\cg\\";
const char kDiscVoicePattern[] = " :\\setup\\voice\\";
const char kDiscBgmPattern[] = " :\\setup\\bgm\\";

bool CanOpen(const std::string& name) {
    File file;
    return file.OpenRead(name.c_str()) == kStatusOk;
}

// The pack beside the program, else on the data disc, else empty.
std::string FindPack(Application& app, const char* folder, const char* discPattern, const char* packName) {
    std::string path = std::string(app.programFolder.CStr()) + folder + packName;
    if (CanOpen(path)) return path;
    char letter = app.FindDiscDrive();
    if (letter == 0) return std::string();
    std::string disc = std::string(discPattern) + packName;
    disc[0] = letter;
    return disc;
}

}  // namespace

int Application::LocateGraphicsPack() {
    std::string path = FindPack(*this, "cg\\", kDiscCgPattern, graphicsPackName);
    // Pictures always come from loose files in the program's own cg folder; the pack is
    // opened but no picture is read from it.
    looseImages = 1;
    cgFolder.Assign(programFolder.CStr());
    cgFolder.Append("cg\\");
    graphicsPack.Open(path.c_str());
    return 1;
}

int Application::LocateVoicePack() {
    std::string path = FindPack(*this, "voice\\", kDiscVoicePattern, soundPackName);
    voicePackMissing = path.empty() ? 1 : 0;
    voicePackPath.Assign(path.c_str());
    voiceFolder.Assign(programFolder.CStr());
    voiceFolder.Append("voice\\");
    // Priority level, stereo 44.1 kHz 16-bit, 100 channels, no 3D.
    soundManager.Init(mainWindow, voicePackPath.CStr(), 0, 100, 2, 2, 44100, 16);
    return 1;
}

int Application::LocateBgm(String* path, const char* fileName) {
    if (path == nullptr || fileName == nullptr) return 0;
    std::string local = std::string(programFolder.CStr()) + "bgm\\" + fileName;
    path->Assign(local.c_str());
    if (platform::PathExists(local.c_str())) return 1;
    char letter = FindDiscDrive();
    if (letter == 0) return 0;
    std::string disc = std::string(kDiscBgmPattern) + fileName;
    disc[0] = letter;
    path->Assign(disc.c_str());
    return platform::PathExists(disc.c_str()) ? 1 : 0;
}

char Application::FindDiscDrive() {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (!IsDriveType(letter, platform::DRIVE_CDROM)) continue;
        char root[4] = {letter, ':', '\\', 0};
        char label[260] = {};
        if (!platform::GetVolumeLabel(root, label, sizeof label)) continue;
        if (CompareTextNoCase(label, discLabel.CStr()) == 0) return letter;
    }
    return 0;
}

int Application::IsDriveType(char letter, unsigned type) {
    char root[4] = {letter, ':', '\\', 0};
    return platform::GetDriveType(root) == type ? 1 : 0;
}

int Application::LoadImageIfPresent(Surface* surface, const char* name) {
    if (surface == nullptr || name == nullptr) return 0;
    surface->Release();
    const char* extensions[] = {".mrp", ".bmp"};
    for (const char* extension : extensions) {
        std::string file = std::string(cgFolder.CStr()) + name + extension;
        PngCodec codec;
        if (codec.LoadFile(surface, file.c_str()) == kStatusOk) return 1;
        // A file that decoded part-way leaves no half picture behind.
        surface->Release();
    }
    return 0;
}

int Application::LoadImage(Surface* surface, const char* name) {
    if (surface == nullptr || name == nullptr) return 0;
    if (LoadImageIfPresent(surface, name) == 1) return 1;
    std::string text = std::string("画像ファイル「") + name + "」は存在しません。\r\n\r\n" +
                       "正常にインストールされていない可能性などがあるので、連絡おねがいします。";
    platform::MessageBox(nullptr, text.c_str(), identity.CStr(), platform::MB_ICONEXCLAMATION);
    return 0;
}

int Application::ImageExists(const char* name) {
    if (name == nullptr) return 0;
    // Before the packs are located (the compiler can run first) the cg folder is the program's.
    std::string folder = cgFolder.GetLength() > 0 ? cgFolder.CStr() : std::string(programFolder.CStr()) + "cg\\";
    std::string base = folder + name;
    return CanOpen(base + ".bmp") || CanOpen(base + ".mrp") ? 1 : 0;
}
