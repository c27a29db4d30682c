/*
 * Finds a source word in a keyword table and writes the commands whose operands follow the opcode
 * table, with small writers for labels, the compile level and aliases beside it. FindKeyword
 * yields a row that carries its writer and opcode; CompileByLayout looks that opcode up and takes
 * one operand per form of its layout. The writers put their output in the Script and return 0 to
 * end the compile or 1 to go on. The search indexes are built on first use and kept until the
 * program ends.
 */
#include "script/ScriptKeywords.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/String.h"
#include "script/Script.h"
#include "script/ScriptOpcode.h"

int CompileLabel(Script& script, const ScriptKeyword&) { return script.DefineLabel(nullptr); }

int CompileCompileLevel(Script& script, const ScriptKeyword&) {
    char buffer[Script::kTokenBufferSize];
    script.compileLevel = script.tokenizer.ReadInt(buffer, sizeof(buffer));  // no number warning
    return 1;
}

// Logs only the two refusals it has a text for; a different result returns before the log is
// touched, so a caller may pass on whatever AddAlias gave it. withLine picks which of the two log
// calls gets the finished line.
void Script::ReportAliasRefused(int result, const char* name, const char* value, bool withLine) {
    String line;
    if (result == AliasTable::kTableFull) {
        line.Assign("Alias命令で登録できる数（200）を超えたため、「");
        line.Append(name);
        line.Append("」は登録されません。");
    } else if (result == AliasTable::kRefused) {
        line.Assign("Alias名「");
        line.Append(name);
        line.Append("」は登録できません。Alias名は1～39バイト、値「");
        line.Append(value);
        line.Append("」は9バイトまでにしてください。");
    } else {
        return;
    }
    if (withLine) {
        WriteLogWithLine(line.CStr());
    } else {
        WriteLog(line.CStr());
    }
}

int CompileAlias(Script& script, const ScriptKeyword&) {
    char name[Script::kTokenBufferSize];
    char value[Script::kTokenBufferSize];
    // The name must be read before the value, since both come from the same token stream. A
    // missing operand ends the compile, while an alias that is refused further down is only logged
    // and the compile goes on.
    if (!script.ReadOperandToken(name) || !script.ReadOperandToken(value)) return 0;
    int result = script.AddAlias(name, value);
    switch (result) {
        case AliasTable::kAdded:
            script.WarnAliasDuplicate(name, value);
            break;
        default:
            script.ReportAliasRefused(result, name, value, true);
            break;
    }
    return 1;
}

namespace {

// A word as CompareTextNoCase sees it: ASCII letters folded to capitals, a two-byte character
// kept whole (its trail byte never folds). Two words compare equal exactly when these agree.
std::string FoldedWord(const char* word) {
    std::string folded;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(word); *p != 0; ++p) {
        // Copying the pair whole keeps a trail byte in the letter range intact: a lead byte
        // followed by 61 hex stays as it is, while a lone 61 becomes 41. The test of p[1] keeps a
        // lead byte at the very end from carrying the loop past the terminator.
        if (IsLeadByte(*p) && p[1] != 0) {
            folded.push_back(static_cast<char>(p[0]));
            folded.push_back(static_cast<char>(p[1]));
            ++p;
            continue;
        }
        folded.push_back(static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 32 : *p));
    }
    return folded;
}

// Belongs to one table and count pair. The map goes from the folded word to its row number, so the
// rows themselves stay in the caller's table, which must outlive the index.
struct KeywordIndex {
    const ScriptKeyword* table;
    size_t count;
    std::unordered_map<std::string, size_t> first;
    // The folded first bytes of the words: most tokens (message lines) are turned away by it.
    bool starts[256];
};

// Has to fold the first byte just as FoldedWord does; otherwise the starts test would turn away a
// word that the map holds.
unsigned char FoldedFirst(const char* word) {
    unsigned char c = static_cast<unsigned char>(word[0]);
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

}  // namespace

const ScriptKeyword* FindKeyword(const ScriptKeyword* table, size_t count, const char* token) {
    if (table == nullptr || token == nullptr) return nullptr;
    // One index per table, built at its first search; the tables are constant.
    static std::vector<KeywordIndex> indexes;
    KeywordIndex* index = nullptr;
    for (KeywordIndex& candidate : indexes) {
        if (candidate.table == table && candidate.count == count) index = &candidate;
    }
    if (index == nullptr) {
        indexes.push_back({table, count, {}, {}});
        index = &indexes.back();
        for (size_t i = 0; i < count; ++i) {
            // emplace leaves an existing entry alone, so when a word appears twice the row nearer
            // the top of the table wins.
            index->first.emplace(FoldedWord(table[i].word), i);
            index->starts[FoldedFirst(table[i].word)] = true;
        }
    }
    if (!index->starts[FoldedFirst(token)]) return nullptr;
    auto it = index->first.find(FoldedWord(token));
    return it != index->first.end() ? &table[it->second] : nullptr;
}

int CompileByLayout(Script& script, const ScriptKeyword& keyword) {
    const ScriptOpcodeInfo* info = FindScriptOpcode(static_cast<uint8_t>(keyword.opcode));
    // A row opcode of -1 narrows to 255, which has no layout, so such a row writes nothing and the
    // compile continues.
    if (!info) return 1;
    script.EmitOp(info->opcode);
    char token[Script::kTokenBufferSize];
    // The operands must go out in layout order, as that is how the code is measured later. For
    // opcode 72 the opcode is followed by an 8-bit number, a 32-bit number and an image reference.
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
