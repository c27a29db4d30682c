// FFmpeg, loaded at the first movie. Linked at start-up, its libraries (and the encoders,
// network and picture libraries they bring) cost some sixteen megabytes of resident memory
// in every run, with or without a movie. Only the movie graphs include this.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {

// Every FFmpeg function the movie graphs call, with the library that exports it.
#define VELMO_FFMPEG_FUNCTIONS(X)                                                                   \
    X(avutil, av_channel_layout_copy)                                                               \
    X(avutil, av_channel_layout_uninit)                                                             \
    X(avutil, av_frame_alloc)                                                                       \
    X(avutil, av_frame_free)                                                                        \
    X(avutil, av_frame_unref)                                                                       \
    X(avutil, av_free)                                                                              \
    X(avutil, av_freep)                                                                             \
    X(avutil, av_log_set_level)                                                                     \
    X(avutil, av_malloc)                                                                            \
    X(avutil, av_rescale)                                                                           \
    X(avutil, av_rescale_q)                                                                         \
    X(avcodec, av_packet_alloc)                                                                     \
    X(avcodec, av_packet_free)                                                                      \
    X(avcodec, av_packet_move_ref)                                                                  \
    X(avcodec, av_packet_unref)                                                                     \
    X(avcodec, avcodec_alloc_context3)                                                              \
    X(avcodec, avcodec_find_decoder)                                                                \
    X(avcodec, avcodec_flush_buffers)                                                               \
    X(avcodec, avcodec_free_context)                                                                \
    X(avcodec, avcodec_open2)                                                                       \
    X(avcodec, avcodec_parameters_to_context)                                                       \
    X(avcodec, avcodec_receive_frame)                                                               \
    X(avcodec, avcodec_send_packet)                                                                 \
    X(avformat, av_find_best_stream)                                                                \
    X(avformat, av_guess_frame_rate)                                                                \
    X(avformat, av_read_frame)                                                                      \
    X(avformat, avformat_alloc_context)                                                             \
    X(avformat, avformat_close_input)                                                               \
    X(avformat, avformat_find_stream_info)                                                          \
    X(avformat, avformat_flush)                                                                     \
    X(avformat, avformat_open_input)                                                                \
    X(avformat, avformat_seek_file)                                                                 \
    X(avformat, avio_alloc_context)                                                                 \
    X(avformat, avio_context_free)                                                                  \
    X(avformat, avio_seek)                                                                          \
    X(swresample, swr_alloc_set_opts2)                                                              \
    X(swresample, swr_convert)                                                                      \
    X(swresample, swr_free)                                                                         \
    X(swresample, swr_get_out_samples)                                                              \
    X(swresample, swr_init)                                                                         \
    X(swscale, sws_freeContext)                                                                     \
    X(swscale, sws_getCachedContext)                                                                \
    X(swscale, sws_scale)

struct FfmpegApi {
#define VELMO_FFMPEG_POINTER(library, name) decltype(&::name) name;
    VELMO_FFMPEG_FUNCTIONS(VELMO_FFMPEG_POINTER)
#undef VELMO_FFMPEG_POINTER
};

// Loads the libraries of the version the program was built against, once; null (and a line
// on the standard error) when one of them or one of its functions is missing.
const FfmpegApi* LoadFfmpeg();

// The loaded functions: valid once LoadFfmpeg has returned them, and only then.
extern const FfmpegApi* g_ffmpeg;

}  // namespace platform
