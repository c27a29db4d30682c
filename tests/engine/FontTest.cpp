/*
 * Checks how a Font edits its record and how it turns that record into pixels. Setters change a
 * height, width, face name or colour inside the record, and Draw uses the record to paint the text
 * in up to four passes. Record tests read the fields back; drawing tests paint on a canvas or a
 * DIB surface and inspect the pixels. The fixture loads the font aliases once, before the first
 * test draws.
 */
#include "engine/Font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/Surface.h"
#include "support/TextCanvas.h"

namespace {

class FontTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. A failed load here is reported at the start instead of
    // surfacing later as missing glyphs.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadShippedFontAliases()); }
};

TEST_F(FontTest, DefaultsOfANewRecord) {
    Font font;
    const FontRecord* r = font.GetRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->size, 76);
    EXPECT_EQ(r->logFont.height, 16);
    EXPECT_EQ(r->logFont.width, 8);
    EXPECT_EQ(r->logFont.weight, 400);
    EXPECT_EQ(r->logFont.charSet, 134);
    EXPECT_EQ(r->logFont.italic, 0);
    EXPECT_STREQ(r->logFont.faceName, kDefaultFaceName);
    EXPECT_EQ(r->textColor, 0x00FFFFFFu);
    EXPECT_EQ(r->shadowColor, 0u);
    EXPECT_EQ(r->shadowOn, 0);
    EXPECT_EQ(r->doubleDrawOn, 1);
    EXPECT_EQ(font.ResetRecord(nullptr), kStatusNullPointer);
}

TEST_F(FontTest, SetSizeAndSetWidthHeight) {
    // SetSize uses n as height and n / 2 in whole numbers as width, and skips a value that is not
    // positive. So 20 gives 20 and 10, 3 gives 3 and 1, and 1 gives height 1 but keeps width 8,
    // because 1 / 2 is 0.
    struct Case {
        int32_t n;
        int32_t height, width;
    };
    // From the defaults 16 and 8.
    const Case sizes[] = {{20, 20, 10}, {1, 1, 8}, {0, 16, 8}, {-4, 16, 8}, {3, 3, 1}};
    for (const Case& c : sizes) {
        Font font;
        EXPECT_EQ(font.SetSize(c.n), kStatusOk);
        EXPECT_EQ(font.GetRecord()->logFont.height, c.height) << c.n;
        EXPECT_EQ(font.GetRecord()->logFont.width, c.width) << c.n;
    }
    struct Pair {
        int32_t width, height;
        int32_t expectWidth, expectHeight;
    };
    // Width and height are judged separately: a value of 0 or less keeps the old one without
    // blocking the other, as in {12, -1}, which gives 12 and 16.
    const Pair pairs[] = {{12, 24, 12, 24}, {0, 24, 8, 24}, {12, -1, 12, 16}, {-3, 0, 8, 16}};
    for (const Pair& p : pairs) {
        Font font;
        font.SetWidthHeight(p.width, p.height);
        EXPECT_EQ(font.GetRecord()->logFont.width, p.expectWidth);
        EXPECT_EQ(font.GetRecord()->logFont.height, p.expectHeight);
    }
}

TEST_F(FontTest, SetRecordChecksTheSizeWord) {
    Font font;
    FontRecord other;
    // Filling the record with defaults first makes its other fields valid, so the size word alone
    // decides whether SetRecord accepts it.
    font.ResetRecord(&other);
    other.logFont.height = 30;
    other.textColor = 0x000000FF;
    other.size = 96;
    EXPECT_EQ(font.SetRecord(&other), kStatusBadRecordSize);
    // A refused record is not copied in part: the height stays 16, not 30.
    EXPECT_EQ(font.GetRecord()->logFont.height, 16);
    EXPECT_EQ(font.SetRecord(nullptr), kStatusNullPointer);
    other.size = 76;
    EXPECT_EQ(font.SetRecord(&other), kStatusOk);
    EXPECT_EQ(std::memcmp(font.GetRecord(), &other, sizeof other), 0);
    font.Reset();
    EXPECT_EQ(font.GetRecord()->logFont.height, 16);
}

TEST_F(FontTest, FaceNameIsCutTo31BytesAtAWholeCharacter) {
    struct Case {
        const char* name;
        // Length in bytes, not characters. With the leading "A", fifteen two-byte characters end
        // exactly at 1 + 30 = 31, so nothing more is dropped than the limit demands.
        size_t expectedLength;
    };
    const Case cases[] = {
        {"IPAGothic", 9},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 31},
        {"あいうえおかきくけこさしすせそたち", 30},  // 17 two-byte characters: the 16th would cross 31
        {"Aあいうえおかきくけこさしすせそたち", 31},
    };
    for (const Case& c : cases) {
        Font font;
        font.SetFaceName(c.name);
        EXPECT_EQ(std::strlen(font.GetRecord()->logFont.faceName), c.expectedLength) << c.name;
        // Comparing just the kept bytes shows that the name was shortened at its end and not
        // altered before it.
        EXPECT_EQ(std::strncmp(font.GetRecord()->logFont.faceName, c.name, c.expectedLength), 0);
    }
    Font font;
    font.SetFaceName(nullptr);
    EXPECT_STREQ(font.GetRecord()->logFont.faceName, kDefaultFaceName);
}

TEST_F(FontTest, DrawRefusesNullsAndSurfacesWithoutADeviceContext) {
    Font font;
    TextCanvas canvas(16, 16);
    EXPECT_EQ(font.Draw(nullptr, 0, 0, "A"), kStatusNullPointer);
    EXPECT_EQ(font.Draw(canvas.dc(), 0, 0, nullptr), kStatusNullPointer);
    EXPECT_EQ(font.DrawOnSurface(nullptr, 0, 0, "A"), kStatusNullPointer);
    Surface32Heap heap;
    heap.id = 0;
    ASSERT_EQ(heap.Create(16, 16), kStatusOk);
    EXPECT_EQ(font.DrawOnSurface(&heap, 0, 0, "A"), kStatusNoDC);
    // The surface still has no device context, so this status shows that the text is checked
    // before the context.
    EXPECT_EQ(font.DrawOnSurface(&heap, 0, 0, nullptr), kStatusNullPointer);
}

// Each pass is the same picture moved; the expected image is built from the plain text's
// pixels painted in the order shadow (+1, +1), shadow (+2, +1), text (+1, 0), text (0, 0).
TEST_F(FontTest, ShadowAndDoubleDrawPassesAndOffsets) {
    const int width = 120, height = 40, x = 10, y = 8;
    const uint32_t textColour = 0x0000FFFF;    // yellow as 0x00BBGGRR
    const uint32_t shadowColour = 0x00FF0000;  // blue
    const char* text = "影あA";

    // One entry per pixel, true where the plain text lights it. The cases below shift this mask
    // instead of rendering their own reference.
    std::vector<bool> mask(width * height);
    {
        TextCanvas reference(width, height);
        Font plain;
        plain.SetSize(20);
        plain.SetShadow(0);
        plain.SetDoubleDraw(0);
        ASSERT_EQ(plain.Draw(reference.dc(), x, y, text), kStatusOk);
        int lit = 0;
        // The assignment inside the sum stores the mask entry and counts it in one step.
        for (int i = 0; i < width * height; ++i) lit += (mask[i] = reference.At(i % width, i / width) != 0);
        // If no glyphs were drawn, the mask and the later images could all be black and match
        // without testing anything.
        ASSERT_GT(lit, 40);
    }

    struct Case {
        uint8_t shadow, doubleDraw;
        std::vector<std::vector<int>> passes;  // dx, dy, 1 = shadow colour
    };
    const Case cases[] = {
        {0, 0, {{0, 0, 0}}},
        {0, 1, {{1, 0, 0}, {0, 0, 0}}},
        {1, 0, {{1, 1, 1}, {0, 0, 0}}},
        {1, 1, {{1, 1, 1}, {2, 1, 1}, {1, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> expected(width * height, 0);
        for (const auto& pass : c.passes) {
            // Text colours are 0x00BBGGRR but surface pixels are 0x00RRGGBB, so red and blue trade
            // places: yellow 0x0000FFFF is read back as 0x00FFFF00, and blue 0x00FF0000 as
            // 0x000000FF. Later passes overwrite earlier ones, so the order within passes matters.
            uint32_t pixel = pass[2] ? 0x000000FF : 0x00FFFF00;  // surface order 0x00RRGGBB
            for (int py = 0; py < height; ++py)
                for (int px = 0; px < width; ++px)
                    if (mask[py * width + px] && px + pass[0] < width && py + pass[1] < height)
                        expected[(py + pass[1]) * width + px + pass[0]] = pixel;
        }
        TextCanvas canvas(width, height);
        Font font;
        font.SetSize(20);
        font.SetShadow(c.shadow);
        font.SetDoubleDraw(c.doubleDraw);
        font.SetTextColor(textColour);
        font.SetShadowColor(shadowColour);
        ASSERT_EQ(font.Draw(canvas.dc(), x, y, text), kStatusOk);
        // Mismatches are summed so that a bad case gives one message instead of up to 4800.
        int wrong = 0;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) wrong += canvas.At(px, py) != expected[py * width + px];
        EXPECT_EQ(wrong, 0) << "shadow " << int(c.shadow) << " double " << int(c.doubleDraw);
    }
}

TEST_F(FontTest, DrawOnADibSurfaceAndTheDcKeepsNoFont) {
    Surface32Dib surface;
    surface.id = 0;
    ASSERT_EQ(surface.Create(80, 30), kStatusOk);
    Font font;
    font.SetSize(20);
    ASSERT_EQ(font.DrawOnSurface(&surface, 2, 2, "文字"), kStatusOk);
    auto* pixels = static_cast<uint32_t*>(surface.Lock());
    int lit = 0;
    // Pitch is in pixels, so it can be used directly to walk the 32-bit buffer. White is the
    // default text colour of a new record.
    for (int i = 0; i < surface.Pitch() * surface.Height(); ++i) lit += pixels[i] == 0x00FFFFFF;
    EXPECT_GT(lit, 20);
    // The font made for the draw is gone: the DC measures with the stock font again.
    platform::TextMetrics tm;
    ASSERT_TRUE(platform::GetTextMetrics(surface.GetDC(), &tm));
    EXPECT_EQ(tm.height, 16);
}

}  // namespace
