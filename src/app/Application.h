// The application object: process handles and the main window, the program folder and data
// file names, the display device with the back and work surfaces, the graphics pack, sound
// and movies, and the table of screens with the current one.
#pragma once
#include <cstdint>
#include <string>

#include "app/Screen.h"
#include "engine/DisplayDevice.h"
#include "engine/PackFile.h"
#include "engine/Rect.h"
#include "engine/String.h"
#include "platform/Window.h"
#include "sound/MoviePlayer.h"
#include "sound/SoundManager.h"

class Application {
public:
    static constexpr const char* kIdentity = "Velmoria  Ver.1.00";
    // The data disc's volume label (8 characters).
    static constexpr const char* kDiscLabel = "VELMORIA";

    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    int Init(void* instance, void* previousInstance, const char* commandLine, int showCommand);
    // Frees the command line, the work surfaces, the screens and the display device. Safe to
    // run more than once.
    void Release();
    // 1 and `index` current for 0..12; 0 and nothing changed otherwise. Once 12 (quit) has
    // been set it stays: later switches are refused.
    int SetScreen(int32_t index);
    Screen* GetScreen(int32_t index) const;
    // One pass of the message loop: the current screen's steps and the music service.
    int RunPass();
    void ResetCurrentScreen();
    void ResetCurrentScreenHover();
    int GetCurrentScreenState() const;

    // Display (program entry).
    int SetupDisplay(platform::WindowHandle window, int32_t width, int32_t height);
    void CentreWindow();

    // Data location (set-up of the packs and folders).
    int LocateGraphicsPack();
    int LocateVoicePack();
    // 1 and the full path of a music file in the bgm folder or on the data disc, else 0.
    int LocateBgm(String* path, const char* fileName);
    // The lower-case letter of the CD-ROM drive whose label is the disc label, or 0.
    char FindDiscDrive();
    int IsDriveType(char letter, unsigned type);

    // Pictures by bare name from the cg folder: ".mrp", else ".bmp". 0 (after a message box
    // when no file loads) leaves the surface without pixels.
    int LoadImage(Surface* surface, const char* name);
    // LoadImage without the message box, for pictures the game writes itself (a save picture
    // that is missing or damaged is no broken installation).
    int LoadImageIfPresent(Surface* surface, const char* name);
    // 1 when the picture's ".bmp" or ".mrp" file can be opened.
    int ImageExists(const char* name);

    // Sound front end.
    void StopMusic();
    void SetChannelVolume(int32_t handle, int level);
    void PumpMusic();
    void ServiceMusic();
    void PlayMusic(int32_t track, int32_t looped);
    void PlaySilentTrack();
    void FadeOutMusic(int32_t seconds);
    void PlayVoice(const char* name, int32_t looped);
    void StopVoice();
    void StopSoundEffect();
    void StopLoopEffect();
    void StopAmbientSound(int32_t handle);
    void PlayVoice2(const char* name, int32_t looped);
    void StopVoice2();
    int VoiceAllowed(const char* name);
    int VoiceVolume(const char* name);
    void PlaySoundEffect(const char* name, int32_t looped);
    void PlayAmbientSound(const char* name, int32_t handle);
    void ApplyPendingPitch(int32_t handle, int32_t frequency);
    // Loads the first of the voice, effect or ambient sound's candidate files that exists into
    // the fixed channel of `handle` and starts it at `level`; 1 when one was found.
    int PlayFixedSound(int32_t handle, const char* name, int32_t looped, int level);
    // 1 and the track's path (".eog", else ".wav", from the bgm folder or the disc), else 0.
    int FindTrack(int32_t track, String* path);
    // Releases the old music channel and makes the new one for `path`, at the music level.
    void StartTrackChannel(const String& path);

    // Movies. Files come from the movie folder, else the data disc; the area is x, y, width
    // and height (four values), none plays over the whole window. PollMovie is 1 while a movie
    // plays in any slot; slot −1 names every slot. The rate is in tenths. ReleaseMovie forgets
    // the recorded looping movie too.
    void InitMovies();
    int PlayMovie(const char* file, const int32_t* area, int32_t slot);
    int PlayLoopMovie(const char* file, const int32_t* area, int32_t slot);
    int PollMovie();
    void SetMovieRate(int32_t slot, int32_t tenths);
    void ToggleMoviePause(int32_t slot);
    void StopMovies(int32_t slot);
    void ShutdownMovies();
    void ReleaseMovie(int32_t slot);
    // Before a switch to the settings or save/load screen.
    void FinishMovie();

    // Copies the back surface into work surface 0 (the picture under a dialog or the log).
    void SnapshotScreen();
    // Work surface 0 with the message window recomposed on it and its text shown whole.
    PixelSurface* RedrawMessageWindow();

    // Process.
    void* instance = nullptr;
    void* previousInstance = nullptr;
    platform::WindowHandle mainWindow = nullptr;
    char* commandLine = nullptr;
    int showCommand = 0;

    DisplayDevice* display = nullptr;
    PixelSurface* backSurface = nullptr;
    PackFile graphicsPack;
    PixelSurface* workSurfaces[3] = {nullptr, nullptr, nullptr};

    String identity;
    String programFolder;  // ends in a backslash
    String programFileName;
    String discLabel;
    String voiceFolder;
    String cgFolder;
    int32_t looseImages = 0;
    int32_t g_antiAlias = 0;

    int32_t currentScreen = 0;
    Screen* screens[kScreenTableSize] = {};
    Rect screenRect = {0, 0, 0, 0};
    int32_t bitsPerPixel = 0;

    SoundManager soundManager;
    int32_t voicePackMissing = 0;
    String voicePackPath;  // the sound pack found by LocateVoicePack; empty when none
    int32_t musicHandle = 0;
    int32_t queuedTrack = -1;
    int32_t queuedTrackLoops = 0;
    int32_t silentTrackHandle = 0;
    MoviePlayer moviePlayer;

    char soundPackName[16] = {};
    char graphicsPackName[16] = {};
    char saveFileName[32] = {};

    int32_t sleepUntil = 0;
    uint8_t sleepActive = 0;
    int32_t PendingPitch = -1;

private:
    bool quitRequested_ = false;
    int32_t PlayMovieFrom(const char* file, const int32_t* area, int32_t slot, bool looping);
    int32_t StartMovieAt(const std::string& path, const int32_t* area, int32_t slot, bool looping);
    int32_t moviePauseToggles_ = 0;
};
