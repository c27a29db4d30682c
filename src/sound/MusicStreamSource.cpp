// Opening a music track and reading it: the WAVE data chunk read straight from the file, or
// an eog / bare Ogg stream decoded a portion at a time with libvorbisfile. The track is the
// name's sound-pack entry or the loose file, and no read ever leaves its byte range.
#include <algorithm>
#include <cstring>

#include "sound/MusicStreamSource.h"

namespace {

constexpr uint32_t kRiffHeader = 12;
// Counted across channels: a stereo request is for 2048 frames, and mono or stereo alike yields at
// most 8192 bytes of 16-bit samples.
constexpr int32_t kMaxPortionSamples = 4096;
// Holes and damaged pages skipped in a row before the stream counts as ended.
constexpr int32_t kMaxDecodeErrors = 64;

uint32_t U32At(const uint8_t* p) {
    // Assembled byte by byte as little-endian, so neither the pointer's alignment nor the host's
    // byte order matters.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Reads exactly `length` bytes at `offset`; the count that arrived.
uint32_t ReadAt(PackEntryFile* file, uint32_t offset, void* buffer, uint32_t length) {
    if (file == nullptr || length == 0) return 0;
    if (file->Seek(static_cast<int32_t>(offset)) != kStatusOk) return 0;
    file->Read(buffer, length);
    // The count is how far the file position moved past the offset, so a read cut short by the end
    // of the file shows up as a smaller number.
    const int32_t moved = file->GetPosition() - static_cast<int32_t>(offset);
    return moved > 0 ? static_cast<uint32_t>(moved) : 0;
}

size_t OggRead(void* buffer, size_t size, size_t count, void* user) {
    auto* state = static_cast<MusicStream::OggState*>(user);
    if (size == 0) return 0;
    // The decoder gets no bytes past the track's end, even when another pack entry follows. The
    // inner minimum keeps the subtraction from wrapping.
    const uint64_t left = state->end - state->start - std::min(state->position, state->end - state->start);
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(size) * count, left));
    const uint32_t got = ReadAt(state->source, state->start + state->position, buffer, want);
    state->position += got;
    // Like fread, this reports whole items, and 0 tells libvorbisfile that the data has ended.
    return got / size;
}

int OggSeek(void* user, ogg_int64_t offset, int whence) {
    auto* state = static_cast<MusicStream::OggState*>(user);
    const int64_t length = state->end - state->start;
    int64_t target = offset;
    if (whence == SEEK_CUR) target += state->position;
    if (whence == SEEK_END) target += length;
    // Positions count from the start of the Ogg data, not of the file. The end itself is a valid
    // target, because libvorbisfile seeks there to measure the stream.
    if (target < 0 || target > length) return -1;
    state->position = static_cast<uint32_t>(target);
    return 0;
}

long OggTell(void* user) { return static_cast<long>(static_cast<MusicStream::OggState*>(user)->position); }

}  // namespace

int32_t MusicStream::Open(const char* name) {
    MmTimer::Stop();
    // The old decoder goes first, since its state points at the file object that is replaced
    // below.
    ogg_.reset();
    SoundBuffer::Release();
    streaming_ = 1;
    duplicateCount_ = 1;
    streamFile_ = new PackEntryFile();
    int32_t result = OpenWaveStream(name);
    // Both attempts use the same file object: a failed WAVE attempt closes it and the Ogg attempt
    // opens it again.
    if (result != 1) result = OpenOggStream(name);
    if (result != 1) {
        duplicateCount_ = -1;
        return result;
    }
    duplicates_.clear();
    // One empty slot, which CreateDuplicate later fills with the ring.
    duplicates_.resize(1);
    // Runs last, once the opener has settled the format and the PCM length.
    UpdateDuration();
    return 1;
}

// Opens the track's file: the sound-pack entry of that name, else the loose file. Sets the
// byte range of the track in the opened file.
static bool OpenTrackFile(PackEntryFile* file, PackFile* pack, const String* packPath, const char* name,
                          uint32_t* start, uint32_t* end) {
    if (file == nullptr || name == nullptr || *name == 0) return false;
    PackEntry entry{};
    // An entry that is missing or empty, or a pack that doesn't open, falls through to the loose
    // file.
    if (pack != nullptr && packPath != nullptr && pack->GetEntryByName(name, &entry) == kStatusOk && entry.size != 0 &&
        file->Open(packPath->CStr()) == kStatusOk) {
        *start = entry.offset;
        *end = entry.offset + entry.size;
        const int32_t size = file->Size();
        // A pack shorter than its directory claims cuts the track's range at the end of the file.
        if (size >= 0 && *end > static_cast<uint32_t>(size)) *end = static_cast<uint32_t>(size);
        return *start < *end;
    }
    if (file->Open(name) != kStatusOk) return false;
    *start = 0;
    const int32_t size = file->Size();
    *end = size > 0 ? static_cast<uint32_t>(size) : 0;
    // An empty loose file still counts as opened; the header checks of both openers then reject
    // it.
    return true;
}

int32_t MusicStream::OpenWaveStream(const char* name) {
    if (!OpenTrackFile(streamFile_, pack_, packPath_, name, &entryStart_, &entryEnd_)) return 0;
    uint8_t header[kRiffHeader];
    if (ReadAt(streamFile_, entryStart_, header, kRiffHeader) != kRiffHeader || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        streamFile_->Close();
        return 0;
    }
    // Chunks by their sizes (a pad byte after an odd size), within the track's range.
    bool haveFormat = false;
    uint32_t at = entryStart_ + kRiffHeader;
    // A chunk's id and size word must fit inside the range before they are read.
    while (at + 8 <= entryEnd_) {
        uint8_t chunk[8];
        if (ReadAt(streamFile_, at, chunk, 8) != 8) break;
        const uint32_t size = U32At(chunk + 4);
        const uint32_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            // Only the 16 bytes common to every PCM format chunk are read; any extension is passed
            // over by the chunk's size.
            if (size < 16 || ReadAt(streamFile_, body, fmt, 16) != 16) break;
            pcmFormat_.formatTag = static_cast<uint16_t>(fmt[0] | fmt[1] << 8);
            pcmFormat_.channels = static_cast<uint16_t>(fmt[2] | fmt[3] << 8);
            pcmFormat_.samplesPerSec = U32At(fmt + 4);
            pcmFormat_.blockAlign = static_cast<uint16_t>(fmt[12] | fmt[13] << 8);
            pcmFormat_.bitsPerSample = static_cast<uint16_t>(fmt[14] | fmt[15] << 8);
            if (pcmFormat_.formatTag != 1) break;
            platform::AudioFormat check;
            check.channels = pcmFormat_.channels;
            // A rate above 100000 is passed on as 0, so the cast to a signed number never meets a
            // value it can't hold.
            check.rate = pcmFormat_.samplesPerSec > 100000 ? 0 : static_cast<int32_t>(pcmFormat_.samplesPerSec);
            check.bits = pcmFormat_.bitsPerSample;
            if (!platform::IsValidAudioFormat(check)) break;
            // The sizes that follow come from the format, not from what the file claims.
            pcmFormat_.blockAlign = static_cast<uint16_t>(check.BlockAlign());
            pcmFormat_.avgBytesPerSec = pcmFormat_.samplesPerSec * pcmFormat_.blockAlign;
            pcmFormat_.extraSize = 0;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The frame size is needed to trim the data, so a data chunk ahead of the format chunk
            // ends the search.
            if (!haveFormat) break;
            // The samples start after the chunk's id and size word, and end with the chunk,
            // the track's range or the last whole frame.
            streamDataStart_ = body;
            // If the chunk claims 1000003 bytes but the range has only 500001 left, 16-bit stereo
            // keeps 500000.
            uint32_t length = std::min(size, entryEnd_ > body ? entryEnd_ - body : 0u);
            length -= length % pcmFormat_.blockAlign;
            pcmLength_ = length;
            // This happens only below 4 frames per second, where a quarter second is less than one
            // frame and the ring would have no size.
            if (ComputeStreamGeometry(pcmFormat_.avgBytesPerSec, pcmFormat_.blockAlign, length).chunkSize == 0) break;
            dataKind_ = kWaveDataWave;
            waveRead_ = 0;
            return 1;
        }
        // Computed in 64 bits, because a size near 4 GiB would wrap and send the walk backwards. A
        // 5-byte chunk advances by 6, to the next even offset.
        const uint64_t next = static_cast<uint64_t>(body) + size + (size & 1);
        if (next > entryEnd_ || next <= at) break;
        at = static_cast<uint32_t>(next);
    }
    // Clears the fields that a rejected format chunk may have filled in, so the Ogg attempt starts
    // from an empty format.
    pcmFormat_ = PcmFormat{};
    streamFile_->Close();
    return 0;
}

int32_t MusicStream::OpenOggStream(const char* name) {
    if (!OpenTrackFile(streamFile_, pack_, packPath_, name, &entryStart_, &entryEnd_)) return 0;
    uint8_t head[8] = {};
    const uint32_t got = ReadAt(streamFile_, entryStart_, head, 8);
    auto state = std::make_unique<OggState>();
    if (got >= 4 && std::memcmp(head, "OggS", 4) == 0) {
        state->start = entryStart_;
        pcmLength_ = 0;
    } else if (got == 8 && std::memcmp(head, "MRV", 3) == 0) {
        state->start = entryStart_ + 8;
        // This length is in bytes of decoded PCM, not of compressed data, so it also serves as the
        // limit at which DecodeOgg ends the track.
        pcmLength_ = U32At(head + 4);
        DataHook(head + 4, 4);
        state->limited = true;
        state->limit = pcmLength_;
    } else {
        streamFile_->Close();
        return 0;
    }
    // The source and range must be in place before the decoder is opened, since opening it already
    // reads and seeks through the callbacks.
    state->source = streamFile_;
    state->end = entryEnd_;
    streamOggStart_ = state->start;
    // There is no close callback: the file belongs to the channel, and closing the decoder must
    // leave it open.
    ov_callbacks callbacks = {OggRead, OggSeek, nullptr, OggTell};
    if (ov_open_callbacks(state.get(), &state->file, nullptr, 0, callbacks) != 0) {
        streamFile_->Close();
        pcmLength_ = 0;
        return 0;
    }
    state->open = true;
    const vorbis_info* info = ov_info(&state->file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 100 || info->rate > 100000) {
        // The decoder is destroyed while its file is still open, and only then is the file closed.
        state.reset();
        streamFile_->Close();
        pcmLength_ = 0;
        return 0;
    }
    state->channels = info->channels;
    // The format describes the decoded output, which is always 16-bit PCM: 22050 Hz stereo has
    // 4-byte frames and 88200 bytes per second.
    pcmFormat_.formatTag = 1;
    pcmFormat_.channels = static_cast<uint16_t>(info->channels);
    pcmFormat_.samplesPerSec = static_cast<uint32_t>(info->rate);
    pcmFormat_.bitsPerSample = 16;
    pcmFormat_.blockAlign = static_cast<uint16_t>(info->channels * 2);
    pcmFormat_.avgBytesPerSec = pcmFormat_.samplesPerSec * pcmFormat_.blockAlign;
    pcmFormat_.extraSize = 0;
    if (!state->limited) {
        // A bare stream carries no length; its decoder knows it.
        const ogg_int64_t frames = ov_pcm_total(&state->file, -1);
        // The cap of UINT32_MAX - 3 is a multiple of 4, so it ends on a whole mono or stereo
        // frame. If the total can't be determined the length stays 0, which PlayLoop and
        // GetPosition take as unknown.
        if (frames > 0) pcmLength_ = static_cast<uint32_t>(std::min<int64_t>(frames * pcmFormat_.blockAlign, UINT32_MAX - 3));
    }
    pcmLength_ -= pcmLength_ % pcmFormat_.blockAlign;
    streamDataStart_ = state->start;
    dataKind_ = kWaveDataOgg;
    oggDecoded_ = 0;
    passYielded_ = false;
    // The channel takes over the decoder only after every check has passed, so a failed attempt
    // leaves ogg_ empty.
    ogg_ = std::move(state);
    return 1;
}

int32_t MusicStream::ReadVorbisHeaders(uint32_t*) {
    // libvorbisfile reads the three headers when the stream is opened.
    return ogg_ && ogg_->open ? 1 : 0;
}

uint32_t MusicStream::ReadWave(uint8_t* memory, uint32_t length) {
    uint32_t filled = 0;
    while (filled < length) {
        if (waveRead_ >= pcmLength_) {
            // Requiring data beyond the loop point means that a wrap makes progress. At 990000 of
            // 1000000 with a loop point of 200000, a 44100-byte fill takes 10000 bytes, jumps
            // back, takes 34100 more and stops at 234100.
            if (playMode_ == kModeLoop && pcmLength_ > loopPoint_) {
                waveRead_ = loopPoint_;
                continue;
            }
            endOfData_ = true;
            break;
        }
        const uint32_t want = std::min(length - filled, pcmLength_ - waveRead_);
        const uint32_t got = ReadAt(streamFile_, streamDataStart_ + waveRead_, memory + filled, want);
        if (got < want) {
            // The file is shorter than its data chunk says: the data ends where the file does.
            const uint32_t block = std::max<uint32_t>(pcmFormat_.blockAlign, 1);
            // With 1000 bytes already read, 103 more arriving and 4-byte frames, the length
            // becomes 1100. Each short read makes pcmLength_ smaller, so retrying can't go on
            // forever.
            pcmLength_ = waveRead_ + got - (waveRead_ + got) % block;
            if (loopPoint_ >= pcmLength_) loopPoint_ = 0;
            const uint32_t kept = pcmLength_ > waveRead_ ? pcmLength_ - waveRead_ : 0;
            // The 3 bytes of the broken frame in that example are overwritten with silence; only
            // the 100 kept bytes count as filled.
            std::memset(memory + filled + kept, SilenceByte(), got - std::min(got, kept));
            waveRead_ += kept;
            filled += kept;
            continue;
        }
        waveRead_ += got;
        filled += got;
    }
    return filled;
}

uint32_t MusicStream::DecodeOgg(uint8_t* memory, uint32_t length) {
    OggState* state = ogg_.get();
    if (state == nullptr || !state->open || state->channels == 0) {
        endOfData_ = true;
        return 0;
    }
    uint32_t filled = 0;
    int32_t errors = 0;
    while (filled < length) {
        // A decoded portion rarely ends where the chunk does, so the rest waits here for the next
        // call. With full 8192-byte portions, a 44100-byte chunk uses five and 3140 bytes of a
        // sixth, leaving 5052.
        if (state->carryTaken < state->carryLength) {
            const uint32_t n = std::min(length - filled, state->carryLength - state->carryTaken);
            std::memcpy(memory + filled, state->carry + state->carryTaken, n);
            state->carryTaken += n;
            filled += n;
            continue;
        }
        state->carryLength = 0;
        state->carryTaken = 0;
        long got = 0;
        if (!state->limitReached) {
            float** pcm = nullptr;
            int link = 0;
            got = ov_read_float(&state->file, &pcm, kMaxPortionSamples / state->channels, &link);
            if (got > 0) {
                const vorbis_info* info = ov_info(&state->file, link);
                if (info == nullptr || info->channels != state->channels) {
                    got = 0;  // a chained stream of another layout ends the track
                } else {
                    int16_t* out = reinterpret_cast<int16_t*>(state->carry);
                    for (long i = 0; i < got; ++i) {
                        for (int32_t c = 0; c < state->channels; ++c) {
                            // Decoded samples can exceed the range -1 to 1, so the clamp below
                            // prevents a wrap into noise: 1.2 becomes 39320 and is held at 32767.
                            const float scaled = pcm[c][i] * 32767.0f;
                            const int32_t value = static_cast<int32_t>(scaled);
                            *out++ = static_cast<int16_t>(std::clamp(value, -32768, 32767));
                        }
                    }
                    uint64_t bytes = static_cast<uint64_t>(got) * state->channels * 2;
                    // With a limit of 100000 and 98304 bytes already decoded, only 1696 of an
                    // 8192-byte portion are kept. limitReached then blocks further decoding until
                    // a seek clears it.
                    if (state->limited && oggDecoded_ + bytes >= state->limit) {
                        bytes = state->limit > oggDecoded_ ? state->limit - oggDecoded_ : 0;
                        state->limitReached = true;
                    }
                    state->carryLength = static_cast<uint32_t>(bytes);
                    oggDecoded_ += bytes;
                    if (bytes != 0) passYielded_ = true;
                    errors = 0;
                    continue;
                }
            } else if (got == OV_HOLE && ++errors < kMaxDecodeErrors) {
                // A hole is a gap in the stream that the decoder can continue past. Any decoded
                // portion resets the count, and the 64th hole in a row is taken as the end; other
                // errors end the stream at once.
                continue;
            }
        }
        // The end of the stream (or of what it may decode to).
        if (playMode_ == kModeLoop && passYielded_ && SeekToLoopPoint()) {
            // The new pass must yield something of its own before another jump back is allowed,
            // otherwise a loop point at the very end would repeat forever.
            passYielded_ = false;
            continue;
        }
        // A looping track that yields nothing in a whole pass plays out instead of spinning.
        if (playMode_ == kModeLoop) playMode_ = kModeOnce;
        // With the mode now set to once, FillChunk starts counting silent refills, and Refill
        // stops the ring when they have played out.
        endOfData_ = true;
        break;
    }
    return filled;
}

bool MusicStream::SeekToLoopPoint() {
    if (dataKind_ == kWaveDataWave) {
        // Only the read offset moves; the next ReadWave seeks the file itself.
        waveRead_ = loopPoint_ < pcmLength_ ? loopPoint_ : 0;
        return true;
    }
    OggState* state = ogg_.get();
    if (state == nullptr || !state->open) return false;
    // Samples left over from the old position are dropped, or they would be heard after the jump.
    state->carryLength = 0;
    state->carryTaken = 0;
    state->limitReached = false;
    const uint32_t block = std::max<uint32_t>(pcmFormat_.blockAlign, 1);
    // The decoder seeks in frames, so byte 352800 of 16-bit stereo is frame 88200. If that fails,
    // the track restarts from its beginning.
    if (ov_pcm_seek(&state->file, loopPoint_ / block) != 0 && ov_raw_seek(&state->file, 0) != 0) return false;
    // Counting from the start of the data rather than from the loop point keeps the limit correct:
    // with a limit of 1000000 and a loop point of 200000, each later pass yields 800000 bytes.
    oggDecoded_ = ov_pcm_tell(&state->file) > 0 ? static_cast<uint64_t>(ov_pcm_tell(&state->file)) * block : 0;
    return true;
}
