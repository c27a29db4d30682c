// The fourteen objects that live for the whole run, in construction order.
#include "app/Globals.h"

#include "app/Application.h"
#include "app/InputManager.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "debug/FlagWindow.h"
#include "effects/EffectPlayer.h"
#include "effects/EnvironmentEffect.h"
#include "effects/ScreenOverlay.h"
#include "message/FontFamilyTable.h"
#include "message/MessageWindow.h"
#include "script/DefineFile.h"
#include "script/Script.h"
#include "script/SelectWindow.h"

// Being first, it is ready before the others are constructed and still exists while g_app's
// destructor runs.
FontFamilyTable g_fontFamilies;
// Its destructor calls Release at exit, when the twelve objects defined below are already
// destroyed. Whatever an earlier Release has not freed, screens included, is deleted at that
// point.
Application g_app;
InputManager g_input;
EffectPlayer g_effectPlayer;
SystemSettings g_systemSettings;
UpdateRectList g_updateRects;
SaveSlots g_saveSlots;
Script g_script;
MessageWindow g_messageWindow;
DefineFile g_defineFile;
ScreenOverlay g_screenOverlay;
EnvironmentEffect g_environmentEffect;
SelectWindow g_selectWindow;
FlagWindow g_flagWindow;
