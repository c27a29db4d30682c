// velmo-tool play-effect N A.png B.png OUTDIR [FRAME...] [options]: plays transition or screen
// effect N from picture A to picture B on the manual clock, writes the chosen presented frames
// as PNG and a list of every present (time and rectangle), so each effect can be checked frame
// by frame.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "effects/EffectPlayer.h"
#include "engine/DisplayDevice.h"
#include "platform/Clock.h"

namespace {

// Rows run from the top without padding, so pixel (x, y) is at y * width + x.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// Uses libpng's simplified reader: the first call reads the header, the format set after it
// selects the conversion, and the second call decodes. On false the output may be partly filled.
bool ReadPng(const char* path, Picture* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->pixels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) return false;
    // Drops the alpha byte, so 0xFF102030 becomes 0x00102030.
    for (uint32_t& p : out->pixels) p &= 0x00FFFFFF;
    return true;
}

// The pitch counts pixels, not bytes, and may be larger than the width. The output is packed RGB,
// so 0x00102030 is written as 10 20 30.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch) + x];
            uint8_t* o = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3];
            o[0] = static_cast<uint8_t>(p >> 16);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool FillSurface(PixelSurface* surface, const Picture& picture) {
    if (surface->Create(picture.width, picture.height) != kStatusOk) return false;
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    if (pixels == nullptr) return false;
    // Rows are copied one at a time because the surface's pitch may differ from the picture's
    // width.
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->Pitch()),
                    &picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width)],
                    sizeof(uint32_t) * static_cast<size_t>(picture.width));
    }
    surface->Unlock();
    return true;
}

// Records every present; writes the frames asked for.
class FrameRecorder : public Display32 {
public:
    // Stands in for showing the picture on screen: each call adds a line to the list and, if the
    // frame was asked for, saves the whole back surface, not only the presented rectangle. A null
    // rectangle is listed as the full 800x600 area.
    int Present(const Rect* rect) override {
        Rect area = rect != nullptr ? *rect : Rect{0, 0, 800, 600};
        // Frames count from 0, so the first present is frame_000.png.
        int index = count++;
        std::fprintf(list, "%d %u %d %d %d %d\n", index, platform::GetTime() - start, area.left, area.top, area.right,
                     area.bottom);
        if (all || wanted.count(index) != 0) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%03d.png", index);
            PixelSurface* back = GetPrimary();
            auto* pixels = static_cast<const uint32_t*>(back->Lock());
            if (pixels != nullptr) WritePng(folder + "/" + name, pixels, back->Width(), back->Height(), back->Pitch());
            back->Unlock();
        }
        // The clock moves after the line is written, so the listed time is when the present began.
        // With the default of 10 ms the effect sees time pass as if drawing took that long; 0
        // leaves the clock alone here.
        if (drawTime != 0) platform::AdvanceManualClock(drawTime);
        return kStatusOk;
    }

    // Opened and closed by RunPlayEffect; it must be open before the first present.
    FILE* list = nullptr;
    std::string folder;
    std::set<int> wanted;
    bool all = false;
    uint32_t start = 0;
    uint32_t drawTime = 10;
    int count = 0;
};

// Filled by --rule before playback. It is a global because the loader callback receives only a
// surface and a name.
Picture g_rulePicture;

// Ignores the requested name except in the message and returns 1 on success, 0 on failure.
int LoadRulePicture(PixelSurface* surface, const char* name) {
    std::fprintf(stderr, "rule image \"%s\" from --rule\n", name);
    return FillSurface(surface, g_rulePicture) ? 1 : 0;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: velmo-tool play-effect N A.png B.png OUTDIR [FRAME... | all] [--params V0,V1,...]\n"
                 "       [--rule RULE.png] [--name NAME] [--mode 0|1|2] [--draw-ms MS]\n"
                 "  plays effect N from A to B on the manual clock; writes OUTDIR/presents.txt (frame, ms,\n"
                 "  left, top, right, bottom), OUTDIR/frame_NNN.png for the frames asked for and\n"
                 "  OUTDIR/final.png; --draw-ms is the time each present takes (default 10); --params\n"
                 "  fills the parameter block (shake, flash, colour fade); --rule takes the rule picture of\n"
                 "  effect 50 from a PNG, else --name NAME loads NAME.mrp or NAME.bmp from the current folder\n");
}

}  // namespace

// Options are read first, then both pictures, and only then are the clock and the global display
// set up, so the early returns leave those globals untouched. Returns 2 for wrong usage and 1 for
// a failure.
int RunPlayEffect(int argc, char** argv) {
    if (argc < 4) {
        Usage();
        return 2;
    }
    FrameRecorder recorder;
    EffectParams params = {};
    bool haveParams = false;
    int mode = 0;
    recorder.folder = argv[3];
    for (int i = 4; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--params" && i + 1 < argc) {
            haveParams = true;
            char* cursor = argv[++i];
            // "3,0x10,5" fills the first three values with 3, 16 and 5, as base 0 also accepts
            // hexadecimal. Values not given stay 0. The bound of eight also ends the loop when
            // strtol finds no number and the cursor stands still.
            for (int n = 0; n < 8 && *cursor != '\0'; ++n) {
                params.values[n] = static_cast<int32_t>(std::strtol(cursor, &cursor, 0));
                if (*cursor == ',') ++cursor;
            }
        } else if (arg == "--name" && i + 1 < argc) {
            haveParams = true;
            std::snprintf(params.imageName, sizeof params.imageName, "%s", argv[++i]);
        } else if (arg == "--rule" && i + 1 < argc) {
            if (!ReadPng(argv[++i], &g_rulePicture)) {
                std::fprintf(stderr, "velmo-tool play-effect: cannot read %s\n", argv[i]);
                return 1;
            }
            haveParams = true;
            // A name from an earlier --name is kept, and a later one replaces this placeholder.
            // The name is therefore not empty when the effect gets its parameters.
            if (params.imageName[0] == '\0') std::snprintf(params.imageName, sizeof params.imageName, "rule");
            g_effectPlayer.ruleLoader = LoadRulePicture;
        } else if (arg == "--mode" && i + 1 < argc) {
            mode = std::atoi(argv[++i]);
        } else if (arg == "--draw-ms" && i + 1 < argc) {
            recorder.drawTime = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "all") {
            recorder.all = true;
        } else {
            recorder.wanted.insert(std::atoi(arg.c_str()));
        }
    }
    Picture from, to;
    if (!ReadPng(argv[1], &from) || !ReadPng(argv[2], &to)) {
        std::fprintf(stderr, "velmo-tool play-effect: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    std::string listName = recorder.folder + "/presents.txt";
    recorder.list = std::fopen(listName.c_str(), "w");
    if (recorder.list == nullptr) {
        std::fprintf(stderr, "velmo-tool play-effect: cannot write %s\n", listName.c_str());
        return 1;
    }

    // On the manual clock the timings do not depend on how fast the machine draws or writes the
    // PNG files.
    platform::UseManualClock(1000);
    DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 24, nullptr};
    recorder.Init(&desc);
    // The effect code reaches the display through g_app, so its presents arrive at the recorder.
    // Both pointers lead to a local object and are cleared before the function returns.
    g_app.display = &recorder;
    g_app.backSurface = recorder.GetPrimary();
    PixelSurface* fresh = recorder.CreateDrawingSurface(0);
    int status = 1;
    // The order of the tests matters: the size of A and the existence of each surface are checked
    // before anything is copied into them.
    if (g_app.backSurface != nullptr && from.width == 800 && from.height == 600 && FillSurface(g_app.backSurface, from) &&
        fresh != nullptr && FillSurface(fresh, to)) {
        g_systemSettings.data.effectMode = static_cast<uint8_t>(mode);
        g_effectPlayer.Init();
        // The counter is read before the start so that the summary can report only this effect's
        // waits.
        int32_t waitsBefore = g_effectPlayer.framesWaited;
        // Taken just before the start, so the times in the list count from the beginning of the
        // effect.
        recorder.start = platform::GetTime();
        // Without --params, --name or --rule the effect gets a null parameter block instead of a
        // zeroed one.
        g_effectPlayer.Start(fresh, std::atoi(argv[0]), haveParams ? &params : nullptr);
        PixelSurface* back = g_app.backSurface;
        // Start has returned, so this is the picture the effect leaves behind. It is saved even
        // when no frames were asked for.
        auto* pixels = static_cast<const uint32_t*>(back->Lock());
        WritePng(recorder.folder + "/final.png", pixels, back->Width(), back->Height(), back->Pitch());
        back->Unlock();
        std::printf("effect %s: %d presents, %d frame waits, %u ms\n", argv[0], recorder.count,
                    g_effectPlayer.framesWaited - waitsBefore, platform::GetTime() - recorder.start);
        status = 0;
    } else {
        std::fprintf(stderr, "velmo-tool play-effect: A must be an 800x600 picture\n");
    }
    std::fclose(recorder.list);
    // These globals outlive the local recorder and must not keep pointing at it or its surfaces.
    g_effectPlayer.workSurface = nullptr;
    g_app.display = nullptr;
    g_app.backSurface = nullptr;
    return status;
}
