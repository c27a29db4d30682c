#include "engine/PngCodec.h"

#include <png.h>

#include <cstring>
#include <new>
#include <string>

#include "engine/DisplayDevice.h"

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The length of the IHDR data, 13, big-endian, followed by the chunk's type.
const uint8_t kIhdrStart[8] = {0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'};
// IEND carries no data, so its length, type and CRC are the same in every PNG and need not be
// stored.
const uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
// Deflate expands at most about 1032 to 1; image data larger than that many times the whole
// container cannot be in it, and refusing it keeps a forged header from allocating a huge surface.
constexpr uint64_t kMostExpansion = 1100;
// The largest side PNG permits; it also keeps the later casts to int32_t from turning negative.
constexpr uint32_t kLargestSide = 0x7FFFFFFF;

// PNG numbers are big-endian: 00 00 02 80 gives 640. Widening before the shift keeps a first byte
// of 0x80 or more out of the sign bit of an int.
uint32_t ReadU32Big(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// libpng reports through these; the jump lands in the setjmp of the call that started it.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and decoding or encoding goes on.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromStream(png_structp png, png_bytep out, png_size_t length) {
    auto* stream = static_cast<MemoryFile*>(png_get_io_ptr(png));
    uint32_t copied = 0;
    // The length is tested before the cast, which would otherwise cut it down. A short read has to
    // end in png_error, because libpng takes a plain return to mean that all the bytes arrived.
    if (length > 0xFFFFFFFFu || stream->ReadBytes(out, static_cast<uint32_t>(length), &copied) != kStatusOk ||
        copied != length) {
        png_error(png, "the stream ends early");
    }
}

// Handed to libpng as the write callback's context. noMemory outlives the jump, so EncodeRows can
// tell a failed allocation from other errors.
struct WriteTarget {
    MemoryFile* stream;
    bool noMemory;
};

// Appends to the stream, doubling its buffer when the encoded picture outgrows it.
void WriteToStream(png_structp png, png_bytep data, png_size_t length) {
    auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
    MemoryFile* stream = target->stream;
    uint64_t position = stream->Tell();
    if (position + length > stream->GetLength()) {
        // With a buffer of 1000 bytes, 900 of them used, and 2000 more to write, doubling gives
        // only 2000, so the size becomes 2900. The sums are 64-bit and cannot wrap before the
        // limit is tested.
        uint64_t grown = static_cast<uint64_t>(stream->GetLength()) * 2;
        if (grown < position + length) grown = position + length;
        if (grown > 0x7FFFFFFF) {
            target->noMemory = true;
            png_error(png, "too large");
        }
        // The bytes written so far are set aside and written back after Allocate, so the new data
        // follows them. The extra byte keeps the request above zero when nothing has been written
        // yet.
        uint8_t* kept = new (std::nothrow) uint8_t[position + 1];
        if (kept == nullptr) {
            target->noMemory = true;
            png_error(png, "no memory");
        }
        if (position > 0) std::memcpy(kept, stream->GetData(), position);
        stream->Allocate(static_cast<uint32_t>(grown));
        if (stream->GetData() == nullptr) {
            // Freed before png_error, since the jump skips everything that follows.
            delete[] kept;
            target->noMemory = true;
            png_error(png, "no memory");
        }
        if (position > 0) stream->WriteBytes(kept, static_cast<uint32_t>(position));
        delete[] kept;
    }
    stream->WriteBytes(data, static_cast<uint32_t>(length));
}

void FlushNothing(png_structp) {}

// Decodes the rebuilt PNG into the prepared rows. Only plain data lives here, so that a jump
// back from libpng leaks nothing.
StatusCode DecodePng(MemoryFile* png, png_bytep* rows, uint32_t width, uint32_t height) {
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (read == nullptr) return kStatusPngError;
    png_infop info = png_create_info_struct(read);
    // An error in a later libpng call returns here a second time with a nonzero value. Both
    // pointers are set before this point and stay unchanged until they are destroyed, so they are
    // still valid then.
    if (info == nullptr || setjmp(png_jmpbuf(read))) {
        png_destroy_read_struct(&read, &info, nullptr);
        return kStatusPngError;
    }
    // Lifts libpng's own default limit of a million pixels a side; the caller has already bounded
    // the picture's size.
    png_set_user_limits(read, kLargestSide, kLargestSide);
    png_set_read_fn(read, png, ReadFromStream);
    png_read_info(read, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(read, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
    // The rows were laid out from the container's header for 4 bytes a pixel. A picture of another
    // size or format would make libpng write past them, or leave them partly filled.
    if (w != width || h != height || depth != 8 || colourType != PNG_COLOR_TYPE_RGBA || interlace != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&read, &info, nullptr);
        return kStatusPngError;
    }
    png_read_image(read, rows);
    // Reads on to IEND, so damage after the last row still fails the call although all the rows
    // are filled by then.
    png_read_end(read, nullptr);
    png_destroy_read_struct(&read, &info, nullptr);
    return kStatusOk;
}

// Rows must be 8-bit RGBA. No channel swap is requested here or in DecodePng, so the four bytes of
// a pixel keep their order in both directions, the top byte passing as alpha.
StatusCode EncodeRows(WriteTarget* target, png_bytep* rows, uint32_t width, uint32_t height) {
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (write == nullptr) return kStatusPngError;
    png_infop info = png_create_info_struct(write);
    if (info == nullptr || setjmp(png_jmpbuf(write))) {
        png_destroy_write_struct(&write, &info);
        return target->noMemory ? kStatusNoMemory : kStatusPngError;
    }
    png_set_write_fn(write, target, WriteToStream, FlushNothing);
    png_set_IHDR(write, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write, info);
    png_write_image(write, rows);
    png_write_end(write, nullptr);
    png_destroy_write_struct(&write, &info);
    return kStatusOk;
}

// The caller releases the array with delete[]. rowBytes is the distance between rows and may
// exceed the picture's width in bytes, as it does for a surface whose pitch is wider.
png_bytep* RowPointers(uint8_t* pixels, uint32_t height, size_t rowBytes) {
    auto* rows = new (std::nothrow) png_bytep[height];
    if (rows == nullptr) return nullptr;
    for (uint32_t i = 0; i < height; ++i) rows[i] = pixels + i * rowBytes;
    return rows;
}

}  // namespace

StatusCode ContainerToPng(const uint8_t* container, uint32_t size, MemoryFile* png) {
    if (container == nullptr || png == nullptr) return kStatusNullPointer;
    if (size < kContainerFixedSize || std::memcmp(container, "MRLP", 4) != 0) return kStatusPngError;
    if (size > 0x7FFFFFFF - kContainerShrink) return kStatusNoMemory;
    // The container bytes must not lie in png's own buffer, which is given up here before they are
    // read.
    png->Free();
    png->Allocate(size + kContainerShrink);
    if (png->GetData() == nullptr) return kStatusNoMemory;
    png->WriteBytes(kSignature, 8);
    png->WriteBytes(kIhdrStart, 8);
    // Bytes 4 to 20 are the 13 bytes of IHDR fields and their CRC; the next four are the length of
    // the first IDAT chunk.
    png->WriteBytes(container + 4, 17);
    png->WriteBytes(container + 21, 4);
    png->WriteBytes("IDAT", 4);
    // From byte 25 come that chunk's data and CRC. Any further IDAT chunks travel inside these
    // bytes whole, with their own lengths and types.
    if (size > kContainerFixedSize) png->WriteBytes(container + 25, size - kContainerFixedSize);
    png->WriteBytes(kIend, 12);
    png->Seek(0);
    return kStatusOk;
}

StatusCode PngToContainer(const uint8_t* png, uint32_t size, MemoryFile* container) {
    if (png == nullptr || container == nullptr) return kStatusNullPointer;
    // Signature, IHDR (25 bytes), the first IDAT's length and type, and IEND.
    if (size < 8 + 25 + 8 + 12 || std::memcmp(png, kSignature, 8) != 0 || std::memcmp(png + 8, kIhdrStart, 8) != 0 ||
        std::memcmp(png + 37, "IDAT", 4) != 0 || std::memcmp(png + size - 12, kIend, 12) != 0) {
        // The first IDAT has to start right after IHDR, with its type at byte 37. A PNG with a
        // chunk in between, such as a gamma or palette entry, is therefore refused.
        return kStatusPngError;
    }
    container->Free();
    container->Allocate(size - kContainerShrink);
    if (container->GetData() == nullptr) return kStatusNoMemory;
    container->WriteBytes("MRLP", 4);
    // The 13 bytes of IHDR fields, their CRC and the length of the first IDAT.
    container->WriteBytes(png + 16, 21);
    container->WriteBytes(png + 41, size - 52);
    return kStatusOk;
}

// The format is chosen from the file's first bytes, not from its extension.
StatusCode PngCodec::LoadFile(Surface* surface, const char* fileName) {
    if (surface == nullptr || fileName == nullptr) return kStatusNullPointer;
    MemoryFile stream;
    StatusCode status = stream.LoadFile(fileName, 0);
    if (status != kStatusOk) return status;
    return LoadImage(surface, &stream);
}

StatusCode PngCodec::LoadImage(Surface* surface, MemoryFile* stream) {
    if (surface == nullptr || stream == nullptr) return kStatusNullPointer;
    const uint8_t* data = stream->GetData();
    uint32_t size = stream->GetLength();
    // The mark is looked for at the start of the buffer, whatever the stream's position. A plain
    // PNG file has no such mark and goes to the BMP loader as well.
    if (data == nullptr || size < 4 || std::memcmp(data, "MRLP", 4) != 0) return BmpCodec::LoadImage(surface, stream);
    if (size < kContainerFixedSize) return kStatusPngError;
    // The header the container promises, checked before anything is allocated for it.
    uint32_t width = ReadU32Big(data + 4);
    uint32_t height = ReadU32Big(data + 8);
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return kStatusPngError;
    // In order: bit depth, colour type, compression, filter and interlace method.
    if (data[12] != 8 || data[13] != PNG_COLOR_TYPE_RGBA || data[14] != 0 || data[15] != 0 || data[16] != 0)
        return kStatusPngError;
    uint64_t pixelBytes = static_cast<uint64_t>(width) * height * 4;
    // Even two sides of the largest size stay below 2^64 here. The added height is the filter byte
    // PNG puts before each row. A 1024 × 1024 picture needs 4195328 bytes, so a container under
    // 3814 bytes is refused.
    if (pixelBytes > 0x7FFFFFFF || pixelBytes + height > kMostExpansion * size) return kStatusPngError;

    if (surface->owner == nullptr) return kStatusNullPointer;
    uint32_t type = surface->owner->GetSurfaceType();
    bool wide = type == kSurfaceType32 || type == kSurfaceType32Alt;
    if (!wide && type != kSurfaceType15 && type != kSurfaceType16) return kStatusUnsupportedType;

    MemoryFile png;
    // Done before Create, so a failure here leaves the surface as it was.
    StatusCode status = ContainerToPng(data, size, &png);
    if (status != kStatusOk) return status;
    status = static_cast<StatusCode>(surface->Create(static_cast<int32_t>(width), static_cast<int32_t>(height)));
    if (status != kStatusOk) return status;
    // The choice between direct decoding and dithering follows the owner's type. If the created
    // surface had another pixel size, the rows computed below would not fit it.
    if (BytesPerPixel(surface->GetInfo().type) != BytesPerPixel(type)) return kStatusUnsupportedType;
    auto* pixels = static_cast<uint8_t*>(surface->Lock());
    if (pixels == nullptr) return static_cast<StatusCode>(surface->GetInfo().lastStatus);

    uint32_t* temporary = nullptr;
    uint8_t* target = pixels;
    // Pitch counts pixels, hence the factor of 4. This value serves only 32-bit surfaces; the
    // temporary picture is packed without gaps.
    size_t rowBytes = static_cast<size_t>(surface->Pitch()) * 4;
    if (!wide) {
        temporary = new (std::nothrow) uint32_t[static_cast<size_t>(width) * height];
        if (temporary == nullptr) {
            surface->Unlock();
            return kStatusNoMemory;
        }
        target = reinterpret_cast<uint8_t*>(temporary);
        rowBytes = static_cast<size_t>(width) * 4;
    }
    png_bytep* rows = RowPointers(target, height, rowBytes);
    if (rows == nullptr) {
        delete[] temporary;
        surface->Unlock();
        return kStatusNoMemory;
    }
    status = DecodePng(&png, rows, width, height);
    delete[] rows;
    if (status == kStatusOk && !wide) {
        auto* out = static_cast<uint16_t*>(static_cast<void*>(pixels));
        int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
        // The pitch is passed as the destination width because DitherRows also uses it to step
        // from row to row.
        status = type == kSurfaceType15 ? Dither555(out, surface->Pitch(), surface->Height(), temporary, w, h)
                                        : Dither565(out, surface->Pitch(), surface->Height(), temporary, w, h);
    }
    delete[] temporary;
    // Runs after a failed decode too, so the surface is never left locked; the earlier error takes
    // precedence over one from Unlock.
    StatusCode unlocked = static_cast<StatusCode>(surface->Unlock());
    return status != kStatusOk ? status : unlocked;
}

// On success the stream's position is the length of the PNG. Its buffer is usually larger, so
// callers must go by Tell and not by GetLength.
StatusCode PngCodec::EncodePng(MemoryFile* stream, Surface* surface) {
    if (stream == nullptr || surface == nullptr) return kStatusNullPointer;
    const SurfaceInfo& info = surface->GetInfo();
    if (info.type == 0 || info.width < 1 || info.height < 1) return kStatusNotCreated;
    // The rows are handed to libpng as 4-byte RGBA pixels.
    if (info.type != kSurfaceType32 && info.type != kSurfaceType32Alt) return kStatusUnsupportedType;
    // A first guess at the buffer, near the uncompressed size; WriteToStream enlarges it if the
    // PNG needs more.
    uint64_t room = static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height) * 4 + 54;
    if (room > 0x7FFFFFFF) return kStatusNoMemory;
    auto* pixels = static_cast<uint8_t*>(surface->Lock());
    if (pixels == nullptr) return kStatusNotCreated;
    stream->Free();
    stream->Allocate(static_cast<uint32_t>(room));
    // A failed stream allocation also ends as null rows, so one branch unlocks the surface for
    // both failures.
    png_bytep* rows = stream->GetData() != nullptr
                          ? RowPointers(pixels, static_cast<uint32_t>(info.height), static_cast<size_t>(info.pitch) * 4)
                          : nullptr;
    if (rows == nullptr) {
        surface->Unlock();
        return kStatusNoMemory;
    }
    stream->Seek(0);
    WriteTarget target{stream, false};
    StatusCode status =
        EncodeRows(&target, rows, static_cast<uint32_t>(info.width), static_cast<uint32_t>(info.height));
    delete[] rows;
    StatusCode unlocked = static_cast<StatusCode>(surface->Unlock());
    return status != kStatusOk ? status : unlocked;
}

StatusCode PngCodec::SaveContainer(const char* fileName, Surface* surface) {
    if (fileName == nullptr || surface == nullptr) return kStatusNullPointer;
    std::string name = fileName;
    if (name.find('.') == std::string::npos) name += ".mrp";
    if (name.size() > 259) return kStatusBadArgument;
    MemoryFile png;
    StatusCode status = EncodePng(&png, surface);
    if (status != kStatusOk) return status;
    MemoryFile container;
    status = PngToContainer(png.GetData(), png.Tell(), &container);
    png.Free();
    if (status != kStatusOk) return status;
    // Through a temporary file: a save picture cut by a crash would stand for the slot.
    return container.SaveFileReplacing(name.c_str(), container.GetLength());
}

namespace {

// The ordered dither of a 32-bit picture into 16-bit rows, by the pixel rule given.
template <typename PixelRule>
void DitherRows(uint16_t* destination, int32_t destinationWidth, int32_t destinationHeight, const uint32_t* source,
                int32_t sourceWidth, int32_t sourceHeight, PixelRule rule) {
    // Only the part common to both pictures is written. With a destination width of 104 and a
    // source of 101, columns 101 to 103 stay untouched. Source rows must follow one another
    // without padding.
    int32_t rows = destinationHeight < sourceHeight ? destinationHeight : sourceHeight;
    int32_t columns = destinationWidth < sourceWidth ? destinationWidth : sourceWidth;
    for (int32_t y = 0; y < rows; ++y) {
        const uint32_t* in = source + static_cast<size_t>(y) * sourceWidth;
        uint16_t* out = destination + static_cast<size_t>(y) * destinationWidth;
        for (int32_t x = 0; x < columns; ++x) out[x] = rule((in[x] >> 16) & 0xFF, (in[x] >> 8) & 0xFF, in[x] & 0xFF, x, y);
    }
}

}  // namespace

StatusCode PngCodec::Dither555(uint16_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                               const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight) {
    if (destination == nullptr || source == nullptr) return kStatusNullPointer;
    // The tables are requested before the first pixel, so a failure leaves the destination
    // unchanged.
    StatusCode status = NeedLevelTables();
    if (status != kStatusOk) return status;
    DitherRows(destination, destinationWidth, destinationHeight, source, sourceWidth, sourceHeight,
               [this](uint32_t r, uint32_t g, uint32_t b, int32_t x, int32_t y) { return Dither555Pixel(r, g, b, x, y); });
    return kStatusOk;
}

StatusCode PngCodec::Dither565(uint16_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                               const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight) {
    if (destination == nullptr || source == nullptr) return kStatusNullPointer;
    StatusCode status = NeedLevelTables();
    if (status != kStatusOk) return status;
    // The same loop as for 5-5-5 pixels; only the rule differs, and it receives x and y because
    // the dither depends on the position.
    DitherRows(destination, destinationWidth, destinationHeight, source, sourceWidth, sourceHeight,
               [this](uint32_t r, uint32_t g, uint32_t b, int32_t x, int32_t y) { return Dither565Pixel(r, g, b, x, y); });
    return kStatusOk;
}
