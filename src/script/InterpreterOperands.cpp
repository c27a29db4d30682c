// Run-time decoding of flag, value and string operands, and the debug view's source rows.
#include <cstdlib>

#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "platform/Dialog.h"
#include "script/Script.h"

int32_t* Script::FlagSlot(uint8_t kind, int32_t number, bool allowCgAndScene) {
    if (number < 0) return nullptr;
    SystemData& data = g_systemSettings.data;
    switch (kind) {
        case kKindLocalFlag:
            return number < ScenarioState::kLocalFlagCount ? &g_scenarioState.localFlags[number] : nullptr;
        case kKindGlobalFlag: return number < kGlobalFlagCount ? &data.globalFlags[number] : nullptr;
        case kKindCgFlag:
            return allowCgAndScene && number < kCgCount ? &data.cgSeen[number] : nullptr;
        case kKindSceneFlag:
            return allowCgAndScene && number < kSceneCount ? &data.sceneUnlocked[number] : nullptr;
        default: return nullptr;
    }
}

int32_t* Script::ReadFlagRef(uint8_t kind) {
    // Kinds 64 and 68 are followed by 4 bytes, which the caller reads; every other kind by a
    // 16-bit number.
    if (kind == kKindImmediate || kind == kKindText) return nullptr;
    uint16_t number = FetchU16();
    return FlagSlot(kind, number, false);
}

int32_t Script::ReadValue() {
    uint8_t kind = FetchU8();
    if (kind == kKindImmediate || kind == kKindText) return FetchI32();
    int32_t* flag = ReadFlagRef(kind);
    return flag ? *flag : 0;
}

const char* Script::ResolveString(const char* text) {
    if (!text || text[0] != '@') return text;
    const char* digits = nullptr;
    char name[64];
    if (text[1] == 's') {
        digits = text + 2;
    } else if (text[1] == '{') {
        size_t length = 0;
        const char* from = text + 2;
        while (from[length] && from[length] != '}' && length + 1 < sizeof(name)) {
            name[length] = from[length];
            ++length;
        }
        name[length] = 0;
        const char* value = ResolveAlias(name);
        if (!value[0]) return "";
        digits = value + 1;
    } else {
        return text;
    }
    long number = 0;
    for (const char* p = digits; *p >= '0' && *p <= '9' && number < ScenarioState::kStringFlagCount; ++p) {
        number = number * 10 + (*p - '0');
    }
    // A number outside the table names no string flag: the empty text.
    if (number >= ScenarioState::kStringFlagCount) return "";
    char* flag = g_scenarioState.stringFlags[number];
    flag[ScenarioState::kStringFlagSize - 1] = 0;  // a damaged save must not run past its field
    return flag;
}

void Script::UpdateDebugView(int32_t opcodeEnd) {
    // The first source line records -1 (no line feed passed yet), so a flag tells "found".
    bool found = false;
    int32_t line = 0;
    size_t limit = debugRecords.size() < static_cast<size_t>(kMaxSourceLines) ? debugRecords.size() : kMaxSourceLines;
    for (size_t i = 0; i < limit; ++i) {
        if (debugRecords[i].offset == 0) break;
        if (debugRecords[i].offset == opcodeEnd) {
            line = debugRecords[i].line;
            found = true;
            break;
        }
    }
    if (!found) return;
    for (int32_t k = 0; k < kDebugRows; ++k) {
        int64_t i = static_cast<int64_t>(line) - 11 + k;
        if (i < 0 || i >= kMaxSourceLines) continue;
        const char* text = i < sourceLineCount ? sourceLines[i] : nullptr;
        debugRows[k].Assign(text ? text : " ");
        platform::SetDlgItemText(scenarioWindow, lineControlIds[k], debugRows[k].CStr());
    }
}
