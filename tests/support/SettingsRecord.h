// The settings file's record as velmo-tool unscrambles it, and its little-endian fields.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempFolder.h"

// The result stays beside the input as "<framed>.plain". A failed run is only noted as a test
// failure, and the read goes ahead.
inline std::vector<unsigned char> Unwrap(const std::string& framed) {
    std::string plain = framed + ".plain";
    std::string command = std::string("'") + VELMO_TOOL_PATH + "' unscramble '" + framed + "' '" + plain + "'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return ReadWholeFile(plain);
}

// Bytes 78 56 34 12 give 0x12345678. The caller ensures that offset + 3 lies inside the record.
inline int32_t Int32At(const std::vector<unsigned char>& r, size_t offset) {
    return static_cast<int32_t>(r[offset] | r[offset + 1] << 8 | r[offset + 2] << 16 |
                                static_cast<uint32_t>(r[offset + 3]) << 24);
}
