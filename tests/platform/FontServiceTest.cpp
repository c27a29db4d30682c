/*
 * Exercises the platform's GDI-style font calls: resolving face names, measuring text, fetching
 * grey glyph bitmaps, drawing into a bitmap and listing families. A typical test builds a small
 * canvas, selects a font into its DC through a scoped helper, then compares metrics or pixels with
 * numbers worked out from the font's design units. The font aliases are loaded once before the
 * fixture's tests and shared by them, since the Japanese Windows face names resolve through them.
 * Narrow string literals count two bytes for a kana or kanji, so the lengths passed to the calls
 * are bytes, not characters. The last part runs the command-line tool and searches its printed
 * output instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/Graphics.h"
#include "support/TextCanvas.h"

namespace {

using platform::FontHandle;
using platform::LogFont;

class FontServiceTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one, so the loaded aliases
    // stay in force from test to test.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadShippedFontAliases()); }
};

// Selects a font into a DC for the scope of a test.
struct Selected {
    // The font is created in the initialiser list and selected in the body, so lf is needed just
    // for the constructor call and a temporary LogFont may be passed.
    Selected(platform::DeviceContext dc, const LogFont& lf) : dc(dc), font(platform::CreateFontIndirect(&lf)) {
        previous = platform::SelectObject(dc, font);
    }
    // The earlier font must go back first: DeleteObject refuses a font that is still selected, and
    // the handle would leak. Declare a Selected after its canvas, so that it is destroyed while
    // the DC still exists.
    ~Selected() {
        platform::SelectObject(dc, previous);
        platform::DeleteObject(font);
    }
    platform::DeviceContext dc;
    FontHandle font;
    // What SelectObject handed back, kept so the DC leaves the scope with the font it came with.
    FontHandle previous;
};

TEST_F(FontServiceTest, WindowsFaceNamesResolveToTheIpaFonts) {
    struct Case {
        const char* face;
        const char* family;
    };
    // Full-width and half-width spellings of a Windows name reach the same family, and the P in a
    // name picks the proportional face. DejaVu Sans stands for an installed name that resolves to
    // itself.
    const Case cases[] = {
        {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},   {"MS Gothic", "IPAGothic"},       {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        LogFont lf = MakeLogFont(c.face, 20, 10);
        FontHandle font = platform::CreateFontIndirect(&lf);
        ASSERT_NE(font, nullptr) << c.face;
        EXPECT_STREQ(platform::GetResolvedFamily(font), c.family) << c.face;
        // Succeeds because this font was never selected into a DC.
        EXPECT_TRUE(platform::DeleteObject(font));
    }
}

TEST_F(FontServiceTest, UnknownOrEmptyFaceFallsBackToAJapaneseFace) {
    for (const char* face : {"存在しない書体", ""}) {
        TextCanvas canvas(8, 8);
        Selected selected(canvas.dc(), MakeLogFont(face, -20));
        ASSERT_NE(selected.font, nullptr);
        platform::GlyphMetrics gm;
        // The two bytes of the character in code page 932, lead byte in the high half.
        uint32_t code = 0x82A0;  // あ
        // A zero size with a null buffer asks how many bytes the bitmap needs, so a result above 0
        // means the glyph has something to draw.
        EXPECT_GT(platform::GetGlyphOutline(canvas.dc(), code, platform::GGO_GRAY8_BITMAP, &gm, 0, nullptr), 0u)
            << face << " resolved to " << platform::GetResolvedFamily(selected.font);
    }
}

// A negative height is the em height, a positive one the cell height (ascent + descent).
// IPA Gothic's cell is its em (1802 + 246 units of 2048); DejaVu Sans's is 1901 + 483.
TEST_F(FontServiceTest, HeightRulesOfNegativeAndPositiveHeights) {
    struct Case {
        const char* face;
        int32_t height;
        int32_t ascent, descent, internalLeading;
    };
    // Ascent, descent and internal leading are rounded separately; the leading is the cell less
    // the em. DejaVu Sans at 20: the em is 20 * 2048 / 2384 = 17.18, the ascent 15.95 gives 16,
    // the descent 4.05 gives 4, and the leading 2.82 gives 3. At -20 the em is 20 and the cell 24,
    // which leaves 4. At 0 the cell of 16 has an em of 13.74, so the leading 2.26 gives 2.
    const Case cases[] = {
        {"ＭＳ ゴシック", -20, 18, 2, 0},  // 17.6 and 2.4
        {"ＭＳ ゴシック", 20, 18, 2, 0},
        {"DejaVu Sans", -20, 19, 5, 4},  // 18.56 and 4.72, em 20
        {"DejaVu Sans", 20, 16, 4, 3},   // cell 20: 15.95 above the baseline, em 17.18
        {"DejaVu Sans", 0, 13, 3, 2},    // the default cell of 16
    };
    for (const Case& c : cases) {
        TextCanvas canvas(8, 8);
        Selected selected(canvas.dc(), MakeLogFont(c.face, c.height));
        platform::TextMetrics tm;
        ASSERT_TRUE(platform::GetTextMetrics(canvas.dc(), &tm));
        EXPECT_EQ(tm.ascent, c.ascent) << c.face << " " << c.height;
        EXPECT_EQ(tm.descent, c.descent) << c.face << " " << c.height;
        EXPECT_EQ(tm.height, c.ascent + c.descent) << c.face << " " << c.height;
        EXPECT_EQ(tm.internalLeading, c.internalLeading) << c.face << " " << c.height;
        EXPECT_EQ(tm.charSet, 128);
        // A positive height names the cell itself, so the rounded parts must add up to it exactly.
        // A negative one may give a taller cell, as 24 for DejaVu Sans at -20.
        if (c.height > 0) {
            EXPECT_EQ(tm.height, c.height);
        }
    }
}

// The data asks for width = height / 2, which keeps a Japanese face's proportions; another
// width stretches it.
TEST_F(FontServiceTest, CharacterWidthsFollowTheEmAndTheRequestedWidth) {
    struct Case {
        int32_t height, width;
        int32_t halfWidth, fullWidth;
    };
    // Width 0 keeps the natural proportions, the same as asking for half the height. In {20, 20}
    // the width is twice the natural 10, so half-width and full-width advances both double, to 20
    // and 40.
    const Case cases[] = {{20, 10, 10, 20}, {20, 0, 10, 20}, {-24, 12, 12, 24}, {20, 20, 20, 40}, {16, 8, 8, 16}};
    for (const Case& c : cases) {
        TextCanvas canvas(8, 8);
        Selected selected(canvas.dc(), MakeLogFont("ＭＳ ゴシック", c.height, c.width));
        // Two entries, because the range 'A' to 'B' includes both ends.
        platform::AbcWidths abc[2];
        ASSERT_TRUE(platform::GetCharABCWidths(canvas.dc(), 'A', 'B', abc));
        // The advance is a + b + c. b is cast to signed because a and c may be negative, and
        // mixing them with an unsigned b would turn the sum unsigned.
        EXPECT_EQ(abc[0].a + static_cast<int32_t>(abc[0].b) + abc[0].c, c.halfWidth) << c.height << "/" << c.width;
        platform::AbcWidths kana;
        ASSERT_TRUE(platform::GetCharABCWidths(canvas.dc(), 0x82A0, 0x82A0, &kana));
        EXPECT_EQ(kana.a + static_cast<int32_t>(kana.b) + kana.c, c.fullWidth) << c.height << "/" << c.width;
        platform::TextSize extent;
        // Four bytes: one for A, two for あ, one for B. At 20/10 the extent is 10 + 20 + 10 = 40.
        ASSERT_TRUE(platform::GetTextExtentPoint32(canvas.dc(), "AあB", 4, &extent));
        EXPECT_EQ(extent.cx, 2 * c.halfWidth + c.fullWidth);
    }
}

TEST_F(FontServiceTest, GrayGlyphOfAHasSixtyFiveLevelsAndPaddedRows) {
    TextCanvas canvas(8, 8);
    Selected selected(canvas.dc(), MakeLogFont("ＭＳ ゴシック", 20, 10));
    platform::GlyphMetrics gm;
    uint32_t size = platform::GetGlyphOutline(canvas.dc(), 0x82A0, platform::GGO_GRAY8_BITMAP, &gm, 0, nullptr);
    // Rows are padded to a multiple of four bytes: a box 17 wide takes (17 + 3) & ~3 = 20 bytes a
    // row.
    uint32_t rowBytes = (gm.blackBoxX + 3) & ~3u;
    ASSERT_GT(gm.blackBoxX, 4u);
    ASSERT_GT(gm.blackBoxY, 4u);
    ASSERT_EQ(size, rowBytes * gm.blackBoxY);
    EXPECT_EQ(gm.cellIncX, 20);
    EXPECT_EQ(gm.cellIncY, 0);
    platform::TextMetrics tm;
    platform::GetTextMetrics(canvas.dc(), &tm);
    // originY is the height of the box's top above the baseline, so blackBoxY - originY is how far
    // the glyph reaches below it. One pixel beyond the rounded descent is allowed there.
    EXPECT_GT(gm.originY, 0);
    EXPECT_LE(gm.originY, tm.ascent);
    EXPECT_LE(static_cast<int32_t>(gm.blackBoxY) - gm.originY, tm.descent + 1);

    // Filled with 0xEE, which is neither 0 nor within 0 to 64, so a padding or pixel byte that the
    // call leaves unwritten fails the checks below.
    std::vector<uint8_t> bitmap(size, 0xEE);
    ASSERT_EQ(platform::GetGlyphOutline(canvas.dc(), 0x82A0, platform::GGO_GRAY8_BITMAP, &gm, size, bitmap.data()), size);
    int covered = 0;
    for (uint32_t row = 0; row < gm.blackBoxY; ++row) {
        for (uint32_t col = 0; col < rowBytes; ++col) {
            uint8_t g = bitmap[row * rowBytes + col];
            if (col >= gm.blackBoxX) {
                EXPECT_EQ(g, 0) << "padding at row " << row;
                continue;
            }
            // Coverage runs from 0 to 64 inclusive, which makes 65 levels, not the 0 to 255 of an
            // ordinary grey bitmap.
            EXPECT_LE(g, 64);
            covered += g > 0;
        }
    }
    EXPECT_GT(covered, 20);
    // A stroke of this glyph must reach full coverage; a bitmap scaled to a smaller range would
    // pass the upper bound above but fail here.
    EXPECT_EQ(*std::max_element(bitmap.begin(), bitmap.end()), 64);

    // Widths agree with the bitmap: b is its black box, a its origin.
    platform::AbcWidths abc;
    platform::GetCharABCWidths(canvas.dc(), 0x82A0, 0x82A0, &abc);
    EXPECT_EQ(abc.a, gm.originX);
    EXPECT_EQ(abc.b, gm.blackBoxX);

    // Too small a buffer and other formats fail; the metrics alone succeed.
    EXPECT_EQ(platform::GetGlyphOutline(canvas.dc(), 0x82A0, platform::GGO_GRAY8_BITMAP, &gm, size - 1, bitmap.data()),
              platform::kGdiError);
    EXPECT_EQ(platform::GetGlyphOutline(canvas.dc(), 0x82A0, 5, &gm, 0, nullptr), platform::kGdiError);
    EXPECT_EQ(platform::GetGlyphOutline(canvas.dc(), 0x82A0, platform::GGO_METRICS, &gm, 0, nullptr), 1u);
}

TEST_F(FontServiceTest, BlanksHaveAOneByOneBoxAndNoBitmap) {
    TextCanvas canvas(8, 8);
    Selected selected(canvas.dc(), MakeLogFont("ＭＳ ゴシック", 20, 10));
    struct Case {
        uint32_t code;
        int16_t advance;
    };
    for (const Case& c : {Case{' ', 10}, Case{0x8140, 20}}) {  // the full-width blank too
        platform::GlyphMetrics gm;
        // 0 here means nothing to draw and differs from kGdiError. The metrics are still filled
        // in, so a caller can move on by cellIncX without fetching a bitmap.
        EXPECT_EQ(platform::GetGlyphOutline(canvas.dc(), c.code, platform::GGO_GRAY8_BITMAP, &gm, 0, nullptr), 0u);
        EXPECT_EQ(gm.blackBoxX, 1u);
        EXPECT_EQ(gm.blackBoxY, 1u);
        EXPECT_EQ(gm.cellIncX, c.advance);
    }
}

// Binary text: every changed pixel is the text colour and lies in the text's cell box.
TEST_F(FontServiceTest, TextOutDrawsOnlyInsideTheTextBox) {
    const uint32_t background = 0x00123456;
    TextCanvas canvas(200, 60, background);
    Selected selected(canvas.dc(), MakeLogFont("ＭＳ ゴシック", 20, 10));
    platform::SetBkMode(canvas.dc(), platform::TRANSPARENT);
    platform::SetTextColor(canvas.dc(), 0x000000FF);  // red, as 0x00BBGGRR
    const char* text = "あ漢Ag";
    // Six bytes for four characters: 2 + 2 + 1 + 1. Their advances are 20 + 20 + 10 + 10, hence
    // the width of 60 expected below.
    int length = static_cast<int>(std::strlen(text));
    ASSERT_TRUE(platform::TextOut(canvas.dc(), 30, 10, text, length));
    platform::TextSize extent;
    platform::GetTextExtentPoint32(canvas.dc(), text, length, &extent);
    ASSERT_EQ(extent.cx, 60);
    ASSERT_EQ(extent.cy, 20);
    int changed = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.At(x, y) == background) continue;
            ++changed;
            // Text colours are given as 0x00BBGGRR but the canvas holds 0x00RRGGBB, so the red set
            // as 0x000000FF reads back as 0x00FF0000.
            EXPECT_EQ(canvas.At(x, y), 0x00FF0000u) << x << "," << y;
            EXPECT_TRUE(x >= 30 && x < 30 + extent.cx && y >= 10 && y < 10 + extent.cy) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 60);

    // Opaque: exactly the box takes the background colour, under the text.
    TextCanvas opaque(200, 60, background);
    // The background mode is left at its default, which fills the box behind the text; the first
    // canvas had to ask for TRANSPARENT.
    Selected selected2(opaque.dc(), MakeLogFont("ＭＳ ゴシック", 20, 10));
    platform::SetBkColor(opaque.dc(), 0x00000000);
    platform::SetTextColor(opaque.dc(), 0x00FFFFFF);
    ASSERT_TRUE(platform::TextOut(opaque.dc(), 30, 10, text, length));
    for (int y = 0; y < opaque.height(); ++y) {
        for (int x = 0; x < opaque.width(); ++x) {
            // The box is the measured extent placed at (30, 10): x from 30 to 30 + 60, y from 10
            // to 10 + 20, right and bottom edges excluded.
            bool inside = x >= 30 && x < 90 && y >= 10 && y < 30;
            uint32_t p = opaque.At(x, y);
            if (inside) {
                // Binary drawing leaves no in-between colour: a pixel in the box is either
                // background or text.
                EXPECT_TRUE(p == 0x00000000u || p == 0x00FFFFFFu) << x << "," << y;
            } else {
                EXPECT_EQ(p, background) << x << "," << y;
            }
        }
    }
}

// Text beyond every edge of the bitmap draws the part inside and touches nothing else.
TEST_F(FontServiceTest, TextOutClipsToTheBitmap) {
    TextCanvas canvas(40, 30);
    Selected selected(canvas.dc(), MakeLogFont("ＭＳ ゴシック", 20, 10));
    platform::SetBkMode(canvas.dc(), platform::TRANSPARENT);
    platform::SetTextColor(canvas.dc(), 0x00FFFFFF);
    // The text is 40 by 20 on a 40 by 30 bitmap. The first place cuts it at the left and top, the
    // second at the right and bottom, the last at the top and right. The two with 1000 lie wholly
    // outside, and TextOut must still report success for them.
    const int places[][2] = {{-12, -12}, {30, 20}, {-1000, 5}, {5, 1000}, {25, -15}};
    for (const auto& at : places) EXPECT_TRUE(platform::TextOut(canvas.dc(), at[0], at[1], "あ漢", 4));
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) lit += canvas.At(x, y) != 0;
    // The partly visible places must leave pixels behind, so skipping any text that crosses an
    // edge would fail.
    EXPECT_GT(lit, 0);
}

TEST_F(FontServiceTest, BaselineAlignmentAndAntiAliasedQuality) {
    TextCanvas top(60, 40), baseline(60, 40);
    LogFont lf = MakeLogFont("ＭＳ 明朝", 20, 10);
    Selected a(top.dc(), lf), b(baseline.dc(), lf);
    for (auto* dc : {top.dc(), baseline.dc()}) {
        platform::SetBkMode(dc, platform::TRANSPARENT);
        platform::SetTextColor(dc, 0x00FFFFFF);
    }
    platform::TextMetrics tm;
    platform::GetTextMetrics(top.dc(), &tm);
    platform::TextOut(top.dc(), 5, 5, "永", 2);
    platform::SetTextAlign(baseline.dc(), platform::TA_BASELINE);
    // With TA_BASELINE, y names the baseline instead of the top of the cell. Adding the ascent to
    // the same 5 puts both glyphs on the same rows, so the canvases must match pixel for pixel.
    platform::TextOut(baseline.dc(), 5, 5 + tm.ascent, "永", 2);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(top.At(x, y), baseline.At(x, y)) << x << "," << y;

    // Anti-aliased quality blends the coverage: grey edges appear.
    TextCanvas smooth(60, 40);
    lf.quality = platform::ANTIALIASED_QUALITY;
    Selected c(smooth.dc(), lf);
    platform::SetBkMode(smooth.dc(), platform::TRANSPARENT);
    platform::SetTextColor(smooth.dc(), 0x00FFFFFF);
    platform::TextOut(smooth.dc(), 5, 5, "永", 2);
    int grey = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) grey += smooth.At(x, y) != 0 && smooth.At(x, y) != 0x00FFFFFF;
    EXPECT_GT(grey, 5);
}

// What is measured is what is drawn: a bold or slanted face is measured from the glyphs
// that are drawn, and the drawn pixels stay inside the measured advance.
TEST_F(FontServiceTest, BoldAndItalicAreMeasuredAsDrawn) {
    TextCanvas plainCanvas(8, 8);
    Selected plain(plainCanvas.dc(), MakeLogFont("ＭＳ ゴシック", 20, 10));
    platform::TextSize plainSize;
    platform::GetTextExtentPoint32(plainCanvas.dc(), "IIII", 4, &plainSize);

    // The first pass is upright at weight 700, the second slanted at weight 400, so each effect is
    // measured without the other.
    for (bool italic : {false, true}) {
        TextCanvas canvas(120, 40);
        LogFont lf = MakeLogFont("ＭＳ ゴシック", 20, 10, italic ? 400 : 700);
        lf.italic = italic ? 1 : 0;
        Selected selected(canvas.dc(), lf);
        platform::SetBkMode(canvas.dc(), platform::TRANSPARENT);
        platform::SetTextColor(canvas.dc(), 0x00FFFFFF);
        platform::TextSize size;
        platform::GetTextExtentPoint32(canvas.dc(), "IIII", 4, &size);
        // Just the bold pass has to be wider than the plain text; no such demand is made of the
        // slanted one.
        if (!italic) {
            EXPECT_GT(size.cx, plainSize.cx);  // emboldening widens the advance
        }
        platform::AbcWidths abc;
        platform::GetCharABCWidths(canvas.dc(), 'I', 'I', &abc);
        // The extent of a run must equal the sum of its single advances; otherwise text laid out
        // glyph by glyph would drift from text drawn in one call.
        EXPECT_EQ(size.cx, 4 * (abc.a + static_cast<int32_t>(abc.b) + abc.c));
        platform::TextOut(canvas.dc(), 10, 5, "IIII", 4);
        int right = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (canvas.At(x, y) != 0) right = std::max(right, x);
        // Drawing starts at x = 10, so the measured end is 10 + size.cx. A slanted last stroke may
        // lean past it by a pixel or so, no more.
        EXPECT_LT(right, 10 + size.cx + 2) << (italic ? "italic" : "bold");
        EXPECT_GT(right, 10 + size.cx - 10);
    }
}

TEST_F(FontServiceTest, FamiliesListInstalledNamesAndShippedAliases) {
    std::vector<std::string> names;
    int result = platform::EnumFontFamilies(
        nullptr,
        [](const char* name, uint32_t type, void* user) {
            // The lambda captures nothing, so the list comes in through the user pointer. Fonts of
            // another type are skipped, and returning 1 keeps the enumeration going.
            if (type == platform::TRUETYPE_FONTTYPE) static_cast<std::vector<std::string>*>(user)->push_back(name);
            return 1;
        },
        &names);
    EXPECT_EQ(result, 1);
    const char* expectedNames[] = {"IPAGothic",    "IPAゴシック", "IPAMincho",  "ＭＳ ゴシック",
                                   "ＭＳ 明朝", "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝"};
    for (const char* expected : expectedNames) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Looking at neighbours is enough to find duplicates because the list has just been checked to
    // be sorted.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        // A Windows LOGFONT holds a face name in 32 bytes including the terminating zero, so a
        // longer name could not be used to create a font.
        EXPECT_LE(name.size(), 31u);
        // Windows marks its vertical-writing faces with a leading @; none may be listed.
        EXPECT_NE(name[0], '@');
    }

    // A zero from the callback ends the enumeration.
    int calls = 0;
    // The comma expression counts the call and then yields 0, which must also come out as the
    // result of the enumeration.
    EXPECT_EQ(platform::EnumFontFamilies(
                  nullptr, [](const char*, uint32_t, void* user) { return ++*static_cast<int*>(user), 0; }, &calls),
              0);
    EXPECT_EQ(calls, 1);
}

TEST_F(FontServiceTest, SelectedFontIsNotDeletedAndTheStockFontComesBack) {
    TextCanvas canvas(8, 8);
    LogFont lf = MakeLogFont("ＭＳ ゴシック", 20, 10);
    FontHandle font = platform::CreateFontIndirect(&lf);
    // The first selection into a fresh DC returns its stock font, which has to be kept to be able
    // to release the new font later.
    FontHandle stock = platform::SelectObject(canvas.dc(), font);
    ASSERT_NE(stock, nullptr);
    // Refused while the DC holds the font; the handle stays valid, as the next two lines rely on.
    EXPECT_FALSE(platform::DeleteObject(font));
    EXPECT_EQ(platform::SelectObject(canvas.dc(), stock), font);
    EXPECT_TRUE(platform::DeleteObject(font));
    EXPECT_FALSE(platform::DeleteObject(stock));
    EXPECT_EQ(platform::CreateFontIndirect(nullptr), nullptr);
    // A DC deleted with a font selected lets the font go.
    platform::DeviceContext dc = platform::CreateCompatibleDC(nullptr);
    font = platform::CreateFontIndirect(&lf);
    platform::SelectObject(dc, font);
    // DeleteDC ends the selection but does not delete the font, so the creator still has to, and
    // can.
    platform::DeleteDC(dc);
    EXPECT_TRUE(platform::DeleteObject(font));
}

// Creating a font per draw, as the game does, opens no face and renders no glyph again.
TEST_F(FontServiceTest, RepeatedFontsReuseFacesAndGlyphs) {
    TextCanvas canvas(300, 40);
    LogFont lf = MakeLogFont("ＭＳ Ｐ明朝", 22, 11);
    const char* text = "吾輩は猫である。名前はまだ無い。";
    // One whole life of a font: create, select, draw, restore, delete. The handle is gone after
    // each round, so reuse depends on caches that outlive it.
    auto draw = [&] {
        FontHandle font = platform::CreateFontIndirect(&lf);
        FontHandle previous = platform::SelectObject(canvas.dc(), font);
        platform::TextOut(canvas.dc(), 0, 0, text, static_cast<int>(std::strlen(text)));
        platform::SelectObject(canvas.dc(), previous);
        platform::DeleteObject(font);
    };
    draw();
    // Counted after one draw has warmed the caches, and compared as a difference, so whatever
    // earlier tests opened or rendered does not matter.
    platform::FontCacheCounts before = platform::GetFontCacheCounts();
    for (int i = 0; i < 10; ++i) draw();
    platform::FontCacheCounts after = platform::GetFontCacheCounts();
    EXPECT_EQ(after.facesOpened, before.facesOpened);
    EXPECT_EQ(after.glyphsRendered, before.glyphsRendered);
}

TEST_F(FontServiceTest, LeadByteWithoutTrailAndUnknownCodesDrawNothingHarmful) {
    TextCanvas canvas(100, 30);
    Selected selected(canvas.dc(), MakeLogFont("ＭＳ ゴシック", 20, 10));
    platform::TextSize size;
    // 0x82 starts a two-byte character, and the length of 2 passed below ends the text before its
    // second byte.
    const char text[] = {'A', static_cast<char>(0x82), '\0'};
    ASSERT_TRUE(platform::GetTextExtentPoint32(canvas.dc(), text, 2, &size));
    EXPECT_EQ(size.cx, 10);  // the lone lead byte counts nothing
    ASSERT_TRUE(platform::GetTextExtentPoint32(canvas.dc(), text, 1, &size));
    EXPECT_EQ(size.cx, 10);
    EXPECT_TRUE(platform::TextOut(canvas.dc(), 0, 0, text, 2));
    // A pair that is no character of code page 932 still measures and fetches consistently.
    platform::GlyphMetrics gm;
    // 0xFF is not a valid second byte in code page 932. The call must still answer with metrics
    // rather than an error.
    EXPECT_NE(platform::GetGlyphOutline(canvas.dc(), 0x85FF, platform::GGO_GRAY8_BITMAP, &gm, 0, nullptr),
              platform::kGdiError);
    EXPECT_FALSE(platform::TextOut(nullptr, 0, 0, "A", 1));
    EXPECT_FALSE(platform::TextOut(canvas.dc(), 0, 0, nullptr, 1));
}

// A face without Japanese borrows the default Japanese face's glyphs at its size; a half-width
// katakana byte read as a lead byte by the game's two-byte rule gives both characters.
TEST_F(FontServiceTest, MissingGlyphsAndKatakanaPairsStillRead) {
    struct Case {
        const char* face;
        uint32_t code;
        int16_t advance;
    };
    // The advance follows the bytes: 0xB1 alone is one half-width cell of 10, while 0xB1B2 read as
    // a single code holds two such characters, 10 + 10 = 20. The DejaVu Sans rows show that
    // borrowed glyphs are scaled to the requested em of 20.
    const Case cases[] = {
        {"DejaVu Sans", 0x82A0, 20},   // あ from the Japanese face, em 20
        {"ＭＳ ゴシック", 0xB1B2, 20},  // ｱｲ: two half-width cells
        {"ＭＳ ゴシック", 0xB1, 10},
        {"DejaVu Sans", 0xB6DE, 20},   // ｶﾞ, borrowed too
    };
    for (const Case& c : cases) {
        TextCanvas canvas(8, 8);
        Selected selected(canvas.dc(), MakeLogFont(c.face, -20));
        platform::GlyphMetrics gm;
        uint32_t size = platform::GetGlyphOutline(canvas.dc(), c.code, platform::GGO_GRAY8_BITMAP, &gm, 0, nullptr);
        EXPECT_GT(size, 0u) << std::hex << c.code;
        // A pair of half-width characters also comes back as one bitmap with one box, under the
        // same four-byte row padding.
        EXPECT_EQ(size, ((gm.blackBoxX + 3) & ~3u) * gm.blackBoxY);
        EXPECT_EQ(gm.cellIncX, c.advance) << std::hex << c.code;
        std::vector<uint8_t> bitmap(size);
        platform::GetGlyphOutline(canvas.dc(), c.code, platform::GGO_GRAY8_BITMAP, &gm, size, bitmap.data());
        EXPECT_EQ(*std::max_element(bitmap.begin(), bitmap.end()), 64);
    }
}

TEST_F(FontServiceTest, HugeHeightsAreLimited) {
    TextCanvas canvas(8, 8);
    // Both values are close to the top of a 32-bit integer, so arithmetic on them before limiting
    // could overflow.
    Selected selected(canvas.dc(), MakeLogFont("ＭＳ ゴシック", -2000000000, 2000000000));
    platform::TextMetrics tm;
    ASSERT_TRUE(platform::GetTextMetrics(canvas.dc(), &tm));
    // The checks are upper bounds, not exact sizes: an oversized request still gives a working
    // font with limited metrics.
    EXPECT_LE(tm.height, 1200);
    EXPECT_LE(tm.aveCharWidth, 1000);
}

}  // namespace

#ifdef VELMO_TOOL_PATH
namespace {

// Runs the tool through the shell, so arguments with spaces need their own quotes. Returns what it
// wrote to standard output, or an empty string if the pipe could not be opened.
std::string RunTool(const std::string& arguments) {
    std::string output;
    FILE* pipe = popen((std::string(VELMO_TOOL_PATH) + " " + arguments).c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // Closes the pipe and waits for the tool to finish.
    pclose(pipe);
    return output;
}

TEST(FontTool, ListsFamiliesAndShowsWhatANameResolvesTo) {
    // The trailing space separates the alias file from a face name added after it.
    std::string aliases = std::string("fonts --aliases ") + VELMO_SOURCE_DIR "/data/fonts/velmo-fonts.conf ";
    // With a name the tool prints what it resolves to; without one, as below, it lists the
    // families. The u8 literals are UTF-8, the encoding expected in the tool's arguments and
    // output, unlike the two-byte literals above.
    std::string resolved = RunTool(aliases + u8"'ＭＳ Ｐ明朝'");
    EXPECT_NE(resolved.find(u8"ＭＳ Ｐ明朝 -> IPAPMincho ("), std::string::npos) << resolved;
    std::string list = RunTool(aliases);
    // The newlines on both sides make the name match a whole line, so a longer name containing it
    // does not count.
    EXPECT_NE(list.find(u8"\nＭＳ ゴシック\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\nIPAGothic\n"), std::string::npos) << list;
}

}  // namespace
#endif
