/*
 * Checks the alias table's lookup, which ignores case and falls back to the word itself, and its
 * limits on entry count and field length.
 */
#include "script/AliasTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(AliasTable, ResolvesIgnoringCaseFirstEntryWins) {
    AliasTable table;
    EXPECT_EQ(table.Add("HitPoints", "f12"), AliasTable::kAdded);
    EXPECT_EQ(table.Add("hitpoints", "g3"), AliasTable::kAdded);
    EXPECT_STREQ(table.Resolve("HITPOINTS"), "f12");
    EXPECT_STREQ(table.Resolve("hitPoints"), "f12");
    EXPECT_STREQ(table.Resolve("Hit"), "Hit");  // no entry: the word itself
    EXPECT_EQ(table.Count(), 2);
}

TEST(AliasTable, FullTableAndLongFieldsChangeNothing) {
    AliasTable table;
    for (int i = 0; i < AliasTable::kCapacity; ++i) {
        ASSERT_EQ(table.Add(("name" + std::to_string(i)).c_str(), "f1"), AliasTable::kAdded);
    }
    // The loop filled name0 to name199, so this is entry 201; it is turned away and its name
    // resolves to itself.
    EXPECT_EQ(table.Add("name200", "f2"), AliasTable::kTableFull);
    EXPECT_EQ(table.Count(), 200);
    EXPECT_STREQ(table.Resolve("name200"), "name200");
    EXPECT_STREQ(table.Resolve("NAME199"), "f1");

    AliasTable small;
    // The longest fields that fit are 39 characters for the name and 9 for the target; one more in
    // either, or an empty name, is refused without adding an entry.
    EXPECT_EQ(small.Add(std::string(39, 'a').c_str(), "123456789"), AliasTable::kAdded);
    EXPECT_EQ(small.Add(std::string(40, 'b').c_str(), "f1"), AliasTable::kRefused);
    EXPECT_EQ(small.Add("c", "1234567890"), AliasTable::kRefused);
    EXPECT_EQ(small.Add("", "f1"), AliasTable::kRefused);
    EXPECT_EQ(small.Count(), 1);
    EXPECT_STREQ(small.Resolve(std::string(39, 'A').c_str()), "123456789");
}
