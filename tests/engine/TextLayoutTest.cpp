// The markup text layout: runs and pen positions for markup codes, line breaking with hanging
// punctuation and word wrap, variables, statuses, and the typewriter drawing the same picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/TextLayout.h"
#include "support/TestDisplay.h"

namespace {

// Records every run drawn: "text@x,y" with the pen before drawing.
class RecordingLayout : public TextLayout {
public:
    int DrawLine(const char* run) override {
        if (run[0] != 0) {
            runs.push_back(std::string(run) + "@" + std::to_string(CurrentStyle().penX) + "," +
                           std::to_string(CurrentStyle().penY));
            styles.push_back(CurrentStyle());
        }
        return TextLayout::DrawLine(run);
    }
    std::string Runs() const {
        std::string out;
        for (const std::string& run : runs) out += (out.empty() ? "" : " ") + run;
        return out;
    }
    std::vector<std::string> runs;
    std::vector<TextStyle> styles;
};

// Two-byte characters: あ い and the full stop 。
const std::string kA = "\x82\xa0";
const std::string kI = "\x82\xa2";
const std::string kStop = "\x81\x42";

std::string Repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

class TextLayoutTest : public ::testing::Test {
protected:
    // Default style: font 16 high, 8 wide per byte, line height 20, gap 4; the first line's
    // pen y is 16. With kinsoku on, a 200-wide surface has the limit 184.
    std::string Render(const std::string& text, int width = 200, uint16_t flags = 0x101) {
        RecordingLayout layout;
        EXPECT_EQ(layout.Attach(&display_.device, width, 100), kStatusOk);
        layout.SetFlags(flags);
        EXPECT_EQ(layout.ClearAndRender(text.c_str()), kStatusOk);
        return layout.Runs();
    }
    TestDisplay display_;
};

TEST_F(TextLayoutTest, RunsAndPenPositions) {
    struct Case {
        std::string text;
        std::string runs;
    } cases[] = {
        {"ab@n@pd012cd", "ab@0,16 cd@0,52"},     // break, then 12 further down: 16 + 12 + 24
        {"ab@N@Nxy", "ab@0,16 xy@0,40"},         // two breaks with nothing between: one
        {"ab@na010cd", "ab@0,16 cd@0,50"},       // extra gap 10
        {"ab@NHcd", "ab@0,16 cd@0,48"},          // extra gap half the font height
        {"@lc003ab", "ab@24,16"},                // pen x in character widths
        {"a@pr010b@pl005c", "a@0,16 b@18,16 c@21,16"},
        {"@ml020ab@nxy", "ab@0,16 xy@20,40"},    // the margin takes effect at the next line
        {"@NRab", "ab@160,40"},                  // right-aligned by the text length: 200 - 5 x 8
        {"@Qx", "Qx@0,16"},                      // not a code: only the @ is consumed
        {"@PZab", "ab@0,16"},                    // @P and its letter are consumed
        {"@Nx", "x@0,40"},                       // @N alone before a letter not in the table
        {"@SQ", "SQ@0,16"},
        {"@AXy", "AXy@0,16"},
        {"a@Z55b", "a@0,16 b@8,16"},             // an unset variable vanishes
    };
    for (const Case& c : cases) EXPECT_EQ(Render(c.text), c.runs) << c.text;
}

TEST_F(TextLayoutTest, CodesChangeTheStyleWithoutRegardToCase) {
    RecordingLayout layout;
    ASSERT_EQ(layout.Attach(&display_.device, 300, 100), kStatusOk);
    layout.ClearAndRender("@s012a@ABexample@C00FF00g@cs0000FFh@ai@AUi@AEj@R k");
    ASSERT_EQ(layout.styles.size(), 7u) << layout.Runs();
    EXPECT_EQ(layout.styles[0].font.logFont.height, 12);
    EXPECT_EQ(layout.styles[0].font.logFont.width, 6);
    EXPECT_EQ(layout.runs[1].substr(0, 6), "xample");  // the e after @AB is the end mark
    EXPECT_EQ(layout.styles[1].font.doubleDrawOn, 0);
    EXPECT_EQ(layout.styles[2].font.textColor, 0x0000FF00u);  // green
    EXPECT_EQ(layout.styles[3].font.shadowColor, 0x00FF0000u);
    EXPECT_EQ(layout.styles[4].font.logFont.italic, 1);
    EXPECT_EQ(layout.styles[4].font.logFont.underline, 1);
    EXPECT_EQ(layout.styles[5].font.logFont.italic, 0);
    EXPECT_EQ(layout.styles[5].font.doubleDrawOn, 0);
    // @R: the base style again, the pen where it was.
    RecordingLayout reset;
    ASSERT_EQ(reset.Attach(&display_.device, 300, 100), kStatusOk);
    reset.ClearAndRender("@s030ab@Rcd");
    ASSERT_EQ(reset.styles.size(), 2u);
    EXPECT_EQ(reset.styles[1].font.logFont.height, 16);
    EXPECT_EQ(reset.runs[1], "cd@30,16");
}

TEST_F(TextLayoutTest, LineBreakingHangsPunctuationAndWrapsWords) {
    struct Case {
        std::string text;
        int width;
        uint16_t flags;
        std::string runs;
    } cases[] = {
        // 11 two-byte characters fit below 184; the full stop hangs past the limit.
        {Repeat(kA, 11) + kStop + kI, 200, 0x101, Repeat(kA, 11) + kStop + "@0,16 " + kI + "@0,40"},
        {Repeat(kA, 11) + kI + kI, 200, 0x101, Repeat(kA, 11) + "@0,16 " + kI + kI + "@0,40"},
        // Without kinsoku the limit is the margin itself: 12 fit.
        {Repeat(kA, 12) + kStop, 200, 0x100, Repeat(kA, 12) + "@0,16 " + kStop + "@0,40"},
        // A word that does not fit moves whole to the next line.
        {"abcdefghij klmnopqrst", 200, 0x101, "abcdefghij @0,16 klmnopqrst@0,40"},
        {"abcdefghij klmnopqrst", 200, 0x001, "abcdefghij klmnopqrst@0,16"},
        // A word longer than a line is broken where it meets the limit.
        {std::string(30, 'a'), 200, 0x101, std::string(22, 'a') + "@0,16 " + std::string(8, 'a') + "@0,40"},
        // Narrower than one character: still one per line.
        {"abc", 10, 0x101, "a@0,16 b@0,40 c@0,64"},
    };
    for (const Case& c : cases) EXPECT_EQ(Render(c.text, c.width, c.flags), c.runs) << c.text;
}

TEST_F(TextLayoutTest, VariablesServeLaterTextsAndNeverExpandWithoutEnd) {
    RecordingLayout layout;
    ASSERT_EQ(layout.Attach(&display_.device, 400, 100), kStatusOk);
    auto rendered = [&layout](const char* text) {
        layout.runs.clear();
        layout.ClearAndRender(text);
        std::string out;
        for (const std::string& run : layout.runs) out += run.substr(0, run.find('@'));
        return out;
    };
    EXPECT_EQ(rendered("@ZS07abc@ZE"), "");
    EXPECT_STREQ(layout.Variable(7), "abc");
    EXPECT_EQ(rendered("x@Z07y"), "xabcy");
    EXPECT_EQ(rendered("x@z07@Z07y"), "xabcabcy");
    EXPECT_EQ(rendered("x@Z08y"), "xy");
    EXPECT_EQ(rendered("@ZS01a@Z01@ZE@ZS02<@Z03>@ZE@ZS03(@Z02)@ZE"), "");
    EXPECT_EQ(rendered("[@Z01]"), "[a]");        // refers to itself
    EXPECT_EQ(rendered("[@Z02]"), "[<()>]");     // two that refer to each other
    EXPECT_EQ(rendered("@ZS04open"), "");        // no end mark: up to the end of the text
    EXPECT_STREQ(layout.Variable(4), "open");
    layout.Detach();
    EXPECT_STREQ(layout.Variable(7), "");
}

TEST_F(TextLayoutTest, Statuses) {
    TextLayout layout;
    TextStyle style;
    EXPECT_EQ(layout.Attach(nullptr, 10, 10), kStatusNullPointer);
    EXPECT_EQ(layout.Attach(&display_.device, 0, 10), kStatusBadArgument);
    EXPECT_EQ(layout.ClearSurface(), kStatusNoSurface);
    EXPECT_EQ(layout.ClearAndRender("a"), kStatusNoSurface);
    EXPECT_EQ(layout.DrawNextChar(), kStatusNoText);
    EXPECT_EQ(layout.GetDefaultStyle(nullptr), kStatusNullPointer);
    EXPECT_EQ(layout.GetDefaultStyle(&style), kStatusOk);
    EXPECT_EQ(style.rightMargin, 0);
    ASSERT_EQ(layout.Attach(&display_.device, 120, 40), kStatusOk);
    EXPECT_EQ(layout.BaseStyle().rightMargin, 120);
    EXPECT_EQ(layout.BaseStyle().colourKey, 0x00FF00FFu);
    EXPECT_EQ(layout.BaseStyle().lineHeight, 20);
    EXPECT_EQ(layout.BaseStyle().lineGap, 4);
    EXPECT_EQ(layout.Flags(), 0x101);
    style.size = 95;
    EXPECT_EQ(layout.SetStyle(&style), kStatusBadRecordSize);
    EXPECT_EQ(layout.SetStyle(nullptr), kStatusNullPointer);
    EXPECT_EQ(layout.ApplyMarkup(), kStatusNotAtMarkup);
    struct Kinsoku {
        const char* list;
        int status;
    } lists[] = {{"", kStatusBadArgument}, {"\x81", kStatusBadArgument}, {"ab", kStatusBadArgument},
                 {"\x81\x42" "a!", kStatusBadArgument}, {"\x81\x42\x81\x41", kStatusOk}};
    for (const Kinsoku& k : lists) EXPECT_EQ(layout.SetKinsoku(k.list), k.status) << k.list;
    EXPECT_EQ(layout.SetKinsoku(nullptr), kStatusNullPointer);
    EXPECT_EQ(layout.ResetAndRender(nullptr), kStatusNullPointer);
    EXPECT_EQ(layout.RenderAll(nullptr), kStatusNullPointer);
    EXPECT_EQ(layout.BeginTypewriter(nullptr), kStatusNullPointer);
    EXPECT_EQ(layout.AppendText(nullptr), kStatusNullPointer);
}

TEST_F(TextLayoutTest, TheTypewriterDrawsWhatRenderAllDraws) {
    const std::string text = "Hi @C00FF00" + kA + kI + "@nxyz@s024" + kStop + "w";
    TextLayout whole;
    TextLayout typed;
    ASSERT_EQ(whole.Attach(&display_.device, 160, 80), kStatusOk);
    ASSERT_EQ(typed.Attach(&display_.device, 160, 80), kStatusOk);
    whole.ClearAndRender(text.c_str());
    typed.ClearSurface();
    ASSERT_EQ(typed.BeginTypewriter("Hi @C00FF00"), kStatusOk);
    typed.AppendText((kA + kI + "@nxyz@s024" + kStop + "w").c_str());
    int calls = 0;
    while (!typed.IsFinished() && calls < 100) {
        EXPECT_EQ(typed.DrawNextChar(), kStatusOk);
        ++calls;
    }
    EXPECT_EQ(calls, 11);  // ten characters, then the end
    PixelSurface* a = whole.GetSurface();
    PixelSurface* b = typed.GetSurface();
    int differing = 0;
    int inked = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 160; ++x) {
            uint32_t pa = display_.Pixel(a, x, y) & 0x00FFFFFF;
            differing += pa != (display_.Pixel(b, x, y) & 0x00FFFFFF);
            inked += pa != 0x00FF00FF;
        }
    }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(differing, 0);
}

}  // namespace
