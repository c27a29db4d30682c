// Sound fixtures made in the tests: WAVE files written byte by byte, Ogg streams encoded with
// libvorbisenc.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PackedSoundEncoder.h"

namespace soundtest {

// The low byte goes first, as RIFF files require on any host. Bits above the lower 16 are dropped
// without notice.
inline void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
// RIFF chunks start on even offsets, so an odd body gets a zero byte after it that the size field
// does not count. Passing false for `pad` leaves that byte out.
inline void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body, bool pad = true) {
    // Exactly four characters are copied, so a shorter id needs its trailing space, as in "fmt ".
    out.insert(out.end(), id, id + 4);
    PutU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) out.push_back(0);
}
inline std::vector<uint8_t> FmtBody(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits) {
    std::vector<uint8_t> body;
    // This is the size of one frame in bytes: 2 channels of 16 bits give 4, and at 44,100 Hz that
    // makes 176,400 bytes a second.
    uint32_t align = channels * bits / 8;
    PutU16(body, tag);
    PutU16(body, channels);
    PutU32(body, rate);
    PutU32(body, rate * align);
    PutU16(body, align);
    PutU16(body, bits);
    return body;
}
// "RIFF" size "WAVE" and the chunks given.
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte header but counts the four letters of "WAVE", hence
    // the 4.
    PutU32(out, static_cast<uint32_t>(chunks.size() + 4));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}
inline std::vector<uint8_t> Wave(uint32_t channels, uint32_t rate, uint32_t bits, const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> chunks;
    // Format tag 1 is plain PCM.
    PutChunk(chunks, "fmt ", FmtBody(1, channels, rate, bits));
    PutChunk(chunks, "data", pcm);
    return Riff(chunks);
}
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    // The samples are copied in the host's byte order, which matches the file format on a
    // little-endian host.
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}
// A sine of `hz` at `amplitude`, interleaved over `channels`.
inline std::vector<int16_t> Sine(uint32_t frames, int channels, int rate, double hz, double amplitude) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        // The amplitude has to stay within 32,767 for the cast to hold the value.
        int16_t v = static_cast<int16_t>(std::lrint(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i) * channels + c] = v;
    }
    return samples;
}
inline std::vector<uint8_t> SineOgg(uint32_t frames, int channels, int rate, double hz = 440.0) {
    std::vector<int16_t> samples = Sine(frames, channels, rate, hz, 16000.0);
    return EncodeVorbis(samples.data(), frames, channels, rate, 0.4f);
}

// Noise, which Vorbis cannot squeeze into a few pages.
inline std::vector<uint8_t> NoiseOgg(uint32_t frames, int channels, int rate) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int16_t& s : samples) {
        state = state * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat quickly.
        // Fourteen of them, less 8,192, give samples from -8,192 to 8,191.
        s = static_cast<int16_t>((state >> 16) & 0x3FFF) - 0x2000;
    }
    return EncodeVorbis(samples.data(), frames, channels, rate, 0.4f);
}

}  // namespace soundtest
