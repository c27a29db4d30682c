#include "platform/MovieStream.h"

#include <algorithm>
#include <cstring>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/FfmpegLibrary.h"
#include "platform/Movie.h"

namespace platform {

namespace {

constexpr int kIoBufferSize = 32768;
constexpr int64_t kRate = kAudioOutputRate;
constexpr int64_t kStagingFrames = 2 * kRate;        // decoded sound waiting to be written
constexpr int64_t kStagingRoomNeeded = 16384;        // free room before another packet is decoded
constexpr uint32_t kBufferFrames = kRate / 2;        // the device's looping stream buffer
constexpr int64_t kSafetyFrames = 2 * kAudioPeriodFrames;
// Decoded sound the buffer holds before it starts (or all there is).
constexpr int64_t kPrimeFrames = 4 * kAudioPeriodFrames;

// A movie file may name other files (playlists, concatenations): they are never opened.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Multiplies before dividing so that only the final result is truncated: kRate frames give exactly
// 1000000.
int64_t FramesToMicroseconds(int64_t frames) { return frames * 1000000 / kRate; }
int64_t MicrosecondsToFrames(int64_t us) { return us * kRate / 1000000; }

// Returns null when FFmpeg has no decoder for the stream or cannot open it; the caller then treats
// the stream as absent. The caller owns the context, which Close frees.
AVCodecContext* OpenDecoder(AVStream* stream) {
    const AVCodec* codec = g_ffmpeg->avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* context = g_ffmpeg->avcodec_alloc_context3(codec);
    if (context == nullptr) return nullptr;
    // The decoder starts no threads of its own, so decoding happens on the calling thread.
    context->thread_count = 1;
    if (g_ffmpeg->avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        g_ffmpeg->avcodec_open2(context, codec, nullptr) < 0) {
        g_ffmpeg->avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

}  // namespace

// FFmpeg's read callback; `opaque` is the stream given to avio_alloc_context. It may return fewer
// bytes than asked for, but the end must be reported as AVERROR_EOF, not as 0.
int MovieStream::ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<MovieStream*>(opaque);
    if (self->file_ != nullptr) {
        size_t got = std::fread(buffer, 1, static_cast<size_t>(size), self->file_);
        return got == 0 ? AVERROR_EOF : static_cast<int>(got);
    }
    size_t left = self->memorySize_ - self->memoryPos_;
    size_t take = std::min(left, static_cast<size_t>(size));
    if (take == 0) return AVERROR_EOF;
    std::memcpy(buffer, self->memory_ + self->memoryPos_, take);
    self->memoryPos_ += take;
    return static_cast<int>(take);
}

// FFmpeg's seek callback: returns the new position, the size for AVSEEK_SIZE, or -1 on failure.
int64_t MovieStream::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<MovieStream*>(opaque);
    // FFmpeg may add this flag to `whence`; fseek and the comparisons below know only the plain
    // values.
    whence &= ~AVSEEK_FORCE;
    if (self->file_ != nullptr) {
        // A question about the size, not a move, so the read position is put back afterwards.
        if (whence == AVSEEK_SIZE) {
            long here = std::ftell(self->file_);
            if (std::fseek(self->file_, 0, SEEK_END) != 0) return -1;
            long size = std::ftell(self->file_);
            std::fseek(self->file_, here, SEEK_SET);
            return size;
        }
        if (std::fseek(self->file_, static_cast<long>(offset), whence) != 0) return -1;
        return std::ftell(self->file_);
    }
    int64_t size = static_cast<int64_t>(self->memorySize_);
    if (whence == AVSEEK_SIZE) return size;
    // With 1000 bytes and position 200, SEEK_CUR with 50 gives 250 and SEEK_END with -100 gives
    // 900. A target equal to the size is allowed, and the next read then reports the end.
    int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(self->memoryPos_) : whence == SEEK_END ? size : 0;
    int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    self->memoryPos_ = static_cast<size_t>(target);
    return target;
}

// Takes ownership of `file` even when opening fails; Close closes it.
int32_t MovieStream::OpenFile(FILE* file, AudioDevice* device) {
    Close();
    file_ = file;
    return OpenStreams(device);
}

// The bytes are not copied: `data` must stay valid until Close or the next open.
int32_t MovieStream::OpenMemory(const uint8_t* data, size_t size, AudioDevice* device) {
    Close();
    memory_ = data;
    memorySize_ = data != nullptr ? size : 0;
    memoryPos_ = 0;
    return OpenStreams(device);
}

// Expects the source to be set already, since FFmpeg reads from it during this call. On failure it
// returns at once and leaves what was made in the members, where Close finds it.
int32_t MovieStream::OpenStreams(AudioDevice* device) {
    if (LoadFfmpeg() == nullptr) return kMovieFailed;
    auto* ioBuffer = static_cast<uint8_t*>(g_ffmpeg->av_malloc(kIoBufferSize));
    if (ioBuffer == nullptr) return kMovieFailed;
    io_ = g_ffmpeg->avio_alloc_context(ioBuffer, kIoBufferSize, 0, this, &MovieStream::ReadPacket, nullptr,
                                       &MovieStream::Seek);
    format = g_ffmpeg->avformat_alloc_context();
    if (io_ == nullptr || format == nullptr) {
        // Once the I/O context exists it owns the buffer and Close frees both; only without a
        // context must the buffer be freed here.
        if (io_ == nullptr) g_ffmpeg->av_free(ioBuffer);
        return kMovieFailed;
    }
    format->pb = io_;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The movie itself is read through `pb`, so refusing these opens does not touch it.
    format->io_open = RefuseNestedOpen;
    // A failed open frees `format`.
    if (g_ffmpeg->avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return kMovieUnsupported;
    if (g_ffmpeg->avformat_find_stream_info(format, nullptr) < 0) return kMovieUnsupported;

    int video = g_ffmpeg->av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A video stream whose decoder does not open is no failure yet: the sound alone may still
    // play.
    if (video >= 0 && (videoDecoder = OpenDecoder(format->streams[video])) != nullptr) {
        videoIndex = video;
        AVRational fps = g_ffmpeg->av_guess_frame_rate(format, format->streams[video], nullptr);
        if (fps.num > 0 && fps.den > 0) {
            // Microseconds per picture, held between 1 ms and 1 s: 25/1 frames per second gives
            // 1000000 * 1 / 25 = 40000. Without a usable rate the 40000 set by Close stays.
            frameDuration = std::clamp<int64_t>(g_ffmpeg->av_rescale(1000000, fps.den, fps.num), 1000, 1000000);
        }
    }
    // Naming the video stream makes FFmpeg prefer the sound that belongs with it.
    int sound = g_ffmpeg->av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, video >= 0 ? video : -1, nullptr, 0);
    if (sound >= 0 && (soundDecoder = OpenDecoder(format->streams[sound])) != nullptr) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (g_ffmpeg->swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kAudioOutputRate,
                                          &soundDecoder->ch_layout, soundDecoder->sample_fmt,
                                          soundDecoder->sample_rate, 0, nullptr) < 0 ||
            g_ffmpeg->swr_init(resampler_) < 0) {
            // Sound that cannot be converted counts as no sound, so the decoder goes too and later
            // tests of soundDecoder suffice.
            g_ffmpeg->swr_free(&resampler_);
            g_ffmpeg->avcodec_free_context(&soundDecoder);
        } else {
            soundIndex = sound;
            // FitResampler compares each decoded frame with these three values to see whether the
            // resampler still fits.
            resamplerFormat_ = soundDecoder->sample_fmt;
            resamplerRate_ = soundDecoder->sample_rate;
            resamplerChannels_ = soundDecoder->ch_layout.nb_channels;
        }
    }
    if (videoDecoder == nullptr && soundDecoder == nullptr) return kMovieUnsupported;

    packet = g_ffmpeg->av_packet_alloc();
    frame = g_ffmpeg->av_frame_alloc();
    soundFrame_ = g_ffmpeg->av_frame_alloc();
    if (packet == nullptr || frame == nullptr || soundFrame_ == nullptr) return kMovieFailed;
    if (soundDecoder != nullptr) {
        // Two samples, left and right, for each frame.
        staging_.assign(static_cast<size_t>(kStagingFrames) * 2, 0);
        // A starting size only; StageConverted enlarges it when a frame needs more.
        converted_.assign(8192 * 2, 0);
        if (device != nullptr) {
            AudioFormat pcm;
            pcm.channels = 2;
            pcm.rate = kAudioOutputRate;
            pcm.bits = 16;
            // Four bytes a frame: two channels of 16 bits. The buffer may be null, and then the
            // sound is decoded but not heard.
            buffer_ = device->CreateBuffer(pcm, kBufferFrames * 4);
        }
        // Under the manual clock the picture keeps to the program clock, so that tests do not
        // depend on a real device's pace.
        soundClock_ = buffer_ != nullptr && device->IsOpen() && !IsManualClock();
    }
    return kMovieOk;
}

void MovieStream::Close() {
    buffer_.reset();
    // Before the first open FFmpeg may not be loaded; nothing of it is held then.
    if (g_ffmpeg != nullptr) {
        g_ffmpeg->avcodec_free_context(&videoDecoder);
        g_ffmpeg->avcodec_free_context(&soundDecoder);
        if (format != nullptr) g_ffmpeg->avformat_close_input(&format);
        if (io_ != nullptr) {
            g_ffmpeg->av_freep(&io_->buffer);
            g_ffmpeg->avio_context_free(&io_);
        }
        g_ffmpeg->swr_free(&resampler_);
        g_ffmpeg->av_packet_free(&packet);
        g_ffmpeg->av_frame_free(&frame);
        g_ffmpeg->av_frame_free(&soundFrame_);
    }
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    memory_ = nullptr;
    memorySize_ = memoryPos_ = 0;
    resamplerFormat_ = -1;
    resamplerRate_ = resamplerChannels_ = 0;
    videoIndex = soundIndex = -1;
    frameDuration = 40000;
    endOfFile = videoFlushed = soundFlushed_ = false;
    soundClock_ = false;
    {
        std::lock_guard<std::mutex> hold(startLock_);
        running_ = false;
    }
    ResetSound();
}

void MovieStream::Rewind() {
    if (format == nullptr) return;
    int64_t start = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
    if (g_ffmpeg->avformat_seek_file(format, -1, INT64_MIN, start, start, 0) < 0) {
        g_ffmpeg->avio_seek(format->pb, 0, SEEK_SET);
        g_ffmpeg->avformat_flush(format);
    }
    if (videoDecoder != nullptr) g_ffmpeg->avcodec_flush_buffers(videoDecoder);
    if (soundDecoder != nullptr) g_ffmpeg->avcodec_flush_buffers(soundDecoder);
    endOfFile = videoFlushed = soundFlushed_ = false;
    // A running movie's sound starts again once its first sound is decoded.
    ResetSound();
}

int64_t MovieStream::Duration() const {
    if (format == nullptr || format->duration == AV_NOPTS_VALUE || format->duration < 0) return 0;
    // FFmpeg counts microseconds, so the factor is 10: 2 seconds is 2000000 there and 20000000
    // here.
    return format->duration * (kMovieUnitsPerSecond / AV_TIME_BASE);
}

void MovieStream::ResetSound() {
    stagedStart_ = stagedCount_ = 0;
    stagingHead_ = 0;
    written_ = 0;
    soundEnd_.store(0);
    {
        std::lock_guard<std::mutex> hold(startLock_);
        started_ = false;
        if (buffer_ != nullptr) buffer_->Stop();
    }
    if (buffer_ == nullptr) return;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (buffer_->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, true)) {
        std::memset(first, 0, firstBytes);
        if (second != nullptr) std::memset(second, 0, secondBytes);
        buffer_->Unlock();
    }
    buffer_->SetCurrentPosition(0);
    origin_.store(buffer_->FramesTaken());
}

// Makes the resampler match this frame, rebuilding it when format, rate or channel count changed.
// False means the frame must be skipped.
bool MovieStream::FitResampler(const AVFrame* decoded) {
    const int channels = decoded->ch_layout.nb_channels;
    if (decoded->extended_data == nullptr || channels < 1 || channels > 8 || decoded->sample_rate < 1 ||
        decoded->nb_samples < 1) {
        return false;
    }
    if (resampler_ != nullptr && decoded->format == resamplerFormat_ && decoded->sample_rate == resamplerRate_ &&
        channels == resamplerChannels_) {
        return true;
    }
    // A damaged stream can switch its channels or rate between frames; converting such a frame
    // with the old set-up reads planes that are not there.
    g_ffmpeg->swr_free(&resampler_);
    // Forgets the old set-up first, so that after a failed rebuild the next frame tries again.
    resamplerFormat_ = -1;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout layout = {};
    if (g_ffmpeg->av_channel_layout_copy(&layout, &decoded->ch_layout) < 0) return false;
    const bool made = g_ffmpeg->swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kAudioOutputRate,
                                                    &layout, static_cast<AVSampleFormat>(decoded->format),
                                                    decoded->sample_rate, 0, nullptr) >= 0 &&
                      g_ffmpeg->swr_init(resampler_) >= 0;
    // The copied layout may hold memory of its own, so it is released whether or not the resampler
    // was made.
    g_ffmpeg->av_channel_layout_uninit(&layout);
    if (!made) {
        g_ffmpeg->swr_free(&resampler_);
        return false;
    }
    resamplerFormat_ = decoded->format;
    resamplerRate_ = decoded->sample_rate;
    resamplerChannels_ = channels;
    return true;
}

// Converts one decoded frame and appends it to the staging ring, returning the number of frames
// converted, or 0 if it was skipped.
int MovieStream::StageConverted(const AVFrame* decoded) {
    if (!FitResampler(decoded)) return 0;
    // An upper bound that includes samples the resampler still holds from earlier frames.
    int wanted = g_ffmpeg->swr_get_out_samples(resampler_, decoded->nb_samples);
    if (wanted <= 0) return 0;
    if (converted_.size() < static_cast<size_t>(wanted) * 2) converted_.resize(static_cast<size_t>(wanted) * 2);
    auto* out = reinterpret_cast<uint8_t*>(converted_.data());
    int got = g_ffmpeg->swr_convert(resampler_, &out, wanted, const_cast<const uint8_t**>(decoded->extended_data),
                                    decoded->nb_samples);
    if (got <= 0) return 0;
    int64_t room = kStagingFrames - stagedCount_;
    // Never copies more than the free room, so frames not yet written to the device are not
    // overwritten.
    int64_t take = std::min<int64_t>(got, room);
    for (int64_t i = 0; i < take; ++i) {
        // The ring wraps: with the head 2 slots before the end and 5 frames staged, the next frame
        // goes into slot 3.
        size_t at = (stagingHead_ + static_cast<size_t>(stagedCount_ + i)) % static_cast<size_t>(kStagingFrames);
        staging_[at * 2] = converted_[static_cast<size_t>(i) * 2];
        staging_[at * 2 + 1] = converted_[static_cast<size_t>(i) * 2 + 1];
    }
    stagedCount_ += take;
    // Atomic, so SoundEnd and SoundAheadOf can read it while another thread decodes.
    soundEnd_.store(stagedStart_ + stagedCount_);
    return got;
}

// False means the packet was not taken: the caller must offer the same one again after FeedSound
// has made room. True means it is done with, also when it was broken or there is no sound.
bool MovieStream::DecodeSound(const AVPacket* soundPacket) {
    if (soundDecoder == nullptr) return true;
    if (kStagingFrames - stagedCount_ < kStagingRoomNeeded) return false;
    if (g_ffmpeg->avcodec_send_packet(soundDecoder, soundPacket) < 0) return true;  // a broken packet is dropped
    while (g_ffmpeg->avcodec_receive_frame(soundDecoder, soundFrame_) == 0) {
        StageConverted(soundFrame_);
        g_ffmpeg->av_frame_unref(soundFrame_);
    }
    return true;
}

// Gets the last frames out of the decoder after the final packet. False means the ring is too
// full; call again once FeedSound has made room.
bool MovieStream::DrainSound() {
    if (soundDecoder == nullptr) return true;
    if (!soundFlushed_) {
        if (kStagingFrames - stagedCount_ < kStagingRoomNeeded) return false;
        // A null packet tells the decoder that no more follow. The flag ensures it is sent once
        // per pass, however many calls the draining takes.
        g_ffmpeg->avcodec_send_packet(soundDecoder, nullptr);
        soundFlushed_ = true;
    }
    for (;;) {
        if (kStagingFrames - stagedCount_ < kStagingRoomNeeded) return false;
        int received = g_ffmpeg->avcodec_receive_frame(soundDecoder, soundFrame_);
        if (received != 0) return true;
        StageConverted(soundFrame_);
        g_ffmpeg->av_frame_unref(soundFrame_);
    }
}

// Discards staged frames numbered below `before`. Start and count change by opposite amounts, so
// their sum, the end of the staged sound, stays the same. With start 100 and count 50, a `before`
// of 120 leaves start 120 and count 30.
void MovieStream::DropPlayed(int64_t before) {
    int64_t drop = std::clamp<int64_t>(before - stagedStart_, 0, stagedCount_);
    stagingHead_ = (stagingHead_ + static_cast<size_t>(drop)) % static_cast<size_t>(kStagingFrames);
    stagedStart_ += drop;
    stagedCount_ -= drop;
}

bool MovieStream::FeedSound(int64_t clock, bool startEmpty) {
    if (soundDecoder == nullptr) return false;
    if (buffer_ == nullptr || !soundClock_) {
        DropPlayed(MicrosecondsToFrames(clock));
        if (buffer_ == nullptr) return false;
    }
    int64_t stagedEnd = stagedStart_ + stagedCount_;
    bool allDecoded = endOfFile && soundFlushed_;
    bool started;
    {
        std::lock_guard<std::mutex> hold(startLock_);
        started = started_;
        // Started before its sound is there, the buffer would play silence in place of it, and
        // the first sound would then be written behind the cursor and never heard.
        if (!started && (!running_ || (stagedEnd < kPrimeFrames && !allDecoded && !startEmpty))) return false;
    }
    // The time line is where the buffer's cursor is (it started at 0 with the time line).
    int64_t now = static_cast<int64_t>(buffer_->FramesTaken() - origin_.load());
    // Fell behind the device: what was missed is not played late.
    if (written_ < now) written_ = now;
    int64_t target = now + kBufferFrames - kSafetyFrames;
    int64_t end = std::min(target, stagedEnd);
    // Silence where nothing is decoded yet only when the device is about to reach it, or
    // after the end of the sound (the looping buffer must not play old sound again).
    if (allDecoded) end = target;
    else if ((started || startEmpty) && end < now + kSafetyFrames) end = std::min(target, now + kSafetyFrames);
    if (end <= written_) return false;
    void* parts[2] = {nullptr, nullptr};
    uint32_t bytes[2] = {0, 0};
    uint32_t offset = static_cast<uint32_t>(written_ % kBufferFrames) * 4;
    uint32_t length = static_cast<uint32_t>(end - written_) * 4;
    if (!buffer_->Lock(offset, length, &parts[0], &bytes[0], &parts[1], &bytes[1])) return false;
    int64_t frameAt = written_;
    for (int part = 0; part < 2; ++part) {
        auto* out = static_cast<int16_t*>(parts[part]);
        for (uint32_t i = 0; out != nullptr && i < bytes[part] / 4; ++i, ++frameAt) {
            int16_t left = 0, right = 0;
            if (frameAt >= stagedStart_ && frameAt < stagedEnd) {
                size_t at = (stagingHead_ + static_cast<size_t>(frameAt - stagedStart_)) % static_cast<size_t>(kStagingFrames);
                left = staging_[at * 2];
                right = staging_[at * 2 + 1];
            }
            out[i * 2] = left;
            out[i * 2 + 1] = right;
        }
    }
    buffer_->Unlock();
    written_ = end;
    DropPlayed(written_);
    if (!started) {
        std::lock_guard<std::mutex> hold(startLock_);
        if (running_ && !started_) buffer_->Play(true);
        started_ = true;
    }
    return true;
}

int64_t MovieStream::SoundClock() const {
    if (buffer_ == nullptr) return 0;
    return FramesToMicroseconds(static_cast<int64_t>(buffer_->FramesPlayedAt(MixClockMicros()) - origin_.load()));
}

int64_t MovieStream::SoundEnd() const { return FramesToMicroseconds(soundEnd_.load()); }

// True while sound later than `clock` has been decoded; false for a movie without sound.
bool MovieStream::SoundAheadOf(int64_t clock) const { return soundEnd_.load() > MicrosecondsToFrames(clock); }

void MovieStream::SetSoundRunning(bool running, double rate) {
    std::lock_guard<std::mutex> hold(startLock_);
    running_ = running;
    if (buffer_ == nullptr) return;
    if (running) {
        buffer_->SetFrequency(static_cast<uint32_t>(std::clamp(kAudioOutputRate * rate, 100.0, 100000.0)));
        // Not yet started: the first write of decoded sound starts it.
        if (started_) buffer_->Play(true);
    } else {
        buffer_->Stop();
    }
}

// Changes the speed without starting or stopping the buffer.
void MovieStream::SetSoundRate(double rate) {
    if (buffer_ != nullptr) buffer_->SetFrequency(static_cast<uint32_t>(std::clamp(kAudioOutputRate * rate, 100.0, 100000.0)));
}

void MovieStream::SetSoundVolume(int32_t attenuation) {
    if (buffer_ != nullptr) buffer_->SetVolume(attenuation);
}

}  // namespace platform
