// The process: start-up, the message loop, shut-down, the main window's procedure and the
// display mode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"

// The whole run; returns the exit status: 1 when a compile-only mode's compile failed or a play
// start found no playable compiled files, else 0.
int WinMain(const char* commandLine);

// The run in its three phases, for the end-to-end driver. ProgramStart returns 1 when the
// loop is to run, 0 when the program has already ended (second instance, compile-only mode…).
int ProgramStart(const char* commandLine);
// One turn of the message loop; false once the loop has ended (screen index 12).
bool ProgramLoopOnce();
void ProgramShutdown();

intptr_t MainWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The decimal number at the start of the command line (blanks, a sign, digits); 0 without digits.
int ParseLaunchMode(const char* commandLine);

// The desktop's display mode, remembered at start.
struct DisplayModeRecord {
    int32_t width;
    int32_t height;
    int32_t bitsPerPel;
    int32_t frequency;
    uint32_t fields;
};
extern DisplayModeRecord g_desktopMode;
extern int32_t g_fullScreenActive;
// The status WinMain returns, set by ProgramStart.
extern int g_exitStatus;

void SaveDesktopMode();
int EnterFullScreen(int32_t width, int32_t height);
void RestoreDisplayMode();

// The F and W keys of the screens: F to full screen, W back to the window, remembered in the
// settings. Returns 1 when `code` was one of them.
int HandleDisplayKey(int32_t code);

// Test hook: when set, the program entry appends the name of each start-up and shut-down step.
extern std::vector<std::string>* g_entryTrace;
