// Sound data: the WAVE chunk walk and its refusals, packed-sound and bare Ogg decoding,
// pack-before-loose lookup and the RIFF image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/MemoryFile.h"
#include "engine/PackFile.h"
#include "engine/String.h"
#include "sound/SoundFixtures.h"
#include "sound/WaveSource.h"
#include "support/TempFolder.h"

using namespace soundtest;

namespace {

// ParseWave and DecodeOgg take a pointer and a byte count; an empty vector passes a count of 0,
// and its pointer may then be null.
int32_t Parse(WaveSource& source, const std::vector<uint8_t>& bytes) {
    return source.ParseWave(bytes.data(), static_cast<uint32_t>(bytes.size()));
}
int32_t Decode(WaveSource& source, const std::vector<uint8_t>& bytes) {
    return source.DecodeOgg(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The literal's bytes, NULs included.
template <size_t N>
std::vector<uint8_t> Bytes(const char (&text)[N]) {
    // N counts the NUL the compiler adds, so that one is left off: "RIFF\0\0\0\0WAVE" gives 12
    // bytes.
    return std::vector<uint8_t>(text, text + N - 1);
}

}  // namespace

TEST(WaveSource, ReadsPcmWaveChunksByTheirSizes) {
    std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6, 7, 8};
    // A "LIST" of odd size with its pad byte before "fmt ", and another before "data".
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "LIST", {'d', 'a', 't'});
    PutChunk(chunks, "fmt ", FmtBody(1, 2, 22050, 16));
    // The body spells "data" and is not the samples. A walk that searched for the name instead of
    // stepping by chunk sizes would stop here.
    PutChunk(chunks, "fact", {'d', 'a', 't', 'a', 9});
    PutChunk(chunks, "data", pcm);
    WaveSource source;
    ASSERT_EQ(Parse(source, Riff(chunks)), 1);
    EXPECT_EQ(source.DataKind(), kWaveDataWave);
    EXPECT_EQ(source.GetDataLength(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(source.PcmData(), source.PcmData() + 8), pcm);
    const PcmFormat& f = source.Format();
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    // A frame is 2 channels * 2 bytes = 4 bytes, so a second takes 22050 * 4 = 88200.
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.bitsPerSample, 16);

    // A longer "fmt " (with an extra-size word) and a "data" before it are both taken.
    std::vector<uint8_t> late;
    PutChunk(late, "data", {0x80, 0x90, 0xA0});
    std::vector<uint8_t> fmt = FmtBody(1, 1, 8000, 8);
    // The extra word takes the body from 16 to 18 bytes.
    PutU16(fmt, 0);
    PutChunk(late, "fmt ", fmt);
    // The same source parses again, so the second sound must replace the first one's length and
    // format. One-byte frames let all 3 bytes stay.
    ASSERT_EQ(Parse(source, Riff(late)), 1);
    EXPECT_EQ(source.GetDataLength(), 3u);
    EXPECT_EQ(source.Format().bitsPerSample, 8);
}

TEST(WaveSource, ClampsTheSamplesToWholeFramesAndToTheFile) {
    struct Case {
        const char* what;
        uint32_t claimed;  // data chunk's size field
        size_t present;    // bytes in the file
        uint32_t kept;
    };
    // The kept length is the smaller of claimed and present, rounded down to 4-byte frames: 1000
    // claimed with 10 present gives 10, then 8.
    const Case cases[] = {
        {"cut short", 1000, 10, 8},
        {"odd length", 7, 7, 4},
        {"whole", 12, 12, 12},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunks;
        PutChunk(chunks, "fmt ", FmtBody(1, 2, 44100, 16));
        // The chunk is built by hand so that its size field can differ from the bytes that follow
        // it.
        chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
        PutU32(chunks, c.claimed);
        chunks.insert(chunks.end(), c.present, 0x11);
        WaveSource source;
        ASSERT_EQ(Parse(source, Riff(chunks)), 1) << c.what;
        EXPECT_EQ(source.GetDataLength(), c.kept) << c.what;
    }
}

TEST(WaveSource, RefusesWaveFilesItCannotPlay) {
    // The data chunk here is good, a single 4-byte frame for the stereo 16-bit format, so a
    // refusal comes from the fmt body.
    auto withFmt = [](std::vector<uint8_t> fmt) {
        std::vector<uint8_t> chunks;
        PutChunk(chunks, "fmt ", fmt);
        PutChunk(chunks, "data", {1, 2, 3, 4});
        return Riff(chunks);
    };
    // Overwrites one little-endian 16-bit field of a good body: offset 0 is the format tag, 2 the
    // channels, 12 the block align, 14 the bits per sample. The other fields stay as they were, so
    // 24 bits still comes with a block align of 4.
    auto fmtWith = [](size_t at, uint16_t value) {
        std::vector<uint8_t> fmt = FmtBody(1, 2, 44100, 16);
        fmt[at] = static_cast<uint8_t>(value);
        fmt[at + 1] = static_cast<uint8_t>(value >> 8);
        return fmt;
    };
    std::vector<uint8_t> noData;
    PutChunk(noData, "fmt ", FmtBody(1, 2, 44100, 16));
    std::vector<uint8_t> noFmt;
    PutChunk(noFmt, "data", {1, 2, 3, 4});
    std::vector<uint8_t> fmtPastEnd = {'f', 'm', 't', ' '};
    PutU32(fmtPastEnd, 100);
    std::vector<uint8_t> shortFmt = FmtBody(1, 2, 44100, 16);
    // Fourteen bytes end just before the bits per sample.
    shortFmt.resize(14);
    std::vector<uint8_t> zeroBytesPerSecond = FmtBody(1, 2, 44100, 16);
    // Bytes a second is a 32-bit field at offset 8, too wide for fmtWith.
    std::memset(zeroBytesPerSecond.data() + 8, 0, 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", Bytes("RIFX\x10\0\0\0WAVEfmt ")},
        {"not WAVE", Bytes("RIFF\x10\0\0\0AVI fmt ")},
        {"format tag 3", withFmt(fmtWith(0, 3))},
        {"fmt shorter than 16", withFmt(shortFmt)},
        {"no channels", withFmt(fmtWith(2, 0))},
        {"three channels", withFmt(fmtWith(2, 3))},
        {"24 bits", withFmt(fmtWith(14, 24))},
        {"zero block align", withFmt(fmtWith(12, 0))},
        {"zero bytes a second", withFmt(zeroBytesPerSecond)},
        {"no data", Riff(noData)},
        {"no fmt", Riff(noFmt)},
        {"fmt past the end", Riff(fmtPastEnd)},
        {"no whole frame", Wave(2, 44100, 16, {1, 2, 3})},
    };
    for (const Case& c : cases) {
        WaveSource source;
        EXPECT_EQ(Parse(source, c.file), 0) << c.what;
        EXPECT_EQ(source.PcmData(), nullptr) << c.what;
        EXPECT_EQ(source.GetDataLength(), 0u) << c.what;
    }
}

TEST(WaveSource, DecodesBareOggAndKeepsItsSamples) {
    std::vector<uint8_t> ogg = SineOgg(11025, 2, 44100, 441.0);
    ASSERT_FALSE(ogg.empty());
    WaveSource source;
    ASSERT_EQ(Decode(source, ogg), 1);
    EXPECT_EQ(source.DataKind(), kWaveDataOgg);
    EXPECT_EQ(source.GetDataLength(), 11025u * 4);
    const PcmFormat& f = source.Format();
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 44100u);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.avgBytesPerSec, 176400u);
    // The sine comes back: its peak near 16,000 and the two channels alike.
    ASSERT_NE(source.PcmData(), nullptr);
    const int16_t* samples = reinterpret_cast<const int16_t*>(source.PcmData());
    int peak = 0;
    // The index counts frames, away from both ends of the sound. One cycle is 44100 / 441 = 100
    // frames, so these 9000 frames cover 90 cycles and are sure to meet the peak.
    for (uint32_t i = 1000; i < 10000; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i * 2])));
        ASSERT_NEAR(samples[i * 2], samples[i * 2 + 1], 400) << i;
    }
    // Ten percent either way: 14400 to 17600.
    EXPECT_NEAR(peak, 16000, 1600);
}

TEST(WaveSource, PackedSoundKeepsAtMostItsHeadersLength) {
    std::vector<uint8_t> ogg = SineOgg(4410, 1, 22050);
    const uint32_t decoded = 4410 * 2;
    struct Case {
        uint8_t freeByte;
        uint32_t claimed;
        int32_t result;
        uint32_t kept;
    };
    // A mono 16-bit frame is 2 bytes, so 4410 frames decode to 8820. The kept length is the
    // smaller of that and the claim, cut to a whole frame: 1001 gives 1000. A claim of 0 still
    // succeeds with no samples, while one above kPackedSoundMaxPcm is refused.
    const Case cases[] = {
        {0, decoded, 1, decoded},
        {0xEE, decoded, 1, decoded},        // byte 3 means nothing
        {0, 1000, 1, 1000},                 // decoded bytes past the header's length are dropped
        {0, 1001, 1, 1000},                 // and never half a frame
        {0, decoded * 4, 1, decoded},       // a header that claims more keeps what decodes
        {0, 0, 1, 0},
        {0, 0xFFFFFFFFu, 0, 0},             // a corrupt length asks for nothing
        {0, kPackedSoundMaxPcm + 1, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> packed = WrapPackedSound(ogg, c.claimed);
        packed[3] = c.freeByte;
        WaveSource source;
        EXPECT_EQ(Decode(source, packed), c.result) << c.claimed;
        EXPECT_EQ(source.GetDataLength(), c.kept) << c.claimed;
        // The format is filled in even when the header claims 0 bytes.
        if (c.result == 1) {
            EXPECT_EQ(source.Format().samplesPerSec, 22050u);
        }
    }
}

TEST(WaveSource, RefusesWhatIsNotOggVorbis) {
    std::vector<uint8_t> ogg = SineOgg(2000, 1, 22050);
    std::vector<uint8_t> truncatedHeaders(ogg.begin(), ogg.begin() + 200);
    std::vector<uint8_t> garbage = Bytes("MRV\0\x10\0\0\0");
    // The header's length of 16 is acceptable, so the refusal comes from the filler where the
    // first Ogg page belongs.
    garbage.resize(600, 0x5A);
    std::vector<uint8_t> notVorbis = ogg;
    // The identification packet starts 28 bytes into the first page (after one lacing byte).
    notVorbis[29] = 'X';
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t result;
    };
    // 0 means the bytes do not start as an Ogg stream, with or without an MRV header before it; -1
    // means an Ogg page was there but no Vorbis sound could be opened from it.
    const Case cases[] = {
        {"empty", {}, 0},
        {"another format", Bytes("RIFF\0\0\0\0WAVE"), 0},
        {"MRV without its length", Bytes("MRV\0\1\0"), 0},
        {"no Ogg page after MRV", garbage, 0},
        {"headers cut short", truncatedHeaders, -1},
        {"not a Vorbis stream", notVorbis, -1},
    };
    for (const Case& c : cases) {
        WaveSource source;
        EXPECT_EQ(Decode(source, c.file), c.result) << c.what;
        EXPECT_EQ(source.PcmData(), nullptr) << c.what;
    }
    // A stream cut in its audio pages keeps what came before the cut.
    std::vector<uint8_t> longer = NoiseOgg(22050, 1, 22050);
    std::vector<uint8_t> cut(longer.begin(), longer.end() - 1000);  // within the last page
    WaveSource source;
    EXPECT_EQ(Decode(source, cut), 1);
    EXPECT_GT(source.GetDataLength(), 0u);
    EXPECT_LT(source.GetDataLength(), 22050u * 2);
}

TEST(WaveSource, TakesAPackEntryBeforeALooseFile) {
    TempFolder folder;
    // Four samples in the pack against two in the loose file: the length alone tells which was
    // read.
    std::vector<uint8_t> inPack = Wave(1, 8000, 8, {0x80, 0x81, 0x82, 0x83});
    std::vector<uint8_t> loose = Wave(1, 8000, 8, {0x80, 0x81});
    std::string packPath = folder.File("velmo_wave.pck");
    {
        PackFile builder;
        ASSERT_EQ(builder.BeginBuild(2), kStatusOk);
        MemoryFile entry, packedEntry;
        entry.Allocate(static_cast<uint32_t>(inPack.size()));
        std::memcpy(entry.GetData(), inPack.data(), inPack.size());
        // 800 mono frames of 2 bytes make the 1600 claimed.
        std::vector<uint8_t> eog = WrapPackedSound(SineOgg(800, 1, 8000), 1600);
        packedEntry.Allocate(static_cast<uint32_t>(eog.size()));
        std::memcpy(packedEntry.GetData(), eog.data(), eog.size());
        ASSERT_EQ(builder.AddMemory("Both.wav", &entry), kStatusOk);
        ASSERT_EQ(builder.AddMemory("Voice01.eog", &packedEntry), kStatusOk);
        ASSERT_EQ(builder.BuildAll(packPath.c_str()), kStatusOk);
    }
    std::string loosePath = folder.File("loose.wav");
    WriteWholeFile(loosePath, loose);
    WriteWholeFile(folder.File("both.wav"), loose);

    PackFile pack;
    ASSERT_EQ(pack.Open(packPath.c_str()), kStatusOk);
    String path(packPath.c_str());
    WaveSource source;
    source.SetPack(&pack, &path);
    EXPECT_EQ(source.LoadWave("BOTH.WAV"), 1);  // case ignored, the pack wins
    EXPECT_EQ(source.GetDataLength(), 4u);
    EXPECT_EQ(source.LoadOgg("voice01.EOG"), 1);
    EXPECT_EQ(source.GetDataLength(), 1600u);
    // No entry has this full path, so the lookup goes on to the loose file.
    EXPECT_EQ(source.LoadWave(loosePath.c_str()), 1);
    EXPECT_EQ(source.GetDataLength(), 2u);
    EXPECT_EQ(source.LoadWave(folder.File("missing.wav").c_str()), 0);
    EXPECT_EQ(source.LoadOgg("missing.eog"), 0);
    EXPECT_EQ(source.LoadOgg(loosePath.c_str()), 0);  // a WAVE is not an Ogg

    // Without a pack (or with one that cannot be opened) the loose file is read.
    WaveSource noPack;
    String nowhere(folder.File("gone.pck").c_str());
    noPack.SetPack(&pack, &nowhere);
    EXPECT_EQ(noPack.LoadWave(folder.File("both.wav").c_str()), 1);
    EXPECT_EQ(noPack.GetDataLength(), 2u);
}

TEST(WaveSource, WriteRiffGivesACanonicalWaveOfThePcm) {
    WaveSource empty;
    // With no sound loaded there is no image to give.
    EXPECT_EQ(empty.WriteRiff(), nullptr);
    std::vector<uint8_t> pcm = {9, 8, 7, 6, 5, 4};
    std::vector<uint8_t> chunks;
    // This chunk must not come back in the written image.
    PutChunk(chunks, "junk", {1, 2, 3, 4, 5});
    PutChunk(chunks, "fmt ", FmtBody(1, 1, 11025, 16));
    PutChunk(chunks, "data", pcm);
    WaveSource source;
    ASSERT_EQ(Parse(source, Riff(chunks)), 1);
    const uint8_t* riff = source.WriteRiff();
    ASSERT_NE(riff, nullptr);
    // WriteRiff gives no length, so it is worked out: 12 bytes of RIFF header, 24 of fmt chunk and
    // 8 of data header make 44, then 6 of PCM, 50 in all.
    std::vector<uint8_t> image(riff, riff + 44 + pcm.size());
    EXPECT_EQ(image, Wave(1, 11025, 16, pcm));
    WaveSource again;
    EXPECT_EQ(Parse(again, image), 1);
    EXPECT_EQ(again.GetDataLength(), 6u);
}

TEST(PackEntryFile, OpensOnlyExistingFiles) {
    TempFolder folder;
    std::string missing = folder.File("missing.eog");
    PackEntryFile file;
    // Opening for reading must not create the file, which FileExists checks below.
    EXPECT_EQ(file.Open(missing.c_str()), kStatusCannotOpen);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(FileExists(missing));
    std::string present = folder.File("present.eog");
    WriteWholeFile(present, {1, 2, 3});
    // A failed Open leaves the object fit for another try.
    EXPECT_EQ(file.Open(present.c_str()), kStatusOk);
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(file.Size(), 3);
}
