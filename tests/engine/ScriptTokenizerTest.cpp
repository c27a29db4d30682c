/*
 * Checks how script text is cut into tokens and how tokens become numbers. Text is set on a reader
 * and tokens are drawn one at a time until the status is no longer OK; the reader keeps its
 * position, line count and last status between calls. The plain reader splits at delimiters only,
 * and the script version adds comments and quotes. Number conversion is tested twice, as static
 * functions on a string and as calls that fetch the next token first, where only the status
 * separates a real 0 from a failure.
 */
#include "engine/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Token {
    std::string text;
    int32_t line;  // line counter after the token
};

// Draws tokens until a call fails and passes that final status out through last. Taking the base
// class lets one helper drive both the plain and the script reader. A token too long for the
// buffer would end the list early, so tests with long tokens call the reader directly.
std::vector<Token> Tokens(TokenReader& reader, const std::string& text, StatusCode* last = nullptr) {
    reader.SetText(text.data(), static_cast<int32_t>(text.size()));
    std::vector<Token> tokens;
    char buffer[1000];
    StatusCode status;
    while ((status = reader.NextToken(buffer, sizeof(buffer))) == kStatusOk) tokens.push_back({buffer, reader.GetLine()});
    if (last) *last = status;
    return tokens;
}

std::vector<std::string> Texts(TokenReader& reader, const std::string& text) {
    std::vector<std::string> out;
    for (const Token& t : Tokens(reader, text)) out.push_back(t.text);
    return out;
}

}  // namespace

TEST(ScriptTokenizer, SplitsCommentsAndQuotes) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // An unquoted token goes on after a comment if an ordinary byte follows at once: in abc//x the
    // comment takes the line feed with it and def joins on. With a space after the comment, the
    // token ends.
    const Case cases[] = {
        {"a,b  c", {"a", "b", "c"}},
        {"abc //x\ndef", {"abc", "def"}},
        {"abc//x\ndef", {"abcdef"}},                      // a comment inside a token joins it
        {"abc/*x*/def ghi", {"abcdef", "ghi"}},
        {"abc/*x*/ def", {"abc", "def"}},
        {"abc/*x*/\"q r\"", {"abc", "q r"}},             // a quote after the comment ends the token
        {"abc//x\n def", {"abc", "def"}},
        {"a/b 1/2", {"a/b", "1/2"}},                      // a lone slash is an ordinary byte
        {"/* open comment runs to the end", {}},
        {"x /* a */ /* b */ // c\n y", {"x", "y"}},
        {"\"a b, c\" d", {"a b, c", "d"}},                // delimiters inside quotes
        {"\"//not a comment\"", {"//not a comment"}},
        {"\"\" x", {"", "x"}},                            // empty quoted token
        {"ab\"cd ef\"gh", {"ab", "cd ef", "gh"}},         // a quote ends an unquoted token
        {"\"open quote, runs", {"open quote, runs"}},
        {"   \r\n\t,,", {}},
        {std::string("a\0b", 3), {"a"}},                                  // a 0 byte at the read position ends the text
        {std::string("a \0b", 4), {"a", "b"}},                            // ... while a 0 after delimiters is one of them
    };
    for (const Case& c : cases) {
        // A new tokenizer per case, so no line count or status carries over.
        ScriptTokenizer tokenizer;
        EXPECT_EQ(Texts(tokenizer, c.text), c.tokens) << c.text;
    }
}

TEST(ScriptTokenizer, PlainReaderKeepsCommentsAndQuotes) {
    TokenReader reader;
    EXPECT_EQ(Texts(reader, "abc//x\ndef \"a b\""), (std::vector<std::string>{"abc//x", "def", "\"a", "b\""}));
}

TEST(ScriptTokenizer, CountsLineFeedsOnceWherePassed) {
    ScriptTokenizer tokenizer;
    StatusCode last;
    // The text holds six line feeds: one ends the // comment, one is inside the quotes, two are in
    // the block comment and two close the text. Each token's count covers what has been passed by
    // then, giving 1, 2 and 4.
    std::vector<Token> tokens = Tokens(tokenizer, "abc //x\ndef \"q\nr\" /*\n\n*/ g\n\n", &last);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[1].line, 1);  // after def
    EXPECT_EQ(tokens[2].line, 2);  // the quoted token spans a line feed
    EXPECT_EQ(tokens[3].line, 4);  // two inside the block comment
    EXPECT_EQ(last, kStatusEndOfData);
    // Looking for a fifth token passes the last two line feeds, so they count although no token is
    // found.
    EXPECT_EQ(tokenizer.GetLine(), 6);

    ScriptTokenizer lf, crlf;
    std::vector<Token> a = Tokens(lf, "one\ntwo three\n\nfour\n");
    std::vector<Token> b = Tokens(crlf, "one\r\ntwo three\r\n\r\nfour\r\n");
    ASSERT_EQ(a.size(), b.size());
    // Only the line feed of a CR LF pair counts, so both texts agree token by token.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].line, b[i].line) << i;
}

TEST(ScriptTokenizer, StatusWithoutTextOrBuffer) {
    ScriptTokenizer tokenizer;
    char buffer[16];
    // Before any text is set the answer is not the end of data but a status of its own.
    EXPECT_EQ(tokenizer.NextToken(buffer, sizeof(buffer)), kStatusNothingLoaded);
    tokenizer.SetText("x", 1);
    EXPECT_EQ(tokenizer.NextToken(nullptr, 16), kStatusNullPointer);
    EXPECT_EQ(tokenizer.SetDelimiters(nullptr), kStatusNullPointer);
    EXPECT_EQ(tokenizer.NextToken(buffer, 0), kStatusBadArgument);
    EXPECT_EQ(tokenizer.NextTokenMax(buffer, 0), kStatusBadArgument);
    // The refused calls above have not consumed anything: x is still the next token.
    EXPECT_EQ(tokenizer.NextToken(buffer, sizeof(buffer)), kStatusOk);
    EXPECT_EQ(tokenizer.NextToken(buffer, sizeof(buffer)), kStatusEndOfData);
    // At the end of the text the buffer is set to an empty string, so x from the call before does
    // not linger.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(tokenizer.LoadText("no such file here.txt"), kStatusCannotOpen);
}

TEST(ScriptTokenizer, MaximumCutsWithoutTerminator) {
    for (bool quoted : {false, true}) {
        ScriptTokenizer tokenizer;
        std::string text = quoted ? "\"abcdefgh\" z" : "abcdefgh z";
        tokenizer.SetText(text.data(), static_cast<int32_t>(text.size()));
        char buffer[8];
        // Zeros beforehand make any byte written past the maximum visible at index 5.
        std::memset(buffer, 0, sizeof(buffer));
        ASSERT_EQ(tokenizer.NextTokenMax(buffer, 5), kStatusOk);
        EXPECT_EQ(std::string(buffer, 5), "abcde") << quoted;
        EXPECT_NE(buffer[4], 0);  // how a caller sees the cut
        EXPECT_EQ(buffer[5], 0);  // nothing beyond the maximum is written
        // NextTokenMax leaves the rest of a cut token for the next call, in quotes or not. The
        // rest, fgh, is shorter than the maximum and does get a terminator: the buffer held abcde,
        // so without one the text would read fghde.
        ASSERT_EQ(tokenizer.NextTokenMax(buffer, 5), kStatusOk);
        EXPECT_STREQ(buffer, quoted ? "fgh" : "fgh");
    }
}

TEST(ScriptTokenizer, LongTokenIsCutToTheBufferAndReported) {
    for (const std::string text : {"abcdefghij next", "\"abcdefghij\" next"}) {
        ScriptTokenizer tokenizer;
        tokenizer.SetText(text.data(), static_cast<int32_t>(text.size()));
        char buffer[6] = {'#', '#', '#', '#', '#', '#'};
        // NextToken counts the terminator within the size, so 5 leaves room for abcd. The rest of
        // the token is skipped, and the next call returns the following one; this is the
        // difference from NextTokenMax.
        EXPECT_EQ(tokenizer.NextToken(buffer, 5), kStatusOutputTooSmall) << text;
        EXPECT_STREQ(buffer, "abcd");
        EXPECT_EQ(buffer[5], '#');
        EXPECT_EQ(tokenizer.NextToken(buffer, 5), kStatusOk);
        EXPECT_STREQ(buffer, "next");
    }
    ScriptTokenizer tokenizer;
    tokenizer.SetText("123456789", 9);
    char buffer[4];
    // A cut number gives 0, not the 123 that fits in the buffer, so a caller never works with a
    // shortened value.
    EXPECT_EQ(tokenizer.ReadInt(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(tokenizer.GetLastStatus(), kStatusOutputTooSmall);
}

TEST(ScriptTokenizer, NumberNotations) {
    struct IntCase {
        const char* token;
        int32_t value;
    };
    // In patterns O and * are ones, X and - are zeros: 0bO-O is 101, or 5. An invalid digit counts
    // as 0 but still takes a place, so 12a gives 120 and 0x1G gives 16. Large values wrap at 32
    // bits: 4294967297 is 2^32 + 1 and gives 1.
    const IntCase ints[] = {
        {"-42", -42}, {"0x1f", 31}, {"0X1F", 31}, {"0bO-O", 5}, {"0B1*0x", 12}, {"OXX", 4}, {"xo", 1},
        {"O1", 2},  // a digit ends a bare pattern
        {"12a", 120}, {"0x1G", 16}, {"0b1Z", 2}, {"", 0}, {"-", 0}, {"0x", 0}, {"4294967297", 1},
        {"-2147483648", INT32_MIN}, {"*", 0},
    };
    for (const IntCase& c : ints) EXPECT_EQ(ScriptTokenizer::IntValue(c.token), c.value) << c.token;

    struct UIntCase {
        const char* token;
        uint32_t value;
    };
    // Unsigned values have no sign, so a leading minus is a zero of a pattern: -* is binary 01.
    // The signed reader takes the minus as a sign, and gives 0 for a bare *.
    const UIntCase uints[] = {{"-*", 1}, {"*-*", 5}, {"", 0}, {"42", 42}, {"0xFFFFFFFF", 0xFFFFFFFFu}, {"0b11", 3}};
    for (const UIntCase& c : uints) EXPECT_EQ(ScriptTokenizer::UIntValue(c.token), c.value) << c.token;

    // The prefix is optional here. In the table below it is not understood: 0xFF stops at 0, and
    // no more than eight digits are read, so the 9 is ignored.
    const UIntCase hexes[] = {{"ff", 255}, {"0xff", 255}, {"0X10", 16}, {"1g", 16}};
    for (const UIntCase& c : hexes) EXPECT_EQ(ScriptTokenizer::HexValue(c.token), c.value) << c.token;
    const UIntCase hex8s[] = {{"0xFF", 0}, {"FF", 255}, {"123456789", 0x12345678u}, {"DEADBEEF", 0xDEADBEEFu}};
    for (const UIntCase& c : hex8s) EXPECT_EQ(ScriptTokenizer::Hex8Value(c.token), c.value) << c.token;

    struct RealCase {
        const char* token;
        double value;
    };
    const RealCase reals[] = {{"-1.25", -1.25}, {"3.", 3.0}, {"0.5", 0.5}, {"1.2.3", 120 * 0.1}, {"7", 7.0}};
    for (const RealCase& c : reals) EXPECT_DOUBLE_EQ(ScriptTokenizer::RealValue(c.token), c.value) << c.token;
}

TEST(ScriptTokenizer, ReadersKeepTheLastStatus) {
    ScriptTokenizer tokenizer;
    const char text[] = "0x10 -* ff 2.5 0xFF";
    // The length leaves out the terminator, so the text ends after 0xFF.
    tokenizer.SetText(text, sizeof(text) - 1);
    char buffer[32];
    EXPECT_EQ(tokenizer.ReadInt(buffer, sizeof(buffer)), 16);
    EXPECT_STREQ(buffer, "0x10");
    EXPECT_EQ(tokenizer.ReadUInt(buffer, sizeof(buffer)), 1u);
    EXPECT_EQ(tokenizer.ReadHex(buffer, sizeof(buffer)), 255u);
    EXPECT_DOUBLE_EQ(tokenizer.ReadReal(buffer, sizeof(buffer)), 2.5);
    // The prefix makes ReadHex8 return 0 with an OK status. Two lines on, ReadInt returns 0 as
    // well, because the text has ended; only the status tells them apart.
    EXPECT_EQ(tokenizer.ReadHex8(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(tokenizer.GetLastStatus(), kStatusOk);
    EXPECT_EQ(tokenizer.ReadInt(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(tokenizer.GetLastStatus(), kStatusEndOfData);
}
