// The music stream's Ogg Vorbis decoder: libvorbisfile reading the track's byte range of the
// stream file, and the decoded portion that did not fit into the last chunk.
#pragma once
#include <cstdint>

#include <vorbis/vorbisfile.h>

#include "sound/MusicStream.h"

struct MusicStream::OggState {
    OggVorbis_File file{};
    bool open = false;
    PackEntryFile* source = nullptr;
    uint32_t start = 0;  // file offset of the first Ogg page
    uint32_t end = 0;    // file offset just past the track
    uint32_t position = 0;  // read position from `start`
    int32_t channels = 0;
    // A packed sound decodes to at most its header's length; a bare Ogg stream has no limit.
    bool limited = false;
    uint64_t limit = 0;
    bool limitReached = false;
    // One decoded portion: at most 4096 samples of 16 bits.
    alignas(4) uint8_t carry[8192] = {};
    uint32_t carryLength = 0;
    uint32_t carryTaken = 0;

    ~OggState() {
        if (open) ov_clear(&file);
    }
};
