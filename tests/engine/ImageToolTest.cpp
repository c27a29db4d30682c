// Pictures made with ImageMagick, through velmo-tool png2mrp and mrp2png and the game's own
// loader: exact pixels, stable containers, BMPs of both depths, a thumbnail as a PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "app/Thumbnail.h"
#include "engine/PngCodec.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"

namespace {

// Returns the command's exit status, or -1 when it did not exit normally, for example when a
// signal ended it. Error output is discarded, so the tools' expected complaints do not clutter the
// test log.
int Shell(const std::string& command) {
    int status = std::system((command + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool's path is put in single quotes so that spaces in it survive the shell. Quoting the
// arguments is left to the caller.
int Tool(const std::string& arguments) { return Shell(std::string("'") + VELMO_TOOL_PATH + "' " + arguments); }

// Captures what a command prints, byte for byte, so it also serves for raw pixel data. The exit
// status is not passed on: a command that cannot be run gives an empty or short result, which
// callers notice by comparing or by asserting that it is not empty.
std::vector<unsigned char> Output(const std::string& command) {
    std::vector<unsigned char> bytes;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return bytes;
    // An int, because fgetc returns EOF outside the range of a byte. With a char, a data byte of
    // 0xFF could be taken for the end.
    int c;
    while ((c = std::fgetc(pipe)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    pclose(pipe);
    return bytes;
}

// Tests that need ImageMagick's own pictures ask this first and skip themselves, so a machine
// without it does not report failures.
bool HaveMagick() { return Shell("convert -version >/dev/null") == 0; }

// The surface's pixels as R, G, B bytes, row by row.
std::vector<unsigned char> Rgb(TestDisplay& display, PixelSurface* surface) {
    std::vector<unsigned char> rgb;
    for (int y = 0; y < surface->Height(); ++y) {
        for (int x = 0; x < surface->Width(); ++x) {
            uint32_t p = display.Pixel(surface, x, y);
            // A pixel is 0x00RRGGBB, so shifting by 16, 8 and 0 gives the order of ImageMagick's
            // rgb: output, and the two vectors can be compared directly.
            rgb.push_back(static_cast<unsigned char>(p >> 16));
            rgb.push_back(static_cast<unsigned char>(p >> 8));
            rgb.push_back(static_cast<unsigned char>(p));
        }
    }
    return rgb;
}

void ExpectNear(const std::vector<unsigned char>& got, const std::vector<unsigned char>& expected, int tolerance,
                const char* name) {
    if (tolerance == 0) {
        EXPECT_EQ(got, expected) << name;
        return;
    }
    // The sizes must match before the loop, since it indexes both vectors by the length of the
    // first.
    ASSERT_EQ(got.size(), expected.size()) << name;
    // The bytes are promoted to int before the subtraction, so a negative difference stays
    // negative for abs. The assertion leaves at the first bad byte, which keeps a shifted picture
    // from printing thousands of failures.
    for (size_t i = 0; i < got.size(); ++i) ASSERT_LE(std::abs(got[i] - expected[i]), tolerance) << name << " " << i;
}

}  // namespace

TEST(ImageTool, PngsFromImageMagickLoadExactlyAndConvertBack) {
    if (!HaveMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    TempFolder folder;
    struct Case {
        const char* name;
        std::string make;  // convert arguments before the output name
        int tolerance;     // 16-bit samples are scaled to 8 bits with rounding of their own
    };
    const Case cases[] = {
        {"rgb", "-size 37x19 gradient:'#ff0000-#0040ff' -type truecolor -depth 8", 0},
        {"16-bit samples", "-size 11x13 gradient:'#ff0000-#0040ff' -type truecolor -depth 16", 1},
        {"rgba", "-size 9x7 xc:'#10203080' -fill '#ff8000' -draw 'point 3 3' -depth 8", 0},
        {"grey", "-size 16x4 gradient: -colorspace gray -depth 8", 0},
        {"palette", "-size 5x5 xc:'#123456' -fill '#fedcba' -draw 'point 1 2' -type palette", 0},
    };
    for (const Case& c : cases) {
        // Case names become file names, and one of them contains spaces, so the paths are put in
        // quotes in the commands below.
        std::string png = folder.File(std::string(c.name) + ".png");
        std::string mrp = folder.File(std::string(c.name) + ".mrp");
        ASSERT_EQ(Shell("convert " + c.make + " PNG:'" + png + "'"), 0) << c.name;
        ASSERT_EQ(Tool("png2mrp '" + png + "' '" + mrp + "'"), 0) << c.name;
        // The expected pixels come from ImageMagick reading the PNG itself, so an error shared by
        // the tool and the loader cannot hide.
        std::vector<unsigned char> expected = Output("convert '" + png + "' -depth 8 rgb:-");
        // An empty result would mean that the conversion failed, and comparing against it would
        // say nothing about the loader.
        ASSERT_FALSE(expected.empty()) << c.name;

        TestDisplay display;
        PixelSurface* surface = display.Surface();
        PngCodec codec;
        ASSERT_EQ(codec.LoadFile(surface, mrp.c_str()), kStatusOk) << c.name;
        ExpectNear(Rgb(display, surface), expected, c.tolerance, c.name);
        // The "rgba" source has an alpha of 0x80, so this case shows that alpha is dropped and not
        // carried into the surface.
        EXPECT_EQ(display.Pixel(surface, 0, 0) >> 24, 0u) << c.name;  // fourth byte 0
        // What was loaded saves back to the same container.
        std::string again = folder.File(std::string(c.name) + "-again.mrp");
        ASSERT_EQ(codec.SaveContainer(again.c_str(), surface), kStatusOk) << c.name;
        // Byte equality requires the tool and the game's codec to write the same container for the
        // same pixels, compression included.
        EXPECT_EQ(ReadWholeFile(again), ReadWholeFile(mrp)) << c.name;

        // Inside, the PNG carries the surface's bytes: red and blue exchanged for any reader.
        std::vector<unsigned char> stored = ReadWholeFile(mrp);
        MemoryFile rebuilt;
        ASSERT_EQ(ContainerToPng(stored.data(), static_cast<uint32_t>(stored.size()), &rebuilt), kStatusOk);
        std::string inner = folder.File(std::string(c.name) + "-inner.png");
        WriteWholeFile(inner, std::vector<unsigned char>(rebuilt.GetData(), rebuilt.GetData() + rebuilt.GetLength()));
        std::vector<unsigned char> swapped = expected;
        // Exchanges the first and third byte of each pixel, so 10 20 30 becomes 30 20 10. The
        // bound i + 2 keeps the last access inside the vector.
        for (size_t i = 0; i + 2 < swapped.size(); i += 3) std::swap(swapped[i], swapped[i + 2]);
        ExpectNear(Output("convert '" + inner + "' -depth 8 rgb:-"), swapped, c.tolerance, c.name);

        std::string back = folder.File(std::string(c.name) + "-back.png");
        ASSERT_EQ(Tool("mrp2png '" + mrp + "' '" + back + "'"), 0) << c.name;
        // Compared with the unswapped pixels: mrp2png has to undo the exchange, unlike
        // ContainerToPng above, which hands the stored order through.
        ExpectNear(Output("convert '" + back + "' -depth 8 rgb:-"), expected, c.tolerance, c.name);
        std::string twice = folder.File(std::string(c.name) + "-twice.mrp");
        ASSERT_EQ(Tool("png2mrp '" + back + "' '" + twice + "'"), 0) << c.name;
        // A full round trip through both commands ends in the same bytes, so repeated conversion
        // does not make a picture drift.
        EXPECT_EQ(ReadWholeFile(twice), ReadWholeFile(mrp)) << c.name;
    }
}

TEST(ImageTool, BmpsFromImageMagickLoadWithTheirColours) {
    if (!HaveMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    TempFolder folder;
    std::string png = folder.File("source.png");
    ASSERT_EQ(Shell("convert -size 7x5 gradient:'#ff8000-#0080ff' -fill '#123456' -draw 'point 2 1' -type truecolor "
                  "-depth 8 PNG:'" + png + "'"), 0);
    std::vector<unsigned char> expected = Output("convert '" + png + "' -depth 8 rgb:-");
    struct Case {
        const char* name;
        std::string options;
        // Dropping the low three bits and widening again moves a channel by less than 8. For 0x80,
        // 128 becomes 16 in five bits and then 16 * 8 + 4 = 132, a difference of 4.
        int tolerance;  // 16-bit pixels keep 5 bits a channel
    };
    const Case cases[] = {
        {"24.bmp", "-type truecolor BMP3:", 0},
        {"24v5.bmp", "-type truecolor BMP:", 0},
        {"16.bmp", "-type truecolor -define bmp:subtype=RGB555 BMP3:", 8},
    };
    for (const Case& c : cases) {
        std::string bmp = folder.File(c.name);
        // The options end in a format prefix such as BMP3:, which has to stand directly before the
        // output name, so no space is added between them.
        ASSERT_EQ(Shell("convert '" + png + "' " + c.options + "'" + bmp + "'"), 0) << c.name;
        TestDisplay display;
        PixelSurface* surface = display.Surface();
        PngCodec codec;
        ASSERT_EQ(codec.LoadFile(surface, bmp.c_str()), kStatusOk) << c.name;
        std::vector<unsigned char> rgb = Rgb(display, surface);
        ASSERT_EQ(rgb.size(), expected.size()) << c.name;
        for (size_t i = 0; i < rgb.size(); ++i) {
            ASSERT_LE(std::abs(rgb[i] - expected[i]), c.tolerance) << c.name << " byte " << i;
            // Widened 5-bit channels repeat their top bits in the low three.
            if (c.tolerance > 0) {
                // For the widened value 132 both sides are 4. A loader that merely shifted left
                // would produce 128, whose low bits are 0, and would pass the tolerance but fail
                // here.
                ASSERT_EQ(rgb[i] & 7, rgb[i] >> 5) << c.name << " byte " << i;
            }
        }
    }
}

TEST(ImageTool, ThumbnailWrittenByTheGameBecomesA640x480Png) {
    TempFolder folder;
    TestDisplay display;
    PixelSurface* screen = display.Surface(800, 600);
    // Eight vertical bands that also change with each row. The highest band is 7 * 0x1F = 0xD9,
    // which still fits the red byte, while y up to 599 runs over from blue into green.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) display.SetPixel(screen, x, y, static_cast<uint32_t>((x / 100) * 0x1F0000 + y));
    PixelSurface* thumb = display.Surface();
    ASSERT_EQ(MakeThumbnail(screen, thumb, 640, 480), 1);
    PngCodec codec;
    // The name is given without an extension, and the tool call below finds the file under the
    // name with .mrp added.
    std::string name = folder.Path() + "/p_SaveThumb00";
    ASSERT_EQ(codec.SaveContainer(name.c_str(), thumb), kStatusOk);
    ASSERT_EQ(Tool("mrp2png '" + name + ".mrp' '" + name + ".png'"), 0);
    std::vector<unsigned char> png = ReadWholeFile(name + ".png");
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type. Width therefore begins at byte 16 and height at 20, and the last byte read is 23.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // PNG integers are stored with the highest byte first: 640 is 00 00 02 80.
    auto word = [&png](size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    EXPECT_EQ(word(16), 640);
    EXPECT_EQ(word(20), 480);
    // ImageMagick gives a second opinion here, so without it the test still runs and relies on the
    // header bytes.
    if (HaveMagick()) {
        std::vector<unsigned char> id = Output("identify -format '%m %wx%h' '" + name + ".png'");
        EXPECT_EQ(std::string(id.begin(), id.end()), "PNG 640x480");
    }
}

TEST(ImageTool, RefusesWhatItCannotConvert) {
    TempFolder folder;
    std::string junk = folder.File("junk.png");
    WriteWholeFile(junk, std::vector<unsigned char>(64, 'j'));
    struct Case {
        std::string arguments;
        // Exit status 1 means that the conversion failed, 2 that the command line lacks arguments.
        // The case with junk and no output name gives 2, so the arguments are counted before the
        // input is judged.
        int status;
    };
    const Case cases[] = {
        {"png2mrp '" + junk + "' '" + folder.File("o.mrp") + "'", 1},
        {"png2mrp '" + folder.File("missing.png") + "' '" + folder.File("o.mrp") + "'", 1},
        {"mrp2png '" + junk + "' '" + folder.File("o.png") + "'", 1},
        {"png2mrp '" + junk + "'", 2},
        {"mrp2png", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Tool(c.arguments), c.status) << c.arguments;
    // Checked after the whole loop: no refused conversion may leave an output file that could pass
    // for a result.
    EXPECT_FALSE(FileExists(folder.File("o.mrp")));
    EXPECT_FALSE(FileExists(folder.File("o.png")));
}

TEST(PackTool, BuildsAndListsAnArchive) {
    TempFolder folder;
    WriteWholeFile(folder.File("a.ogg"), std::vector<unsigned char>(10, 'a'));
    WriteWholeFile(folder.File("b"), std::vector<unsigned char>(5, 'b'));
    std::string pack = folder.File("sounds.pck");
    ASSERT_EQ(Tool("pack-build '" + pack + "' '" + folder.File("a.ogg") + "' '" + folder.File("b") + "'"), 0);
    // The data of the first file starts at 36 and the second follows directly: 36 + 10 + 5 = 51.
    EXPECT_EQ(ReadWholeFile(pack).size(), 51u);
    std::vector<unsigned char> listing = Output(std::string("'") + VELMO_TOOL_PATH + "' pack-list '" + pack + "'");
    std::string text(listing.begin(), listing.end());
    // The spaces are part of the expected text, so the listing's column widths are fixed by this
    // test. Names appear without their folder.
    EXPECT_NE(text.find("36         10  a.ogg"), std::string::npos) << text;
    EXPECT_NE(text.find("46          5  b"), std::string::npos) << text;
    EXPECT_EQ(Tool("pack-build '" + pack + "' '" + folder.File("none") + "'"), 1);
    // Ten letters 'a' are no archive, so the listing fails with 1, whereas leaving out the files
    // to pack in the next call is a usage error.
    EXPECT_EQ(Tool("pack-list '" + folder.File("a.ogg") + "'"), 1);
    EXPECT_EQ(Tool("pack-build '" + pack + "'"), 2);
}
