// Zeroing that writes only what is not zero already must still leave every byte zero.
#include "engine/ZeroFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(ZeroFill, ClearsEveryByteAcrossPagesAndTheTail) {
    for (size_t size : {size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{3 * 4096 + 17}}) {
        std::vector<unsigned char> bytes(size + 2, 0xEE);
        for (size_t i = 1; i <= size; i += 1021) bytes[i] = 0;  // some zero already
        ZeroFill(bytes.data() + 1, size);
        EXPECT_TRUE(std::all_of(bytes.begin() + 1, bytes.end() - 1, [](unsigned char b) { return b == 0; })) << size;
        EXPECT_EQ(bytes.front(), 0xEE) << size;
        EXPECT_EQ(bytes.back(), 0xEE) << size;
    }
}
