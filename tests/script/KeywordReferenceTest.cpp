// The authors' language reference carries the keyword tables as the tool prints them from the
// compiler's own tables, so a keyword added to the compiler cannot go missing from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "script/DefineFile.h"
#include "script/ScriptKeywords.h"

namespace {

// Read in binary so the bytes, line feeds included, stay as stored for the exact comparison below.
// A file that cannot be opened gives an empty string, which the marker check then reports.
std::string ReadReference() {
    std::ifstream in(VELMO_SOURCE_DIR "/docs/scenario.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the real tool through the shell, with quotes so a path with spaces stays one word. An empty
// result means no pipe or no output.
std::string ToolTables() {
    std::string output;
    FILE* pipe = popen((std::string("'") + VELMO_TOOL_PATH + "' keywords").c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    return output;
}

}  // namespace

TEST(KeywordReference, HoldsTheToolsTablesAndEveryKeyword) {
    const std::string reference = ReadReference();
    const std::string begin = "<!-- keyword tables";
    const std::string end = "<!-- end of keyword tables -->\n";
    size_t from = reference.find(begin);
    size_t to = reference.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The length runs through the end marker and its line feed: with from at 100 and to at 900,
    // 900 + 31 - 100 takes 831 bytes.
    EXPECT_EQ(reference.substr(from, to + end.size() - from), ToolTables())
        << "run: velmo-tool keywords, and put its output into docs/scenario.md";

    size_t count = 0;
    for (auto table : {MainKeywords, HeaderKeywords}) {
        const ScriptKeyword* rows = table(&count);
        for (size_t i = 0; i < count; ++i) {
            // The backticks keep a short keyword from being found inside a longer one.
            EXPECT_NE(reference.find(std::string("`") + rows[i].word + "`"), std::string::npos) << rows[i].word;
        }
    }
    // A null word marks the end of the table.
    for (size_t i = 0; const char* word = DefineKeywordWord(i); ++i) {
        EXPECT_NE(reference.find(std::string("`") + word + "`"), std::string::npos) << word;
    }
    EXPECT_NE(reference.find("`QuorinScript`"), std::string::npos);
}
