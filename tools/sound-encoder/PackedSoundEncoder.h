// Ogg Vorbis encoding of PCM for the developer tool and the tests (never part of the game).
#pragma once
#include <cstdint>
#include <vector>

// Encodes interleaved 16-bit PCM (1 or 2 channels) as an Ogg Vorbis stream at a variable
// bit-rate quality (-0.1 … 1.0). Empty on failure.
std::vector<uint8_t> EncodeVorbis(const int16_t* samples, uint32_t frames, int channels, int rate, float quality);

// A packed sound: "MRV", a zero byte, the decoded PCM length, then the Ogg stream.
std::vector<uint8_t> WrapPackedSound(const std::vector<uint8_t>& ogg, uint32_t pcmLength);
