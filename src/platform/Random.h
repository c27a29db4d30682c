// The program's pseudo-random generator (stands in for srand and rand).
#pragma once
#include <cstdint>

namespace platform {

// The classic linear congruential generator of the system the game was written for; written here so that
// sequences do not depend on the C library.
void SeedRandom(uint32_t seed);

// Next number, 0 to 32767 inclusive.
int Random();

}  // namespace platform
