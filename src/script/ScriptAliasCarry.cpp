// The compile log shared by the define and scenario compiles, and the scenario's aliases carried
// in the compiled image.
#include <cstdio>

#include "platform/Files.h"
#include "script/Script.h"
#include "script/ScriptOpcode.h"

void Script::BeginCompileLog() {
    std::remove(platform::NativePath("compile.log").c_str());
    logOpened = 0;
    compileLogBegun = true;
}

int32_t Script::EmitCarriedAliases() {
    if (firstScenarioAlias >= aliases.Count()) return 0;
    const int32_t first = code.Tell();
    for (int32_t i = firstScenarioAlias; i < aliases.Count(); ++i) {
        const AliasEntry& entry = aliases.Entry(i);
        EmitOp(kOpAliasAdd);
        if (!AddText(entry.name, 0, 1) || !AddText(entry.value, 0, 1)) return 0;
    }
    return first;
}

void Script::LoadCarriedAliases() {
    const uint32_t keep = code.Tell();
    const uint32_t length = code.GetLength();
    code.Seek(0);
    const int32_t codeEnd = static_cast<int32_t>(ReadU32());
    code.Seek(8);
    const int32_t first = static_cast<int32_t>(ReadU32());
    // An offset outside the code stream (an old image, a damaged one) carries nothing.
    if (first >= kImageHeaderSize && first < codeEnd && static_cast<uint32_t>(codeEnd) <= length) {
        code.Seek(first);
        while (static_cast<int32_t>(code.Tell()) + 9 <= codeEnd && code.GetData()[code.Tell()] == kOpAliasAdd) {
            ReadU8();
            const int32_t name = static_cast<int32_t>(ReadU32());
            const int32_t value = static_cast<int32_t>(ReadU32());
            // An empty value is stored as no text (-1).
            if (name < 0 || name >= textCount || value < -1 || value >= textCount) break;
            aliases.Add(texts[name], value < 0 ? "" : texts[value]);
        }
    }
    code.Seek(static_cast<int32_t>(keep));
}
