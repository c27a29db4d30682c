// The interpreter's music and sound commands: tracks, one-shot and looping effects, the twelve
// ambient slots and the pending pitch. The sound front end does the playing; these record what
// a save must restore and keep the flag window's sound fields up to date.
#include <cstdio>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "debug/FlagWindow.h"
#include "platform/MessageBox.h"
#include "script/FlagArithmetic.h"
#include "script/Script.h"

namespace {

constexpr int kScanMode = 1;
constexpr int kSkipState = 6;
constexpr int32_t kAmbientSlots = 12;
constexpr const char* kAmbientPlayError =
    "環境音のパラメータが間違っています。\r\nどの場所かは、がんばって探してください。";
constexpr const char* kAmbientStopError =
    "環境音の停止パラメータが間違っています。\r\nどの場所かは、がんばって探してください。";
constexpr const char* kStoppedText = " ";
// SoundEffectPitchDefault 0..4.
constexpr int32_t kDefaultPitches[] = {30000, 34000, 38000, 50000, 100000};

bool Skipping() { return g_app.GetCurrentScreenState() == kSkipState; }

// Ambient sounds are addressed by a number in the upper 16 bits, offset by 4: slot 1 gives 5 << 16
// = 327680 and slot 12 gives 16 << 16 = 1048576.
int32_t AmbientHandle(int32_t slot) { return (slot + 4) << 16; }

// Empties the saved name together with stopping the sound, so a save made afterwards does not list
// it. The slot must already be in range, as it indexes loopSounds directly.
void StopAmbientSlot(int32_t slot) {
    g_scenarioState.loopSounds[slot][0] = '\0';
    g_app.StopAmbientSound(AmbientHandle(slot));
    g_flagWindow.SetSoundText(slot, kStoppedText);
}

}  // namespace

const Script::HandlerRow Script::kSoundHandlers[] = {
    {kOpMusicPlay, &Script::OnMusicCommand},
    {kOpMusicStop, &Script::OnMusicCommand},
    {kOpMusicStopFade, &Script::OnMusicCommand},
    {kOpSoundEffectPlay, &Script::OnSoundEffectCommand},
    {kOpSoundEffectPlayLoop, &Script::OnSoundEffectCommand},
    {kOpSoundEffectPlayLoopStop, &Script::OnSoundEffectCommand},
    {kOpSoundEffectPlayLoopABCD, &Script::OnAmbientCommand},
    {kOpSoundEffectPlayLoopStopABCD, &Script::OnAmbientCommand},
    {kOpSoundEffectPlayLoopStopABCDALL, &Script::OnAmbientCommand},
    {kOpSoundEffectPitch, &Script::OnPitchCommand},
    {kOpSoundEffectPitchDefault, &Script::OnPitchCommand},
    {0, nullptr},
};

// In scan mode the command is only reported by its opcode; nothing is played or stopped. The other
// handlers here begin with the same test.
uint8_t Script::OnMusicCommand(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    switch (info.opcode) {
        case kOpMusicPlay: {
            const int32_t track = ops.items[0].value;
            g_app.PlayMusic(track, 1);
            // Twelve bytes hold the longest 32-bit number, -2147483648, with its terminator.
            char text[12];
            std::snprintf(text, sizeof text, "%d", static_cast<int>(track));
            g_flagWindow.SetSoundText(0, text);
            break;
        }
        case kOpMusicStop:
            g_app.StopMusic();
            g_flagWindow.SetSoundText(0, kStoppedText);
            break;
        case kOpMusicStopFade: {
            // The operand is divided by 1000 and rounded down, but never below 1: 2500 gives 2,
            // and 400 gives 1 instead of 0.
            const int32_t seconds = ops.items[0].value / 1000;
            g_app.FadeOutMusic(seconds < 1 ? 1 : seconds);
            break;
        }
        default: break;
    }
    return info.opcode;
}

// One-shot effects are dropped while skipping, but a loop still starts then, because it belongs to
// the state a save records. The loop uses entry 0 of loopSounds, which the ambient slots leave
// alone.
uint8_t Script::OnSoundEffectCommand(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    switch (info.opcode) {
        case kOpSoundEffectPlay:
            if (!Skipping()) g_app.PlaySoundEffect(ResolveString(Text(ops.items[0].value)), 0);
            break;
        case kOpSoundEffectPlayLoop: {
            char* recorded = g_scenarioState.loopSounds[0];
            // The name is recorded first and played from the record, so the state and the playing
            // sound agree.
            SetStringFlag(recorded, ScenarioState::kNameSize, ResolveString(Text(ops.items[0].value)));
            g_app.PlaySoundEffect(recorded, 1);
            break;
        }
        case kOpSoundEffectPlayLoopStop:
            g_scenarioState.loopSounds[0][0] = '\0';
            g_app.StopLoopEffect();
            break;
        default: break;
    }
    return info.opcode;
}

// Slots 1 to 12 index loopSounds directly. The stop-all command is handled before the operands are
// touched, as it takes no slot from them.
uint8_t Script::OnAmbientCommand(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    if (info.opcode == kOpSoundEffectPlayLoopStopABCDALL) {
        for (int32_t slot = 1; slot <= kAmbientSlots; ++slot) StopAmbientSlot(slot);
        return info.opcode;
    }
    const int32_t slot = ops.items[0].value;
    const bool play = info.opcode == kOpSoundEffectPlayLoopABCD;
    // Checked before the slot is used as an index. A wrong number shows a message and the command
    // is then passed over, so the scenario goes on.
    if (slot < 1 || slot > kAmbientSlots) {
        platform::MessageBox(nullptr, play ? kAmbientPlayError : kAmbientStopError, "SYSTEM", platform::MB_OK);
        return info.opcode;
    }
    if (!play) {
        StopAmbientSlot(slot);
        return info.opcode;
    }
    char* recorded = g_scenarioState.loopSounds[slot];
    SetStringFlag(recorded, ScenarioState::kNameSize, ResolveString(Text(ops.items[1].value)));
    // Recording comes before playing, as for the plain loop, and the flag window then shows the
    // recorded name.
    g_app.PlayAmbientSound(recorded, AmbientHandle(slot));
    g_flagWindow.SetSoundText(slot, recorded);
    return info.opcode;
}

// Only stores the pitch; no sound is started or changed here. The default form picks from the
// table, so 2 stores 38000, and a number outside 0 to 4 stores -1.
uint8_t Script::OnPitchCommand(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    const int32_t value = ops.items[0].value;
    if (info.opcode == kOpSoundEffectPitch) {
        g_app.PendingPitch = value;
    } else {
        g_app.PendingPitch = value >= 0 && value < 5 ? kDefaultPitches[value] : -1;
    }
    return info.opcode;
}
