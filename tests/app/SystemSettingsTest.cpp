/*
 * Checks the settings record from its defaults through the saved file and back. RecordBytes turns
 * a record into plain bytes, so the tests can hold the layout to fixed offsets and compare whole
 * records at once. FrameOf builds files with any content for LoadFrom, and Unframe opens what
 * SaveTo wrote. A new settings object already holds the defaults, which is why its bytes serve as
 * the expected result wherever a load must change nothing. Files lie in temporary folders; the
 * test of Save and Load also changes the shared program folder and puts it back.
 */
#include "app/SystemSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/Scrambler.h"
#include "platform/Random.h"
#include "support/TempFolder.h"

namespace {

std::unique_ptr<SystemSettings> Fresh() { return std::make_unique<SystemSettings>(); }

// A copy and not a view, so a snapshot taken before a call stays as it was when the record
// changes.
std::vector<uint8_t> RecordBytes(const SystemData& data) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&data);
    return std::vector<uint8_t>(bytes, bytes + sizeof data);
}

// Puts the number together from its low byte upwards, so any offset works without regard to
// alignment: 14 00 00 00 gives 20. The top byte is made unsigned first, because from 0x80 on its
// shift by 24 would not fit a signed int.
int32_t Int32At(const std::vector<uint8_t>& record, size_t offset) {
    return static_cast<int32_t>(record[offset] | record[offset + 1] << 8 | record[offset + 2] << 16 |
                                static_cast<uint32_t>(record[offset + 3]) << 24);
}

// A framed file around any bytes, as the program writes one.
std::vector<uint8_t> FrameOf(const std::vector<uint8_t>& plain) {
    Scrambler scrambler;
    std::vector<uint8_t> framed(plain.size() + 20);
    uint32_t length = 0;
    // The data pointer of an empty vector may be null, so an input of length 0 gets a real address
    // instead.
    static const uint8_t kNone = 0;
    scrambler.Scramble(plain.empty() ? &kNone : plain.data(), static_cast<uint32_t>(plain.size()), framed.data(),
                       static_cast<uint32_t>(framed.size()), &length);
    return framed;
}

std::vector<uint8_t> Unframe(const std::vector<uint8_t>& framed) {
    Scrambler scrambler;
    // The sizes are unsigned, so subtracting 20 from a shorter file would wrap round to a huge
    // length.
    std::vector<uint8_t> plain(framed.size() >= 20 ? framed.size() - 20 : 0);
    uint32_t length = 0;
    EXPECT_EQ(scrambler.Unscramble(framed.data(), static_cast<uint32_t>(framed.size()), plain.data(),
                                   static_cast<uint32_t>(plain.size()), &length),
              kStatusOk);
    return plain;
}

}  // namespace

TEST(SystemSettings, FirstStartHoldsTheDefaultsAtTheirOffsets) {
    auto settings = Fresh();
    std::vector<uint8_t> r = RecordBytes(settings->data);
    struct Case {
        size_t offset;
        int32_t value;
        int width;  // 1 byte or 4 (int32)
    };
    // The offsets are part of the file format, since the record is saved as it lies in memory. A
    // field that moves would make existing files load into the wrong places.
    const Case cases[] = {
        {0x20, 0, 1},    {0x21, 0, 1},    {0x22, 0, 1},   {0x23, 0, 1},    {0x24, 0, 1},
        {0x25, 100, 1},  {0x27, 90, 1},   {0x29, 100, 1}, {0x2B, 100, 1},  {0x2D, 80, 1},  // current set
        {0x57, 100, 1},  {0x59, 90, 1},   {0x5F, 80, 1},                                    // preset set
        {0x89, 0, 1},    {0x8C, 20, 4},   {0x90, 50, 4},  {0xA8, 100, 1},  {0xAC, 0, 4},
        {0xE534, 1, 4},  {0xE538, 1, 4},  {0xE53C, 1, 4}, {0xE540, 1, 4},
    };
    for (const Case& c : cases) {
        int32_t got = c.width == 1 ? r[c.offset] : Int32At(r, c.offset);
        EXPECT_EQ(got, c.value) << std::hex << "offset 0x" << c.offset;
    }
    // These 20 bytes run from 0x94 to 0xA7 and end just before the field checked at 0xA8.
    const uint8_t colours[20] = {0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0xff, 0xff,
                                 0xff, 0xff, 0xff, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(std::memcmp(&r[0x94], colours, sizeof colours), 0);
    // The default face, in the program's own code page.
    const uint8_t face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0x00};
    EXPECT_EQ(std::memcmp(&r[0xE544], face, sizeof face), 0);
    // Everything else starts at zero: reserved bytes, scene table, flags, read marks.
    for (size_t offset : {size_t{0}, size_t{31}, size_t{0x8A}, size_t{0xA9}, size_t{0xB0}, size_t{0x240},
                          size_t{0xA74}, size_t{0x16F4}, size_t{0x2054}, size_t{0x21E4}, size_t{0xE533},
                          size_t{0xE7A3}}) {
        EXPECT_EQ(r[offset], 0) << std::hex << "offset 0x" << offset;
    }
    // The two sets are not the same: entry 1 is 90 against 80, and entry 4 is 80 against 95.
    const uint8_t currentAmbient[11] = {90, 90, 80, 80, 80, 70, 70, 70, 70, 70, 70};
    const uint8_t presetAmbient[11] = {90, 80, 80, 80, 95, 70, 70, 70, 70, 70, 70};
    EXPECT_EQ(std::memcmp(settings->data.volumes.ambientLevel, currentAmbient, 11), 0);
    EXPECT_EQ(std::memcmp(settings->data.presetVolumes.ambientLevel, presetAmbient, 11), 0);
}

TEST(SystemSettings, ResetsTouchOnlyTheirFields) {
    auto settings = Fresh();
    SystemData& d = settings->data;
    // Every value here differs from its default, so each of the three resets below shows both what
    // it writes and what it leaves alone.
    d.textSpeed = 3;
    d.globalFlags[5] = 7;
    d.readMarks[49999] = 1;
    d.volumes.musicLevel = 1;
    d.presetVolumes.musicLevel = 2;
    d.volumes.ambientLevel[15] = 33;
    std::strcpy(d.fontFace, "Other");
    settings->SetDefaults();
    EXPECT_EQ(d.textSpeed, 20);
    EXPECT_STREQ(d.fontFace, kDefaultFontFace);
    EXPECT_EQ(d.globalFlags[5], 7);
    EXPECT_EQ(d.readMarks[49999], 1);
    EXPECT_EQ(d.volumes.musicLevel, 1);
    // Resets the current set only; the preset set keeps its 2 until SetDefaultVolumes is called.
    settings->ResetVolumes();
    EXPECT_EQ(d.volumes.musicLevel, 90);
    EXPECT_EQ(d.presetVolumes.musicLevel, 2);
    EXPECT_EQ(d.volumes.ambientLevel[15], 33);  // entries past 10 are never written
    settings->SetDefaultVolumes();
    EXPECT_EQ(d.presetVolumes.musicLevel, 90);
}

TEST(SystemSettings, VolumePresets) {
    struct Case {
        int32_t n;
        uint8_t music, voice, voice2, effect;
        uint8_t ambient[11];
    };
    const Case cases[] = {
        {0, 70, 100, 100, 60, {60, 60, 40, 60, 60, 70, 70, 70, 70, 70, 70}},
        {1, 90, 100, 100, 0, {90, 90, 80, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 70, 100, 100, 60, {90, 90, 70, 60, 60, 0, 0, 0, 0, 0, 0}},
        {3, 80, 80, 80, 80, {80, 80, 80, 80, 80, 0, 0, 0, 0, 0, 0}},
        {4, 90, 100, 100, 80, {90, 80, 80, 80, 95, 70, 70, 70, 70, 70, 70}},  // the default user preset
    };
    for (const Case& c : cases) {
        auto settings = Fresh();
        VolumeSettings& v = settings->data.volumes;
        // Everything a preset writes starts at another value: the master level low and each sound
        // muted. Entry 11 lies just past the eleven ambient entries a preset covers, so its 44 and
        // its mute must survive.
        v.masterLevel = 10;
        v.masterMute = v.musicMute = v.voiceMute = v.voice2Mute = v.effectMute = 1;
        std::memset(v.ambientMute, 1, sizeof v.ambientMute);
        v.ambientLevel[11] = 44;
        settings->ApplyVolumePreset(c.n);
        EXPECT_EQ(v.masterLevel, 100) << c.n;
        EXPECT_EQ(v.musicLevel, c.music) << c.n;
        EXPECT_EQ(v.voiceLevel, c.voice) << c.n;
        EXPECT_EQ(v.voice2Level, c.voice2) << c.n;
        EXPECT_EQ(v.effectLevel, c.effect) << c.n;
        EXPECT_EQ(std::vector<uint8_t>(v.ambientLevel, v.ambientLevel + 11),
                  std::vector<uint8_t>(c.ambient, c.ambient + 11))
            << c.n;
        EXPECT_EQ(v.masterMute + v.musicMute + v.voiceMute + v.voice2Mute + v.effectMute, 0) << c.n;
        EXPECT_EQ(std::vector<uint8_t>(v.ambientMute, v.ambientMute + 11), std::vector<uint8_t>(11, 0)) << c.n;
        EXPECT_EQ(v.ambientMute[11], 1) << c.n;
        EXPECT_EQ(v.ambientLevel[11], 44) << c.n;
    }
    // Valid presets are 0 to 4; a number on either side leaves the whole record unchanged.
    for (int32_t n : {5, -1}) {
        auto settings = Fresh();
        std::vector<uint8_t> before = RecordBytes(settings->data);
        settings->ApplyVolumePreset(n);
        EXPECT_EQ(RecordBytes(settings->data), before) << n;
    }
}

TEST(SystemSettings, SaveThenLoadGivesBackTheRecordByteForByte) {
    TempFolder folder;
    std::string path = folder.File("velmo_system.dat");
    auto saved = Fresh();
    SystemData& d = saved->data;
    d.fullScreen = 1;
    d.textSpeed = 1;
    d.globalFlags[799] = -5;
    d.cgSeen[599] = 1;
    d.readMarks[12345] = 1;
    std::strcpy(d.sceneBgName[99], "bg_school");
    std::strcpy(d.fontFace, "ＭＳ 明朝");
    ASSERT_EQ(saved->SaveTo(path.c_str()), kStatusOk);

    std::vector<uint8_t> file = ReadWholeFile(path);
    // The record of 59300 bytes plus the frame of 20, which opens with the tag 00 00 00 01.
    ASSERT_EQ(file.size(), 59320u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(Unframe(file), RecordBytes(d));
    // The data is written under the temporary name first, and after a good save that name must be
    // gone.
    EXPECT_FALSE(FileExists(path + ".tmp"));

    auto loaded = Fresh();
    EXPECT_EQ(loaded->LoadFrom(path.c_str()), 1);
    EXPECT_EQ(RecordBytes(loaded->data), RecordBytes(d));
}

TEST(SystemSettings, TheFileLivesInTheProgramFolder) {
    TempFolder folder;
    // Copied into a string of its own, since the text behind CStr belongs to the object that is
    // assigned next.
    std::string before = g_app.programFolder.CStr();
    g_app.programFolder.Assign((folder.Path() + "\\").c_str());
    auto settings = Fresh();
    settings->data.autoSpeed = 7;
    EXPECT_EQ(settings->Save(), kStatusOk);
    EXPECT_EQ(ReadWholeFile(folder.File("velmo_system.dat")).size(), 59320u);
    auto loaded = Fresh();
    EXPECT_EQ(loaded->Load(), 1);
    EXPECT_EQ(loaded->data.autoSpeed, 7);
    g_app.programFolder.Assign(before.c_str());
}

TEST(SystemSettings, AShortFileOverwritesOnlyTheLeadingPartOfTheRecord) {
    TempFolder folder;
    std::string path = folder.File("velmo_system.dat");
    auto source = Fresh();
    source->data.fullScreen = 1;
    source->data.volumes.musicLevel = 55;
    source->data.presetVolumes.voiceLevel = 44;  // offset 0x5B, inside the first 100 bytes
    source->data.textSpeed = 99;                 // offset 0x8C, past them
    std::vector<uint8_t> full = FrameOf(RecordBytes(source->data));
    // Keeps the frame and the first 100 bytes of the record. The frame was made for all 59300
    // bytes, and the load still accepts the cut file.
    WriteWholeFile(path, std::vector<uint8_t>(full.begin(), full.begin() + 20 + 100));

    auto loaded = Fresh();
    std::vector<uint8_t> defaults = RecordBytes(loaded->data);
    EXPECT_EQ(loaded->LoadFrom(path.c_str()), 1);
    std::vector<uint8_t> got = RecordBytes(loaded->data);
    std::vector<uint8_t> expected = RecordBytes(source->data);
    // The expected record is put together from both sources: bytes 0 to 99 from the file and the
    // rest from the defaults. So voiceLevel at 0x5B (91) is loaded, and textSpeed at 0x8C (140)
    // stays 20 instead of 99.
    std::copy(defaults.begin() + 100, defaults.end(), expected.begin() + 100);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(loaded->data.textSpeed, 20);
}

TEST(SystemSettings, BadFilesLeaveTheDefaults) {
    TempFolder folder;
    std::vector<uint8_t> random(59320);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    platform::SeedRandom(99);
    for (uint8_t& b : random) b = static_cast<uint8_t>(platform::Random());
    random[3] = 0x02;  // a random file rarely carries the tag; make sure this one does not
    std::vector<uint8_t> swapped = FrameOf(std::vector<uint8_t>(59300, 0x33));
    // Turns the tag 00 00 00 01 into 01 00 00 00 and leaves the rest of a full-length file intact,
    // so the tag alone causes the refusal.
    std::swap(swapped[0], swapped[3]);
    struct Case {
        const char* what;
        bool exists;
        std::vector<uint8_t> bytes;
        int loaded;
    };
    // A bare header counts as loaded although it carries no data, so the result is 1 and the
    // defaults stay. The seven-byte file has the right tag but is refused for its length.
    const Case cases[] = {
        {"missing", false, {}, 0},
        {"zero length", true, {}, 0},
        {"shorter than the frame header", true, {0, 0, 0, 1, 9, 9, 9}, 0},
        {"header only", true, FrameOf({}), 1},
        {"wrong tag", true, swapped, 0},
        {"random", true, random, 0},
    };
    for (const Case& c : cases) {
        std::string path = folder.File("velmo_system.dat");
        // Clears away the file of the row before; it is no error if there is none.
        std::filesystem::remove(path);
        if (c.exists) WriteWholeFile(path, c.bytes);
        auto settings = Fresh();
        std::vector<uint8_t> defaults = RecordBytes(settings->data);
        EXPECT_EQ(settings->LoadFrom(path.c_str()), c.loaded) << c.what;
        EXPECT_EQ(RecordBytes(settings->data), defaults) << c.what;
    }
}

TEST(SystemSettings, AnOversizedFileFillsTheRecordAndNoMore) {
    TempFolder folder;
    std::string path = folder.File("velmo_system.dat");
    auto source = Fresh();
    source->data.autoSpeed = 9;
    std::vector<uint8_t> plain = RecordBytes(source->data);
    // Makes the content 10700 bytes longer than the record. Those 0xEE bytes must be dropped, not
    // written past its end.
    plain.resize(70000, 0xEE);
    WriteWholeFile(path, FrameOf(plain));
    auto loaded = Fresh();
    EXPECT_EQ(loaded->LoadFrom(path.c_str()), 1);
    EXPECT_EQ(RecordBytes(loaded->data), RecordBytes(source->data));
}

TEST(SystemSettings, ALoadedRecordIsMadeSafeToUse) {
    TempFolder folder;
    std::string path = folder.File("velmo_system.dat");
    auto source = Fresh();
    SystemData& d = source->data;
    std::memset(d.fontFace, 'A', sizeof d.fontFace);  // no terminator anywhere in the field
    std::memset(d.sceneBgName[3], 'B', sizeof d.sceneBgName[3]);
    d.volumes.masterLevel = 255;
    d.volumes.musicLevel = 101;
    d.volumes.ambientLevel[19] = 200;
    d.presetVolumes.effectLevel = 150;
    d.volumes.voiceLevel = 100;  // in range: kept
    d.effectMode = 3;
    d.windowStyle = 5;
    WriteWholeFile(path, FrameOf(RecordBytes(d)));

    auto loaded = Fresh();
    ASSERT_EQ(loaded->LoadFrom(path.c_str()), 1);
    const SystemData& l = loaded->data;
    // The bounded length keeps the check inside the field even if no terminator was set. One less
    // than the field size means that only the last byte was replaced.
    EXPECT_EQ(strnlen(l.fontFace, sizeof l.fontFace), sizeof l.fontFace - 1);
    EXPECT_EQ(strnlen(l.sceneBgName[3], sizeof l.sceneBgName[3]), sizeof l.sceneBgName[3] - 1);
    // Levels above 100 are cut to 100 in both sets, including ambient entry 19, which the presets
    // do not reach.
    EXPECT_EQ(l.volumes.masterLevel, 100);
    EXPECT_EQ(l.volumes.musicLevel, 100);
    EXPECT_EQ(l.volumes.ambientLevel[19], 100);
    EXPECT_EQ(l.presetVolumes.effectLevel, 100);
    EXPECT_EQ(l.volumes.voiceLevel, 100);
    // An unknown effect mode falls back to kEffectModeAll and an unknown window style to 0.
    EXPECT_EQ(l.effectMode, kEffectModeAll);
    EXPECT_EQ(l.windowStyle, 0);

    // Styles 0 to 4 are the accepted range: -1 becomes 0, while 0 and 4 are kept. The valid mode
    // kEffectModeNone is kept as well.
    for (int32_t style : {-1, 0, 4}) {
        source->data.windowStyle = style;
        source->data.effectMode = kEffectModeNone;
        WriteWholeFile(path, FrameOf(RecordBytes(source->data)));
        ASSERT_EQ(loaded->LoadFrom(path.c_str()), 1);
        EXPECT_EQ(loaded->data.windowStyle, style == -1 ? 0 : style);
        EXPECT_EQ(loaded->data.effectMode, kEffectModeNone);
    }
}

TEST(SystemSettings, AFailedSaveReportsItsStatusAndKeepsTheRecord) {
    TempFolder folder;
    auto settings = Fresh();
    std::vector<uint8_t> before = RecordBytes(settings->data);
    // SaveTo does not create folders, so opening fails, and nothing may be left behind in the
    // parent folder.
    EXPECT_EQ(settings->SaveTo(folder.File("missing-folder/velmo_system.dat").c_str()), kStatusCannotOpen);
    EXPECT_EQ(RecordBytes(settings->data), before);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

    // A full disk while the new file is written: the earlier file stays whole.
    std::string path = folder.File("velmo_system.dat");
    settings->data.textSpeed = 33;
    ASSERT_EQ(settings->SaveTo(path.c_str()), kStatusOk);
    std::vector<uint8_t> earlier = ReadWholeFile(path);
    // Opening /dev/full works but each write to it fails for want of space. The save thus gets
    // past the open and reports kStatusReadWriteFailed instead of kStatusCannotOpen.
    std::filesystem::create_symlink("/dev/full", path + ".tmp");
    settings->data.textSpeed = 44;
    EXPECT_EQ(settings->SaveTo(path.c_str()), kStatusReadWriteFailed);
    // The earlier file is replaced only after a complete write, so it still holds 33, and the
    // failed save removes its temporary name.
    EXPECT_EQ(ReadWholeFile(path), earlier);
    EXPECT_FALSE(std::filesystem::is_symlink(path + ".tmp"));
    auto loaded = Fresh();
    ASSERT_EQ(loaded->LoadFrom(path.c_str()), 1);
    EXPECT_EQ(loaded->data.textSpeed, 33);
}
