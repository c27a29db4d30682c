#include "script/ScriptImage.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ScriptImage, EmptyImageParses) {
    // Header, EndOfCode, empty label table, empty text table.
    const std::vector<uint8_t> image = {13, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    ScriptImageView view;
    std::string error;
    ASSERT_EQ(view.Parse(image.data(), image.size(), &error), 1) << error;
    EXPECT_EQ(view.codeEnd, 13);
    EXPECT_TRUE(view.labels.empty());
    EXPECT_TRUE(view.texts.empty());
}

TEST(ScriptImage, TablesParse) {
    std::vector<uint8_t> image = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    image[0] = 13;
    for (char c : std::string("top")) image.push_back(c);
    image.insert(image.end(), {0, 12, 0, 0, 0, 0});
    image[4] = static_cast<uint8_t>(image.size());
    for (char c : std::string("Abc")) image.push_back(c);
    image.push_back(0);
    for (char c : std::string("abc")) image.push_back(c);
    image.insert(image.end(), {0, 0});
    ScriptImageView view;
    std::string error;
    ASSERT_EQ(view.Parse(image.data(), image.size(), &error), 1) << error;
    ASSERT_EQ(view.labels.size(), 1u);
    EXPECT_EQ(view.labels[0].name, "top");
    EXPECT_EQ(view.labels[0].offset, 12);
    ASSERT_EQ(view.texts.size(), 2u);
    EXPECT_EQ(view.texts[1], "abc");
}

TEST(ScriptImage, DamagedImagesAreRefused) {
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {13, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0},           // header cut off
        {40, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, // label table past the end
        {13, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, // text table before the label table
        {13, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 'x'}, // text without terminator
        {13, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 0, 1}, // label offset cut off
        {0xFF, 0xFF, 0xFF, 0xFF, 14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ScriptImageView view;
        std::string error;
        EXPECT_EQ(view.Parse(cases[i].data(), cases[i].size(), &error), 0) << i;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ScriptImage, DebugRecordsStopAtTheCapacity) {
    std::vector<uint8_t> data(8 * 2 + 3, 0);
    data[0] = 13;
    data[4] = 0xFF, data[5] = 0xFF, data[6] = 0xFF, data[7] = 0xFF;
    std::vector<DebugRecord> records = ParseDebugRecords(data.data(), data.size());
    ASSERT_EQ(records.size(), 2u);  // the 3 trailing bytes make no record
    EXPECT_EQ(records[0].offset, 13);
    EXPECT_EQ(records[0].line, -1);

    std::vector<uint8_t> big((kDebugRecordCapacity + 5) * 8, 0);
    EXPECT_EQ(ParseDebugRecords(big.data(), big.size()).size(), static_cast<size_t>(kDebugRecordCapacity));
}
