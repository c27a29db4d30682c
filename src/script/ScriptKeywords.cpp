#include "script/ScriptKeywords.h"

#include "engine/String.h"
#include "script/Script.h"
#include "script/ScriptOpcode.h"

int CompileLabel(Script& script, const ScriptKeyword&) { return script.DefineLabel(nullptr); }

int CompileCompileLevel(Script& script, const ScriptKeyword&) {
    char buffer[Script::kTokenBufferSize];
    script.compileLevel = script.tokenizer.ReadInt(buffer, sizeof(buffer));  // no number warning
    return 1;
}

int CompileAlias(Script& script, const ScriptKeyword&) {
    char name[Script::kTokenBufferSize];
    char value[Script::kTokenBufferSize];
    if (!script.ReadOperandToken(name) || !script.ReadOperandToken(value)) return 0;
    switch (script.AddAlias(name, value)) {
        case AliasTable::kAdded:
            script.WarnAliasDuplicate(name, value);
            break;
        case AliasTable::kTableFull: {
            String line("Alias命令で登録できる数（200）を超えたため、「");
            line.Append(name);
            line.Append("」は登録されません。");
            script.WriteLogWithLine(line.CStr());
            break;
        }
        case AliasTable::kRefused: {
            String line("Alias名「");
            line.Append(name);
            line.Append("」は登録できません。Alias名は1～39バイト、値「");
            line.Append(value);
            line.Append("」は9バイトまでにしてください。");
            script.WriteLogWithLine(line.CStr());
            break;
        }
    }
    return 1;
}

const ScriptKeyword* FindKeyword(const ScriptKeyword* table, size_t count, const char* token) {
    for (size_t i = 0; i < count; ++i) {
        if (CompareTextNoCase(table[i].word, token) == 0) return &table[i];
    }
    return nullptr;
}

int CompileByLayout(Script& script, const ScriptKeyword& keyword) {
    const ScriptOpcodeInfo* info = FindScriptOpcode(static_cast<uint8_t>(keyword.opcode));
    if (!info) return 1;
    script.EmitOp(info->opcode);
    char token[Script::kTokenBufferSize];
    for (int i = 0; i < info->operandCount; ++i) {
        int ok = 1;
        switch (info->operands[i]) {
            case OperandForm::UInt8: ok = script.EmitNum8(); break;
            case OperandForm::UInt16: ok = script.EmitNum16(); break;
            case OperandForm::Int32: ok = script.EmitNum32(); break;
            case OperandForm::TextRef: ok = script.AddText(nullptr, 0, 1); break;
            case OperandForm::ImageRef: ok = script.AddText(nullptr, 1, 1); break;
            case OperandForm::LabelRef: ok = script.AddJumpRef(nullptr); break;
            case OperandForm::FlagOrImm:
                script.tokenizer.NextToken(token, sizeof(token));
                script.EmitFlagOrImmediate(token);
                break;
            case OperandForm::StringRef: ok = script.EmitStringOperand(0); break;
            case OperandForm::StringFlagNo: ok = script.EmitStringOperand(1); break;
            // Forms whose keywords have rows of their own (comparisons, choices, messages).
            case OperandForm::FlagRef:
            case OperandForm::FlagRefGF:
            case OperandForm::Serial:
            case OperandForm::ChoiceList: break;
        }
        if (!ok) return 0;
    }
    return 1;
}
