// velmo-tool wav2eog and eog2wav, run as an author runs them, and read back by the game's own
// decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sound/SoundFixtures.h"
#include "sound/WaveSource.h"
#include "support/TempFolder.h"

using namespace soundtest;

namespace {
// Runs the tool through the shell and gives its exit status, or -1 when the shell could not be
// started or did not exit normally. Callers put each path in single quotes, so a path must not
// hold one itself.
int Tool(const std::string& arguments) {
    std::string command = std::string("'") + VELMO_TOOL_PATH + "' " + arguments + " 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(SoundTool, MakesPackedSoundsThatDecodeAsTheyWereMade) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::vector<uint8_t> input;
        uint32_t frames;
        uint16_t channels;
        uint32_t rate;
        bool leftRight = false;  // channels that differ, to be found on their sides again
    };
    std::vector<int16_t> sine = Sine(11025, 2, 44100, 440.0, 12000.0);
    std::vector<uint8_t> eightBit(8000);
    for (size_t i = 0; i < eightBit.size(); ++i) eightBit[i] = static_cast<uint8_t>(128 + 60 * std::sin(i * 0.2));
    const Case cases[] = {
        {"stereo.wav", Wave(2, 44100, 16, Pcm16(sine)), 11025, 2, 44100},
        {"mono8.wav", Wave(1, 22050, 8, eightBit), 8000, 1, 22050},
        {"bare.ogg", SineOgg(5000, 1, 32000), 5000, 1, 32000},
        {"left-right.wav", LeftRightWave(22050, 44100), 22050, 2, 44100, true},
    };
    for (const Case& c : cases) {
        std::string in = folder.File(c.name);
        WriteWholeFile(in, c.input);
        ASSERT_EQ(Tool("wav2eog '" + in + "' '" + in + ".eog'"), 0) << c.name;
        std::vector<uint8_t> packed = ReadWholeFile(in + ".eog");
        ASSERT_GT(packed.size(), 8u) << c.name;
        EXPECT_EQ(std::string(packed.begin(), packed.begin() + 3), "MRV") << c.name;
        uint32_t claimed = packed[4] | (packed[5] << 8) | (packed[6] << 16) | (static_cast<uint32_t>(packed[7]) << 24);
        EXPECT_EQ(claimed, c.frames * c.channels * 2u) << c.name;
        WaveSource decoded;
        ASSERT_EQ(decoded.DecodeOgg(packed.data(), static_cast<uint32_t>(packed.size())), 1) << c.name;
        EXPECT_EQ(decoded.GetDataLength(), claimed) << c.name;
        EXPECT_EQ(decoded.Format().channels, c.channels) << c.name;
        EXPECT_EQ(decoded.Format().samplesPerSec, c.rate) << c.name;
        if (c.leftRight) {
            const auto* pcm = reinterpret_cast<const int16_t*>(decoded.PcmData());
            const std::vector<int16_t> heard(pcm, pcm + claimed / 2);
            EXPECT_TRUE(HeardLeftAndRight(heard, 2205, 11025, 44100)) << c.name;
        }

        // And back to a WAVE of the same samples.
        ASSERT_EQ(Tool("eog2wav '" + in + ".eog' '" + in + ".back.wav'"), 0) << c.name;
        std::vector<uint8_t> wave = ReadWholeFile(in + ".back.wav");
        WaveSource back;
        ASSERT_EQ(back.ParseWave(wave.data(), static_cast<uint32_t>(wave.size())), 1) << c.name;
        EXPECT_EQ(back.GetDataLength(), claimed) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(back.PcmData(), back.PcmData() + claimed),
                  std::vector<uint8_t>(decoded.PcmData(), decoded.PcmData() + claimed))
            << c.name;
    }
}

TEST(SoundTool, RefusesWhatItCannotUse) {
    TempFolder folder;
    std::string text = folder.File("text.wav");
    WriteWholeFile(text, std::vector<unsigned char>(100, 'x'));
    std::string float32 = folder.File("float.wav");
    std::vector<uint8_t> chunks;
    // Format tag 3 is IEEE float, in an otherwise well-formed WAVE.
    PutChunk(chunks, "fmt ", FmtBody(3, 1, 44100, 32));
    PutChunk(chunks, "data", std::vector<uint8_t>(16, 0));
    WriteWholeFile(float32, Riff(chunks));
    struct Case {
        std::string arguments;
        int status;
    };
    // Status 1 means the input could not be used, 2 that an argument is missing.
    const Case cases[] = {
        {"wav2eog '" + text + "' '" + folder.File("o") + "'", 1},
        {"wav2eog '" + float32 + "' '" + folder.File("o") + "'", 1},
        {"wav2eog '" + folder.File("missing.wav") + "' '" + folder.File("o") + "'", 1},
        {"eog2wav '" + text + "' '" + folder.File("o") + "'", 1},
        {"eog2wav '" + text + "'", 2},
        {"wav2eog", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Tool(c.arguments), c.status) << c.arguments;
    // The refused runs that name an output share this path, so one check covers them all.
    EXPECT_FALSE(FileExists(folder.File("o")));
}
