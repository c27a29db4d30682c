// A named sound turned into 16-bit (or 8-bit) PCM in memory: RIFF WAVE files, packed sounds
// (".eog": "MRV", one free byte, the u32 length of the decoded PCM, then an Ogg Vorbis stream
// from byte 8) and bare Ogg Vorbis files, taken from the sound pack or from a loose file.
// The base of the in-memory sound channel and of the streamed music channel; the latter uses
// the stream fields and the decoder state below.
#pragma once
#include <cstddef>
#include <cstdint>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include "engine/BinaryBuffer.h"
#include "engine/File.h"
#include "engine/PackFile.h"

class MemoryFile;
class String;

// The PCM format as a WAVEFORMATEX record holds it (tag 1 = PCM).
struct PcmFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
static_assert(offsetof(PcmFormat, samplesPerSec) == 4 && offsetof(PcmFormat, avgBytesPerSec) == 8 &&
                  offsetof(PcmFormat, blockAlign) == 12 && offsetof(PcmFormat, bitsPerSample) == 14,
              "the first 16 bytes are those of a WAVE file's fmt chunk");

enum WaveDataKind : int32_t { kWaveDataNone = 0, kWaveDataWave = 1, kWaveDataOgg = 2 };

// A packed sound's header length and magic.
constexpr uint32_t kPackedSoundHeader = 8;
// The largest decoded PCM a packed sound's header may claim (a corrupt length never asks for
// more); about 25 minutes of 44.1 kHz stereo.
constexpr uint32_t kPackedSoundMaxPcm = 256u * 1024u * 1024u;
// Input block and output portion sizes of the Vorbis decoder.
constexpr uint32_t kVorbisBlockBytes = 4096;
constexpr int32_t kVorbisPortionSamples = 4096;

// The read-only file of pack entries and streamed files: an existing file opened for reading.
class PackEntryFile : public File {
public:
    // Closes any handle held, then opens `name` for reading: kStatusOk at position 0, or
    // kStatusCannotOpen (the object closed, nothing created) when it is missing or unreadable.
    virtual StatusCode Open(const char* name);
};

class WaveSource {
public:
    WaveSource();
    WaveSource(const WaveSource&) = delete;
    WaveSource& operator=(const WaveSource&) = delete;
    virtual ~WaveSource();

    // 1 when `name` is an entry of the sound pack (ignoring case, size above 0) and its bytes
    // were read into `stream`, else 0.
    virtual int32_t LoadFromPack(const char* name, MemoryFile* stream);
    // Sees the raw blocks of a packed sound as they are read; does nothing here.
    virtual void DataHook(const void* bytes, uint32_t length);
    // Every field to its empty value (nothing is freed: see Release).
    virtual void Reset();
    // Frees the PCM, the decoder state, the stream file and the RIFF image and empties the
    // data fields; the sound pack stays set, so that the channel can load again.
    virtual void Release();
    // The sound pack to look names up in and its path (both owned by the caller).
    virtual void SetPack(PackFile* pack, const String* packPath);
    virtual uint32_t GetDataLength() const { return pcmLength_; }
    // A canonical 44-byte RIFF WAVE header followed by the PCM, in the object's own image
    // stream (valid until the next call or Release); null without PCM.
    virtual const uint8_t* WriteRiff();
    // `name` as a sound-pack entry, else as a loose file, read whole as RIFF WAVE: 1 when it
    // loaded, 0 when missing or refused (see ParseWave).
    virtual int32_t LoadWave(const char* name);
    // The same for a packed sound or bare Ogg: 1 decoded, 0 missing or not one of the two
    // formats, -1 an unreadable Ogg stream.
    virtual int32_t LoadOgg(const char* name);
    // Whole sounds never fade, queue or tick; the music stream overrides these.
    virtual int32_t GetFadeState() { return 0; }
    virtual void Queue(const char* name, int32_t volume, int32_t loopFlag);
    virtual void OnTimer() {}

    // The decoders on bytes in memory (what LoadWave and LoadOgg run on the file's bytes);
    // any earlier data is released first.
    // WAVE: chunks walked by their sizes (with the pad byte after an odd size) and checked
    // against the data. Refused (0): no "RIFF"/"WAVE", a tag other than 1, a "fmt " shorter
    // than 16 bytes, channels outside 1–2, bits other than 8/16, a zero block align or bytes
    // a second, a missing "fmt " or "data". The samples are clamped to whole frames and to
    // the data.
    int32_t ParseWave(const uint8_t* data, uint32_t size);
    // Packed sound or bare Ogg, decoded whole: float × 32767, truncated, clamped to 16 bits.
    // A packed sound keeps at most its header's length (refused above kPackedSoundMaxPcm or
    // above what the stream can hold); a bare Ogg keeps every decoded sample.
    int32_t DecodeOgg(const uint8_t* data, uint32_t size);

    const PcmFormat& Format() const { return pcmFormat_; }
    const uint8_t* PcmData() const { return pcm_; }
    int32_t DataKind() const { return dataKind_; }

protected:
    // Replaces the PCM buffer by a zeroed one of `length` bytes; false (no buffer) when memory
    // runs out.
    bool AllocatePcm(uint32_t length);
    void ClearDecoder();
    // Zeroes the decoder state without clearing it first.
    void ForgetDecoder();

    int32_t duplicateCount_ = -1;
    uint16_t nextDuplicate_ = 0;
    int32_t durationMs_ = 0;
    int32_t positionMs_ = 0;
    int32_t dataKind_ = kWaveDataNone;
    PcmFormat pcmFormat_{};
    uint8_t* pcm_ = nullptr;
    uint32_t pcmLength_ = 0;
    BinaryBuffer riffImage_;
    PackEntryFile* streamFile_ = nullptr;
    uint32_t streamDataStart_ = 0;
    int32_t streaming_ = 0;
    PackFile* pack_ = nullptr;
    const String* packPath_ = nullptr;
    PackEntry packEntry_{};
    // Ogg Vorbis decoder state; decoderReady_ says which parts are set up, so that a release
    // clears only what was initialised.
    vorbis_info vorbisInfo_{};
    vorbis_comment vorbisComment_{};
    ogg_sync_state oggSync_{};
    ogg_stream_state oggStream_{};
    ogg_page oggPage_{};
    ogg_packet oggPacket_{};
    vorbis_dsp_state vorbisDsp_{};
    vorbis_block vorbisBlock_{};
    uint32_t decoderReady_ = 0;

private:
    int32_t LoadWhole(const char* name, MemoryFile* stream);
};

// Bits of WaveSource::decoderReady_.
constexpr uint32_t kDecoderInfo = 0x1;     // vorbis_info and vorbis_comment
constexpr uint32_t kDecoderSync = 0x2;     // ogg_sync_state
constexpr uint32_t kDecoderStream = 0x4;   // ogg_stream_state
constexpr uint32_t kDecoderDsp = 0x8;      // vorbis_dsp_state
constexpr uint32_t kDecoderBlock = 0x10;   // vorbis_block
