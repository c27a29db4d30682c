// Handing the define file's lip-sync and loop-animation entries to the overlay for the
// pictures on the stage.
#include "app/Globals.h"
#include "effects/ScreenOverlay.h"
#include "engine/String.h"
#include "engine/Surface.h"
#include "script/DefineFile.h"
#include "script/Script.h"

// Goes through all lip groups, since several may carry the speaker's name, and matches their
// members against the pictures on the layers and the background. Without a speaker only the
// DrawKutiAnimes call is made.
void DefineFile::SetupLipSync(const char* speaker) {
    g_screenOverlay.DrawKutiAnimes();
    if (speaker == nullptr || speaker[0] == 0) return;
    const Script& stage = g_script;
    // Counts on across the groups, so each background match gets a slot of its own.
    int32_t backgroundSlot = 0;
    for (int32_t group = 0; group < kLipGroups; ++group) {
        if (CompareTextNoCase(lipGroupNames[group], speaker) != 0) continue;
        const int32_t members = lipMemberCounts[group] < kGroupMembers ? lipMemberCounts[group] : kGroupMembers;
        for (int32_t layer = 0; layer < Script::kLayerCount; ++layer) {
            const char* picture = stage.layers[layer].name;
            if (picture[0] == 0) continue;
            for (int32_t m = 0; m < members; ++m) {
                const char* member = lipMembers[group][m];
                if (CompareTextNoCase(member, picture) != 0) continue;
                const KutiEntry* entry = FindKuti(member);
                if (entry == nullptr) continue;
                g_screenOverlay.AddKutiAnime(layer, entry->name, stage.layerSurfaces[layer], stage.layers[layer].x);
                // One match is enough: a layer gets at most one animation from each group.
                break;
            }
        }
        if (stage.backgroundName[0] == 0) continue;
        // Unlike the layers, the background takes every matching member, so this loop has no
        // break.
        for (int32_t m = 0; m < members; ++m) {
            const char* member = lipMembers[group][m];
            if (CompareTextNoCase(member, stage.backgroundName) != 0 || FindKuti(member) == nullptr) continue;
            g_screenOverlay.AddKutiAnimeInGroup(backgroundSlot++, FindKuti(member)->name, stage.backgroundSurface, 0,
                                                speaker);
        }
    }
}

void DefineFile::SetupFullAnime(const char* backgroundName, Surface* surface) {
    g_screenOverlay.ClearFullAnimes();
    if (backgroundName == nullptr || backgroundName[0] == 0) return;
    for (int32_t group = 0; group < kFullGroups; ++group) {
        if (fullGroupNames[group][0] == 0 || CompareTextNoCase(fullGroupNames[group], backgroundName) != 0) continue;
        const int32_t members = fullMemberCounts[group] < kGroupMembers ? fullMemberCounts[group] : kGroupMembers;
        // The index k follows the groupIndex that ApplyRecord gives the animations of a group in
        // reading order, so the third one is 2. The loop ends at the member count or at the
        // overlay's slots, whichever is smaller.
        for (int32_t k = 0; k < members && k < ScreenOverlay::kLoopSlots; ++k) {
            g_screenOverlay.AddFullAnime(k, fullGroupNames[group], surface, 0);
        }
    }
}
