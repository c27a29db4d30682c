// The settings record that outlives one game, and the settings file that holds it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/StreamScrambler.h"

struct VolumeSettings {
    uint8_t masterLevel;
    uint8_t masterMute;
    uint8_t musicLevel;
    uint8_t musicMute;
    uint8_t voiceLevel;
    uint8_t voiceMute;
    uint8_t voice2Level;
    uint8_t voice2Mute;
    uint8_t effectLevel;
    uint8_t effectMute;
    uint8_t ambientLevel[20];
    uint8_t ambientMute[20];
};
static_assert(sizeof(VolumeSettings) == 50, "volume set layout");

struct ColourEntry {
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

struct SystemData {
    static constexpr int32_t kSceneCount = 100;
    static constexpr int32_t kSceneBgNameSize = 20;
    static constexpr int32_t kGlobalFlagCount = 800;
    static constexpr int32_t kCgSeenCount = 600;
    static constexpr int32_t kReadMarkCount = 50000;

    uint8_t reserved0[32];
    uint8_t fullScreen;
    uint8_t effectMode;
    uint8_t skipUnread;
    uint8_t keepSkipAfterChoice;
    uint8_t keepAutoAfterChoice;
    VolumeSettings volumes;
    VolumeSettings presetVolumes;
    uint8_t musicOff;
    uint8_t reserved1[2];
    int32_t textSpeed;
    int32_t autoSpeed;
    ColourEntry colours[5];
    uint8_t windowOpacity;
    uint8_t reserved2[3];
    int32_t windowStyle;
    int32_t sceneStart[kSceneCount];
    char sceneBgName[kSceneCount][kSceneBgNameSize];
    uint8_t sceneBgm[kSceneCount];
    int32_t globalFlags[kGlobalFlagCount];
    int32_t cgSeen[kCgSeenCount];
    int32_t sceneUnlocked[kSceneCount];
    uint8_t readMarks[kReadMarkCount];
    int32_t animeFullEnable;
    int32_t animeMepachiEnable;
    int32_t animeKutiEnable;
    int32_t reserved3;
    char fontFace[608];
};
static_assert(sizeof(SystemData) == 59300, "settings record is 59,300 bytes");
static_assert(offsetof(SystemData, fullScreen) == 0x20, "fullScreen");
static_assert(offsetof(SystemData, volumes) == 0x25, "volumes");
static_assert(offsetof(SystemData, presetVolumes) == 0x57, "presetVolumes");
static_assert(offsetof(SystemData, textSpeed) == 0x8C, "textSpeed");
static_assert(offsetof(SystemData, colours) == 0x94, "colours");
static_assert(offsetof(SystemData, windowOpacity) == 0xA8, "windowOpacity");
static_assert(offsetof(SystemData, windowStyle) == 0xAC, "windowStyle");
static_assert(offsetof(SystemData, sceneStart) == 0xB0, "sceneStart");
static_assert(offsetof(SystemData, sceneBgName) == 0x240, "sceneBgName");
static_assert(offsetof(SystemData, sceneBgm) == 0xA10, "sceneBgm");
static_assert(offsetof(SystemData, globalFlags) == 0xA74, "globalFlags");
static_assert(offsetof(SystemData, cgSeen) == 0x16F4, "cgSeen");
static_assert(offsetof(SystemData, sceneUnlocked) == 0x2054, "sceneUnlocked");
static_assert(offsetof(SystemData, readMarks) == 0x21E4, "readMarks");
static_assert(offsetof(SystemData, animeFullEnable) == 0xE534, "animeFullEnable");
static_assert(offsetof(SystemData, fontFace) == 0xE544, "fontFace");

class SystemSettings {
public:
    SystemSettings();
    virtual ~SystemSettings() = default;
    void SetDefaults();
    void SetDefaultVolumes();
    void Load() {}
    // Writes the record whole into the settings file of the program folder; a failed write
    // is not reported and leaves the record as it is.
    void Save();

    SystemData data;
    StreamScrambler scrambler;
};
