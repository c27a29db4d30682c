/*
 * Turns a compiled image into a text listing and a debug line map into one line per record.
 * DisassembleImage first lets ScriptImageView check the header and read both tables, then hands
 * the view to Lister, which turns operand bytes into numbers, flags, texts and label names. The
 * code is walked from the end of the header to the label table, each step as long as
 * MeasureCommand says. A command that cannot be measured ends the walk and the result is 0, but
 * the label and text tables are still listed.
 */
#include "script/ScriptDisassembly.h"

#include <cstdio>
#include <map>
#include <vector>

#include "script/ScriptImage.h"
#include "script/ScriptOpcode.h"

namespace {

// Little-endian and byte by byte, so operands may start at any address; the bytes 0C 01 00 00 give
// 268.
int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadUInt16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Each format holds one %lld, and the parameter widens smaller integers to fit it. Texts of
// unknown length are joined outside, since the buffer cuts at 63 characters.
std::string Format(const char* format, long long value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

class Lister {
public:
    explicit Lister(const ScriptImageView& view) : view_(view) {
        for (const ScriptLabel& label : view.labels) labelsAt_[label.offset].push_back(label.name);
    }

    std::string Text(int32_t index) const {
        if (index < 0) return "#-1 (no text)";
        // With three texts, index 2 is quoted and 3 is reported as outside the table.
        if (static_cast<size_t>(index) >= view_.texts.size()) return Format("#%lld (outside the table)", index);
        return Format("#%lld \"", index) + view_.texts[static_cast<size_t>(index)] + "\"";
    }

    std::string Flag(uint8_t kind, uint16_t number) const {
        const char* letter = kind == kKindLocalFlag   ? "f"
                             : kind == kKindGlobalFlag ? "g"
                             : kind == kKindCgFlag     ? "c"
                             : kind == kKindSceneFlag  ? "v"
                                                       : "s";
        return letter + Format("%lld", number);
    }

    std::string Label(int32_t offset) const {
        std::string out = Format("@%lld", offset);
        auto it = labelsAt_.find(offset);
        if (it != labelsAt_.end()) {
            for (const std::string& name : it->second) out += " " + name;
        } else if (offset == 0) {
            // No command can start at 0, where the header lies, so an offset of 0 without a name
            // is listed as a reference not bound to a label.
            out += " (unresolved)";
        }
        return out;
    }

    // The operand at `p`, already measured to fit.
    std::string Operand(OperandForm form, const uint8_t* p) const {
        switch (form) {
            case OperandForm::UInt8: return Format("%lld", p[0]);
            case OperandForm::UInt16: return Format("%lld", ReadUInt16(p));
            case OperandForm::Int32: return Format("%lld", ReadInt32(p));
            case OperandForm::TextRef:
            case OperandForm::ImageRef: return Text(ReadInt32(p));
            case OperandForm::LabelRef: return Label(ReadInt32(p));
            case OperandForm::Serial: return Format("serial %lld", ReadInt32(p));
            case OperandForm::StringFlagNo: return "s" + Format("%lld", ReadUInt16(p));
            // A kind byte comes first and sets the width: an immediate has four bytes behind it, a
            // flag two.
            case OperandForm::FlagOrImm:
                if (p[0] == kKindImmediate) return Format("%lld", ReadInt32(p + 1));
                return Flag(p[0], ReadUInt16(p + 1));
            case OperandForm::FlagRef:
            case OperandForm::FlagRefGF: return Flag(p[0], ReadUInt16(p + 1));
            case OperandForm::StringRef:
                if (p[0] == kKindStringFlag) return Flag(p[0], ReadUInt16(p + 1));
                return Text(ReadInt32(p + 1));
            case OperandForm::ChoiceList: {
                std::string out = Format("%lld choices", p[0]);
                // Behind the count byte each text index takes four bytes, so the third choice
                // stands at p + 9.
                for (int i = 0; i < p[0]; ++i) out += ", " + Text(ReadInt32(p + 1 + 4 * i));
                return out;
            }
        }
        return "?";
    }

private:
    // Held by reference, so the view must outlive the lister.
    const ScriptImageView& view_;
    std::map<int32_t, std::vector<std::string>> labelsAt_;
};

}  // namespace

int DisassembleImage(const uint8_t* image, size_t length, std::string* listing, std::string* error) {
    ScriptImageView view;
    if (!view.Parse(image, length, error)) return 0;
    Lister lister(view);
    std::string& out = *listing;
    out += Format("header: label table at %lld", view.header.labelTableOffset);
    out += Format(", text table at %lld", view.header.textTableOffset);
    out += Format(", reserved %lld\n", view.header.reserved);
    out += "code:\n";
    size_t at = kImageHeaderSize;
    const size_t end = static_cast<size_t>(view.codeEnd);
    int ok = 1;
    while (at < end) {
        // Measured against the end of the code, so a cut-off command cannot draw operand bytes
        // from the label table. Size 0 has to leave the loop, because the offset would never
        // advance.
        size_t size = MeasureCommand(image + at, end - at);
        if (size == 0) {
            out += Format("%8lld  ", static_cast<long long>(at)) + Format("?? byte %lld: not a whole command; listing stops\n", image[at]);
            *error = Format("damaged command at offset %lld", static_cast<long long>(at));
            ok = 0;
            break;
        }
        // Used without a null test: this relies on MeasureCommand giving 0 for a byte that has no
        // row.
        const ScriptOpcodeInfo* info = FindScriptOpcode(image[at]);
        out += Format("%8lld  ", static_cast<long long>(at)) + info->name;
        size_t operandAt = at + 1;
        for (int i = 0; i < info->operandCount; ++i) {
            out += i == 0 ? "  " : ", ";
            out += lister.Operand(info->operands[i], image + operandAt);
            // Operand widths can depend on their own bytes, such as a kind or a choice count, so
            // the next start is known only after measuring this one.
            operandAt += MeasureOperand(info->operands[i], image + operandAt, end - operandAt);
        }
        out += "\n";
        at += size;
    }
    out += Format("labels: %lld\n", static_cast<long long>(view.labels.size()));
    for (const ScriptLabel& label : view.labels) out += Format("%8lld  ", label.offset) + label.name + "\n";
    out += Format("texts: %lld\n", static_cast<long long>(view.texts.size()));
    for (size_t i = 0; i < view.texts.size(); ++i) out += Format("%8lld  ", static_cast<long long>(i)) + view.texts[i] + "\n";
    return ok;
}

std::string ListDebugRecords(const uint8_t* data, size_t length) {
    std::vector<DebugRecord> records = ParseDebugRecords(data, length);
    std::string out = Format("records: %lld\n", static_cast<long long>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        out += Format("%8lld  ", static_cast<long long>(i)) + Format("offset %lld", records[i].offset) +
               Format("  line %lld", records[i].line) + Format(" (source line %lld)\n", records[i].line + 2LL);
    }
    if (length % sizeof(DebugRecord) != 0) out += Format("(%lld trailing bytes ignored)\n", static_cast<long long>(length % sizeof(DebugRecord)));
    return out;
}
