/*
 * Turns 16-bit pixels into 32-bit ones through lookup tables, and reduces 8-bit channels to 5 or 6
 * bits with ordered dithering. The Convert methods build the table they need on first use and then
 * make one lookup a pixel. The dither methods are const and build nothing, so NeedLevelTables must
 * have returned kStatusOk before they are called. A table once built stays until the destructor
 * frees it.
 */
#include "engine/ImageCodec.h"

#include <cstddef>
#include <new>

ImageCodec::~ImageCodec() {
    delete[] table555_;
    delete[] table565_;
    delete[] level5_;
    delete[] level6_;
    delete[] target5_;
    delete[] target6_;
}

// Widens a 5-bit channel to 8 bits by repeating its top bits at the bottom, so that 0 stays 0 and
// 31 becomes 248 | 7 = 255; a plain shift would stop at 248.
StatusCode ImageCodec::Need555Table() {
    if (table555_ != nullptr) return kStatusOk;
    table555_ = new (std::nothrow) uint32_t[32768];
    if (table555_ == nullptr) return kStatusNoMemory;
    for (uint32_t value = 0; value < 32768; ++value) {
        uint32_t r = (value >> 10) & 31, g = (value >> 5) & 31, b = value & 31;
        r = r << 3 | r >> 2;
        g = g << 3 | g >> 2;
        b = b << 3 | b >> 2;
        table555_[value] = r << 16 | g << 8 | b;
    }
    return kStatusOk;
}

StatusCode ImageCodec::Need565Table() {
    if (table565_ != nullptr) return kStatusOk;
    table565_ = new (std::nothrow) uint32_t[65536];
    if (table565_ == nullptr) return kStatusNoMemory;
    for (uint32_t value = 0; value < 65536; ++value) {
        uint32_t r = (value >> 11) & 31, g = (value >> 5) & 63, b = value & 31;
        r = r << 3 | r >> 2;
        // Green has 6 bits, so just its top 2 are repeated: 63 gives 252 | 3 = 255.
        g = g << 2 | g >> 4;
        b = b << 3 | b >> 2;
        table565_[value] = r << 16 | g << 8 | b;
    }
    return kStatusOk;
}

StatusCode ImageCodec::NeedLevelTables() {
    if (level5_ != nullptr && level6_ != nullptr && target5_ != nullptr && target6_ != nullptr) return kStatusOk;
    uint16_t** tables[] = {&level5_, &level6_, &target5_, &target6_};
    const uint32_t factors[] = {31, 63, 248, 252};
    // Tables made before a failed allocation are kept, and a later call allocates just the missing
    // ones.
    for (int t = 0; t < 4; ++t) {
        if (*tables[t] == nullptr) *tables[t] = new (std::nothrow) uint16_t[256];
        if (*tables[t] == nullptr) return kStatusNoMemory;
        for (uint32_t v = 0; v < 256; ++v) (*tables[t])[v] = static_cast<uint16_t>(factors[t] * v / 255);
    }
    return kStatusOk;
}

namespace {

// Rank of each position in the dither patterns: a level is raised when the rank is below
// remainder - 1. The 5-bit pattern is indexed by (x mod 2, (y + (x AND 2)) mod 4), the 6-bit one
// by (x mod 2, y mod 2); positions outside a pattern have the rank of its length.
constexpr uint8_t kRank5[2][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}};
constexpr uint8_t kRank6[2][2] = {{0, 2}, {3, 1}};

}  // namespace

uint16_t ImageCodec::Dither555Pixel(uint32_t red, uint32_t green, uint32_t blue, int32_t x, int32_t y) const {
    uint32_t rank = kRank5[x & 1][(static_cast<uint32_t>(y) + (x & 2)) & 3];
    uint32_t channels[3] = {red, green, blue};
    uint32_t out = 0;
    for (uint32_t v : channels) {
        uint32_t level = level5_[v];
        // The remainder is 0 to 7 eighths of a level. For v = 104 the level is 12 and the target
        // 101, so the remainder is 5 and ranks 0 to 3 go up to level 13: four positions in eight.
        uint32_t remainder = target5_[v] - 8 * level;
        // Compared as rank + 1 because remainder - 1 would wrap around at 0. Level 31 is reached
        // before dithering just for v = 255, where the remainder is 0, so a channel cannot spill
        // into its neighbour.
        if (rank + 1 < remainder) ++level;
        out = out << 5 | level;
    }
    return static_cast<uint16_t>(out);
}

uint16_t ImageCodec::Dither565Pixel(uint32_t red, uint32_t green, uint32_t blue, int32_t x, int32_t y) const {
    uint32_t rank5 = kRank5[x & 1][(static_cast<uint32_t>(y) + (x & 2)) & 3];
    uint32_t rank6 = kRank6[x & 1][y & 1];
    uint32_t r = level5_[red], g = level6_[green], b = level5_[blue];
    if (rank5 + 1 < target5_[red] - 8u * r) ++r;
    // Green's remainder is 0 to 3: 2 raises one position in four, 3 raises two.
    if (rank6 + 1 < target6_[green] - 4u * g) ++g;
    if (rank5 + 1 < target5_[blue] - 8u * b) ++b;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

StatusCode ImageCodec::Convert555To32(uint32_t* destination, const uint16_t* source, int32_t width, int32_t height) {
    if (destination == nullptr || source == nullptr) return kStatusNullPointer;
    if (width < 1 || height < 1) return kStatusBadArgument;
    StatusCode status = Need555Table();
    if (status != kStatusOk) return status;
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The mask drops the unused top bit, which would otherwise index past the 32,768 entries.
    for (std::size_t i = 0; i < count; ++i) destination[i] = table555_[source[i] & 0x7FFF];
    return kStatusOk;
}

StatusCode ImageCodec::Convert565To32(uint32_t* destination, const uint16_t* source, int32_t width, int32_t height) {
    if (destination == nullptr || source == nullptr) return kStatusNullPointer;
    if (width < 1 || height < 1) return kStatusBadArgument;
    StatusCode status = Need565Table();
    if (status != kStatusOk) return status;
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) destination[i] = table565_[source[i]];
    return kStatusOk;
}
