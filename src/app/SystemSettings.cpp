#include "app/SystemSettings.h"

#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/MemoryFile.h"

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

void SystemSettings::Save() {
    String path(g_app.programFolder.CStr());
    path.Append("\\velmo_system.dat");
    MemoryFile record;
    record.Allocate(sizeof data);
    if (record.GetData() == nullptr) return;
    std::memcpy(record.GetData(), &data, sizeof data);
    MemoryFile framed;
    if (scrambler.ScrambleStream(&record, &framed) != kStatusOk) return;
    framed.SaveFile(path.CStr(), 0);
}
