#include "app/SystemSettings.h"

#include <cstring>

SystemSettings::SystemSettings() {
    std::memset(&data, 0, sizeof data);
    SetDefaults();
    SetDefaultVolumes();
}

void SystemSettings::SetDefaults() {
    data.fullScreen = 0;
    data.windowStyle = 0;
}

void SystemSettings::SetDefaultVolumes() {
    VolumeSettings& v = data.volumes;
    v.masterLevel = 100;
    v.musicLevel = 90;
    v.voiceLevel = 100;
    v.voice2Level = 100;
    v.effectLevel = 80;
}
