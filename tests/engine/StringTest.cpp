/*
 * Checks a string class that manages its own buffer and avoids cutting two-byte characters in
 * half. Capacity counts bytes including the terminator and grows in fixed steps, so many tests
 * compare exact capacities along with the text. A string built from a null pointer has no buffer
 * at all, and its methods must cope with that until text is assigned. Initial capacity and growth
 * step are shared by the whole class, so a test that changes them has to put them back.
 */
#include "engine/String.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(String, NewStringHasInitialCapacityAndGrowsInSteps) {
    String s;
    EXPECT_EQ(s.GetCapacity(), 16);
    EXPECT_EQ(s.GetLength(), 0);
    ASSERT_NE(s.CStr(), nullptr);
    EXPECT_STREQ(s.CStr(), "");

    s.Append("0123456789abcdef");  // 16 bytes need 17 with the terminator
    EXPECT_EQ(s.GetCapacity(), 32);
    EXPECT_EQ(s.GetLength(), 16);

    String t;
    // 32 bytes need 33 with the terminator, so capacity passes over 32 and lands on 48 in one
    // call.
    t.Append("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(t.GetCapacity(), 48);
}

TEST(String, GrowFollowsTheSeries) {
    struct Case {
        int32_t n;
        int32_t capacity;
    };
    // Capacity is 16 for n below 16, and above that 16 + 16 × (⌊(n − 16) / 16⌋ + 1). For n = 100
    // that is 16 + 16 × 6 = 112. It always ends above n, leaving room for the terminator.
    const Case cases[] = {{0, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 48}, {47, 48}, {100, 112}};
    for (const Case& c : cases) {
        // Starting without a buffer shows the capacity that Grow picks by itself.
        String s(static_cast<const char*>(nullptr));
        s.Grow(c.n);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << "n=" << c.n;
        EXPECT_GT(s.GetCapacity(), c.n);
    }
}

TEST(String, ConstructorsWithCapacity) {
    // A positive capacity is taken as given and not rounded up to the growth series; 0 falls back
    // to the series.
    String reserved(40);
    EXPECT_EQ(reserved.GetCapacity(), 40);
    EXPECT_STREQ(reserved.CStr(), "");

    String grown(0);
    EXPECT_EQ(grown.GetCapacity(), 16);

    String text("hello", 10);  // max(10, 5) + 1
    EXPECT_EQ(text.GetCapacity(), 11);
    EXPECT_STREQ(text.CStr(), "hello");

    String exact("hello");  // Grow(6)
    EXPECT_EQ(exact.GetCapacity(), 16);
    EXPECT_EQ(exact.GetLength(), 5);
}

TEST(String, NullTextHasNoBufferUntilAssigned) {
    String s(static_cast<const char*>(nullptr));
    EXPECT_EQ(s.CStr(), nullptr);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.Find("a", 0), -1);
    EXPECT_EQ(s.FindChar('a', 0), -1);
    EXPECT_EQ(s.CharAt(0), 0);
    s.Append("ignored");  // no buffer: Append changes nothing
    EXPECT_EQ(s.CStr(), nullptr);
    s.Truncate(0);
    // The shortening calls must return before touching the buffer, as there is none.
    s.KeepRight(0);
    s.Mid(0, 1);
    EXPECT_EQ(s.CStr(), nullptr);

    // Assign can create the first buffer, which Append does not do.
    s.Assign("abc");
    ASSERT_NE(s.CStr(), nullptr);
    EXPECT_STREQ(s.CStr(), "abc");
    EXPECT_EQ(s.GetCapacity(), 16);
}

TEST(String, FindAndFindChar) {
    String s("abcabc");
    struct Case {
        const char* text;
        int32_t start;
        int32_t expected;
    };
    // A start equal to the length is already out of range, so even the last valid start, 5, needs
    // a byte to look at. An empty search text is never found, not even at 0.
    const Case cases[] = {
        {"bc", 0, 1}, {"bc", 2, 4}, {"abc", 3, 3}, {"abcd", 0, -1}, {"", 0, -1},
        {"a", 6, -1},  // at the length
        {"a", 7, -1}, {"a", -1, -1}, {"c", 5, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(s.Find(c.text, c.start), c.expected) << c.text << " from " << c.start;

    EXPECT_EQ(s.FindChar('c', 0), 2);
    EXPECT_EQ(s.FindChar('c', 3), 5);
    EXPECT_EQ(s.FindChar('c', 6), -1);
    EXPECT_EQ(s.FindChar('z', 0), -1);
    EXPECT_EQ(s.FindChar('a', -1), -1);

    String other("ca");
    EXPECT_EQ(s.FindString(other, 0), 2);
}

TEST(String, TwoByteRule) {
    // 0xFF leads a two-byte character; 0x80 is a one-byte character.
    String s("\xFF\x41\x80\x41");
    EXPECT_EQ(s.IsTrailByte(1), 1);
    EXPECT_EQ(s.IsTrailByte(2), 0);
    EXPECT_EQ(s.IsTrailByte(3), 0);  // 0x80 does not lead
    EXPECT_EQ(s.IsTrailByte(0), 0);
    EXPECT_EQ(s.IsTrailByte(-1), 0);
    // An index at the capacity lies outside the buffer and gets 0 without a read there.
    EXPECT_EQ(s.IsTrailByte(s.GetCapacity()), 0);

    // The test looks back two bytes only: after a one-byte character the judgement is exact,
    // after a run of lead-range bytes it says "not a trail".
    String mixed("a\x82\xA0" "b");
    EXPECT_EQ(mixed.IsTrailByte(1), 0);
    EXPECT_EQ(mixed.IsTrailByte(2), 1);
    EXPECT_EQ(mixed.IsTrailByte(3), 0);
    String runs("\x82\xA0\x82\xA2");
    EXPECT_EQ(runs.IsTrailByte(1), 1);
    // Byte 2 could lead, but byte 1, 0xA0, is itself in the lead range, so the look back cannot
    // settle it and the answer is 0.
    EXPECT_EQ(runs.IsTrailByte(3), 0);
}

TEST(String, TruncateNeverSplitsATwoByteCharacter) {
    // The literal is split because c and d are hex digits and would otherwise be read as part of
    // the \xA0 escape.
    String s("ab\x82\xA0" "cd");
    // Index 3 is the trail byte 0xA0, so the cut moves back to 2 and the whole character goes.
    s.Truncate(3);  // the second byte of the two-byte character
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_STREQ(s.CStr(), "ab");

    String t("abcdef");
    t.Truncate(6);  // at the length: nothing
    EXPECT_EQ(t.GetLength(), 6);
    t.Truncate(-1);
    EXPECT_EQ(t.GetLength(), 6);
    t.Truncate(0);
    EXPECT_STREQ(t.CStr(), "");
}

TEST(String, KeepRightMovesPastATrailByte) {
    // Third byte from the end is the second byte of a two-byte character.
    String s("a\x82\xA0" "bc");
    // Three of five bytes would start at index 2, a trail byte. The start moves on to index 3 and
    // two bytes stay, so the result can be shorter than asked for.
    s.KeepRight(3);
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_STREQ(s.CStr(), "bc");

    String t("abcdef");
    t.KeepRight(2);
    EXPECT_STREQ(t.CStr(), "ef");
    t.KeepRight(2);  // n == length: nothing
    EXPECT_STREQ(t.CStr(), "ef");
}

TEST(String, Mid) {
    struct Case {
        int32_t start;
        int32_t count;
        const char* expected;
    };
    // A negative start uses up part of the count: -2 with 5 leaves 3 bytes from the beginning.
    // When nothing remains, as with 0,0 or -5,3, the text stays whole instead of becoming empty. A
    // count past the end is cut to what is there.
    const Case cases[] = {
        {-2, 5, "abc"}, {1, 3, "bcd"}, {2, 100, "cdefgh"}, {0, 0, "abcdefgh"}, {-5, 3, "abcdefgh"}, {6, 2, "gh"},
    };
    for (const Case& c : cases) {
        String s("abcdefgh");
        s.Mid(c.start, c.count);
        EXPECT_STREQ(s.CStr(), c.expected) << c.start << "," << c.count;
        EXPECT_EQ(s.GetLength(), static_cast<int32_t>(std::strlen(c.expected)));
    }
}

TEST(String, AssignAppendAndReserve) {
    String s("abc");
    s.Assign("a much longer text than sixteen");
    EXPECT_STREQ(s.CStr(), "a much longer text than sixteen");
    EXPECT_EQ(s.GetCapacity(), 48);  // 31 bytes and the terminator
    // A null pointer is ignored; it does not clear the text.
    s.Assign(nullptr);
    EXPECT_STREQ(s.CStr(), "a much longer text than sixteen");

    String other("xyz");
    s.AssignString(other);
    EXPECT_STREQ(s.CStr(), "xyz");
    s.AppendString(other);
    EXPECT_STREQ(s.CStr(), "xyzxyz");

    // Appending the string's own text while it must grow.
    String self("0123456789");
    // The argument points into the string's own buffer, and 20 bytes plus the terminator exceed
    // 16. The old bytes must stay readable until they have been copied into the new buffer.
    self.Append(self.CStr());
    EXPECT_STREQ(self.CStr(), "01234567890123456789");

    String r("hello");
    // Reserve can also shrink: capacity goes from 16 down to 6, the least that holds hello and its
    // terminator.
    r.Reserve(2);  // not below the text
    EXPECT_EQ(r.GetCapacity(), 6);
    EXPECT_STREQ(r.CStr(), "hello");
    r.Reserve(100);
    EXPECT_EQ(r.GetCapacity(), 100);
    EXPECT_STREQ(r.CStr(), "hello");
}

TEST(String, ClassWideSettingsIgnoreNonPositiveValues) {
    String s;
    s.SetInitialCapacity(0);
    s.SetGrowStep(-4);
    EXPECT_EQ(String::InitialCapacity(), 16);
    EXPECT_EQ(String::GrowStep(), 16);
    // Called on one object, yet it changes the step for all strings, as t shows below.
    s.SetGrowStep(32);
    String t(static_cast<const char*>(nullptr));
    t.Grow(20);  // 16 + 32 × (⌊(20 − 16) / 32⌋ + 1)
    EXPECT_EQ(t.GetCapacity(), 48);
    // Puts back the step of 16, which other tests in the same process count on.
    s.SetGrowStep(16);
}

TEST(String, CompareNoCase) {
    String s("Velmo_SCE.dat");
    EXPECT_EQ(s.CompareNoCase("velmo_sce.DAT"), 0);
    // Equal up to the end of the shorter text, which then sorts first.
    EXPECT_LT(s.CompareNoCase("velmo_sce.datx"), 0);
    EXPECT_GT(s.CompareNoCase("velmo_sa"), 0);
    // Trail bytes in the letter range are not folded.
    String j("\x82\x61");
    // 0x61 and 0x41 are the letters a and A by themselves, but after the lead byte 0x82 they
    // belong to two different characters.
    EXPECT_NE(j.CompareNoCase("\x82\x41"), 0);
    String other("VELMO_sce.dat");
    EXPECT_EQ(s.CompareNoCaseString(other), 0);
}

TEST(String, FillCharOverwritesTheText) {
    String s("abc");
    // Three bytes are filled, not the 16 of the capacity, and the terminator stays.
    s.FillChar('x');
    EXPECT_STREQ(s.CStr(), "xxx");
    EXPECT_EQ(s.GetLength(), 3);
}
