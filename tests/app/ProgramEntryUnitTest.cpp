/*
 * Launch mode parsing skips leading blanks, accepts a sign, stops at the first other character and
 * gives 0 for no digits or null.
 */
#include "app/ProgramEntry.h"

#include <gtest/gtest.h>

TEST(LaunchMode, ReadsTheLeadingDecimalNumber) {
    struct Case {
        const char* text;
        int mode;
    };
    const Case cases[] = {
        {"6abc", 6}, {"abc", 0}, {"", 0}, {"  3", 3}, {"+5", 5}, {"-1", -1}, {"12", 12}, {"2 extra", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseLaunchMode(c.text), c.mode) << c.text;
    EXPECT_EQ(ParseLaunchMode(nullptr), 0);
}
