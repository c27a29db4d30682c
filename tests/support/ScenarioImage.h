// Builds small compiled scenarios for tests: the 12-byte header, the code stream with label
// references patched at the end, EndOfCode, the label table and the text table.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "script/ScriptOpcode.h"

class ScenarioImage {
public:
    ScenarioImage() : code_(12, 0) {}

    int32_t Here() const { return static_cast<int32_t>(code_.size()); }
    ScenarioImage& Op(uint8_t opcode) { return U8(opcode); }
    ScenarioImage& U8(uint32_t value) {
        code_.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    ScenarioImage& U16(uint32_t value) { return U8(value).U8(value >> 8); }
    ScenarioImage& I32(int64_t value) {
        uint32_t v = static_cast<uint32_t>(value);
        return U16(v).U16(v >> 16);
    }
    // A kind byte and its 16-bit number: f, g, c and v flags and string flags.
    ScenarioImage& Flag(uint8_t kind, uint32_t number) { return U8(kind).U16(number); }
    ScenarioImage& Local(uint32_t number) { return Flag(kKindLocalFlag, number); }
    ScenarioImage& Global(uint32_t number) { return Flag(kKindGlobalFlag, number); }
    ScenarioImage& Imm(int64_t value) { return U8(kKindImmediate).I32(value); }
    // The index of a text, stored once.
    int32_t TextIndex(const std::string& text);
    ScenarioImage& Text(const std::string& text) { return I32(TextIndex(text)); }
    // A 32-bit code offset of a label, defined before or after.
    ScenarioImage& Ref(const std::string& label);
    ScenarioImage& Label(const std::string& name);

    // Common commands.
    ScenarioImage& Narration(const std::string& text, int32_t serial) {
        return Op(kOpMessageNarration).Text(text).I32(serial);
    }
    ScenarioImage& FlagOp(uint8_t opcode, uint8_t kind, uint32_t number, int32_t value) {
        return Op(opcode).Flag(kind, number).I32(value);
    }

    // The image, EndOfCode appended; unknown labels point at the end of the code.
    std::vector<uint8_t> Build() const;

private:
    std::vector<uint8_t> code_;
    std::vector<std::string> texts_;
    std::map<std::string, int32_t> labels_;
    std::vector<std::pair<size_t, std::string>> refs_;
};
