// The program's singletons. They are defined together in Globals.cpp, in this order, so that
// they are constructed in it and destroyed in the reverse one.
#pragma once

struct FontFamilyTable;
class Application;
class InputManager;
class EffectPlayer;
class SystemSettings;
class UpdateRectList;
class SaveSlots;
class Script;
class MessageWindow;
class DefineFile;
class ScreenOverlay;
class EnvironmentEffect;
class SelectWindow;
class FlagWindow;

extern FontFamilyTable g_fontFamilies;
extern Application g_app;
extern InputManager g_input;
extern EffectPlayer g_effectPlayer;
extern SystemSettings g_systemSettings;
extern UpdateRectList g_updateRects;
extern SaveSlots g_saveSlots;
extern Script g_script;
extern MessageWindow g_messageWindow;
extern DefineFile g_defineFile;
extern ScreenOverlay g_screenOverlay;
extern EnvironmentEffect g_environmentEffect;
extern SelectWindow g_selectWindow;
extern FlagWindow g_flagWindow;
