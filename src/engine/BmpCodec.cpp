/*
 * Converts BMP pictures of 16 or 24 bits into 15-, 16- or 32-bit pixel memory and writes surfaces
 * out as 24-bit BMP. Decoding goes from the checked header to Convert, which picks a row converter
 * by source depth and surface type; the converters share one row walker, which clips and flips the
 * picture, and differ in their pixel function. Encoding builds the complete file in a memory
 * stream, which can then be saved to disk. The file-name variants load a stream and hand it to
 * their stream counterparts, and failures travel back as status codes.
 */
#include "engine/BmpCodec.h"

#include <cstring>
#include <string>

#include "engine/DisplayDevice.h"

namespace {

// Assembling single bytes works at unaligned header offsets such as 10 and 18. Each byte is
// widened to unsigned first, because shifting a promoted int left by 24 could reach the sign bit.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Reads from the current stream position, so a caller that needs the start of the file must seek
// there first.
StatusCode ReadHeaderBytes(MemoryFile* stream, BmpHeader* header) {
    uint8_t bytes[kBmpHeadersSize];
    uint32_t copied = 0;
    StatusCode status = stream->ReadBytes(bytes, sizeof bytes, &copied);
    if (status != kStatusOk) return status;
    // The signature is tested before the length: a short file of another kind is reported as not a
    // BMP, while a BMP cut off inside its headers is reported as end of data.
    if (copied < 2 || bytes[0] != 'B' || bytes[1] != 'M') return kStatusNotBmp;
    if (copied < sizeof bytes) return kStatusEndOfData;
    header->pixelOffset = ReadU32(bytes + 10);
    header->width = static_cast<int32_t>(ReadU32(bytes + 18));
    header->height = static_cast<int32_t>(ReadU32(bytes + 22));
    header->bitsPerPixel = static_cast<uint16_t>(bytes[28] | bytes[29] << 8);
    return kStatusOk;
}

uint16_t SourcePixel16(const uint8_t* row, int32_t x) {
    return static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
}

// Walks min(rows, height) rows of min(pitch, width) pixels; destination row r is the
// picture's row r, the source being stored bottom-up.
template <typename Pixel, typename PixelOf>
StatusCode ConvertRows(void* destination, int32_t pitch, int32_t rows, const uint8_t* source, int32_t width,
                       int32_t height, int32_t bits, PixelOf pixelOf) {
    if (destination == nullptr || source == nullptr) return kStatusNullPointer;
    // Taking the smaller count on both axes protects source and destination alike. A destination
    // with fewer rows keeps the top of the picture, one with more keeps its remaining rows
    // untouched.
    int32_t rowCount = rows < height ? rows : height;
    int32_t columns = pitch < width ? pitch : width;
    uint64_t stride = BmpRowBytes(width, bits);
    for (int32_t r = 0; r < rowCount; ++r) {
        // With a height of 3, destination row 0 reads stored row 2 and destination row 2 reads
        // stored row 0.
        const uint8_t* in = source + static_cast<size_t>(height - 1 - r) * stride;
        // The pointer is typed, so the pitch counts pixels, not bytes.
        Pixel* out = static_cast<Pixel*>(destination) + static_cast<size_t>(r) * pitch;
        for (int32_t x = 0; x < columns; ++x) out[x] = static_cast<Pixel>(pixelOf(in, x, r));
    }
    return kStatusOk;
}

}  // namespace

// BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored
// in 16. A negative width counts as 0, and the 64-bit arithmetic keeps large widths from
// overflowing.
uint64_t BmpRowBytes(int32_t width, int32_t bitsPerPixel) {
    uint64_t bytes = static_cast<uint64_t>(width > 0 ? width : 0) * static_cast<uint64_t>(bitsPerPixel / 8);
    return (bytes + 3) & ~uint64_t{3};
}

// The gate that decoding passes before any pixel is touched. After success the depth is 16 or 24,
// both sizes are at least 1 and all rows lie inside the stream, which is what lets the converters
// index the source without checks of their own.
StatusCode BmpCodec::ReadCheckedHeader(MemoryFile* stream, BmpHeader* header) {
    StatusCode status = stream->Seek(0);
    if (status != kStatusOk) return status;
    status = ReadHeaderBytes(stream, header);
    if (status != kStatusOk) return status;
    if (header->bitsPerPixel != 16 && header->bitsPerPixel != 24) return kStatusBmpDepth;
    // BMP marks top-down storage with a negative height, so such pictures are refused here; the
    // row walker handles bottom-up data only.
    if (header->width < 1 || header->height < 1) return kStatusBadArgument;
    // A header that promises more rows than the file holds would make the converters read
    // past the data.
    uint64_t need = static_cast<uint64_t>(header->pixelOffset) +
                    BmpRowBytes(header->width, header->bitsPerPixel) * static_cast<uint64_t>(header->height);
    if (need > stream->GetLength()) return kStatusEndOfData;
    return kStatusOk;
}

// The destination must hold destinationPitch * destinationRows pixels of the given surface type,
// with the pitch in pixels. A picture of another size is clipped, not scaled.
StatusCode BmpCodec::DecodeToPixels(void* destination, uint32_t surfaceType, int32_t destinationPitch,
                                    int32_t destinationRows, MemoryFile* stream) {
    if (destination == nullptr || stream == nullptr) return kStatusNullPointer;
    if (surfaceType == 0 || surfaceType > kSurfaceType32Alt) return kStatusBadArgument;
    BmpHeader header;
    StatusCode status = ReadCheckedHeader(stream, &header);
    if (status != kStatusOk) return status;
    return Convert(surfaceType, destination, destinationPitch, destinationRows, header.bitsPerPixel,
                   stream->GetData() + header.pixelOffset, header.width, header.height);
}

StatusCode BmpCodec::LoadFileToPixels(void* destination, uint32_t surfaceType, int32_t destinationPitch,
                                      int32_t destinationRows, const char* fileName) {
    if (destination == nullptr || fileName == nullptr) return kStatusNullPointer;
    MemoryFile stream;
    StatusCode status = stream.LoadFile(fileName, 0);
    if (status != kStatusOk) return status;
    return DecodeToPixels(destination, surfaceType, destinationPitch, destinationRows, &stream);
}

// Recreates the surface at the picture's size and converts into its locked pixels. The header is
// checked before Create, so a damaged file leaves the surface as it was.
StatusCode BmpCodec::LoadImage(Surface* surface, MemoryFile* stream) {
    if (surface == nullptr || stream == nullptr || surface->owner == nullptr) return kStatusNullPointer;
    BmpHeader header;
    StatusCode status = ReadCheckedHeader(stream, &header);
    if (status != kStatusOk) return status;
    status = static_cast<StatusCode>(surface->Create(header.width, header.height));
    if (status != kStatusOk) return status;
    uint32_t type = surface->owner->GetSurfaceType();
    // The rows are written in the device's pixel type; a surface whose store is of another
    // width would be overrun.
    if (BytesPerPixel(type) != BytesPerPixel(surface->GetInfo().type)) return kStatusUnsupportedType;
    void* pixels = surface->Lock();
    if (pixels == nullptr) return static_cast<StatusCode>(surface->GetInfo().lastStatus);
    status = Convert(type, pixels, surface->Pitch(), surface->Height(), header.bitsPerPixel,
                     stream->GetData() + header.pixelOffset, header.width, header.height);
    // Reached whether or not the conversion succeeded, so the lock is released before the status
    // is returned.
    surface->Unlock();
    return status;
}

StatusCode BmpCodec::LoadFile(Surface* surface, const char* fileName) {
    if (surface == nullptr || fileName == nullptr) return kStatusNullPointer;
    MemoryFile stream;
    StatusCode status = stream.LoadFile(fileName, 0);
    if (status != kStatusOk) return status;
    return LoadImage(surface, &stream);
}

// Replaces the stream's contents with a 24-bit BMP of the surface. The surface is locked before
// the stream is emptied, so a failed lock leaves the stream's old data in place.
StatusCode BmpCodec::EncodeBmp(MemoryFile* stream, Surface* surface) {
    if (stream == nullptr || surface == nullptr) return kStatusNullPointer;
    const SurfaceInfo& info = surface->GetInfo();
    if (info.type == 0 || info.width < 1 || info.height < 1) return kStatusNotCreated;
    if (info.type < kSurfaceType15 || info.type > kSurfaceType32Alt) return kStatusUnsupportedType;
    uint64_t rowBytes = BmpRowBytes(info.width, 24);
    uint64_t fileSize = kBmpHeadersSize + rowBytes * static_cast<uint64_t>(info.height);
    // The size is later passed to Seek as a signed 32-bit number, so larger files are turned away
    // while it is still held in 64 bits.
    if (fileSize > 0x7FFFFFFF) return kStatusNoMemory;
    const auto* pixels = static_cast<const uint8_t*>(surface->Lock());
    if (pixels == nullptr) return kStatusNotCreated;
    stream->Free();
    stream->Allocate(static_cast<uint32_t>(fileSize));
    if (stream->GetData() == nullptr) {
        surface->Unlock();
        return kStatusNoMemory;
    }
    stream->Seek(0);
    uint8_t* out = stream->GetData();
    out[0] = 'B';
    out[1] = 'M';
    // Only selected header fields are written from here on; the others, like the padding at the
    // end of each row, keep what Allocate left in them.
    PutU32(out + 2, static_cast<uint32_t>(fileSize));
    PutU32(out + 10, kBmpHeadersSize);
    PutU32(out + 14, 40);
    PutU32(out + 18, static_cast<uint32_t>(info.width));
    PutU32(out + 22, static_cast<uint32_t>(info.height));
    out[26] = 1;
    out[28] = 24;
    PutU32(out + 38, 2834);
    PutU32(out + 42, 2834);
    int bytes = BytesPerPixel(info.type);
    for (int32_t i = 0; i < info.height; ++i) {
        const uint8_t* row = pixels + static_cast<size_t>(i) * info.pitch * bytes;
        // The file is stored bottom-up, so surface row 0 goes into the last stored row, the
        // reverse of the flip made in decoding.
        uint8_t* target = out + kBmpHeadersSize + static_cast<size_t>(info.height - 1 - i) * rowBytes;
        for (int32_t x = 0; x < info.width; ++x) {
            uint8_t* p = target + 3 * x;
            if (bytes == 2) {
                uint32_t v = static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
                uint32_t b = v & 31;
                if (info.type == kSurfaceType15) {
                    uint32_t g = (v >> 5) & 31, r = (v >> 10) & 31;
                    // Repeating the top bits in the low ones stretches 5 bits over the whole byte
                    // range: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
                    p[0] = static_cast<uint8_t>(b << 3 | b >> 2);
                    p[1] = static_cast<uint8_t>(g << 3);
                    p[2] = static_cast<uint8_t>(r << 3 | r >> 2);
                } else {
                    uint32_t g = (v >> 5) & 63, r = (v >> 11) & 31;
                    p[0] = static_cast<uint8_t>(b << 3 | b >> 2);
                    p[1] = static_cast<uint8_t>(g << 2);
                    p[2] = static_cast<uint8_t>(r << 3 | r >> 2);
                }
            } else {
                // The first three bytes of a 32-bit pixel are blue, green and red in memory,
                // already in BMP order; the fourth is dropped.
                std::memcpy(p, row + static_cast<size_t>(x) * bytes, 3);
            }
        }
    }
    // The two moves together aim at the position just behind the last byte.
    stream->Seek(static_cast<int32_t>(fileSize - 1));
    stream->SeekBy(1);
    return static_cast<StatusCode>(surface->Unlock());
}

// The extension is added only to a name without a dot: pic becomes pic.bmp, while pic.dat stays as
// it is.
StatusCode BmpCodec::SaveBmp(const char* fileName, Surface* surface) {
    if (fileName == nullptr || surface == nullptr) return kStatusNullPointer;
    MemoryFile stream;
    StatusCode status = EncodeBmp(&stream, surface);
    if (status != kStatusOk) return status;
    std::string name = fileName;
    if (name.find('.') == std::string::npos) name += ".bmp";
    return stream.SaveFile(name.c_str(), stream.GetLength());
}

// Reports the header values without the checks made for decoding, so a depth that cannot be
// decoded still yields a size, and a top-down picture yields a negative height. Either output
// pointer may be null when only one value is wanted.
StatusCode BmpCodec::ReadSize(int32_t* width, int32_t* height, MemoryFile* stream) {
    if (stream == nullptr) return kStatusNullPointer;
    BmpHeader header;
    StatusCode status = ReadHeaderBytes(stream, &header);
    if (status != kStatusOk) return status;
    if (width != nullptr) *width = header.width;
    if (height != nullptr) *height = header.height;
    return kStatusOk;
}

StatusCode BmpCodec::ReadFileSize(int32_t* width, int32_t* height, const char* fileName) {
    if (fileName == nullptr) return kStatusNullPointer;
    MemoryFile stream;
    StatusCode status = stream.LoadFile(fileName, 0);
    if (status != kStatusOk) return status;
    return ReadSize(width, height, &stream);
}

// Source pixels of 16 bits are taken as 5-5-5. A surface type without a converter falls through to
// the same status as an unsupported depth.
StatusCode BmpCodec::Convert(uint32_t surfaceType, void* destination, int32_t destinationPitch,
                             int32_t destinationRows, int32_t bitsPerPixel, const uint8_t* source,
                             int32_t sourceWidth, int32_t sourceHeight) {
    if (destination == nullptr || source == nullptr) return kStatusNullPointer;
    bool wide = surfaceType == kSurfaceType32 || surfaceType == kSurfaceType32Alt;
    if (bitsPerPixel == 16) {
        if (surfaceType == kSurfaceType15)
            return Rows555To555(destination, destinationPitch, destinationRows, source, sourceWidth, sourceHeight);
        if (surfaceType == kSurfaceType16)
            return Rows555To565(destination, destinationPitch, destinationRows, source, sourceWidth, sourceHeight);
        if (wide) return Rows555To32(destination, destinationPitch, destinationRows, source, sourceWidth, sourceHeight);
    } else if (bitsPerPixel == 24) {
        if (surfaceType == kSurfaceType15)
            return Rows24To555(destination, destinationPitch, destinationRows, source, sourceWidth, sourceHeight);
        if (surfaceType == kSurfaceType16)
            return Rows24To565(destination, destinationPitch, destinationRows, source, sourceWidth, sourceHeight);
        if (wide) return Rows24To32(destination, destinationPitch, destinationRows, source, sourceWidth, sourceHeight);
    }
    return kStatusBmpDepth;
}

StatusCode BmpCodec::Rows555To555(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                  int32_t width, int32_t height) {
    return ConvertRows<uint16_t>(destination, pitch, rows, source, width, height, 16,
                                 [](const uint8_t* in, int32_t x, int32_t) { return SourcePixel16(in, x); });
}

// Red moves up one bit to make room for a sixth green bit, which is filled from green's top bit:
// 31 becomes 63 and 16 becomes 33. Thus white, 0x7FFF, turns into 0xFFFF. The unused top bit of
// the source is masked away.
StatusCode BmpCodec::Rows555To565(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                  int32_t width, int32_t height) {
    return ConvertRows<uint16_t>(destination, pitch, rows, source, width, height, 16,
                                 [](const uint8_t* in, int32_t x, int32_t) {
                                     uint32_t v = SourcePixel16(in, x);
                                     uint32_t g5 = (v >> 5) & 31;
                                     uint32_t g6 = g5 << 1 | g5 >> 4;
                                     return static_cast<uint16_t>(((v >> 10) & 31) << 11 | g6 << 5 | (v & 31));
                                 });
}

StatusCode BmpCodec::Rows555To32(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                 int32_t width, int32_t height) {
    // Must come before table555_ is read, since the pointer is copied for the lambda on the next
    // lines.
    StatusCode status = Need555Table();
    if (status != kStatusOk) return status;
    const uint32_t* table = table555_;
    return ConvertRows<uint32_t>(destination, pitch, rows, source, width, height, 16,
                                 [table](const uint8_t* in, int32_t x, int32_t) {
                                     // The mask drops the unused top bit, which keeps the index
                                     // within 0 to 32767.
                                     return table[SourcePixel16(in, x) & 0x7FFF];
                                 });
}

StatusCode BmpCodec::Rows24To555(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                 int32_t width, int32_t height) {
    // The level tables are requested once per picture, before the first pixel is dithered; if that
    // fails, the destination stays untouched.
    StatusCode status = NeedLevelTables();
    if (status != kStatusOk) return status;
    return ConvertRows<uint16_t>(destination, pitch, rows, source, width, height, 24,
                                 [this](const uint8_t* in, int32_t x, int32_t y) {
                                     // The file stores blue, green, red, while the dither function
                                     // is given red first. It also receives the pixel's position,
                                     // where y is the row counted from the top of the picture.
                                     return Dither555Pixel(in[3 * x + 2], in[3 * x + 1], in[3 * x], x, y);
                                 });
}

StatusCode BmpCodec::Rows24To565(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                 int32_t width, int32_t height) {
    StatusCode status = NeedLevelTables();
    if (status != kStatusOk) return status;
    return ConvertRows<uint16_t>(destination, pitch, rows, source, width, height, 24,
                                 [this](const uint8_t* in, int32_t x, int32_t y) {
                                     return Dither565Pixel(in[3 * x + 2], in[3 * x + 1], in[3 * x], x, y);
                                 });
}

// Needs no table, as each 8-bit channel is only moved into place: the bytes 10 20 30 become
// 0x00302010, with the top byte left at 0.
StatusCode BmpCodec::Rows24To32(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                int32_t width, int32_t height) {
    return ConvertRows<uint32_t>(destination, pitch, rows, source, width, height, 24,
                                 [](const uint8_t* in, int32_t x, int32_t) {
                                     return static_cast<uint32_t>(in[3 * x + 2]) << 16 |
                                            static_cast<uint32_t>(in[3 * x + 1]) << 8 | in[3 * x];
                                 });
}
