// Zeroing large tables without making them resident: pages that read as zero already (a
// global's untouched memory) are left unwritten, so they stay unbacked until used.
#pragma once
#include <cstddef>

void ZeroFill(void* memory, size_t bytes);
