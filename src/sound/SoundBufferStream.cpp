// Stream opening of a sound channel: used by the music stream, which defines it with itself.
#include "sound/SoundBuffer.h"

int32_t SoundBuffer::OpenWaveStream(const char*) { return 0; }

int32_t SoundBuffer::OpenOggStream(const char*) { return 0; }

int32_t SoundBuffer::ReadVorbisHeaders(uint32_t*) { return 0; }
