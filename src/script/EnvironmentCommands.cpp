// The script's rain, snow and petal commands: start, stop, stop creating, and the alpha image.
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "effects/EnvironmentEffect.h"
#include "script/Script.h"

namespace {

constexpr int kScanMode = 1;

}  // namespace

// One handler serves the four commands and tells them apart by the opcode.
const Script::HandlerRow Script::kEnvironmentHandlers[] = {
    {kOpEffectEnv, &Script::OnEffectEnv},
    {kOpEffectEnvStop, &Script::OnEffectEnv},
    {kOpEffectEnvStopNoCreate, &Script::OnEffectEnv},
    {kOpEffectEnvLoadAlpha, &Script::OnEffectEnv},
    {0, nullptr},
};

uint8_t Script::OnEffectEnv(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    // In this mode the opcode is returned before any effect or scenario state is touched.
    if (mode == kScanMode) return info.opcode;
    switch (info.opcode) {
        case kOpEffectEnv:
            g_environmentEffect.Start(ops.items[0].value);
            // The scenario state mirrors the running effect's number, so it has to change together
            // with the effect.
            g_scenarioState.envEffect = ops.items[0].value;
            break;
        case kOpEffectEnvStop:
            g_environmentEffect.Stop();
            g_scenarioState.envEffect = 0;
            break;
        case kOpEffectEnvStopNoCreate:
            g_environmentEffect.StopCreating();
            // Recorded as no effect, just as for a full stop, although only the creating is
            // stopped here.
            g_scenarioState.envEffect = 0;
            break;
        // The operand is resolved through Text, and the recorded effect number stays as it is.
        case kOpEffectEnvLoadAlpha: g_environmentEffect.LoadAlpha(Text(ops.items[0].value)); break;
        default: break;
    }
    return info.opcode;
}
