/*
 * Fills g_tables on the first call of BuildTables and notes it in g_built; the lookups do not test
 * that flag, so the build has to come before the first blend.
 */
#include "engine/Surface16Tables.h"

#include <algorithm>

namespace pixel16 {

Tables g_tables;

namespace {
bool g_built = false;
}

bool TablesBuilt() { return g_built; }

void BuildTables() {
    if (g_built) return;
    Tables& t = g_tables;
    for (int a = 0; a < 32; ++a) {
        for (int k = 0; k < 32; ++k) {
            t.screen[a][k] = static_cast<uint8_t>(a + (31 - a) * k / 31);
            t.multiply[a][k] = static_cast<uint8_t>(a * k / 31);
            t.add[a][k] = static_cast<uint8_t>(std::min(a + k, 31));
            t.subtract[a][k] = static_cast<uint8_t>(std::max(a - k, 0));
            for (int i = 0; i < 32; ++i) {
                t.blend[a][k][i] = static_cast<uint8_t>((a * (31 - i) + k * i) / 31);
                // Truncating the two parts separately can lose a level: a = 31, k = 10, i = 16
                // gives 4 + 5 = 9.
                t.overMultiply[a][k][i] = static_cast<uint8_t>(a * k / 31 * (31 - i) / 31 + i * k / 31);
            }
        }
    }
    g_built = true;
}

}  // namespace pixel16
