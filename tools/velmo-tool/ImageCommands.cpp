// velmo-tool png2mrp IN.png OUT.mrp / mrp2png IN.mrp OUT.png: turn an ordinary PNG into the
// image container and back, so that pictures and test fixtures can be made with ordinary
// tools. The container holds the surface's bytes; the PNG written back is plain 8-bit RGB.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "engine/DisplayDevice.h"
#include "engine/File.h"
#include "engine/MemoryFile.h"
#include "engine/PngCodec.h"
#include "platform/Text.h"

namespace {

// A display device without a window, as the factory of the one surface a command needs.
class OffscreenDisplay {
public:
    // The device's own 8x8 size does not limit the surfaces, which get their dimensions from
    // Create or from the loaded picture.
    OffscreenDisplay() {
        DisplayDesc desc{kDisplayDescSize, 0, 0, 8, 8, 32, nullptr};
        device_.Init(&desc);
    }
    PixelSurface* NewSurface() { return device_.CreateDrawingSurface(0); }

private:
    Display32 device_;
};

// A cursor over bytes owned by someone else; position never passes size.
struct ReadSource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// libpng requires that an error handler does not return. The jump lands at the setjmp in the
// decoder or encoder, which frees the structures and returns false.
void OnError(png_structp png, png_const_charp message) {
    std::fprintf(stderr, "velmo-tool: %s\n", message);
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    // Comparing with the bytes left avoids a sum that could overflow. png_error does not return,
    // so the copy runs only when enough data remains.
    if (length > source->size - source->position) png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

// libpng calls this many times for one picture, so each piece is appended.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void FlushNothing(png_structp) {}

// Any PNG, decoded into rows of surface pixels: blue, green, red and 0 (alpha is dropped,
// since the game's surfaces keep 0 in the fourth byte and colour keys compare it). Everything
// that changes after the setjmp lives with the caller, out of reach of the jump.
bool DecodeAnyPng(const MemoryFile& file, std::vector<uint8_t>* pixels, std::vector<png_bytep>* rows, uint32_t* width,
                  uint32_t* height) {
    ReadSource source{file.GetData(), file.GetLength(), 0};
    // The eight signature bytes are checked before any libpng structure exists, so a file of
    // another kind is refused without a libpng message.
    if (source.size < 8 || png_sig_cmp(source.data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // An error in any later libpng call resumes here with a nonzero value, so this one branch
    // cleans up for them all as well as for a failed info structure.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_info(png, info);
    // From here on every kind of PNG is brought to the same layout: palettes and low bit depths
    // are expanded, 16-bit samples reduced to 8, grey turned into colour, alpha removed, the order
    // changed to blue first and a zero byte added.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the requested conversions to the info structure. Without this the row size below
    // would still describe the file's own format.
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // Confirms four bytes per pixel, so a width of 100 must give rows of 400 bytes. The limit of
    // 32767 per side keeps the total size below 4 GiB, within 32 bits.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(*width) * 4 || *width > 0x7FFF || *height > 0x7FFF) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    pixels->assign(static_cast<size_t>(*width) * *height * 4, 0);
    rows->resize(*height);
    // The row pointers lead into the pixel vector, so it must not be resized after this.
    for (uint32_t y = 0; y < *height; ++y) (*rows)[y] = pixels->data() + static_cast<size_t>(y) * *width * 4;
    // Reads the whole picture at once, which lets libpng carry out all the passes of an interlaced
    // file.
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The pitch is in pixels, hence the factor 4 in the row address. The PNG is appended to the output
// vector, which may hold a partial file when this returns false.
bool EncodeRgbPng(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, WriteToVector, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows are surface pixels: blue, green, red and a byte to skip.
    png_set_bgr(png);
    // When writing, the filler setting makes libpng skip the fourth byte of each pixel, so four
    // bytes in become three in the file.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int32_t y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * pitch * 4));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int RunPngToContainer(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmo-tool png2mrp IN.png OUT.mrp\n");
        return 2;
    }
    // The file calls take CP932 paths, while messages use the arguments as typed.
    std::string in = platform::Utf8ToCp932(argv[0]);
    std::string out = platform::Utf8ToCp932(argv[1]);
    MemoryFile file;
    StatusCode status = file.LoadFile(in.c_str(), 0);
    if (status != kStatusOk) {
        std::fprintf(stderr, "velmo-tool png2mrp: cannot read %s (status %d)\n", argv[0], status);
        return 1;
    }
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    uint32_t width = 0, height = 0;
    if (!DecodeAnyPng(file, &pixels, &rows, &width, &height)) {
        std::fprintf(stderr, "velmo-tool png2mrp: %s is not a PNG picture it can read\n", argv[0]);
        return 1;
    }
    OffscreenDisplay display;
    PixelSurface* surface = display.NewSurface();
    if (surface == nullptr || surface->Create(static_cast<int32_t>(width), static_cast<int32_t>(height)) != kStatusOk) {
        std::fprintf(stderr, "velmo-tool png2mrp: no memory for %ux%u pixels\n", width, height);
        return 1;
    }
    auto* target = static_cast<uint8_t*>(surface->Lock());
    for (uint32_t y = 0; y < height; ++y) {
        // Source rows are packed and surface rows are pitch pixels apart, so each row is copied
        // separately.
        std::memcpy(target + static_cast<size_t>(y) * surface->Pitch() * 4, pixels.data() + static_cast<size_t>(y) * width * 4,
                    static_cast<size_t>(width) * 4);
    }
    surface->Unlock();
    PngCodec codec;
    status = codec.SaveContainer(out.c_str(), surface);
    if (status != kStatusOk) {
        std::fprintf(stderr, "velmo-tool png2mrp: cannot write %s (status %d)\n", argv[1], status);
        return 1;
    }
    return 0;
}

int RunContainerToPng(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmo-tool mrp2png IN.mrp OUT.png\n");
        return 2;
    }
    std::string in = platform::Utf8ToCp932(argv[0]);
    std::string out = platform::Utf8ToCp932(argv[1]);
    OffscreenDisplay display;
    PixelSurface* surface = display.NewSurface();
    PngCodec codec;
    // A missing surface is turned into a status so that both failures share the message below.
    StatusCode status = surface != nullptr ? codec.LoadFile(surface, in.c_str()) : kStatusNoMemory;
    if (status != kStatusOk) {
        std::fprintf(stderr, "velmo-tool mrp2png: cannot load %s (status %d)\n", argv[0], status);
        return 1;
    }
    std::vector<uint8_t> png;
    const auto* pixels = static_cast<const uint8_t*>(surface->Lock());
    // The PNG is built in memory first, so a failed encoding does not touch the output file.
    bool encoded = EncodeRgbPng(pixels, surface->Width(), surface->Height(), surface->Pitch(), &png);
    surface->Unlock();
    if (!encoded) return 1;
    File file;
    status = file.OpenWrite(out.c_str());
    if (status == kStatusOk) status = file.Write(png.data(), static_cast<uint32_t>(png.size()));
    // The file is closed even after a failed write. The earlier error is the one reported, and a
    // failure in closing counts only if everything before it succeeded.
    StatusCode closed = file.Close();
    if (status == kStatusOk) status = closed;
    if (status != kStatusOk) {
        std::fprintf(stderr, "velmo-tool mrp2png: cannot write %s (status %d)\n", argv[1], status);
        return 1;
    }
    return 0;
}
