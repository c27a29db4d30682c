// The settings record that outlives one game, and the settings file that holds it.
// Only the fields the shell reads so far; the full record and the file come with the files layer.
#pragma once
#include <cstdint>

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

struct SystemData {
    uint8_t fullScreen;
    VolumeSettings volumes;
    int32_t windowStyle;
    char fontFace[608];
};

class SystemSettings {
public:
    SystemSettings();
    virtual ~SystemSettings() = default;
    void SetDefaults();
    void SetDefaultVolumes();
    void Load() {}
    void Save() {}

    SystemData data;
};
