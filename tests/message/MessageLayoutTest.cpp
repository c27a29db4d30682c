#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "message/FakeGlyphSource.h"
#include "message/MessageWindow.h"

namespace {

std::vector<GlyphInfo> Glyphs(const MessageWindow& window) {
    std::vector<GlyphInfo> out;
    for (GlyphInfo* g = window.glyphs; g != nullptr && g->used != 0; g = g->next) out.push_back(*g);
    return out;
}

std::vector<TextRun> Runs(const MessageWindow& window) {
    std::vector<TextRun> out;
    for (TextRun* r = window.runs; r != nullptr && r->used != 0; r = r->next) out.push_back(*r);
    return out;
}

std::string Repeat(const char* piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

class Values : public MessageValueSource {
public:
    const char* StringFlag(int32_t n) const override { return n == 1 ? "@s001" : n == 2 ? "ゆう" : ""; }
    int32_t LocalFlag(int32_t n) const override { return n == 5 ? 123 : 0; }
    int32_t GlobalFlag(int32_t n) const override { return n == 799 ? -7 : 0; }
    const char* SystemMessage(int32_t n) const override { return n == 7 ? "→" : ""; }
};

// Glyphs are 10 pixels a byte and 20 a two-byte character at the default size 20.
class MessageLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.Init();
        window.glyphSource = &font;
        window.valueSource = &values;
    }
    std::vector<GlyphInfo> Lay(const char* name, const std::string& text, int32_t style = 4) {
        window.SetStyle(style);
        window.SetLogEntry(0, nullptr, name, text.c_str());
        EXPECT_EQ(window.LayoutEntry(0), 1);
        return Glyphs(window);
    }

    FakeGlyphSource font;
    Values values;
    MessageWindow window;
};

TEST_F(MessageLayoutTest, SpeakerPrefixByStyle) {
    // Without a speaker, style 0 starts with a blank glyph; the text follows two breaks lower.
    auto g = Lay(nullptr, "あいう", 0);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].y, 4);
    EXPECT_EQ(g[0].width, 10);
    EXPECT_EQ(g[1].y, 4 + 20 + 2 + 20 / 3);
    EXPECT_EQ(g[1].x, 0);
    EXPECT_EQ(g[3].x, 40);
    EXPECT_EQ(g[1].maskY, 40);
    EXPECT_EQ(g[1].name, 0);

    // A speaker's name is the first line; its continuation lines are indented by "「".
    g = Lay("ミナ", Repeat("あ", 40), 0);
    ASSERT_EQ(g.size(), 42u);
    EXPECT_EQ(g[0].y, 4);
    EXPECT_EQ(g[1].name, 1);
    EXPECT_EQ(g[2].name, 0);
    EXPECT_EQ(g[2].y, 4 + 20 + 20 / 3);
    EXPECT_EQ(g[2].x, 0);
    EXPECT_EQ(g[34].y, 30);  // 33 characters fill 660 pixels
    EXPECT_EQ(g[35].y, 30 + 24);
    EXPECT_EQ(g[35].x, 20);

    // Styles 1 to 3 break after the name without the paragraph space; a text beginning with
    // 's' is still text, not a wait code.
    g = Lay("ミナ", "so", 1);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[2].y, 24);
    EXPECT_EQ(g[2].wait, 0);

    // Style 4 runs name and text together, all of it name glyphs.
    g = Lay("ミナ", "あい", 4);
    ASSERT_EQ(g.size(), 4u);
    for (const GlyphInfo& glyph : g) {
        EXPECT_EQ(glyph.y, 4);
        EXPECT_EQ(glyph.name, 1);
    }
    EXPECT_EQ(g[3].x, 60);
}

TEST_F(MessageLayoutTest, LineBreaksAndHangingPunctuation) {
    // Two closing characters hang past a full line; a third starts the next one.
    auto g = Lay(nullptr, Repeat("あ", 33) + "」。」");
    ASSERT_EQ(g.size(), 36u);
    EXPECT_EQ(g[33].x, 660);
    EXPECT_EQ(g[34].x, 680);
    EXPECT_EQ(g[34].y, 4);
    EXPECT_EQ(g[35].x, 0);
    EXPECT_EQ(g[35].y, 4 + 24);

    // An ASCII word that would cross 660 moves whole to the next line.
    g = Lay(nullptr, std::string(62, 'x') + " yyyy");
    ASSERT_EQ(g.size(), 67u);
    EXPECT_EQ(g[62].x, 620);  // the blank stays on the line
    EXPECT_EQ(g[63].x, 0);
    EXPECT_EQ(g[63].y, 4 + 20);

    // A two-byte character that crosses 660 stays; the next one starts a new line.
    g = Lay(nullptr, Repeat("あ", 32) + " いう");
    ASSERT_EQ(g.size(), 35u);
    EXPECT_EQ(g[33].x, 650);
    EXPECT_EQ(g[33].y, 4);
    EXPECT_EQ(g[34].x, 0);
    EXPECT_EQ(g[34].y, 28);

    // A word wider than a line is laid out on its own line, which then wraps as a full one.
    g = Lay(nullptr, "a " + std::string(70, 'w'));
    ASSERT_EQ(g.size(), 72u);
    EXPECT_EQ(g[2].y, 24);
    EXPECT_EQ(g[71].x, 690);
    EXPECT_EQ(g[71].y, 24);

    // Line-break codes and their spacing.
    struct Case {
        const char* text;
        int32_t y;
        int32_t maskY;
    };
    const Case cases[] = {
        {"a@nb", 4 + 22, 20}, {"a@pb", 4 + 6, 20}, {"a@hb", 4 + 10, 20}, {"a@mb", 4 + 20, 20},
    };
    for (const Case& c : cases) {
        g = Lay(nullptr, c.text);
        ASSERT_EQ(g.size(), 2u) << c.text;
        EXPECT_EQ(g[1].y, c.y) << c.text;
        EXPECT_EQ(g[1].maskY, c.maskY) << c.text;
        EXPECT_EQ(g[1].x, 0) << c.text;
    }
}

TEST_F(MessageLayoutTest, CodesSetWaitsKindsSizesAndColours) {
    auto g = Lay(nullptr, "あ@ms0100いう@rえ");
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].wait, 0);
    EXPECT_EQ(g[1].wait, 100);
    EXPECT_EQ(g[2].wait, 100);
    EXPECT_EQ(g[3].wait, 0);

    // A click-wait point makes the glyph before it the one the reader waits at; a point before
    // any text waits at the first glyph, never at the speaker's name.
    struct KindCase {
        const char* name;
        const char* text;
        int32_t style;
        std::vector<int32_t> kinds;
    };
    const KindCase kindCases[] = {
        {nullptr, "あ@kwいう", 4, {kGlyphKeyWait, kGlyphPlain, kGlyphPlain}},
        {nullptr, "ab@kw@nc", 4, {kGlyphPlain, kGlyphKeyWait, kGlyphPlain}},
        {nullptr, "あい@kw", 4, {kGlyphPlain, kGlyphKeyWait}},
        {nullptr, "@kwあい", 4, {kGlyphKeyWait, kGlyphPlain}},
        {"ミ", "@kwあい", 0, {kGlyphPlain, kGlyphKeyWait, kGlyphPlain}},
    };
    for (const KindCase& c : kindCases) {
        g = Lay(c.name, c.text, c.style);
        std::vector<int32_t> kinds;
        for (const GlyphInfo& glyph : g) kinds.push_back(glyph.kind);
        EXPECT_EQ(kinds, c.kinds) << c.text;
    }

    // A larger size raises glyphs by the difference and lowers them by a tenth of the size.
    g = Lay(nullptr, "あ@wh30い@wh16う@wh00え");
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[1].y, 4 - 10 + 3);
    EXPECT_EQ(g[1].size, 30);
    EXPECT_EQ(g[1].width, 30);
    EXPECT_EQ(g[1].maskY, 30);
    EXPECT_EQ(g[2].y, 4 + 4);
    EXPECT_EQ(g[3].size, 16);  // a size of 0 is ignored
    // The next entry starts again at the default size.
    g = Lay(nullptr, "あ");
    EXPECT_EQ(g[0].size, 20);

    Lay(nullptr, "あ@ccFF0000い@cs00ff80う");
    auto runs = Runs(window);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].textColour, 0x00FFFFFFu);
    EXPECT_EQ(runs[0].shadowColour, 0x00444444u);
    EXPECT_EQ(runs[1].textColour, 0x000000FFu);
    EXPECT_EQ(runs[2].shadowColour, 0x0080FF00u);
    EXPECT_EQ(Glyphs(window)[2].textColour, 0x000000FFu);
    EXPECT_EQ(std::string(runs[1].text), "い");
    EXPECT_EQ(runs[1].x, 20);

    // Bold and italic reach the font of the run and the font it was measured with.
    g_app.g_antiAlias = 1;
    font.selected.clear();
    Lay(nullptr, "a@b@ib");
    g_app.g_antiAlias = 0;
    runs = Runs(window);
    EXPECT_EQ(runs.back().font.weight, 700);
    EXPECT_EQ(runs.back().font.italic, 1);
    EXPECT_EQ(font.selected.back().weight, 700);
    EXPECT_EQ(font.selected.back().italic, 1);
}

TEST_F(MessageLayoutTest, UnknownCodesAndFlagValues) {
    struct Case {
        const char* text;
        size_t glyphs;
    };
    const Case cases[] = {
        {"a@xb@", 3},         // '@x' shows "x"; a lone '@' at the end shows nothing
        {"@Ca@cza@kx", 7},    // upper case and unknown second letters drop the '@' alone
        {"a@f005b", 5},       // local flag 5 is 123
        {"a@g799b", 4},       // global flag 799 is -7
        {"a@f800b@g-01", 2},  // flag numbers outside the tables insert nothing
        {"a@s002b", 4},       // a string flag's text is laid out in place
        {"a@s121b", 2},
        {"a@s001b", 2},       // a string flag naming itself does not loop for ever
        {"あ\x82", 1},        // a lead byte at the end is not read past the terminator
        {"a@ms01", 1},        // a code cut short by the end of the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lay(nullptr, c.text).size(), c.glyphs) << c.text;
    }
}

TEST_F(MessageLayoutTest, HalfWidthKatakanaAreOneByteCharacters) {
    // Each is a glyph a byte wide, also the last one of the text and one before a two-byte
    // character.
    struct Case {
        const char* text;
        std::vector<int32_t> widths;
    };
    const Case cases[] = {
        {"ｱｲｳｴｵ", {10, 10, 10, 10, 10}},
        {"「ｱｲｳｴｵ」", {20, 10, 10, 10, 10, 10, 20}},
        {"あｱ", {20, 10}},
        {"ｶ@kwﾅ", {10, 10}},
    };
    for (const Case& c : cases) {
        auto g = Lay(nullptr, c.text);
        std::vector<int32_t> widths;
        for (const GlyphInfo& glyph : g) widths.push_back(glyph.width);
        EXPECT_EQ(widths, c.widths) << c.text;
    }
    EXPECT_EQ(Lay(nullptr, "ｶ@kwﾅ")[0].kind, kGlyphKeyWait);
    EXPECT_EQ(std::string(Runs(window).back().text), "ﾅ");

    // Like two-byte characters they fill a line to its end instead of wrapping as a word.
    auto g = Lay(nullptr, std::string(33, 'x') + " " + Repeat("ｱ", 40));
    ASSERT_EQ(g.size(), 74u);
    EXPECT_EQ(g[34].y, 4);
    EXPECT_EQ(g[34].x, 340);
}

TEST_F(MessageLayoutTest, FacesInMarkup) {
    window.faces[0].Assign("Base");
    window.faces[1].Assign("Second");
    window.faceCount = 2;
    Lay(nullptr, "a@l01b@l99c@l-1d@re");
    auto runs = Runs(window);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_STREQ(runs[0].font.faceName, "Base");
    EXPECT_STREQ(runs[1].font.faceName, "Second");
    EXPECT_STREQ(runs[2].font.faceName, "");  // faces not listed give the default face
    EXPECT_STREQ(runs[3].font.faceName, "");
    EXPECT_STREQ(runs[4].font.faceName, "Base");
}

TEST_F(MessageLayoutTest, LongRunsAreSplit) {
    Lay(nullptr, "@wh02" + std::string(130, 'a'));
    auto runs = Runs(window);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(std::string(runs[1].text), std::string(119, 'a'));
    EXPECT_EQ(runs[2].x, 119);
    EXPECT_EQ(std::string(runs[2].text), std::string(11, 'a'));
    EXPECT_EQ(Glyphs(window).size(), 130u);
}

TEST_F(MessageLayoutTest, EntriesAndTheirState) {
    EXPECT_EQ(window.LayoutEntry(61), -1);
    EXPECT_EQ(window.LayoutEntry(-1), -1);
    window.SetLogEntry(3, nullptr, "", "");
    EXPECT_EQ(window.LayoutEntry(3), -1);
    EXPECT_EQ(window.currentEntry, 0);

    // The speaker's name flag does not carry into an entry without a speaker.
    Lay("ミナ", "あい");
    auto g = Lay(nullptr, "うえ");
    for (const GlyphInfo& glyph : g) EXPECT_EQ(glyph.name, 0);

    // An entry with a name and no text shows nothing, not the message before it.
    window.shown = 0;
    window.SetLogEntry(2, nullptr, "ミナ", nullptr);
    EXPECT_EQ(window.LayoutEntry(2), 1);
    EXPECT_EQ(window.currentEntry, 2);
    EXPECT_EQ(window.shown, 1);
    EXPECT_TRUE(Glyphs(window).empty());

    // A choice entry: the system message leads, the mask row starts at 1, and the name flag
    // of the entry before does not make it a name.
    g = Lay("選択", "はい", 0);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].maskY, 1);
    EXPECT_EQ(g[0].y, 4);
    EXPECT_EQ(g[0].name, 0);

    // Long markup is cut at 999 bytes on a whole character.
    g = Lay(nullptr, "a" + Repeat("あ", 600));
    EXPECT_EQ(g.size(), 1u + 499u);
}

// The save list shows the last message through the text layout's own markup, where "@kw"
// would come out as the letters "kw": the message's codes are taken out first.
TEST(MessagePlainText, DropsEveryCodeWithItsArgumentsAndKeepsTwoByteCharactersWhole) {
    struct Case {
        const char* markup;
        const char* plain;
    };
    const Case cases[] = {
        {"ここはヴェルモリア。@kw鐘の音", "ここはヴェルモリア。鐘の音"},
        {"a@nb@pc@hd@me@rf", "abcdef"},
        {"@ms0030遅く@r速く", "遅く速く"},
        {"@l01@b@i太字@cc00FF00緑@csFFFFFF影@wh24大", "太字緑影大"},
        {"@f001@g002@s003値", "値"},
        {"@x@Kw@", "xKw"},        // not codes: the '@' alone goes
        {"ソ@kw", "ソ"},           // 0x83 0x5C passes whole
        {"@cc12", ""},            // an argument cut by the end of the text
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageWindow::PlainText(c.markup), c.plain) << c.markup;
    EXPECT_EQ(MessageWindow::PlainText(nullptr), "");
    // A two-byte character whose trail byte is '@' (0x81 0x40, the ideographic space).
    EXPECT_EQ(MessageWindow::PlainText("\x81\x40kw"), "\x81\x40kw");
}

}  // namespace
