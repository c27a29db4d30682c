// The first game of the authors' guide compiles as it stands there, with the demo's pictures,
// and holds what the guide says it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "platform/Text.h"
#include "script/ScriptDisassembly.h"

namespace {

std::string TreeFile(const std::string& name) {
    std::ifstream in(std::string(VELMO_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fenced example of the "A first game" section, as UTF-8 (the guide's encoding).
std::string FirstGameExample() {
    const std::string guide = TreeFile("docs/scenario.md");
    const size_t section = guide.find("\n## A first game\n");
    if (section == std::string::npos) return "";
    const std::string open = "```velmo\n";
    const size_t begin = guide.find(open, section);
    const size_t end = guide.find("\n```\n", begin);
    if (begin == std::string::npos || end == std::string::npos) return "";
    return guide.substr(begin + open.size(), end + 1 - begin - open.size());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& command, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find("  " + command + "  ") != std::string::npos && line.find(part) != std::string::npos) return true;
    }
    return false;
}

using FirstGameGuide = ScriptFixture;

TEST_F(FirstGameGuide, CompilesInCodePage932WithTheDemosPicturesAndHoldsWhatTheGuideSays) {
    const std::string example = FirstGameExample();
    ASSERT_FALSE(example.empty()) << "no ```velmo block under \"## A first game\"";
    const std::string source = platform::Utf8ToCp932(example.c_str());
    ASSERT_EQ(platform::Cp932ToUtf8(source.c_str()), example) << "a character without a code page 932 form";
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VELMO_SOURCE_DIR) + "/demo/cg")) {
        WriteFile("cg/" + entry.path().filename().string(), "");
    }

    ASSERT_EQ(Compile(source), 1) << Log();
    EXPECT_EQ(script_->lastOutcome, CompileOutcome::kCompiled);
    EXPECT_FALSE(Exists("compile.log")) << Log();

    const std::vector<uint8_t> image = Image();
    std::string listing, error;
    ASSERT_EQ(DisassembleImage(image.data(), image.size(), &listing, &error), 1) << error;
    const std::vector<std::string> lines = Lines(listing);
    // Plain literals are code page 932, as the listing's texts.
    EXPECT_TRUE(HasLine(lines, "CgFull", "\"BG001\"")) << listing;
    EXPECT_TRUE(HasLine(lines, "Effect", "21")) << listing;
    EXPECT_TRUE(HasLine(lines, "MessageSpeaker", "\"ミナ\"")) << listing;
    EXPECT_TRUE(HasLine(lines, "MessageSpeaker", "\"カイ\"")) << listing;
    EXPECT_FALSE(HasLine(lines, "MessageNarration", "「")) << listing;  // every bracket found its speaker
    EXPECT_TRUE(HasLine(lines, "Select", "2 choices")) << listing;
    EXPECT_TRUE(HasLine(lines, "FlagAdd", "f10, 1")) << listing;
    EXPECT_TRUE(HasLine(lines, "FlagCheckLt", "f10, 1")) << listing;
    EXPECT_TRUE(HasLine(lines, "MusicPlay", "1")) << listing;
    EXPECT_TRUE(HasLine(lines, "SaveStatus", "")) << listing;
    EXPECT_TRUE(HasLine(lines, "Program", "0, 0")) << listing;
}

TEST_F(FirstGameGuide, SavedAsUtf8ItFailsAtItsFirstJapaneseLine) {
    const std::string example = FirstGameExample();
    ASSERT_FALSE(example.empty());
    size_t firstNonAscii = 0;
    while (firstNonAscii < example.size() && static_cast<unsigned char>(example[firstNonAscii]) < 0x80) ++firstNonAscii;
    const std::string line = std::to_string(1 + std::count(example.begin(), example.begin() + firstNonAscii, '\n'));
    ASSERT_EQ(Compile(example), 0);
    EXPECT_FALSE(Exists("velmo_sce.dat"));
    const std::vector<std::string> messages = LogMessages();
    ASSERT_EQ(messages.size(), 1u) << Log();
    EXPECT_EQ(messages[0].rfind("スクリプトがUTF-8で保存されています。", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("(Line:" + line + ")"), std::string::npos) << messages[0];
    EXPECT_NE(TreeFile("docs/scenario.md").find("naming line " + line + "."), std::string::npos)
        << "the guide's words on the UTF-8 copy name another line";
}

}  // namespace
