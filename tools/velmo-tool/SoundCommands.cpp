// velmo-tool wav2eog IN.wav|IN.ogg OUT.eog / eog2wav IN OUT.wav: make packed sounds from WAVE
// (encoded to Ogg Vorbis) or Ogg files, and turn a packed sound or Ogg file back into a WAVE,
// decoded as the game decodes it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "PackedSoundEncoder.h"
#include "ToolCommands.h"
#include "sound/WaveSource.h"

namespace {

// Used for WAVE input alone; an Ogg input keeps the encoding it came with.
constexpr float kEncodeQuality = 0.4f;

// Fails when the file cannot be opened; an empty file gives true and no bytes, which the callers
// leave to the parser or decoder to judge.
bool ReadAll(const char* path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Replaces an existing file, and returns false when opening or writing puts the stream in error.
bool WriteAll(const char* path, const uint8_t* bytes, size_t length) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
    return static_cast<bool>(out);
}

// The WAVE's samples as 16-bit (8-bit samples are widened).
std::vector<int16_t> Samples16(const WaveSource& wave) {
    std::vector<int16_t> samples;
    const uint8_t* pcm = wave.PcmData();
    uint32_t length = wave.GetDataLength();
    if (wave.Format().bitsPerSample == 8) {
        // 8-bit WAVE samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0
        // and 255 becomes 32512.
        for (uint32_t i = 0; i < length; ++i) samples.push_back(static_cast<int16_t>((pcm[i] - 128) * 256));
    } else {
        // The length is in bytes; an odd last byte is dropped, so 5 bytes give 2 samples and 4
        // bytes are copied. Channels stay interleaved.
        samples.resize(length / 2);
        std::memcpy(samples.data(), pcm, samples.size() * 2);
    }
    return samples;
}

}  // namespace

// Both kinds of input meet as Ogg bytes, which are decoded once to learn the length that goes into
// the packed sound. The output is opened last, so an input that fails to parse, encode or decode
// leaves an existing file untouched.
int RunWavToEog(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmo-tool wav2eog IN.wav|IN.ogg OUT.eog\n");
        return 2;
    }
    std::vector<uint8_t> input;
    if (!ReadAll(argv[0], &input)) {
        std::fprintf(stderr, "velmo-tool wav2eog: cannot read %s\n", argv[0]);
        return 1;
    }
    std::vector<uint8_t> ogg;
    // Only the four-byte mark of an Ogg page is tested here; an Ogg file holding something other
    // than Vorbis is turned down by the decode below.
    if (input.size() >= 4 && std::memcmp(input.data(), "OggS", 4) == 0) {
        ogg = input;
    } else {
        WaveSource wave;
        if (wave.ParseWave(input.data(), static_cast<uint32_t>(input.size())) != 1) {
            std::fprintf(stderr, "velmo-tool wav2eog: %s is neither a PCM WAVE nor an Ogg file\n", argv[0]);
            return 1;
        }
        std::vector<int16_t> samples = Samples16(wave);
        int channels = wave.Format().channels;
        // The encoder is given the count per channel: 88200 interleaved stereo values are 44100
        // for each channel. An empty result means that encoding failed.
        ogg = EncodeVorbis(samples.data(), static_cast<uint32_t>(samples.size() / channels), channels,
                           static_cast<int>(wave.Format().samplesPerSec), kEncodeQuality);
        if (ogg.empty()) {
            std::fprintf(stderr, "velmo-tool wav2eog: cannot encode %s (rate %u)\n", argv[0], wave.Format().samplesPerSec);
            return 1;
        }
    }
    // The header holds what the game's decoder makes of the stream.
    WaveSource decoded;
    if (decoded.DecodeOgg(ogg.data(), static_cast<uint32_t>(ogg.size())) != 1) {
        std::fprintf(stderr, "velmo-tool wav2eog: %s does not decode as Ogg Vorbis\n", argv[0]);
        return 1;
    }
    std::vector<uint8_t> packed = WrapPackedSound(ogg, decoded.GetDataLength());
    if (!WriteAll(argv[1], packed.data(), packed.size())) {
        std::fprintf(stderr, "velmo-tool wav2eog: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// Passes the whole file to DecodeOgg whether it is packed or bare Ogg, so telling the two apart is
// left to the decoder.
int RunEogToWav(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmo-tool eog2wav IN.eog|IN.ogg OUT.wav\n");
        return 2;
    }
    std::vector<uint8_t> input;
    if (!ReadAll(argv[0], &input)) {
        std::fprintf(stderr, "velmo-tool eog2wav: cannot read %s\n", argv[0]);
        return 1;
    }
    WaveSource sound;
    int32_t result = sound.DecodeOgg(input.data(), static_cast<uint32_t>(input.size()));
    // WriteRiff is called only after a successful decode; a null from it ends in the same message
    // as a failed decode.
    const uint8_t* riff = result == 1 ? sound.WriteRiff() : nullptr;
    if (riff == nullptr) {
        std::fprintf(stderr, "velmo-tool eog2wav: %s is not a packed sound or Ogg Vorbis file with samples\n", argv[0]);
        return 1;
    }
    // The data length leaves out the 44-byte WAVE header in front of the samples, so 1000 bytes of
    // sound make a file of 1044.
    if (!WriteAll(argv[1], riff, sound.GetDataLength() + 44u)) {
        std::fprintf(stderr, "velmo-tool eog2wav: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
