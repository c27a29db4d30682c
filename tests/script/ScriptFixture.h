// A scratch program folder (also the current folder, where compile.log goes) for compiling and
// loading scenarios, with message boxes captured.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Script.h"

struct CapturedBox {
    std::string text;
    std::string caption;
};

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads `source` into the script's tokenizer and compiles it.
    int Compile(const std::string& source);
    // The plain image inside velmo_sce.dat (empty when the file is missing or refused).
    std::vector<uint8_t> Image() const;
    std::vector<uint8_t> ReadFile(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;
    bool Exists(const std::string& name) const;
    std::string Log() const { auto b = ReadFile("compile.log"); return std::string(b.begin(), b.end()); }
    // The lines of compile.log between the banners.
    std::vector<std::string> LogMessages() const;

    std::string dir_;
    std::string oldCwd_;
    std::unique_ptr<Script> script_;
    std::vector<CapturedBox> boxes_;
};

// Little-endian helpers for expected bytes.
inline void AppendI32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
inline int32_t I32At(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24);
}
