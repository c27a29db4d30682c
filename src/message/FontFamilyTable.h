// The installed font families, filled once at start-up by the message window.
#pragma once
#include <cstdint>

#include "engine/String.h"

struct FontFamilyTable {
    static constexpr int kCapacity = 1000;
    String names[kCapacity];
    int32_t count = 0;
};
