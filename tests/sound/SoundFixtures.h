// Sound fixtures made in the tests: WAVE files written byte by byte, Ogg streams encoded with
// libvorbisenc.
#pragma once
#include <gtest/gtest.h>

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

// Stereo whose channels differ in tone and in level, so that channels swapped anywhere on the
// way to the speakers show: 330 Hz on the left, 880 Hz three times softer on the right.
constexpr double kLeftHz = 330.0, kRightHz = 880.0;
constexpr double kLeftAmplitude = 15000.0, kRightAmplitude = 5000.0;
inline std::vector<int16_t> LeftRightTones(uint32_t frames, int rate) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[i * 2] = static_cast<int16_t>(std::lrint(kLeftAmplitude * std::sin(2.0 * M_PI * kLeftHz * i / rate)));
        samples[i * 2 + 1] =
            static_cast<int16_t>(std::lrint(kRightAmplitude * std::sin(2.0 * M_PI * kRightHz * i / rate)));
    }
    return samples;
}
inline std::vector<uint8_t> LeftRightOgg(uint32_t frames, int rate) {
    std::vector<int16_t> samples = LeftRightTones(frames, rate);
    return EncodeVorbis(samples.data(), frames, 2, rate, 0.4f);
}
inline std::vector<uint8_t> LeftRightWave(uint32_t frames, int rate, uint32_t bits = 16) {
    std::vector<int16_t> samples = LeftRightTones(frames, rate);
    if (bits == 16) return Wave(2, static_cast<uint32_t>(rate), 16, Pcm16(samples));
    std::vector<uint8_t> bytes(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) bytes[i] = static_cast<uint8_t>((samples[i] >> 8) + 128);
    return Wave(2, static_cast<uint32_t>(rate), 8, bytes);
}

// Power of `hz` in one channel of interleaved stereo (Goertzel), over `frames` from `first`.
inline double TonePower(const int16_t* stereo, size_t first, size_t frames, int channel, int rate, double hz) {
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = first; i < first + frames; ++i) {
        const double s0 = stereo[i * 2 + static_cast<size_t>(channel)] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}
inline double ChannelRms(const int16_t* stereo, size_t first, size_t frames, int channel) {
    double sum = 0.0;
    for (size_t i = first; i < first + frames; ++i) {
        const double v = stereo[i * 2 + static_cast<size_t>(channel)];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(frames));
}

// Whether `frames` of interleaved stereo output at `rate`, from `first`, carry the left tone
// on the left and the right tone on the right, the left about three times as loud (`ratio`
// when volume or pan changed it). `ratio` 0: only the tones, each side on its own.
inline ::testing::AssertionResult HeardLeftAndRight(const std::vector<int16_t>& stereo, size_t first, size_t frames,
                                                     int rate, double ratio = kLeftAmplitude / kRightAmplitude) {
    if ((first + frames) * 2 > stereo.size()) return ::testing::AssertionFailure() << "too little sound";
    const double leftOwn = TonePower(stereo.data(), first, frames, 0, rate, kLeftHz);
    const double leftOther = TonePower(stereo.data(), first, frames, 0, rate, kRightHz);
    const double rightOwn = TonePower(stereo.data(), first, frames, 1, rate, kRightHz);
    const double rightOther = TonePower(stereo.data(), first, frames, 1, rate, kLeftHz);
    const double leftRms = ChannelRms(stereo.data(), first, frames, 0);
    const double rightRms = ChannelRms(stereo.data(), first, frames, 1);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (!(leftOwn > 100.0 * leftOther) || !(rightOwn > 100.0 * rightOther)) {
        result = ::testing::AssertionFailure() << "the tones are not on their sides: left " << leftOwn << " own, "
                                               << leftOther << " other; right " << rightOwn << " own, " << rightOther
                                               << " other";
    } else if (ratio > 0.0 && (leftRms < 100.0 || std::fabs(leftRms / rightRms - ratio) > 0.15 * ratio)) {
        result = ::testing::AssertionFailure() << "levels left " << leftRms << ", right " << rightRms << ", ratio "
                                               << leftRms / rightRms << " instead of " << ratio;
    }
    return result;
}

}  // namespace soundtest
