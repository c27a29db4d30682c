// BMP pictures of 16 and 24 bits read into surfaces and pixel blocks, and written back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/BmpCodec.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"

namespace {

// Writes the lowest byte first whatever the byte order of the machine. The caller makes sure that
// four bytes exist from the given position.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP whose rows (top row first, unpadded) are given; rows are stored bottom-up, padded.
std::vector<uint8_t> MakeBmp(int width, int height, int bits, const std::vector<std::vector<uint8_t>>& rows) {
    // Rows are filled up to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes and become
    // 12, 5 pixels of 16 bits take 10 and also become 12.
    size_t rowBytes = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
    // The pixels follow 14 bytes of file header and 40 of info header. Bytes that are not set
    // below stay zero.
    std::vector<uint8_t> b(54 + rowBytes * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    // Fewer rows than the height are allowed. The ones left out stay zero, so an empty list gives
    // a black picture of full size.
    for (int y = 0; y < height && y < static_cast<int>(rows.size()); ++y) {
        std::memcpy(&b[54 + (height - 1 - y) * rowBytes], rows[y].data(), rows[y].size());
        // Padding that is not zero must not show up as pixels.
        for (size_t p = rows[y].size(); p < rowBytes; ++p) b[54 + (height - 1 - y) * rowBytes + p] = 0xEE;
    }
    return b;
}

void Load(MemoryFile& stream, const std::vector<uint8_t>& bytes) {
    stream.Allocate(static_cast<uint32_t>(bytes.size()));
    // An empty vector may have a null data pointer, so nothing is copied for it; the refusal test
    // uses this for its empty stream.
    if (!bytes.empty()) std::memcpy(stream.GetData(), bytes.data(), bytes.size());
}

}  // namespace

TEST(BmpCodec, LoadsRowsOfBothDepthsWithoutShear) {
    // 3 pixels wide: 9 data bytes and 3 fill bytes per 24-bit row.
    std::vector<uint8_t> bmp24 = MakeBmp(3, 2, 24, {{0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23},
                                                    {0x31, 0x32, 0x33, 0x41, 0x42, 0x43, 0xFF, 0xFF, 0xFF}});
    // 16-bit: white (all channels 31), channels 1 each, pure red, pure green, pure blue.
    std::vector<uint8_t> bmp16 = MakeBmp(5, 1, 16, {{0xFF, 0x7F, 0x21, 0x04, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::vector<uint32_t>> pixels;
    };
    // Pixels of 24 bits are stored blue, green, red, so the bytes 01 02 03 read as 0x030201. A
    // 5-bit channel is widened by repeating its top bits: 31 becomes 255, and 1 becomes 8, which
    // is where 0x080808 comes from.
    const Case cases[] = {
        {"24-bit", bmp24, {{0x030201, 0x131211, 0x232221}, {0x333231, 0x434241, 0xFFFFFF}}},
        {"16-bit", bmp16, {{0xFFFFFF, 0x080808, 0xFF0000, 0x00FF00, 0x0000FF}}},
    };
    for (const Case& c : cases) {
        TestDisplay display;
        PixelSurface* surface = display.Surface();
        MemoryFile stream;
        Load(stream, c.bytes);
        BmpCodec codec;
        ASSERT_EQ(codec.LoadImage(surface, &stream), kStatusOk) << c.name;
        // The surface starts without a size, so the loader has to create it; the size is checked
        // before any pixel is read.
        ASSERT_EQ(surface->Height(), static_cast<int>(c.pixels.size())) << c.name;
        ASSERT_EQ(surface->Width(), static_cast<int>(c.pixels[0].size())) << c.name;
        for (size_t y = 0; y < c.pixels.size(); ++y)
            for (size_t x = 0; x < c.pixels[y].size(); ++x)
                EXPECT_EQ(display.Pixel(surface, x, y), c.pixels[y][x]) << c.name << " " << x << "," << y;
    }
}

TEST(BmpCodec, ConvertsToSixteenBitBlocksWithOrderedDither) {
    // Grey level 4: 5-bit level 0 with remainder 3, 6-bit level 0 with remainder 3, so only the
    // first two positions of each pattern are raised.
    std::vector<uint8_t> grey24 = MakeBmp(2, 2, 24, {std::vector<uint8_t>(6, 4), std::vector<uint8_t>(6, 4)});
    // 16-bit red 31, green 1, blue 0: green widens to 6 bits as 000010 | 0 = 2.
    std::vector<uint8_t> bmp16 = MakeBmp(1, 1, 16, {{0x20, 0x7C}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t type;
        std::vector<uint16_t> pixels;  // 2 × 2 block, row by row
    };
    // A raised 555 pixel has 1 in each channel: 0x0400 + 0x0020 + 0x0001 = 0x0421. In 565 red
    // moves up to 0x0800, giving 0x0821, and the finer green is also raised at the second
    // position, alone, as 0x0020. The red source pixel becomes 31 << 11 | 2 << 5 = 0xF840.
    const Case cases[] = {
        {"24 to 555", grey24, kSurfaceType15, {0x0421, 0, 0, 0}},
        {"24 to 565", grey24, kSurfaceType16, {0x0821, 0, 0, 0x0020}},
        {"555 to 555", bmp16, kSurfaceType15, {0x7C20, 0, 0, 0}},
        {"555 to 565", bmp16, kSurfaceType16, {0xF840, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        MemoryFile stream;
        Load(stream, c.bytes);
        // The block is larger than the 1x1 picture and starts at zero, so the three zeros expected
        // there show that nothing is written outside the picture.
        std::vector<uint16_t> block(4, 0);
        BmpCodec codec;
        ASSERT_EQ(codec.DecodeToPixels(block.data(), c.type, 2, 2, &stream), kStatusOk) << c.name;
        EXPECT_EQ(block, c.pixels) << c.name;
    }
}

TEST(BmpCodec, RefusesWhatIsNotAWholeBmpOfItsDepth) {
    std::vector<uint8_t> good = MakeBmp(4, 4, 24, {});
    std::vector<uint8_t> depth8 = good, depth32 = good, letters = good, shortRows = good, farOffset = good,
                         negative = good, zeroWide = good, huge = good;
    depth8[28] = 8;
    depth32[28] = 32;
    letters[0] = 'X';
    // A row of four pixels is exactly 12 bytes with no fill, so the byte cut off belongs to a
    // pixel. As rows are stored from the bottom up, it is in the top row.
    shortRows.resize(shortRows.size() - 1);
    // An offset this close to 2^32 would wrap round to a small number if the row bytes were added
    // in 32 bits; it has to count as past the end.
    Put32(farOffset, 10, 0xFFFFFFF0u);
    Put32(negative, 22, static_cast<uint32_t>(-4));
    Put32(zeroWide, 18, 0);
    // Both sizes are positive and so acceptable by themselves, but the stream has nowhere near
    // that many bytes. The answer is a lack of data, not a bad argument.
    Put32(huge, 18, 0x7FFFFFFF);
    Put32(huge, 22, 0x7FFFFFFF);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        StatusCode status;
    };
    const Case cases[] = {
        {"8 bits", depth8, kStatusBmpDepth},
        {"32 bits", depth32, kStatusBmpDepth},
        {"other letters", letters, kStatusNotBmp},
        {"last row cut short", shortRows, kStatusEndOfData},
        {"pixel offset past the end", farOffset, kStatusEndOfData},
        {"top-down rows", negative, kStatusBadArgument},
        {"zero width", zeroWide, kStatusBadArgument},
        {"huge size, no rows", huge, kStatusEndOfData},
        {"headers cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20), kStatusEndOfData},
        {"empty", {}, kStatusNoBuffer},
    };
    for (const Case& c : cases) {
        TestDisplay display;
        MemoryFile stream;
        Load(stream, c.bytes);
        BmpCodec codec;
        EXPECT_EQ(codec.LoadImage(display.Surface(), &stream), c.status) << c.name;
        std::vector<uint32_t> block(16);
        // The stream is not rewound between the two calls, so decoding must not depend on where
        // LoadImage left the position. Both ways in have to give the same status.
        EXPECT_EQ(codec.DecodeToPixels(block.data(), kSurfaceType32, 4, 4, &stream), c.status) << c.name;
    }
    BmpCodec codec;
    MemoryFile stream;
    Load(stream, good);
    uint32_t pixel = 0;
    // The stream holds a good picture here, so each refusal comes from the other arguments: no
    // surface, or a type that is not a known pixel format.
    EXPECT_EQ(codec.LoadImage(nullptr, &stream), kStatusNullPointer);
    EXPECT_EQ(codec.DecodeToPixels(&pixel, 0, 1, 1, &stream), kStatusBadArgument);
    EXPECT_EQ(codec.DecodeToPixels(&pixel, 7, 1, 1, &stream), kStatusBadArgument);
}

TEST(BmpCodec, ReadSizeReadsFromTheCurrentPosition) {
    // With no rows given all pixel bytes are zero, so they cannot be taken for the letters BM in
    // the second read.
    std::vector<uint8_t> bytes = MakeBmp(7, 3, 24, {});
    MemoryFile stream;
    Load(stream, bytes);
    BmpCodec codec;
    int32_t width = 0, height = 0;
    ASSERT_EQ(codec.ReadSize(&width, &height, &stream), kStatusOk);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 3);
    // Now positioned after the headers: the pixel bytes are no BMP.
    EXPECT_EQ(codec.ReadSize(&width, &height, &stream), kStatusNotBmp);
}

TEST(BmpCodec, SavesA24BitFileThatLoadsBack) {
    TempFolder folder;
    TestDisplay display;
    PixelSurface* surface = display.Surface(2, 2);
    const uint32_t pixels[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    for (int i = 0; i < 4; ++i) display.SetPixel(surface, i % 2, i / 2, pixels[i]);
    BmpCodec codec;
    // SaveBmp adds the ending .bmp to the path itself, while LoadFile below is given the full
    // name.
    ASSERT_EQ(codec.SaveBmp((folder.Path() + "/two").c_str(), surface), kStatusOk);
    std::vector<unsigned char> file = ReadWholeFile(folder.File("two.bmp"));
    // Two rows of 6 bytes are filled up to 8 each: 54 + 2 × 8 = 70, which the size field at byte 2
    // must repeat.
    ASSERT_EQ(file.size(), 70u);
    EXPECT_EQ(file[2] | file[3] << 8, 70);
    EXPECT_EQ(file[28], 24);
    // Bytes 38 and 39 are the low half of the horizontal resolution, in pixels per metre.
    EXPECT_EQ(file[38] | file[39] << 8, 2834);

    PixelSurface* loaded = display.Surface();
    ASSERT_EQ(codec.LoadFile(loaded, (folder.Path() + "/two.bmp").c_str()), kStatusOk);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(display.Pixel(loaded, i % 2, i / 2), pixels[i]) << i;
    // This surface was never given a size, so there is nothing to save.
    EXPECT_EQ(codec.SaveBmp((folder.Path() + "/none").c_str(), display.Surface()), kStatusNotCreated);
}
