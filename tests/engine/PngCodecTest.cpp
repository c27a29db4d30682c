// The image container: round trips through files, its layout against the PNG it is cut
// from, the BMP fallback and refusal of damaged data.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/PngCodec.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"

namespace {

// The plain picture is a gradient with x % 3 mixed into the fourth byte, so losing that byte
// shows. With noise, four rounds shift in one generated byte each and push the gradient out
// completely; only then does the seed matter.
void Fill(TestDisplay& display, PixelSurface* surface, uint32_t seed, bool noise) {
    uint32_t state = seed;
    for (int y = 0; y < surface->Height(); ++y) {
        for (int x = 0; x < surface->Width(); ++x) {
            uint32_t value = static_cast<uint32_t>(x * 0x010203 + y * 0x300000) | (x % 3) << 24;
            if (noise) {
                for (int byte = 0; byte < 4; ++byte) {
                    state = state * 1103515245u + 12345u;
                    value = value << 8 | state >> 24;
                }
            }
            display.SetPixel(surface, x, y, value);
        }
    }
}

// Sizes come first so that no pixel outside b is read. A failed ASSERT here leaves only this
// helper, and the calling test goes on.
void ExpectSamePixels(TestDisplay& display, PixelSurface* a, PixelSurface* b) {
    ASSERT_EQ(a->Width(), b->Width());
    ASSERT_EQ(a->Height(), b->Height());
    for (int y = 0; y < a->Height(); ++y)
        for (int x = 0; x < a->Width(); ++x)
            ASSERT_EQ(display.Pixel(a, x, y), display.Pixel(b, x, y)) << x << "," << y;
}

// The length is a parameter because the PNG from EncodePng ends at Tell, while containers and
// rebuilt streams are measured by GetLength.
std::vector<uint8_t> Bytes(const MemoryFile& stream, uint32_t length) {
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + length);
}

void Load(MemoryFile& stream, const std::vector<uint8_t>& bytes) {
    stream.Allocate(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(stream.GetData(), bytes.data(), bytes.size());
}

}  // namespace

TEST(PngCodec, ContainerRoundTripKeepsEveryByte) {
    struct Case {
        const char* name;
        int width, height;
        bool noise;  // noise does not compress: the encoder must outgrow its first buffer
    };
    const Case cases[] = {{"gradient", 37, 23, false}, {"noise", 64, 64, true}, {"one pixel", 1, 1, false}};
    for (const Case& c : cases) {
        TempFolder folder;
        TestDisplay display;
        PixelSurface* surface = display.Surface(c.width, c.height);
        Fill(display, surface, 7, c.noise);
        PngCodec codec;
        MemoryFile png;
        ASSERT_EQ(codec.EncodePng(&png, surface), kStatusOk) << c.name;
        if (c.noise) {
            EXPECT_GT(png.Tell(), static_cast<uint32_t>(c.width * c.height * 4 + 54)) << c.name;
        }
        // The name has no point, so .mrp is added. A point in a folder name counts too, so this
        // also relies on the temporary folder's path having none.
        std::string name = folder.Path() + "/p_SaveThumb00";
        ASSERT_EQ(codec.SaveContainer(name.c_str(), surface), kStatusOk) << c.name;
        std::vector<unsigned char> container = ReadWholeFile(name + ".mrp");
        // The container is 27 bytes shorter than the PNG for each of these picture sizes.
        ASSERT_EQ(container.size() + 27, png.Tell()) << c.name;
        EXPECT_EQ(std::memcmp(container.data(), "MRLP", 4), 0) << c.name;
        EXPECT_EQ(container.back(), 0) << c.name;

        // This surface has no size yet; LoadFile has to create it with the width and height from
        // the file.
        PixelSurface* loaded = display.Surface();
        ASSERT_EQ(codec.LoadFile(loaded, (name + ".mrp").c_str()), kStatusOk) << c.name;
        ExpectSamePixels(display, surface, loaded);
        // Saving what was loaded gives the same file again.
        ASSERT_EQ(codec.SaveContainer((folder.Path() + "/again").c_str(), loaded), kStatusOk) << c.name;
        EXPECT_EQ(ReadWholeFile(folder.File("again.mrp")), container) << c.name;
    }
}

TEST(PngCodec, ExtensionIsAddedOnlyToANameWithoutAPoint) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("save.d"));
    TestDisplay display;
    PixelSurface* surface = display.Surface(4, 4);
    PngCodec codec;
    // The point in save.d counts although it belongs to a folder, so the file is written under
    // exactly the given name.
    ASSERT_EQ(codec.SaveContainer((folder.Path() + "/save.d/p_SaveThumb01").c_str(), surface), kStatusOk);
    EXPECT_TRUE(FileExists(folder.File("save.d/p_SaveThumb01")));
    EXPECT_FALSE(FileExists(folder.File("save.d/p_SaveThumb01.mrp")));
    EXPECT_EQ(codec.SaveContainer((folder.Path() + "/" + std::string(300, 'a')).c_str(), surface), kStatusBadArgument);
    EXPECT_EQ(codec.SaveContainer(nullptr, surface), kStatusNullPointer);
    EXPECT_EQ(codec.SaveContainer((folder.Path() + "/x").c_str(), display.Surface()), kStatusNotCreated);
}

TEST(PngCodec, AContainerIsWrittenThroughATemporaryFileAndAFailedWriteKeepsTheEarlierOne) {
    TempFolder folder;
    TestDisplay display;
    PixelSurface* surface = display.Surface(64, 48);
    Fill(display, surface, 7, true);
    PngCodec codec;
    const std::string name = folder.File("p_SaveThumb05.mrp");
    ASSERT_EQ(codec.SaveContainer(name.c_str(), surface), kStatusOk);
    const std::vector<unsigned char> earlier = ReadWholeFile(name);
    // What a write killed part-way left: replaced by the next write, then gone.
    WriteWholeFile(name + ".tmp", {'M', 'R', 'L'});
    Fill(display, surface, 8, true);
    ASSERT_EQ(codec.SaveContainer(name.c_str(), surface), kStatusOk);
    EXPECT_FALSE(FileExists(name + ".tmp"));
    const std::vector<unsigned char> later = ReadWholeFile(name);
    EXPECT_NE(later, earlier);
    // A full disk during the write: the picture on the disk stays the one before.
    std::filesystem::create_symlink("/dev/full", name + ".tmp");
    Fill(display, surface, 9, true);
    EXPECT_NE(codec.SaveContainer(name.c_str(), surface), kStatusOk);
    EXPECT_EQ(ReadWholeFile(name), later);
}

TEST(PngCodec, RebuiltStreamIsAPngWithRedAndBlueExchanged) {
    TestDisplay display;
    PixelSurface* surface = display.Surface(2, 1);
    display.SetPixel(surface, 0, 0, 0x00FF0000);  // red
    display.SetPixel(surface, 1, 0, 0x00000080);  // dark blue
    PngCodec codec;
    MemoryFile png, container, rebuilt;
    ASSERT_EQ(codec.EncodePng(&png, surface), kStatusOk);
    ASSERT_EQ(PngToContainer(png.GetData(), png.Tell(), &container), kStatusOk);
    ASSERT_EQ(ContainerToPng(container.GetData(), container.GetLength(), &rebuilt), kStatusOk);
    // Whatever the container leaves out, ContainerToPng must restore exactly, checksums included,
    // since the two streams are compared byte for byte.
    ASSERT_EQ(Bytes(rebuilt, rebuilt.GetLength()), Bytes(png, png.Tell()));

    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng needs the structure zeroed and the version set before the read begins. The format is
    // set after that call, which fills in the file's own format, and before PNG_IMAGE_SIZE, which
    // depends on it: 2 × 1 × 4 = 8 bytes.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, rebuilt.GetData(), rebuilt.GetLength()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    // Any PNG reader sees the surface bytes blue, green, red, fourth byte as R, G, B, A.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0, 0, 0xFF, 0, 0x80, 0, 0, 0}));
}

TEST(PngCodec, BmpDataLoadsWhateverTheName) {
    TempFolder folder;
    TestDisplay display;
    PixelSurface* surface = display.Surface(3, 2);
    Fill(display, surface, 1, false);
    // Fill puts x % 3 in the fourth byte; it is cleared first because a BMP would not bring it
    // back and the comparison would fail.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) display.SetPixel(surface, x, y, display.Pixel(surface, x, y) & 0xFFFFFF);
    PngCodec codec;
    // This writes BMP data under the container's extension, so LoadFile can succeed only by
    // looking at the content.
    ASSERT_EQ(codec.SaveBmp((folder.Path() + "/pic.mrp").c_str(), surface), kStatusOk);
    PixelSurface* loaded = display.Surface();
    ASSERT_EQ(codec.LoadFile(loaded, (folder.Path() + "/pic.mrp").c_str()), kStatusOk);
    ExpectSamePixels(display, surface, loaded);
}

TEST(PngCodec, DamagedContainersGiveStatusCodes) {
    TestDisplay display;
    PixelSurface* surface = display.Surface(16, 8);
    Fill(display, surface, 3, false);
    PngCodec codec;
    MemoryFile png, container;
    ASSERT_EQ(codec.EncodePng(&png, surface), kStatusOk);
    ASSERT_EQ(PngToContainer(png.GetData(), png.Tell(), &container), kStatusOk);
    const std::vector<uint8_t> good = Bytes(container, container.GetLength());

    // Overwrites bytes without changing the length, so at plus the number of new bytes must stay
    // within good.
    auto with = [&good](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> changed = good;
        std::memcpy(&changed[at], bytes.data(), bytes.size());
        return changed;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        StatusCode status;
    };
    // The full four bytes MRLP commit the data to the container reader, where damage gives
    // kStatusPngError; other data that is not empty ends as kStatusNotBmp. Width is at 4 and
    // height at 8, both big-endian, then bit depth at 12, colour type at 13 and interlacing at 16.
    // {0, 0, 0x40, 0} is 16384, so that case claims 16384 × 16384 × 4 bytes = 1 GiB from the data
    // of a 16 × 8 picture.
    const Case cases[] = {
        {"shorter than the fixed part", std::vector<uint8_t>(good.begin(), good.begin() + 25), kStatusPngError},
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), kStatusPngError},
        {"16-bit samples", with(12, {16}), kStatusPngError},
        {"colour type RGB", with(13, {2}), kStatusPngError},
        {"interlaced", with(16, {1}), kStatusPngError},
        {"zero width", with(4, {0, 0, 0, 0}), kStatusPngError},
        {"size the data cannot hold", with(4, {0, 0, 0x40, 0, 0, 0, 0x40, 0}), kStatusPngError},
        {"damaged image data", with(40, {0xDE, 0xAD, 0xBE, 0xEF}), kStatusPngError},
        {"wrong magic", with(0, {'M', 'R', 'L', 'Q'}), kStatusNotBmp},
        {"magic alone", {'M', 'R', 'L', 'P'}, kStatusPngError},
        {"three bytes", {'M', 'R', 'L'}, kStatusNotBmp},
        {"empty", {}, kStatusNoBuffer},
    };
    for (const Case& c : cases) {
        MemoryFile stream;
        Load(stream, c.bytes);
        EXPECT_EQ(codec.LoadImage(display.Surface(), &stream), c.status) << c.name;
    }
    // The codec that has just refused the damaged streams loads the good one, so an error must
    // leave nothing behind in it.
    MemoryFile stream;
    Load(stream, good);
    PixelSurface* loaded = display.Surface();
    ASSERT_EQ(codec.LoadImage(loaded, &stream), kStatusOk);
    ExpectSamePixels(display, surface, loaded);
    EXPECT_EQ(codec.LoadImage(nullptr, &stream), kStatusNullPointer);
    EXPECT_EQ(codec.LoadFile(display.Surface(), "/no/such/file.mrp"), kStatusCannotOpen);
}

TEST(PngCodec, DithersTo16BitsWithTheOrderedPatterns) {
    // Grey 4: remainder 3 in both widths, so the first two positions of each pattern rise;
    // white has remainder 0 and never rises past full level.
    const uint32_t grey = 0x040404, white = 0xFFFFFF;
    const uint32_t source[8] = {grey, grey, grey, grey, grey, grey, white, white};  // 4 × 2
    struct Case {
        bool is565;
        std::vector<uint16_t> expected;
    };
    // 0x0421 is level 1 in three 5-bit channels, and 0x0821 is the same with a 6-bit green. On the
    // first row x = 0 and x = 2 rise while x = 1 and x = 3 stay 0. On the second row, 0x0020 at x
    // = 1 has only green raised, so green in 565 is dithered apart from red and blue.
    const Case cases[] = {
        {false, {0x0421, 0, 0x0421, 0, 0, 0, 0x7FFF, 0x7FFF}},
        {true, {0x0821, 0, 0x0821, 0, 0, 0x0020, 0xFFFF, 0xFFFF}},
    };
    PngCodec codec;
    for (const Case& c : cases) {
        // 0x5555 is none of the expected values, so a pixel left unwritten shows up.
        std::vector<uint16_t> out(8, 0x5555);
        StatusCode status = c.is565 ? codec.Dither565(out.data(), 4, 2, source, 4, 2)
                                    : codec.Dither555(out.data(), 4, 2, source, 4, 2);
        ASSERT_EQ(status, kStatusOk);
        EXPECT_EQ(out, c.expected) << (c.is565 ? "565" : "555");
    }
}

TEST(PngCodec, SurfacesWithPaddedRowsLoadAndSaveTheSamePicture) {
    // Window-backed surfaces pad their rows to 8 pixels; a 5-pixel picture must not shear.
    TempFolder folder;
    TestDisplay display;
    PixelSurface* heap = display.Surface(5, 3);
    Fill(display, heap, 11, false);
    PngCodec codec;
    std::string mrp = folder.Path() + "/five.mrp", bmp = folder.Path() + "/five.bmp";
    ASSERT_EQ(codec.SaveContainer(mrp.c_str(), heap), kStatusOk);
    ASSERT_EQ(codec.SaveBmp(bmp.c_str(), heap), kStatusOk);
    for (const std::string& file : {mrp, bmp}) {
        PixelSurface* padded = display.device.CreateDrawingSurface(1);
        ASSERT_EQ(codec.LoadFile(padded, file.c_str()), kStatusOk) << file;
        // Rows start 8 pixels apart though the picture is 5 wide; code that stepped by width would
        // put the second row at index 5 instead of 8. The pitch is checked after loading, since
        // the surface gets its size there.
        ASSERT_EQ(padded->Pitch(), 8) << file;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                uint32_t expected = display.Pixel(heap, x, y);
                if (file == bmp) expected &= 0xFFFFFF;  // BMP keeps no fourth byte
                EXPECT_EQ(display.Pixel(padded, x, y), expected) << file << " " << x << "," << y;
            }
        if (file == mrp) {
            // Equal files show that the three padding pixels of each row stay out of the
            // container.
            ASSERT_EQ(codec.SaveContainer((folder.Path() + "/again.mrp").c_str(), padded), kStatusOk);
            EXPECT_EQ(ReadWholeFile(folder.File("again.mrp")), ReadWholeFile(mrp));
        }
    }
}
