/*
 * Thin adapters that read the transition setting, hand picture loading to the application object,
 * and end the program with exit code 0 when memory runs out.
 */
#include "effects/EffectSupport.h"

#include <cstdlib>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "platform/MessageBox.h"

int EffectModeSetting() { return g_systemSettings.data.effectMode; }

int LoadRuleImage(PixelSurface* surface, const char* name) { return g_app.LoadImage(surface, name); }

void FatalNoMemory() {
    platform::MessageBox(nullptr, "メモリ確保に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
    std::exit(0);
}
