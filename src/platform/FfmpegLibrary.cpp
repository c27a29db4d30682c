#include "platform/FfmpegLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace platform {

const FfmpegApi* g_ffmpeg = nullptr;

namespace {

// The sonames of the headers the program was built with: another major version has another
// interface.
constexpr const char* kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
constexpr const char* kSwresample = "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
constexpr const char* kSwscale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);

FfmpegApi g_api;

bool Load() {
    struct Library {
        const char* soname;
        void* handle;
    };
    Library avutil{kAvutil, nullptr}, avcodec{kAvcodec, nullptr}, avformat{kAvformat, nullptr},
        swresample{kSwresample, nullptr}, swscale{kSwscale, nullptr};
    // Kept loaded for the rest of the run: decoders may leave state behind in them.
    for (Library* library : {&avutil, &avcodec, &avformat, &swresample, &swscale}) {
        library->handle = dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (library->handle == nullptr) {
            std::fprintf(stderr, "movies cannot play: %s\n", dlerror());
            return false;
        }
    }
#define VELMO_FFMPEG_LOOK_UP(library, name)                                                   \
    g_api.name = reinterpret_cast<decltype(g_api.name)>(dlsym(library.handle, #name));         \
    if (g_api.name == nullptr) {                                                               \
        std::fprintf(stderr, "movies cannot play: %s has no %s\n", library.soname, #name);     \
        return false;                                                                          \
    }
    VELMO_FFMPEG_FUNCTIONS(VELMO_FFMPEG_LOOK_UP)
#undef VELMO_FFMPEG_LOOK_UP
    return true;
}

}  // namespace

const FfmpegApi* LoadFfmpeg() {
    static std::once_flag once;
    static const FfmpegApi* loaded = nullptr;
    std::call_once(once, [] {
        if (!Load()) return;
        loaded = &g_api;
        // Damaged pictures are concealed and skipped; their details are nobody's business.
        g_api.av_log_set_level(AV_LOG_FATAL);
        g_ffmpeg = loaded;
    });
    return loaded;
}

}  // namespace platform
