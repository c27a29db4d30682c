/*
 * Gives a global flag's value, or 0 for numbers outside 0 to 799.
 */
#include "message/MessageValueSource.h"

#include "app/Globals.h"
#include "app/SystemSettings.h"

int32_t GameValueSource::GlobalFlag(int32_t n) const {
    return n >= 0 && n < kFlagCount ? g_systemSettings.data.globalFlags[n] : 0;
}
