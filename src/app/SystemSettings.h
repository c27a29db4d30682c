// The record that outlives one game (options, volumes, colours, font face, scene table,
// global, CG-seen and scene flags, read marks, animation switches) and the settings file
// "velmo_system.dat" that holds it whole under the scrambling frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/StatusCode.h"
#include "engine/StreamScrambler.h"

// One volume set: levels 0..100, mute bytes 1 = muted.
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
static_assert(offsetof(VolumeSettings, effectMute) == 9, "volume set layout");
static_assert(offsetof(VolumeSettings, ambientLevel) == 10, "volume set layout");
static_assert(offsetof(VolumeSettings, ambientMute) == 30, "volume set layout");

// A colour entry of the record, stored in this byte order.
struct ArgbColour {
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
static_assert(sizeof(ArgbColour) == 4, "colour entry layout");

enum EffectMode : uint8_t { kEffectModeAll = 0, kEffectModeSimplified = 1, kEffectModeNone = 2 };

constexpr int kSceneCount = 100;
constexpr int kSceneBgNameSize = 20;  // 19 bytes and a NUL
constexpr int kGlobalFlagCount = 800;
constexpr int kCgCount = 600;
constexpr int kReadMarkCount = 50000;
constexpr int kFontFaceSize = 608;

// The record, byte for byte as the settings file holds it (little-endian).
struct SystemData {
    uint8_t reserved0[32];
    uint8_t fullScreen;  // 1 = the 800x600 full-screen mode
    uint8_t effectMode;  // EffectMode
    uint8_t skipUnread;
    uint8_t keepSkipAfterChoice;
    uint8_t keepAutoAfterChoice;
    VolumeSettings volumes;
    VolumeSettings presetVolumes;
    uint8_t musicOff;
    uint8_t reserved1[2];
    int32_t textSpeed;  // ms between two glyphs; 1 = the whole message at once
    int32_t autoSpeed;  // the auto wait is autoSpeed x 40 ms
    ArgbColour colours[5];  // message text, message shadow, log text, log shadow, unused
    uint8_t windowOpacity;
    uint8_t reserved2[3];
    int32_t windowStyle;  // MessageWindowStyle 0..4
    int32_t sceneStart[kSceneCount];
    char sceneBgName[kSceneCount][kSceneBgNameSize];
    uint8_t sceneBgm[kSceneCount];
    int32_t globalFlags[kGlobalFlagCount];
    int32_t cgSeen[kCgCount];
    int32_t sceneUnlocked[kSceneCount];
    uint8_t readMarks[kReadMarkCount];  // bit 0 = that message line was shown
    int32_t g_animeFullEnable;
    int32_t g_animeMepachiEnable;
    int32_t g_animeKutiEnable;
    int32_t reservedAnime;
    char fontFace[kFontFaceSize];
};
static_assert(sizeof(SystemData) == 59300, "settings record size");
static_assert(offsetof(SystemData, fullScreen) == 0x20, "settings record layout");
static_assert(offsetof(SystemData, keepAutoAfterChoice) == 0x24, "settings record layout");
static_assert(offsetof(SystemData, volumes) == 0x25, "settings record layout");
static_assert(offsetof(SystemData, presetVolumes) == 0x57, "settings record layout");
static_assert(offsetof(SystemData, musicOff) == 0x89, "settings record layout");
static_assert(offsetof(SystemData, textSpeed) == 0x8C, "settings record layout");
static_assert(offsetof(SystemData, autoSpeed) == 0x90, "settings record layout");
static_assert(offsetof(SystemData, colours) == 0x94, "settings record layout");
static_assert(offsetof(SystemData, windowOpacity) == 0xA8, "settings record layout");
static_assert(offsetof(SystemData, windowStyle) == 0xAC, "settings record layout");
static_assert(offsetof(SystemData, sceneStart) == 0xB0, "settings record layout");
static_assert(offsetof(SystemData, sceneBgName) == 0x240, "settings record layout");
static_assert(offsetof(SystemData, sceneBgm) == 0xA10, "settings record layout");
static_assert(offsetof(SystemData, globalFlags) == 0xA74, "settings record layout");
static_assert(offsetof(SystemData, cgSeen) == 0x16F4, "settings record layout");
static_assert(offsetof(SystemData, sceneUnlocked) == 0x2054, "settings record layout");
static_assert(offsetof(SystemData, readMarks) == 0x21E4, "settings record layout");
static_assert(offsetof(SystemData, g_animeFullEnable) == 0xE534, "settings record layout");
static_assert(offsetof(SystemData, g_animeMepachiEnable) == 0xE538, "settings record layout");
static_assert(offsetof(SystemData, g_animeKutiEnable) == 0xE53C, "settings record layout");
static_assert(offsetof(SystemData, reservedAnime) == 0xE540, "settings record layout");
static_assert(offsetof(SystemData, fontFace) == 0xE544, "settings record layout");

// The message font of a first start (an installed face that shows the game's text).
constexpr const char* kDefaultFontFace = "ＭＳ ゴシック";

class SystemSettings {
public:
    // The record zeroed, then the defaults and both default volume sets.
    SystemSettings();
    virtual ~SystemSettings() = default;

    // The options of the settings screen's reset; flags, tables and read marks stay.
    void SetDefaults();
    // Both volume sets (ambient entries 0..10).
    void SetDefaultVolumes();
    // The current set only.
    void ResetVolumes();
    // 0..3: a fixed current set with the mutes cleared; 4: the user preset; others: nothing.
    void ApplyVolumePreset(int32_t n);

    // Writes the settings file crash-safe (a temporary file renamed over the old one); the
    // status of the write is returned, the record in memory is never changed. A failed write
    // says so on standard error. After a Load that found the file there but could not read it,
    // nothing is written: the player's file is left as it is.
    StatusCode Save();
    // Reads the settings file over the record: 1 when a frame was read, 0 when the record
    // stayed as it was (no file, unreadable, refused frame). A file shorter than the record
    // overwrites only its leading part; the loaded record is made safe to use (see Sanitize).
    // A file that is there but cannot be read (no permission, an I/O error, a folder in its
    // place) is said once on standard error.
    int Load();
    // True after a Load that could not read a file that is there.
    bool KeepsUnreadableFile() const { return keepUnreadable_; }
    // The same on a file of the caller's choice (tests, tools).
    StatusCode SaveTo(const char* path);
    int LoadFrom(const char* path);
    // The reading step on a framed file already in memory.
    int ReadFrame(MemoryFile* framed);

    // Bounds every field that other parts index with or copy as text: font face and scene
    // picture names NUL-terminated in their fields, levels above 100 become 100, an unknown
    // effect mode or window style falls back to 0.
    void Sanitize();

    // The file's program name: the program folder and "velmo_system.dat".
    static std::string FilePath();

    SystemData data;
    StreamScrambler scrambler;
    // Files written by Save in this run (for the tests and a look in the debugger).
    int32_t saveCount = 0;

private:
    bool keepUnreadable_ = false;
};
