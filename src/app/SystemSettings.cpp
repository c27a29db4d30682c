#include "app/SystemSettings.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/BinaryBuffer.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

namespace {

const char kSettingsFileName[] = "velmo_system.dat";
// A player who starts the game from the desktop never sees standard error.
constexpr const char kUnreadableText[] =
    "設定ファイル「velmo_system.dat」を読み込めませんでした。\r\n\r\n"
    "初期設定で続けます。ファイルは書き換えずに残すため、今回の設定や既読の記録は保存されません。";
constexpr int kAmbientEntries = 11;  // entries 11..19 are never written

// The two default sets differ only in entries 1 and 4: 90 and 80 here, 80 and 95 in the preset.
const uint8_t kCurrentAmbient[kAmbientEntries] = {90, 90, 80, 80, 80, 70, 70, 70, 70, 70, 70};
const uint8_t kPresetAmbient[kAmbientEntries] = {90, 80, 80, 80, 95, 70, 70, 70, 70, 70, 70};

// The fixed sets of presets 0..3; master is always 100.
struct VolumePreset {
    uint8_t music;
    uint8_t voice;
    uint8_t voice2;
    uint8_t effect;
    uint8_t ambient[5];  // entries 0..4
    uint8_t ambientRest;  // entries 5..10
};
// The row number is the preset number. Silence is expressed by level 0, not by a mute: row 1 sets
// the effects and ambient entries 3 to 10 to 0 while their mute bytes are cleared.
const VolumePreset kVolumePresets[4] = {
    {70, 100, 100, 60, {60, 60, 40, 60, 60}, 70},
    {90, 100, 100, 0, {90, 90, 80, 0, 0}, 0},
    {70, 100, 100, 60, {90, 90, 70, 60, 60}, 0},
    {80, 80, 80, 80, {80, 80, 80, 80, 80}, 0},
};

void SetVolumeDefaults(VolumeSettings& v, const uint8_t ambient[kAmbientEntries]) {
    v.masterLevel = 100;
    v.masterMute = 0;
    v.musicLevel = 90;
    v.musicMute = 0;
    v.voiceLevel = 100;
    v.voiceMute = 0;
    v.voice2Level = 100;
    v.voice2Mute = 0;
    v.effectLevel = 80;
    v.effectMute = 0;
    for (int i = 0; i < kAmbientEntries; ++i) {
        v.ambientLevel[i] = ambient[i];
        v.ambientMute[i] = 0;
    }
}

void ClampLevel(uint8_t& level) {
    if (level > 100) level = 100;
}

// The list holds pointers because the fields themselves must change. Unlike the defaults, the
// ambient loop covers all 20 entries, since a loaded file can put any byte in the upper ones.
void ClampLevels(VolumeSettings& v) {
    for (uint8_t* level : {&v.masterLevel, &v.musicLevel, &v.voiceLevel, &v.voice2Level, &v.effectLevel}) {
        ClampLevel(*level);
    }
    for (uint8_t& level : v.ambientLevel) ClampLevel(level);
}

}  // namespace

SystemSettings::SystemSettings() {
    // Flags, scene tables, read marks and reserved bytes get no value from the two calls below, so
    // this is what makes them start at zero.
    std::memset(&data, 0, sizeof data);
    SetDefaults();
    SetDefaultVolumes();
}

void SystemSettings::SetDefaults() {
    data.fullScreen = 0;
    data.effectMode = kEffectModeAll;
    data.skipUnread = 0;
    data.keepSkipAfterChoice = 0;
    data.keepAutoAfterChoice = 0;
    data.musicOff = 0;
    data.textSpeed = 20;
    // 50 x 40 ms gives an auto wait of two seconds.
    data.autoSpeed = 50;
    data.g_animeFullEnable = 1;
    data.g_animeMepachiEnable = 1;
    data.g_animeKutiEnable = 1;
    data.reservedAnime = 1;
    const ArgbColour white = {0xFF, 0xFF, 0xFF, 0xFF};
    const ArgbColour black = {0xFF, 0x00, 0x00, 0x00};
    data.colours[0] = white;
    data.colours[1] = black;
    data.colours[2] = white;
    data.colours[3] = black;
    data.colours[4] = white;
    data.windowOpacity = 100;
    std::memset(data.reserved2, 0, sizeof data.reserved2);
    data.windowStyle = 0;
    // strncpy below stops one byte short of the field, so the last byte stays the NUL written
    // here.
    std::memset(data.fontFace, 0, sizeof data.fontFace);
    std::strncpy(data.fontFace, kDefaultFontFace, sizeof data.fontFace - 1);
}

void SystemSettings::SetDefaultVolumes() {
    SetVolumeDefaults(data.volumes, kCurrentAmbient);
    SetVolumeDefaults(data.presetVolumes, kPresetAmbient);
}

void SystemSettings::ResetVolumes() { SetVolumeDefaults(data.volumes, kCurrentAmbient); }

void SystemSettings::ApplyVolumePreset(int32_t n) {
    VolumeSettings& v = data.volumes;
    if (n >= 0 && n <= 3) {
        const VolumePreset& p = kVolumePresets[n];
        v.masterLevel = 100;
        v.musicLevel = p.music;
        v.voiceLevel = p.voice;
        v.voice2Level = p.voice2;
        v.effectLevel = p.effect;
        v.masterMute = v.musicMute = v.voiceMute = v.voice2Mute = v.effectMute = 0;
        for (int i = 0; i < kAmbientEntries; ++i) {
            // Entries 0 to 4 have their own level and 5 to 10 share one: preset 0 gives entry 2
            // the level 40 and entry 7 the level 70.
            v.ambientLevel[i] = i < 5 ? p.ambient[i] : p.ambientRest;
            v.ambientMute[i] = 0;
        }
    } else if (n == 4) {
        const VolumeSettings& preset = data.presetVolumes;
        // Master to sound effects, levels and mutes: the first ten bytes of the set.
        std::memcpy(&v, &preset, offsetof(VolumeSettings, ambientLevel));
        // Levels and mutes are separate 20-byte arrays, so the 11 entries in use need a copy from
        // each.
        std::memcpy(v.ambientLevel, preset.ambientLevel, kAmbientEntries);
        std::memcpy(v.ambientMute, preset.ambientMute, kAmbientEntries);
    }
}

// The parts are joined without a separator, so programFolder has to end in one. A null folder
// leaves the bare file name, which is relative to the working directory.
std::string SystemSettings::FilePath() {
    const char* folder = g_app.programFolder.CStr();
    return std::string(folder != nullptr ? folder : "") + kSettingsFileName;
}

StatusCode SystemSettings::Save() {
    // The caller gets kStatusOk although nothing was written; only saveCount, which stays put,
    // shows the difference.
    if (keepUnreadable_) return kStatusOk;
    const std::string path = FilePath();
    StatusCode status = SaveTo(path.c_str());
    if (status == kStatusOk) ++saveCount;
    if (status != kStatusOk) {
        std::fprintf(stderr, "velmo: the settings could not be saved to %s (status %d)\n",
                     platform::NativePath(path.c_str()).c_str(), static_cast<int>(status));
    }
    return status;
}

int SystemSettings::Load() {
    keepUnreadable_ = false;
    const std::string path = FilePath();
    BinaryBuffer file;
    StatusCode status = file.LoadFile(path.c_str(), 0);
    if (status == kStatusOk) return ReadFrame(&file);
    // Missing is a first start; empty is as damaged as garbage and gets replaced. Anything
    // else is the player's file that this run cannot see: never overwrite it with defaults.
    const std::string native = platform::NativePath(path.c_str());
    if (status != kStatusNullPointer && access(native.c_str(), F_OK) == 0) {
        keepUnreadable_ = true;
        std::fprintf(stderr, "velmo: %s cannot be read (status %d); playing with the default settings, "
                             "the file is left as it is\n", native.c_str(), static_cast<int>(status));
        platform::MessageBox(g_app.mainWindow, kUnreadableText, g_app.identity.CStr(),
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    return 0;
}

StatusCode SystemSettings::SaveTo(const char* path) {
    BinaryBuffer record;
    record.Allocate(sizeof data);
    if (record.GetData() == nullptr) return kStatusNoMemory;
    record.PutBytes(&data, sizeof data);
    // The framed copy is completed in memory before the path is touched, so a scrambling error
    // leaves the old file alone.
    BinaryBuffer framed;
    StatusCode status = scrambler.ScrambleStream(&record, &framed);
    if (status != kStatusOk) return status;
    return framed.SaveFileReplacing(path, 0);
}

int SystemSettings::LoadFrom(const char* path) {
    BinaryBuffer file;
    if (file.LoadFile(path, 0) != kStatusOk) return 0;
    return ReadFrame(&file);
}

int SystemSettings::ReadFrame(MemoryFile* framed) {
    BinaryBuffer plain;
    if (scrambler.UnscrambleStream(framed, &plain) != kStatusOk) return 0;
    // A frame without data has nothing to copy; the record stays whole.
    if (plain.GetData() == nullptr) return 1;
    plain.Seek(0);
    // Extra bytes in a longer file are ignored. With a 40,000-byte record, the fields from offset
    // 40,000 on, such as the font face, keep their present values.
    uint32_t length = plain.GetLength() < sizeof data ? plain.GetLength() : static_cast<uint32_t>(sizeof data);
    plain.GetBytes(&data, length);
    Sanitize();
    return 1;
}

void SystemSettings::Sanitize() {
    data.fontFace[kFontFaceSize - 1] = 0;
    for (auto& name : data.sceneBgName) name[kSceneBgNameSize - 1] = 0;
    ClampLevels(data.volumes);
    ClampLevels(data.presetVolumes);
    // effectMode is unsigned and needs only an upper bound, while windowStyle is signed and can
    // also be negative.
    if (data.effectMode > kEffectModeNone) data.effectMode = kEffectModeAll;
    if (data.windowStyle < 0 || data.windowStyle > 4) data.windowStyle = 0;
}
