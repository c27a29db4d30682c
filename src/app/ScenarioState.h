// The game in progress: resume position, gosub stack, stage, sounds, flags and the save header.
// Stored whole in every slot of the save file, so the layout is fixed to the byte.
#pragma once
#include <cstddef>
#include <cstdint>

// The two-byte year comes first and the four single bytes follow, so there is no gap to pad: 2 + 4
// = 6. With an alignment of two, the struct can sit at 0x0022 inside ScenarioState, which is even
// but not a multiple of four.
struct SaveTime {
    int16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
};
static_assert(sizeof(SaveTime) == 6, "save time is 6 bytes");

// The members are ordered so that no hidden padding arises: every int32_t field starts at a
// multiple of four, and reserved2 to reserved5 take up the bytes a compiler would otherwise
// insert. A new field has to come out of reserved bytes; otherwise it shifts what follows, and
// existing saves would be read at the wrong offsets.
struct ScenarioState {
    static constexpr int32_t kGosubLevels = 10;
    static constexpr int32_t kLayerCount = 20;
    static constexpr int32_t kLocalFlagCount = 800;
    static constexpr int32_t kStringFlagCount = 121;
    static constexpr int32_t kStringFlagSize = 101;  // 100 bytes and a NUL
    static constexpr int32_t kFlagSetLogSize = 800;
    static constexpr int32_t kTitleSize = 141;
    static constexpr int32_t kMemoSize = 101;
    static constexpr int32_t kCommentSize = 602;
    static constexpr int32_t kNameSize = 260;
    static constexpr int32_t kLoopSoundCount = 21;
    static constexpr int32_t kCgLoadNameCount = 20;

    uint8_t reserved0[31];
    uint8_t used;
    uint8_t reserved1[2];
    SaveTime saveTime;
    char saveTitle[kTitleSize];
    char saveMemo[kMemoSize];
    char saveComment[kCommentSize];
    int32_t commandPos;
    int32_t resumePos;
    uint8_t bgmTrack;
    // The byte can hold up to 255, but gosubStack has ten entries, indexes 0 to 9. An eleventh
    // entry would fall on 0x03A8, where trainerPoint and the background name begin.
    uint8_t gosubDepth;
    uint8_t reserved2[2];
    int32_t gosubStack[kGosubLevels];
    uint8_t trainerPoint;
    char bgName[kNameSize];
    uint8_t bgIsFill;
    uint8_t layerKind[kLayerCount];
    // Twenty kind bytes from 0x04AE end at 0x04C2; these two bring layerX to 0x04C4, a multiple of
    // four.
    uint8_t reserved3[2];
    int32_t layerX[kLayerCount];
    int32_t layerY[kLayerCount];
    // The second dimension is the size of one name and matches kLayerCount only by value, so a
    // change to one must not be carried over to the other. The table takes 20 x 20 = 400 bytes.
    char layerName[kLayerCount][20];
    int32_t envEffect;
    char loopSounds[kLoopSoundCount][kNameSize];
    char cgLoadNames[kCgLoadNameCount][kNameSize];
    char cutMovieName[kNameSize];
    int32_t cutMovieRect[4];
    int32_t colorMode;
    uint8_t colorModeRgb[3];
    uint8_t reserved4;
    int32_t localFlags[kLocalFlagCount];
    char stringFlags[kStringFlagCount][kStringFlagSize];
    // The string table is 121 x 101 = 12,221 bytes and ends at 0x6DF5, so three bytes are needed
    // before the int32_t at 0x6DF8.
    uint8_t reserved5[3];
    int32_t animeFull;
    int32_t flagSetLog[kFlagSetLogSize];
    int32_t flagSetLogCount;
};

static_assert(sizeof(ScenarioState) == 31360, "scenario state is 31,360 bytes");
static_assert(offsetof(ScenarioState, used) == 0x001F, "used");
static_assert(offsetof(ScenarioState, saveTime) == 0x0022, "saveTime");
static_assert(offsetof(ScenarioState, saveTitle) == 0x0028, "saveTitle");
static_assert(offsetof(ScenarioState, saveMemo) == 0x00B5, "saveMemo");
static_assert(offsetof(ScenarioState, saveComment) == 0x011A, "saveComment");
static_assert(offsetof(ScenarioState, commandPos) == 0x0374, "commandPos");
static_assert(offsetof(ScenarioState, resumePos) == 0x0378, "resumePos");
static_assert(offsetof(ScenarioState, bgmTrack) == 0x037C, "bgmTrack");
static_assert(offsetof(ScenarioState, gosubDepth) == 0x037D, "gosubDepth");
static_assert(offsetof(ScenarioState, gosubStack) == 0x0380, "gosubStack");
static_assert(offsetof(ScenarioState, trainerPoint) == 0x03A8, "trainerPoint");
static_assert(offsetof(ScenarioState, bgName) == 0x03A9, "bgName");
static_assert(offsetof(ScenarioState, bgIsFill) == 0x04AD, "bgIsFill");
static_assert(offsetof(ScenarioState, layerKind) == 0x04AE, "layerKind");
static_assert(offsetof(ScenarioState, layerX) == 0x04C4, "layerX");
static_assert(offsetof(ScenarioState, layerY) == 0x0514, "layerY");
static_assert(offsetof(ScenarioState, layerName) == 0x0564, "layerName");
static_assert(offsetof(ScenarioState, envEffect) == 0x06F4, "envEffect");
static_assert(offsetof(ScenarioState, loopSounds) == 0x06F8, "loopSounds");
static_assert(offsetof(ScenarioState, cgLoadNames) == 0x1C4C, "cgLoadNames");
static_assert(offsetof(ScenarioState, cutMovieName) == 0x309C, "cutMovieName");
static_assert(offsetof(ScenarioState, cutMovieRect) == 0x31A0, "cutMovieRect");
static_assert(offsetof(ScenarioState, colorMode) == 0x31B0, "colorMode");
static_assert(offsetof(ScenarioState, colorModeRgb) == 0x31B4, "colorModeRgb");
static_assert(offsetof(ScenarioState, localFlags) == 0x31B8, "localFlags");
static_assert(offsetof(ScenarioState, stringFlags) == 0x3E38, "stringFlags");
static_assert(offsetof(ScenarioState, animeFull) == 0x6DF8, "animeFull");
static_assert(offsetof(ScenarioState, flagSetLog) == 0x6DFC, "flagSetLog");
static_assert(offsetof(ScenarioState, flagSetLogCount) == 0x7A7C, "flagSetLogCount");
