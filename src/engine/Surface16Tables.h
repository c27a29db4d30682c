// The byte tables of the 16-bit blends, shared by every 16-bit surface and built once, by the
// first Surface16 constructed. a is the destination channel, k the source or colour channel,
// i the level or mask channel (each 0 to 31); every division truncates.
#pragma once
#include <cstdint>

namespace pixel16 {

struct Tables {
    uint8_t screen[32][32];            // a + (31 − a) × k / 31
    uint8_t blend[32][32][32];         // (a × (31 − i) + k × i) / 31
    uint8_t multiply[32][32];          // a × k / 31
    uint8_t add[32][32];               // min(a + k, 31)
    uint8_t subtract[32][32];          // max(a − k, 0)
    uint8_t overMultiply[32][32][32];  // ⌊⌊a × k / 31⌋ × (31 − i) / 31⌋ + ⌊i × k / 31⌋
};
static_assert(sizeof(Tables) == 4 * 1024 + 2 * 32768, "68 KB of tables");

extern Tables g_tables;
// True once BuildTables has run in this process.
bool TablesBuilt();
// Fills the tables in one pass; later calls do nothing.
void BuildTables();

inline uint32_t Red(uint16_t p) { return (p >> 10) & 31; }
inline uint32_t Green(uint16_t p) { return (p >> 5) & 31; }
inline uint32_t Blue(uint16_t p) { return p & 31; }
inline uint16_t Pack(uint32_t r, uint32_t g, uint32_t b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

// Level arguments in Windows order (lowest byte red), each byte brought to 5 bits.
struct Levels {
    uint32_t red, green, blue;
};
inline Levels LevelsOf(uint32_t levels) {
    return {(levels & 0xFF) >> 3, ((levels >> 8) & 0xFF) >> 3, ((levels >> 16) & 0xFF) >> 3};
}

// A two-index table applied to each channel of p against the matching channel of k.
inline uint16_t PerChannel(const uint8_t (&table)[32][32], uint16_t p, uint16_t k) {
    return Pack(table[Red(p)][Red(k)], table[Green(p)][Green(k)], table[Blue(p)][Blue(k)]);
}
// A three-index table: destination, source, then the level or mask channel.
inline uint16_t PerChannel(const uint8_t (&table)[32][32][32], uint16_t d, uint16_t s, uint16_t m) {
    return Pack(table[Red(d)][Red(s)][Red(m)], table[Green(d)][Green(s)][Green(m)],
                table[Blue(d)][Blue(s)][Blue(m)]);
}

}  // namespace pixel16
