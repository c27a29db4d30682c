#include "ScriptFixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/BinaryBuffer.h"
#include "engine/StreamScrambler.h"
#include "platform/MessageBox.h"

void ScriptFixture::SetUp() {
    char pattern[] = "/tmp/velmo-script-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    oldCwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directories(dir_ + "/cg");
    g_app.programFolder.Assign((dir_ + "/").c_str());
    g_app.cgFolder.Assign("");
    platform::SetMessageBoxHook([this](const char* text, const char* caption, uint32_t) {
        boxes_.push_back({text, caption});
        return static_cast<int>(platform::IDOK);
    });
    script_ = std::make_unique<Script>();
}

void ScriptFixture::TearDown() {
    script_.reset();
    platform::SetMessageBoxHook(nullptr);
    std::filesystem::current_path(oldCwd_);
    std::filesystem::remove_all(dir_);
}

int ScriptFixture::Compile(const std::string& source) {
    script_->tokenizer.SetText(source.data(), static_cast<int32_t>(source.size()));
    return script_->Compile();
}

std::vector<uint8_t> ScriptFixture::ReadFile(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScriptFixture::WriteFile(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + name).parent_path());
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    out << bytes;
}

bool ScriptFixture::Exists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }

std::vector<uint8_t> ScriptFixture::Image() const {
    std::vector<uint8_t> framed = ReadFile("velmo_sce.dat");
    if (framed.empty()) return {};
    BinaryBuffer in, out;
    in.Allocate(static_cast<int32_t>(framed.size()));
    std::copy(framed.begin(), framed.end(), in.GetData());
    StreamScrambler scrambler;
    if (scrambler.UnscrambleStream(&in, &out) != kStatusOk) return {};
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetLength());
}

std::vector<std::string> ScriptFixture::LogMessages() const {
    std::string log = Log();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos) end = log.size();
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    // Empty lines and banners are the frame; a message holds text.
    std::vector<std::string> messages;
    for (const std::string& line : lines) {
        if (!line.empty() && line.rfind("*** ", 0) != 0) messages.push_back(line);
    }
    return messages;
}
