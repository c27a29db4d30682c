// Sound data: WAVE, packed-sound and Ogg Vorbis files read whole into PCM.
#include "sound/WaveSource.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/MemoryFile.h"
#include "engine/String.h"

namespace {

// The bytes are put together by hand, low byte first, so unaligned file data and the host's byte
// order do not matter: 44 AC reads as 0xAC44 = 44,100.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Samples per channel the stream says it holds: the granule position of its last page, or
// -1 when no page is found. Only used to size the output; a forged value costs at most a
// shorter or a re-grown buffer.
int64_t LastGranule(const uint8_t* data, uint32_t size) {
    // An Ogg page header takes 27 bytes; starting no later than size - 27 keeps the reads below,
    // up to at + 13, inside the data.
    if (size < 27) return -1;
    // The test lowers `at` before the body uses it, so the backward search starts at size - 27 and
    // still tries position 0.
    for (uint32_t at = size - 27 + 1; at-- > 0;) {
        if (std::memcmp(data + at, "OggS", 4) == 0 && data[at + 4] == 0) {
            uint64_t granule = 0;
            // The granule position lies little-endian in bytes 6 to 13 of the page, so the loop
            // takes the high byte first.
            for (int i = 7; i >= 0; --i) granule = (granule << 8) | data[at + 6 + i];
            return static_cast<int64_t>(granule);
        }
    }
    return -1;
}

// 1.0 gives 32767 and 0.5 gives 16383 (16383.5 cut). The range checks must come before the cast,
// because converting an out-of-range float to an integer is undefined.
int16_t FloatToSample(float value) {
    float scaled = value * 32767.0f;
    if (!(scaled == scaled)) return 0;  // NaN from a forged stream
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    return static_cast<int16_t>(scaled);  // truncated toward zero
}

}  // namespace

StatusCode PackEntryFile::Open(const char* name) {
    Close();
    return OpenRead(name);
}

WaveSource::WaveSource() { WaveSource::Reset(); }

// Virtual calls no longer reach a derived class here, so whatever a derived class adds it has to
// free in its own destructor.
WaveSource::~WaveSource() { WaveSource::Release(); }

void WaveSource::DataHook(const void*, uint32_t) {}

void WaveSource::Queue(const char*, int32_t, int32_t) {}

// On a loaded object Release has to come first, since the PCM and file pointers are simply
// overwritten. The pack is dropped too: LoadFromPack answers 0 until SetPack is called again.
void WaveSource::Reset() {
    duplicateCount_ = -1;
    streaming_ = 0;
    nextDuplicate_ = 0;
    durationMs_ = 0;
    positionMs_ = 0;
    pcm_ = nullptr;
    pcmLength_ = 0;
    streamFile_ = nullptr;
    pack_ = nullptr;
    packPath_ = nullptr;
    streamDataStart_ = 0;
    dataKind_ = kWaveDataNone;
    pcmFormat_ = PcmFormat{};
    packEntry_ = PackEntry{};
    ForgetDecoder();
}

// The block goes before the DSP state and the DSP state before the info, because each was built on
// the next. ForgetDecoder then zeroes the bits, so a second call does nothing.
void WaveSource::ClearDecoder() {
    if (decoderReady_ & kDecoderBlock) vorbis_block_clear(&vorbisBlock_);
    if (decoderReady_ & kDecoderDsp) vorbis_dsp_clear(&vorbisDsp_);
    if (decoderReady_ & kDecoderStream) ogg_stream_clear(&oggStream_);
    if (decoderReady_ & kDecoderSync) ogg_sync_clear(&oggSync_);
    if (decoderReady_ & kDecoderInfo) {
        vorbis_comment_clear(&vorbisComment_);
        vorbis_info_clear(&vorbisInfo_);
    }
    ForgetDecoder();
}

// The libraries' own allocations hang on these structs; live state has to go through ClearDecoder,
// which ends here, or that memory is lost.
void WaveSource::ForgetDecoder() {
    decoderReady_ = 0;
    vorbisInfo_ = vorbis_info{};
    vorbisComment_ = vorbis_comment{};
    oggSync_ = ogg_sync_state{};
    oggStream_ = ogg_stream_state{};
    oggPage_ = ogg_page{};
    oggPacket_ = ogg_packet{};
    vorbisDsp_ = vorbis_dsp_state{};
    vorbisBlock_ = vorbis_block{};
}

// May be called repeatedly, as each pointer is nulled after its delete. The duplicate counters
// keep their values; only Reset sets them back.
void WaveSource::Release() {
    ClearDecoder();
    delete[] pcm_;
    pcm_ = nullptr;
    pcmLength_ = 0;
    if (streamFile_ != nullptr) {
        streamFile_->Close();
        delete streamFile_;
        streamFile_ = nullptr;
    }
    riffImage_.Free();
    dataKind_ = kWaveDataNone;
    pcmFormat_ = PcmFormat{};
    durationMs_ = 0;
    positionMs_ = 0;
    streamDataStart_ = 0;
    streaming_ = 0;
    packEntry_ = PackEntry{};
}

void WaveSource::SetPack(PackFile* pack, const String* packPath) {
    pack_ = pack;
    packPath_ = packPath;
}

// Length 0 succeeds without a buffer, so true does not promise a non-null pcm_. The old PCM is
// gone even when the new allocation fails.
bool WaveSource::AllocatePcm(uint32_t length) {
    delete[] pcm_;
    pcm_ = nullptr;
    pcmLength_ = 0;
    if (length == 0) return true;
    pcm_ = new (std::nothrow) uint8_t[length]();
    if (pcm_ == nullptr) return false;
    pcmLength_ = length;
    return true;
}

const uint8_t* WaveSource::WriteRiff() {
    if (pcm_ == nullptr) return nullptr;
    riffImage_.Free();
    // The 44 bytes are 12 for "RIFF", size and "WAVE", 24 for the "fmt " chunk and 8 for the
    // "data" header.
    riffImage_.Allocate(pcmLength_ + 44);
    if (riffImage_.GetData() == nullptr) return nullptr;
    riffImage_.Seek(0);
    riffImage_.PutBytes("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1,000 bytes of PCM make a 1,044-byte image
    // with 1,036 here.
    riffImage_.PutUInt32(pcmLength_ + 36);
    riffImage_.PutBytes("WAVEfmt ", 8);
    riffImage_.PutUInt32(16);
    riffImage_.PutUInt16(pcmFormat_.formatTag);
    riffImage_.PutUInt16(pcmFormat_.channels);
    riffImage_.PutUInt32(pcmFormat_.samplesPerSec);
    riffImage_.PutUInt32(pcmFormat_.avgBytesPerSec);
    riffImage_.PutUInt16(pcmFormat_.blockAlign);
    riffImage_.PutUInt16(pcmFormat_.bitsPerSample);
    riffImage_.PutBytes("data", 4);
    riffImage_.PutUInt32(pcmLength_);
    riffImage_.PutBytes(pcm_, pcmLength_);
    return riffImage_.GetData();
}

// After a 0 the stream may already hold a buffer of the entry's size without valid content, so
// callers must go by the result and not by GetData.
int32_t WaveSource::LoadFromPack(const char* name, MemoryFile* stream) {
    if (pack_ == nullptr || packPath_ == nullptr || packPath_->CStr() == nullptr || name == nullptr) return 0;
    PackEntry entry{};
    if (pack_->GetEntryByName(name, &entry) != kStatusOk || entry.size == 0) return 0;
    stream->Allocate(entry.size);
    if (stream->GetData() == nullptr) return 0;
    // The bytes are read through a separate file opened by path; pack_ supplies just the entry's
    // offset and size.
    PackEntryFile file;
    if (file.Open(packPath_->CStr()) != kStatusOk) return 0;
    if (file.Seek(static_cast<int32_t>(entry.offset)) != kStatusOk) return 0;
    if (file.Read(stream->GetData(), entry.size) != kStatusOk) return 0;
    file.Close();
    return 1;
}

// A pack entry wins over a loose file of the same name. Every pack failure, a read error included,
// falls through to the loose file.
int32_t WaveSource::LoadWhole(const char* name, MemoryFile* stream) {
    if (name == nullptr || *name == 0) return 0;
    if (LoadFromPack(name, stream) == 1) return 1;
    if (stream->LoadFile(name, 0) != kStatusOk || stream->GetData() == nullptr || stream->GetLength() == 0) return 0;
    return 1;
}

// The file is read before ParseWave releases anything: a missing file leaves the current sound in
// place, while a refused one empties it. ParseWave copies the samples, so the local stream may go.
int32_t WaveSource::LoadWave(const char* name) {
    MemoryFile stream;
    if (LoadWhole(name, &stream) != 1) return 0;
    return ParseWave(stream.GetData(), stream.GetLength());
}

int32_t WaveSource::LoadOgg(const char* name) {
    MemoryFile stream;
    if (LoadWhole(name, &stream) != 1) return 0;
    return DecodeOgg(stream.GetData(), stream.GetLength());
}

int32_t WaveSource::ParseWave(const uint8_t* data, uint32_t size) {
    // The qualified call skips a derived class's override. From here on a refusal leaves the
    // object without data.
    WaveSource::Release();
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return 0;
    }
    PcmFormat format{};
    bool haveFormat = false;
    const uint8_t* samples = nullptr;
    uint32_t sampleBytes = 0;
    bool haveData = false;
    // 64 bits wide, so a chunk length near 4 GB moves `at` past the end and stops the loop instead
    // of wrapping back into the data.
    uint64_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = data + at;
        uint32_t length = ReadU32(chunk + 4);
        uint64_t body = at + 8;
        uint64_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available) return 0;
            const uint8_t* f = data + body;
            format.formatTag = ReadU16(f);
            if (format.formatTag != 1) return 0;
            format.channels = ReadU16(f + 2);
            format.samplesPerSec = ReadU32(f + 4);
            format.avgBytesPerSec = ReadU32(f + 8);
            format.blockAlign = ReadU16(f + 12);
            format.bitsPerSample = ReadU16(f + 14);
            format.extraSize = 0;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
            // A data length past the end (a file cut short) keeps what is there.
            samples = data + body;
            sampleBytes = static_cast<uint32_t>(std::min<uint64_t>(length, available));
            haveData = true;
            // When "data" comes before "fmt ", the walk goes on to find the format; a second
            // "data" chunk is then passed over.
            if (haveFormat) break;
        }
        at = body + length + (length & 1u);  // chunks are padded to even sizes
    }
    if (!haveFormat || !haveData) return 0;
    if (format.channels < 1 || format.channels > 2 || (format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
        format.blockAlign == 0 || format.avgBytesPerSec == 0) {
        return 0;
    }
    // A partial last frame is cut off: with a block align of 4, 1,002 bytes become 1,000. Nothing
    // left counts as a refusal.
    sampleBytes -= sampleBytes % format.blockAlign;
    if (sampleBytes == 0) return 0;
    if (!AllocatePcm(sampleBytes)) return 0;
    std::memcpy(pcm_, samples, sampleBytes);
    pcmFormat_ = format;
    dataKind_ = kWaveDataWave;
    return 1;
}

// Returns 0 until a first Ogg page has been found and when the first output buffer cannot be had;
// bad headers after that page give -1. The steps run from pages to packets to floats to samples.
int32_t WaveSource::DecodeOgg(const uint8_t* data, uint32_t size) {
    WaveSource::Release();
    if (data == nullptr || size < 4) return 0;
    bool packed = false;
    uint32_t claimed = 0;
    uint32_t offset = 0;
    if (std::memcmp(data, "OggS", 4) == 0) {
        offset = 0;
    } else if (std::memcmp(data, "MRV", 3) == 0) {
        if (size < kPackedSoundHeader) return 0;
        packed = true;
        claimed = ReadU32(data + 4);
        if (claimed > kPackedSoundMaxPcm) return 0;
        // The hook gets the four bytes after the header on their own first; feed() passes them
        // again within its first block.
        if (size >= kPackedSoundHeader + 4) DataHook(data + kPackedSoundHeader, 4);
        offset = kPackedSoundHeader;
    } else {
        return 0;
    }

    // Hands the next input block to the page reader; false means no more input. A bare file of
    // 10,000 bytes goes in as 4,096, 4,096 and 1,808.
    auto feed = [&]() -> bool {
        if (offset >= size) return false;
        uint32_t length = std::min<uint32_t>(kVorbisBlockBytes, size - offset);
        char* buffer = ogg_sync_buffer(&oggSync_, static_cast<long>(length));
        if (buffer == nullptr) return false;
        std::memcpy(buffer, data + offset, length);
        ogg_sync_wrote(&oggSync_, static_cast<long>(length));
        if (packed) DataHook(data + offset, length);
        offset += length;
        return true;
    };
    auto fail = [&](int32_t result) {
        ClearDecoder();
        return result;
    };

    ogg_sync_init(&oggSync_);
    // Each bit is set directly after its part is initialised, so that fail() clears exactly what
    // exists at that point.
    decoderReady_ |= kDecoderSync;
    for (;;) {
        int result = ogg_sync_pageout(&oggSync_, &oggPage_);
        if (result == 1) break;
        if (result == 0 && !feed()) return fail(0);  // below 0: bytes skipped, try again
    }
    // The stream takes its serial number from the first page; pages with another number are
    // refused by ogg_stream_pagein.
    ogg_stream_init(&oggStream_, ogg_page_serialno(&oggPage_));
    decoderReady_ |= kDecoderStream;
    vorbis_info_init(&vorbisInfo_);
    vorbis_comment_init(&vorbisComment_);
    decoderReady_ |= kDecoderInfo;
    if (ogg_stream_pagein(&oggStream_, &oggPage_) < 0 || ogg_stream_packetout(&oggStream_, &oggPacket_) != 1 ||
        vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &oggPacket_) < 0) {
        return fail(-1);
    }
    int headers = 1;
    // Vorbis needs its three header packets, in order, before synthesis can be set up. The first
    // was taken above; the others may share a page or span several.
    while (headers < 3) {
        int result = ogg_stream_packetout(&oggStream_, &oggPacket_);
        if (result == 1) {
            if (vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &oggPacket_) < 0) return fail(-1);
            ++headers;
            continue;
        }
        if (result < 0) return fail(-1);
        result = ogg_sync_pageout(&oggSync_, &oggPage_);
        if (result == 1) {
            // A page of another stream ends the load here, unlike in the decoding loop below.
            if (ogg_stream_pagein(&oggStream_, &oggPage_) < 0) return fail(-1);
            continue;
        }
        if (result == 0 && !feed()) return fail(-1);
    }
    // Kept in locals because ClearDecoder wipes vorbisInfo_ before the format is filled in at the
    // end.
    const int channels = vorbisInfo_.channels;
    const long rate = vorbisInfo_.rate;
    if (channels < 1 || channels > 2 || rate <= 0 || rate > 100000) return fail(-1);
    if (vorbis_synthesis_init(&vorbisDsp_, &vorbisInfo_) != 0) return fail(-1);
    decoderReady_ |= kDecoderDsp;
    if (vorbis_block_init(&vorbisDsp_, &vorbisBlock_) != 0) return fail(-1);
    decoderReady_ |= kDecoderBlock;

    // Output: a packed sound keeps at most its header's length; a bare stream grows as needed.
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * 2u;
    const int64_t granule = LastGranule(data, size);
    // The granule is capped before the multiplication, so a huge value cannot overflow. 44,100
    // stereo samples give 176,400 bytes.
    const uint64_t granuleBytes = granule >= 0 ? std::min<uint64_t>(static_cast<uint64_t>(granule), kPackedSoundMaxPcm) * frameBytes : 0;
    const uint32_t limit = packed ? claimed : kPackedSoundMaxPcm;
    // Without a usable granule the buffer starts at 1 MiB, or at the limit if that is smaller.
    const uint64_t initial = granule > 0 ? std::min<uint64_t>(granuleBytes, limit) : std::min<uint32_t>(limit, 1u << 20);
    uint8_t* out = nullptr;
    uint32_t capacity = 0;
    uint32_t fill = 0;
    // Cuts the request to the limit and still returns true, so the caller has to work out the room
    // again afterwards.
    auto reserve = [&](uint64_t wanted) -> bool {
        wanted = std::min<uint64_t>(wanted, limit);
        if (wanted <= capacity) return true;
        uint8_t* bigger = new (std::nothrow) uint8_t[wanted];
        if (bigger == nullptr) return false;
        if (fill > 0) std::memcpy(bigger, out, fill);
        delete[] out;
        out = bigger;
        capacity = static_cast<uint32_t>(wanted);
        return true;
    };
    // With a claimed length of 0 this succeeds without a buffer, and decoding ends at the first
    // samples.
    if (!reserve(initial)) return fail(0);

    const int portion = kVorbisPortionSamples / channels;
    bool ended = false;
    bool full = false;
    while (!full) {
        int result;
        while (!full && (result = ogg_stream_packetout(&oggStream_, &oggPacket_)) != 0) {
            if (result < 0) continue;  // a hole in the data
            // A packet that fails synthesis is not passed on to the DSP state; the loop carries on
            // with the next.
            if (vorbis_synthesis(&vorbisBlock_, &oggPacket_) == 0) vorbis_synthesis_blockin(&vorbisDsp_, &vorbisBlock_);
            float** pcm = nullptr;
            int ready;
            while ((ready = vorbis_synthesis_pcmout(&vorbisDsp_, &pcm)) > 0) {
                int take = std::min(ready, portion);
                uint64_t bytes = static_cast<uint64_t>(take) * frameBytes;
                // Doubling keeps the number of copies low. If memory or the limit stops the
                // growth, the room below comes out short and the output ends there.
                if (fill + bytes > capacity) reserve(std::max<uint64_t>(uint64_t{capacity} * 2, fill + bytes));
                // Counts whole frames only: a limit of 10 bytes in stereo leaves room for 2
                // frames, and the last 2 bytes stay unused.
                uint32_t room = (capacity - fill) / frameBytes;
                int keep = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(take), room));
                for (int i = 0; i < keep; ++i) {
                    uint8_t* target = out + fill + static_cast<uint32_t>(i) * frameBytes;
                    for (int c = 0; c < channels; ++c) {
                        int16_t sample = FloatToSample(pcm[c][i]);
                        std::memcpy(target + c * 2, &sample, 2);
                    }
                }
                fill += static_cast<uint32_t>(keep) * frameBytes;
                // Tells the decoder how much was taken; without it pcmout would offer the same
                // samples again.
                vorbis_synthesis_read(&vorbisDsp_, take);
                if (keep < take || fill == limit) {
                    full = true;  // everything past the kept length is dropped
                    break;
                }
            }
        }
        // Tested after the packet loop, so the packets of the last page are still decoded.
        if (full || ended) break;
        result = ogg_sync_pageout(&oggSync_, &oggPage_);
        if (result == 1) {
            ogg_stream_pagein(&oggStream_, &oggPage_);  // a page of another stream is left out
            if (ogg_page_eos(&oggPage_)) ended = true;
            continue;
        }
        // Input that stops without an end page is no error: what was decoded is kept.
        if (result == 0 && !feed()) break;
    }
    ClearDecoder();
    if (packed) fill -= fill % frameBytes;
    pcmFormat_.formatTag = 1;
    pcmFormat_.channels = static_cast<uint16_t>(channels);
    pcmFormat_.samplesPerSec = static_cast<uint32_t>(rate);
    pcmFormat_.bitsPerSample = 16;
    pcmFormat_.blockAlign = static_cast<uint16_t>(frameBytes);
    pcmFormat_.avgBytesPerSec = static_cast<uint32_t>(rate) * frameBytes;
    pcmFormat_.extraSize = 0;
    // A stream without samples still returns 1, with pcm_ null and the format set; WriteRiff then
    // gives null.
    if (fill == 0) {
        delete[] out;
        out = nullptr;
    }
    // The object takes over the buffer, which Release frees. It may be larger than pcmLength_, the
    // count of valid bytes.
    pcm_ = out;
    pcmLength_ = fill;
    dataKind_ = kWaveDataOgg;
    return 1;
}
