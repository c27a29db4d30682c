// The flag and string-flag commands: arithmetic, flag-to-flag, tests, random numbers, the
// clock, save queries, the skip state and the Ctrl key.
#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "debug/FlagWindow.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "script/FlagArithmetic.h"
#include "script/Script.h"

namespace {

// In this mode a handler returns its opcode before touching any state. RunCommand has decoded the
// operands by then, so JumpToCase can walk over these commands without running them.
constexpr int kScanMode = 1;
constexpr int32_t kFirstCommand = kImageHeaderSize;
constexpr int32_t kCtrlKey = 17;
constexpr int kSkipState = 6;

// Both kinds carry a 4-byte number or text index where the other kinds carry a 16-bit flag number,
// so their value must not be used to look up a flag.
bool IsWide(uint8_t kind) { return kind == kKindImmediate || kind == kKindText; }

// A destination of these commands: kind 62 is a global flag, a number in place of a flag names
// none, and every other kind a local flag.
int32_t* Destination(const Script::Operand& operand) {
    if (IsWide(operand.kind)) return nullptr;
    // The result points into the live scenario state or system settings, so a write through it
    // takes effect at once. It is null when the number lies outside the chosen table.
    uint8_t kind = operand.kind == kKindGlobalFlag ? kKindGlobalFlag : kKindLocalFlag;
    return Script::FlagSlot(kind, operand.value, false);
}

// A source: the number that follows kind 64, a CG-seen or scene flag from its own table, any
// other flag as a destination reads it.
bool SourceValue(const Script::Operand& operand, int32_t* value) {
    if (IsWide(operand.kind)) {
        *value = operand.value;
        return true;
    }
    // These two kinds must be sorted out before Destination is asked, which would turn them into
    // the local flag of the same number.
    bool seenOrScene = operand.kind == kKindCgFlag || operand.kind == kKindSceneFlag;
    int32_t* flag = seenOrScene ? Script::FlagSlot(operand.kind, operand.value, true) : Destination(operand);
    // On failure *value keeps what the caller put there. The callers test the result and drop the
    // whole command.
    if (!flag) return false;
    *value = *flag;
    return true;
}

// Maps the immediate and the flag-to-flag form of a command to one operation, so both share
// ApplyFlagOperation. The default serves the two Set commands, which have no case of their own.
FlagOperation OperationOf(uint8_t opcode) {
    switch (opcode) {
        case kOpFlagAdd:
        case kOpF2FAdd: return FlagOperation::kAdd;
        case kOpFlagSub:
        case kOpF2FSub: return FlagOperation::kSub;
        case kOpFlagMul:
        case kOpF2FMul: return FlagOperation::kMul;
        case kOpFlagDiv:
        case kOpF2FDiv: return FlagOperation::kDiv;
        case kOpFlagExc:
        case kOpF2FExc: return FlagOperation::kExc;
        default: return FlagOperation::kSet;
    }
}

// Gives a writable pointer into the scenario state, or null for a number outside the table. The
// handlers treat null as a reason to leave the command without effect.
char* StringFlag(int32_t number) {
    if (number < 0 || number >= ScenarioState::kStringFlagCount) return nullptr;
    char* flag = g_scenarioState.stringFlags[number];
    flag[ScenarioState::kStringFlagSize - 1] = 0;  // a damaged save must not run past its field
    return flag;
}

}  // namespace

// RunCommand copies these rows into its index by opcode and stops at the row with a null handler,
// so that row must stay last. A handler that serves several opcodes tells them apart by
// info.opcode.
const Script::HandlerRow Script::kFlagHandlers[] = {
    {kOpFlagAdd, &Script::OnFlagArithmetic},
    {kOpFlagSub, &Script::OnFlagArithmetic},
    {kOpFlagMul, &Script::OnFlagArithmetic},
    {kOpFlagDiv, &Script::OnFlagArithmetic},
    {kOpFlagExc, &Script::OnFlagArithmetic},
    {kOpFlagSet, &Script::OnFlagArithmetic},
    {kOpFlagRand, &Script::OnFlagArithmetic},
    {kOpStringSet, &Script::OnStringFlag},
    {kOpS2SConnect, &Script::OnStringFlag},
    {kOpS2TextConnect, &Script::OnStringFlag},
    {kOpFlagCg, &Script::OnFlagCg},
    {kOpFlagCheckEq, &Script::OnFlagCheck},
    {kOpFlagCheckNe, &Script::OnFlagCheck},
    {kOpFlagCheckLt, &Script::OnFlagCheck},
    {kOpFlagCheckGt, &Script::OnFlagCheck},
    {kOpFlagCheckLe, &Script::OnFlagCheck},
    {kOpFlagCheckGe, &Script::OnFlagCheck},
    {kOpFlagCheckGosubEq, &Script::OnFlagCheck},
    {kOpFlagCheckGosubNe, &Script::OnFlagCheck},
    {kOpFlagCheckGosubLt, &Script::OnFlagCheck},
    {kOpFlagCheckGosubGt, &Script::OnFlagCheck},
    {kOpFlagCheckGosubLe, &Script::OnFlagCheck},
    {kOpFlagCheckGosubGe, &Script::OnFlagCheck},
    {kOpF2FAdd, &Script::OnFlagToFlag},
    {kOpF2FSub, &Script::OnFlagToFlag},
    {kOpF2FMul, &Script::OnFlagToFlag},
    {kOpF2FDiv, &Script::OnFlagToFlag},
    {kOpF2FExc, &Script::OnFlagToFlag},
    {kOpF2FSet, &Script::OnFlagToFlag},
    {kOpF2FRand, &Script::OnF2FRand},
    {kOpF2FCheckEq, &Script::OnF2FCheck},
    {kOpF2FCheckNe, &Script::OnF2FCheck},
    {kOpF2FCheckLt, &Script::OnF2FCheck},
    {kOpF2FCheckGt, &Script::OnF2FCheck},
    {kOpF2FCheckLe, &Script::OnF2FCheck},
    {kOpF2FCheckGe, &Script::OnF2FCheck},
    {kOpTimeGet, &Script::OnFlagProbe},
    {kOpSaveGetDate, &Script::OnSaveQuery},
    {kOpSaveGetTitle, &Script::OnSaveQuery},
    {kOpSaveGetMemo, &Script::OnSaveQuery},
    {kOpSkipGet, &Script::OnFlagProbe},
    {kOpCtrlGet, &Script::OnFlagProbe},
    {0, nullptr},
};

// Callers run this after the new value is stored. The debug window hears of a write even if the
// value stayed the same, while the settings are marked only when a global flag really changed,
// which spares a save for a repeated Set.
void Script::AfterFlagWrite(uint8_t kind, int32_t number, bool changed) {
    if (debugMode == 1) g_flagWindow.OnFlagChanged(kind, number);
    if (kind == kKindGlobalFlag && changed) MarkSettingsChanged();
}

// Works out the new value from the old one and the operands, writes it in place, then reports it
// through AfterFlagWrite. A destination that names no flag leaves all flags as they were.
uint8_t Script::OnFlagArithmetic(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    const Operand& target = ops.items[0];
    // Tested ahead of CheckFlagNo because the value of such an operand is not a flag number.
    if (IsWide(target.kind)) return info.opcode;
    if (!CheckFlagNo(target.value)) return info.opcode;
    int32_t* flag = Destination(target);
    if (!flag) return info.opcode;
    const int32_t number = target.value;
    // Kept because the write below goes straight into the flag; without it AfterFlagWrite could
    // not be told whether anything changed.
    const int32_t before = *flag;
    // The operands behind the destination are taken as plain numbers here, whatever their kind.
    // Looking a value up in another flag is the work of OnFlagToFlag and OnF2FRand.
    if (info.opcode == kOpFlagRand) {
        *flag = FlagRandValue(ops.items[1].value, ops.items[2].value, platform::Random());
    } else {
        *flag = ApplyFlagOperation(OperationOf(info.opcode), *flag, ops.items[1].value);
    }
    // Set, alone among these commands, also copies the value to the global flag of the same number
    // and logs the number. Setting local flag 150 to 7 leaves 7 in globalFlags[150] too and
    // appends 150 to the log; flag 99 gets neither.
    if (info.opcode == kOpFlagSet && number >= 100) {
        g_systemSettings.data.globalFlags[number] = *flag;
        ScenarioState& state = g_scenarioState;
        // The count is checked at both ends before it serves as an index. Once the log is full,
        // later Sets still write their flags but are not logged. A number set twice is logged
        // twice.
        if (state.flagSetLogCount >= 0 && state.flagSetLogCount < ScenarioState::kFlagSetLogSize) {
            state.flagSetLog[state.flagSetLogCount++] = number;
        }
    }
    AfterFlagWrite(target.kind, number, *flag != before);
    return info.opcode;
}

// The source may be a flag of any table or an immediate number. It is copied out before the write,
// so one flag can be both source and destination.
uint8_t Script::OnFlagToFlag(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    int32_t* flag = Destination(ops.items[0]);
    int32_t source = 0;
    // Both sides must resolve before anything is written; a bad source leaves the destination
    // alone.
    if (!flag || !SourceValue(ops.items[1], &source)) return info.opcode;
    const int32_t before = *flag;
    *flag = ApplyFlagOperation(OperationOf(info.opcode), *flag, source);
    AfterFlagWrite(ops.items[0].kind, ops.items[0].value, *flag != before);
    return info.opcode;
}

// The first bound is used as the number in the operand, while the second goes through SourceValue
// and may come from a flag.
uint8_t Script::OnF2FRand(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    int32_t* flag = Destination(ops.items[0]);
    int32_t high = 0;
    if (!flag || !SourceValue(ops.items[2], &high)) return info.opcode;
    const int32_t before = *flag;
    *flag = F2FRandValue(ops.items[1].value, high, platform::Random());
    AfterFlagWrite(ops.items[0].kind, ops.items[0].value, *flag != before);
    return info.opcode;
}

// Operands are the flag, the number to compare with and the target offset. When the relation fails
// or an operand is unusable, the script goes on with the next command.
uint8_t Script::OnFlagCheck(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    const Operand& left = ops.items[0];
    if (IsWide(left.kind) || !CheckFlagNo(left.value)) return info.opcode;
    uint8_t kind = left.kind;
    // Unlike Destination, a check keeps the CG-seen and scene kinds, so those tables can be tested
    // though arithmetic cannot write them.
    if (kind != kKindGlobalFlag && kind != kKindCgFlag && kind != kKindSceneFlag) kind = kKindLocalFlag;
    const int32_t* flag = FlagSlot(kind, left.value, true);
    int32_t target = ops.items[2].value;
    // An offset inside the image header is no command, so the branch is not taken. An offset past
    // the end is left to Jump, which stops at the end of the code.
    if (!flag || target < kFirstCommand) return info.opcode;
    // Relies on the opcode order: the gosub checks are numbered from kOpFlagCheckGosubEq upwards,
    // the plain ones below it.
    bool gosub = info.opcode >= kOpFlagCheckGosubEq;
    // The distance from the group's Eq opcode names the relation, so both groups must number their
    // relations in the same order. Either Eq opcode gives relation 0.
    int relation = info.opcode - (gosub ? kOpFlagCheckGosubEq : kOpFlagCheckEq);
    if (!FlagRelationHolds(relation, *flag, ops.items[1].value)) return info.opcode;
    // The program counter already stands behind this command's operands, so that is where the
    // matching Return resumes.
    if (gosub) GosubTo(target);
    else Jump(target);
    return info.opcode;
}

// Either side may be a flag or an immediate number. There is no gosub form, so a relation that
// holds leads to a plain Jump.
uint8_t Script::OnF2FCheck(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    int32_t left = 0, right = 0;
    int32_t target = ops.items[2].value;
    if (!SourceValue(ops.items[0], &left) || !SourceValue(ops.items[1], &right) || target < kFirstCommand) {
        return info.opcode;
    }
    if (FlagRelationHolds(info.opcode - kOpF2FCheckEq, left, right)) Jump(target);
    return info.opcode;
}

uint8_t Script::OnStringFlag(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    char* flag = StringFlag(ops.items[0].value);
    if (!flag) return info.opcode;
    const int32_t size = ScenarioState::kStringFlagSize;
    switch (info.opcode) {
        case kOpStringSet: SetStringFlag(flag, size, Text(ops.items[1].value)); break;
        case kOpS2TextConnect: AppendStringFlag(flag, size, Text(ops.items[1].value)); break;
        case kOpS2SConnect: {
            // A source number outside the table leaves the destination text as it was.
            const char* other = StringFlag(ops.items[1].value);
            if (other) AppendStringFlag(flag, size, other);
            break;
        }
        default: break;
    }
    return info.opcode;
}

uint8_t Script::OnSaveQuery(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    char* flag = StringFlag(ops.items[0].value);
    int32_t slot = ops.items[1].value;
    // Both the string flag and the save slot must exist; otherwise the flag keeps its old text.
    if (!flag || slot < 0 || slot >= SaveSlots::kSlotCount) return info.opcode;
    const ScenarioState& saved = g_saveSlots.slots[slot];
    char text[ScenarioState::kTitleSize + 1];
    if (info.opcode == kOpSaveGetDate) {
        const SaveTime& t = saved.saveTime;
        // The widths pad with zeros, so month 3 is written as 03 and hour 9 as 09.
        std::snprintf(text, sizeof(text), "%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    } else {
        // The memo query reads the title as well.
        std::memcpy(text, saved.saveTitle, ScenarioState::kTitleSize);
        // The saved title may fill its field with no terminator, which is why the buffer has one
        // byte more than the field.
        text[ScenarioState::kTitleSize] = 0;
    }
    SetStringFlag(flag, ScenarioState::kStringFlagSize, text);
    return info.opcode;
}

// Replays leave the CG record alone. Otherwise the first sight of a CG sets its flag and marks the
// settings for saving.
uint8_t Script::OnFlagCg(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode || replayMode == 1) return info.opcode;
    int32_t* flag = FlagSlot(kKindCgFlag, ops.items[0].value, true);
    if (!flag || *flag == 1) return info.opcode;  // a CG seen before changes nothing
    *flag = 1;
    MarkSettingsChanged();
    return info.opcode;
}

// TimeGet, SkipGet and CtrlGet write the flag only.
uint8_t Script::OnFlagProbe(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    const Operand& target = ops.items[0];
    if (IsWide(target.kind) || !CheckFlagNo(target.value)) return info.opcode;
    int32_t* flag = Destination(target);
    if (!flag) return info.opcode;
    switch (info.opcode) {
        // The clock is stored as a signed number: a reading of 3000000000 ends up in the flag as
        // -1294967296.
        case kOpTimeGet: *flag = static_cast<int32_t>(platform::GetTime()); break;
        case kOpSkipGet: *flag = g_app.GetCurrentScreenState() == kSkipState ? 1 : 0; break;
        case kOpCtrlGet: *flag = g_input.Current() == kCtrlKey ? 1 : 0; break;
        default: break;
    }
    return info.opcode;
}
