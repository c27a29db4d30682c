#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "app/Globals.h"
#include "engine/BinaryBuffer.h"
#include "engine/StreamScrambler.h"
#include "script/DefineFile.h"
#include "effects/ScreenOverlay.h"
#include "engine/DisplayDevice.h"
#include "engine/Surface.h"
#include "script/Script.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The tables under test belong to define_, but aliases and log state go into the global g_script.
// That is why the script is reset on both sides of a test and not just once.
class DefineFileTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        ResetGlobalScript();
        define_ = std::make_unique<DefineFile>();
    }
    void TearDown() override {
        ResetGlobalScript();
        define_.reset();
        ScriptFixture::TearDown();
    }
    // The compile flags and log flags are cleared along with the aliases. Tests also call this
    // halfway through to act like a fresh program start, where only the files on disk carry
    // anything over.
    static void ResetGlobalScript() {
        g_script.FreeAll();
        g_script.aliases.Clear();
        g_script.compiledThisRun = false;
        g_script.compileLogBegun = false;
        g_script.logOpened = 0;
        g_script.headerMode = 0;
    }
    // Writes the source, compiles and loads it in launch mode 2.
    int CompileDefine(const std::string& source) {
        WriteFile("velmo_define.txt", source);
        // For the define file mode 2 compiles and then reads the result back, so 1 means the
        // tables are filled. The scenario's Load answers 0 in the same mode, because it ends after
        // compiling.
        return define_->Load("velmo_define", 2);
    }
    // Undoes the frame and gives the bare records. A frame that cannot be undone also gives an
    // empty result, so a test that expects no records should check the file's size as well.
    Bytes Records() const {
        Bytes framed = ReadFile("velmo_define.dat");
        BinaryBuffer in, out;
        in.Allocate(static_cast<uint32_t>(framed.size()));
        std::copy(framed.begin(), framed.end(), in.GetData());
        StreamScrambler scrambler;
        if (scrambler.UnscrambleStream(&in, &out) != kStatusOk) return {};
        return Bytes(out.GetData(), out.GetData() + out.GetLength());
    }
    // Frames `plain` as velmo_define.dat and loads it without a source (launch mode 0).
    void LoadPlain(const Bytes& plain) {
        BinaryBuffer in, out;
        // At least one byte is allocated, even for an empty record list.
        in.Allocate(static_cast<uint32_t>(plain.size() ? plain.size() : 1));
        if (!plain.empty()) std::memcpy(in.GetData(), plain.data(), plain.size());
        // memcpy writes past the buffer's own bookkeeping, so the position is moved behind the
        // payload by hand.
        in.Seek(static_cast<int32_t>(plain.size()));
        StreamScrambler scrambler;
        ASSERT_EQ(scrambler.ScrambleStream(&in, &out), kStatusOk);
        // The length is passed along because the framed data may contain zero bytes, where a plain
        // C string would end.
        WriteFile("velmo_define.dat", std::string(reinterpret_cast<const char*>(out.GetData()), out.GetLength()));
        define_ = std::make_unique<DefineFile>();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(define_->Load("velmo_define", 0), 1);
    }

    std::unique_ptr<DefineFile> define_;
};

void PutI32(Bytes& out, int32_t v) { AppendI32(out, v); }
// Texts in a record carry their terminating zero, hence the + 1; the reader finds the end of a
// text by it.
void PutText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text) + 1); }

TEST_F(DefineFileTest, RecordsAndTables) {
    const char* source =
        "// comment\n"
        "FlagCGNameSet ev01 FCGNS ev02 flagcgnameset ev03\n"
        "unknown words are skipped 12\n"
        "SetMepachiTime 3000 500 7\n"
        "SMPC chara_a 1 2 3 4 5 6\n"
        "SKG 3 A SKA lip_a 1 2 3 4 0 0 SKA lip_b 5 6 7 8 0 0\n"
        "SFG 0 BG001 SFA 0 0 10 10 0 0 100 200 300 4 SFA 1 1 10 10 0 0 100 200 300 4\n"
        "SFAA 2 2 10 10 0 0 100 200 300 4 50 60\n"
        "SystemMessage 7 \"一行目@g二行目\"\n"
        "MemoryText 0 first second MemoryText 1 a b\n"
        "SystemPartsFile p_select SetLanguage 2 DCL\n"
        "FlowXYSet 4 1 2 1 FlowTextSet 4 x y z\n";
    ASSERT_EQ(CompileDefine(source), 1);
    // The long command, its short form and the lower-case spelling each add one name, numbered in
    // source order from 0.
    EXPECT_EQ(define_->cgNameCount, 3);
    EXPECT_EQ(define_->FindCgName("EV02"), 1);
    EXPECT_EQ(define_->FindCgName("ev04"), -1);
    EXPECT_EQ(define_->blinkTiming.basePeriod, 3000);
    EXPECT_EQ(define_->blinkTiming.third, 7);
    const MepachiEntry* blink = define_->FindMepachi("CHARA_A");
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->frameY, 2);
    EXPECT_EQ(blink->offsetY, 6);
    EXPECT_STREQ(blink->groupName, "");
    ASSERT_EQ(define_->kutiCount, 2);
    EXPECT_STREQ(define_->kuti[1].groupName, "A");
    EXPECT_EQ(define_->lipMemberCounts[3], 2);
    EXPECT_STREQ(define_->lipMembers[3][1], "lip_b");
    // Both the picture and the group name must match, ignoring case; the right picture with the
    // wrong group finds nothing.
    EXPECT_NE(define_->FindKutiInGroup("lip_a", "a"), nullptr);
    EXPECT_EQ(define_->FindKutiInGroup("lip_a", "B"), nullptr);
    // The first number of each animation equals its place in the group, so frameX shows that the
    // entries come back in source order. In the ten numbers 100 is the seventh and the frame count
    // 4 the last; the SFAA form adds two mask numbers, which gives maskY 60 below.
    for (int32_t i = 0; i < 3; ++i) {
        const FullAnimeEntry* entry = define_->FindFullAnime(i, "bg001");
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->frameX, i);
        EXPECT_EQ(entry->frameCount, 4);
        EXPECT_EQ(entry->frameTime, 100);
    }
    EXPECT_EQ(define_->FindFullAnime(2, "BG001")->maskY, 60);
    EXPECT_EQ(define_->FindFullAnime(3, "BG001"), nullptr);
    // The source's @g becomes a carriage return and line feed in the stored message.
    EXPECT_STREQ(define_->systemMessages[7], "一行目\r\n二行目");
    EXPECT_EQ(define_->memoryTextCount, 2);
    EXPECT_STREQ(define_->memorySecond[0], "second");
    EXPECT_EQ(define_->IsSystemPartsFile("P_SELECT"), 1);
    EXPECT_EQ(define_->IsSystemPartsFile(".."), 1);
    EXPECT_EQ(define_->IsSystemPartsFile("BG001"), 0);
    EXPECT_EQ(define_->language, 2);
    EXPECT_EQ(define_->debugCgList, 1);
    EXPECT_EQ(define_->flows[4].d, 6);
    EXPECT_STREQ(define_->flowTexts[4].second, "y");

    // The first records byte for byte: type 2 with the running number, then the rest.
    Bytes expected;
    PutI32(expected, 2); PutI32(expected, 0); PutText(expected, "ev01");
    PutI32(expected, 2); PutI32(expected, 1); PutText(expected, "ev02");
    PutI32(expected, 2); PutI32(expected, 2); PutText(expected, "ev03");
    PutI32(expected, 4); PutI32(expected, 3000); PutI32(expected, 500); PutI32(expected, 7);
    PutI32(expected, 3);
    Bytes records = Records();
    // The three names take 13 bytes each (4 + 4 + 5), the timing 16 and the next type number 4, 59
    // in all. The blink entry that follows is a fixed block of 512 bytes starting with its picture
    // name, hence the 'c' checked at offset 59.
    ASSERT_GE(records.size(), expected.size() + 512);
    EXPECT_EQ(Bytes(records.begin(), records.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(records[expected.size()], 'c');
}

// The return value tells whether the program goes on to play: 0 after a compile-only run, 1 when
// the tables were loaded. Each step takes a new DefineFile, so names from the step before cannot
// make it pass.
TEST_F(DefineFileTest, LaunchModes) {
    WriteFile("velmo_define.txt", "FCGNS a\n");
    EXPECT_EQ(define_->Load("velmo_define", 4), 0);  // compile only
    EXPECT_TRUE(Exists("velmo_define.dat"));
    define_ = std::make_unique<DefineFile>();
    EXPECT_EQ(define_->Load("velmo_define", 0), 1);  // plays from the compiled file
    EXPECT_EQ(define_->FindCgName("a"), 0);
    std::remove("velmo_define.txt");
    std::remove("velmo_define.dat");
    define_ = std::make_unique<DefineFile>();
    EXPECT_EQ(define_->Load("velmo_define", 4), 1);  // nothing to compile: it plays, empty
    EXPECT_EQ(define_->cgNameCount, 0);
}

TEST_F(DefineFileTest, ReaderChecksRecordsAndIndexes) {
    Bytes plain;
    PutI32(plain, 15); PutI32(plain, 10); PutText(plain, "outside");  // system message 10 of 10
    PutI32(plain, 7); PutI32(plain, 20); PutText(plain, "G");          // lip group 20 of 20
    PutI32(plain, 6); plain.resize(plain.size() + 512, 0);             // an entry with no group
    PutI32(plain, 14); PutI32(plain, -1); PutText(plain, "a"); PutText(plain, "b");
    PutI32(plain, 11); PutI32(plain, 500); PutI32(plain, 1); PutI32(plain, 2); PutI32(plain, 3);
    PutI32(plain, 2); PutI32(plain, 600); PutText(plain, "x");
    PutI32(plain, 2); PutI32(plain, 0); PutText(plain, "kept");
    PutI32(plain, 3); plain.resize(plain.size() + 100, 0);            // cut short: reading stops
    LoadPlain(plain);
    EXPECT_EQ(define_->compiledDamaged, 1);
    EXPECT_EQ(define_->recordsBrokenAt, static_cast<int64_t>(plain.size() - 104));
    EXPECT_EQ(define_->kutiCount, 1);
    for (int32_t g = 0; g < DefineFile::kLipGroups; ++g) EXPECT_EQ(define_->lipMemberCounts[g], 0);
    EXPECT_EQ(define_->memoryTextCount, 0);
    EXPECT_EQ(define_->cgNameCount, 1);
    EXPECT_EQ(define_->FindCgName("kept"), 0);
    EXPECT_EQ(define_->mepachiCount, 0);

    // An unknown type and a text without its terminator end the reading too.
    Bytes unknown;
    PutI32(unknown, 99);
    PutI32(unknown, 2); PutI32(unknown, 0); PutText(unknown, "after");
    LoadPlain(unknown);
    EXPECT_EQ(define_->cgNameCount, 0);
    Bytes open;
    PutI32(open, 2); PutI32(open, 0); open.push_back('a');
    LoadPlain(open);
    EXPECT_EQ(define_->cgNameCount, 0);

    // A duplicate flow number keeps the first entry and says so.
    Bytes flows;
    for (int32_t c : {1, 2}) {
        PutI32(flows, 11); PutI32(flows, 4); PutI32(flows, 9); PutI32(flows, 9); PutI32(flows, c);
    }
    boxes_.clear();
    LoadPlain(flows);
    EXPECT_EQ(define_->compiledDamaged, 0);
    EXPECT_EQ(define_->recordsBrokenAt, -1);
    EXPECT_EQ(define_->flows[4].c, 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "フローシステムのフラグ設定が重複しています(FlagNo:4)");
    EXPECT_EQ(boxes_[0].caption, "SYSTEM");
    // Read again into the same tables, the file has the same one duplicate, not two.
    boxes_.clear();
    ASSERT_EQ(define_->Load("velmo_define", 0), 1);
    EXPECT_EQ(boxes_.size(), 1u);
}

// The define file gives one warning, for two names on the flag f12. The scenario adds one for the
// repeated name hp and one message for the x after Sleep. A count of exactly three also shows that
// reading the compiled define file back does not warn a second time.
TEST_F(DefineFileTest, AliasesAreAddedOnceAndTheirWarningsStayInTheLog) {
    ASSERT_EQ(CompileDefine("Alias hp f12 Alias mp f12\n"), 1);
    EXPECT_EQ(g_script.aliases.Count(), 2);  // compiled and read back, added once
    EXPECT_STREQ(g_script.ResolveAlias("HP"), "f12");

    // The scenario compile appends to the same log.
    WriteFile("velmo_sce.txt", "Alias hp g1\nSleep x\n");
    EXPECT_EQ(g_script.Load("velmo_sce", 2), 0);  // mode 2 ends after the compile
    std::vector<std::string> messages = LogMessages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].rfind("WARNING : 別名で同一のフラグ「f12」", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("WARNING : 同一のAlias名「hp」", 0), 0u) << messages[1];
    EXPECT_EQ(messages[2].rfind("「x」を検索してください。", 0), 0u) << messages[2];
    std::string log = Log();
    EXPECT_EQ(log.find("開始"), log.rfind("開始"));  // one start banner

    // From the compiled files alone the define aliases come from their records.
    ResetGlobalScript();
    // With the script reset and the source deleted, the compiled records are the only place the
    // two aliases can come from.
    define_ = std::make_unique<DefineFile>();
    std::remove("velmo_define.txt");
    ASSERT_EQ(define_->Load("velmo_define", 0), 1);
    EXPECT_EQ(g_script.aliases.Count(), 2);
}

TEST_F(DefineFileTest, ScenarioAliasesTravelInTheImage) {
    WriteFile("velmo_sce.txt", "Alias name s3\nAlias empty \"\"\n本文\n");
    ASSERT_EQ(g_script.Load("velmo_sce", 2), 0);
    ResetGlobalScript();
    std::remove("velmo_sce.txt");
    ASSERT_EQ(g_script.Load("velmo_sce", 0), 1);
    EXPECT_EQ(g_script.aliases.Count(), 2);
    EXPECT_STREQ(g_script.ResolveAlias("NAME"), "s3");
    // An alias to an empty text resolves to that empty text, not to the word itself as an unknown
    // name would.
    EXPECT_STREQ(g_script.ResolveAlias("empty"), "");
    // The program counter is where loading leaves it: after the text table.
    EXPECT_EQ(g_script.code.Tell(), g_script.code.GetLength());

    // A scenario without aliases keeps the reserved word 0.
    ResetGlobalScript();
    script_ = std::make_unique<Script>();
    ASSERT_EQ(Compile("本文\n"), 1);
    EXPECT_EQ(I32At(Image(), 8), 0);
}

}  // namespace

namespace {

TEST_F(DefineFileTest, ADamagedCompiledFileIsSaidWithItsNameAndAMissingOneIsNot) {
    ASSERT_EQ(CompileDefine("FCGNS ev01\nFCGNS ev02\nSystemMessage 7 \"last\"\n"), 1);
    std::remove("velmo_define.txt");
    const Bytes good = ReadFile("velmo_define.dat");
    ASSERT_GT(good.size(), 40u);
    enum class Put { kBytes, kNothing, kFolder, kNoPermission };
    struct Case {
        const char* what;
        Put put;
        Bytes bytes;
        bool said;
        int32_t cgNames;  // what the game goes on with
    };
    auto changed = [&good](size_t at, uint8_t mask) {
        Bytes bytes = good;
        bytes[at] ^= mask;
        return bytes;
    };
    std::vector<Case> cases = {
        {"whole", Put::kBytes, good, false, 2},
        {"missing", Put::kNothing, {}, false, 0},
        {"cut by one byte", Put::kBytes, Bytes(good.begin(), good.end() - 1), true, 2},
        {"cut inside the frame header", Put::kBytes, Bytes(good.begin(), good.begin() + 10), true, 0},
        {"empty", Put::kBytes, {}, true, 0},
        {"a flipped tag byte", Put::kBytes, changed(3, 0x01), true, 0},
        // The first record's type is read under the first key byte.
        {"a flipped key byte", Put::kBytes, changed(4, 0x80), true, 0},
        // The second record's type starts at data byte 13.
        {"a flipped byte in the second record", Put::kBytes, changed(20 + 14, 0xFF), true, 1},
        {"a folder in its place", Put::kFolder, {}, true, 0},
    };
    if (geteuid() != 0) cases.push_back({"no permission", Put::kNoPermission, good, true, 0});
    const std::string path = dir_ + "/velmo_define.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        if (c.put == Put::kFolder) std::filesystem::create_directory(path);
        if (c.put == Put::kBytes || c.put == Put::kNoPermission) {
            WriteFile("velmo_define.dat", std::string(c.bytes.begin(), c.bytes.end()));
        }
        if (c.put == Put::kNoPermission) chmod(path.c_str(), 0);
        define_ = std::make_unique<DefineFile>();
        testing::internal::CaptureStderr();
        EXPECT_EQ(define_->Load("velmo_define", 0), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("velmo_define.dat is damaged") != std::string::npos, c.said) << err;
        EXPECT_EQ(define_->compiledDamaged, c.said ? 1 : 0);
        EXPECT_EQ(define_->cgNameCount, c.cgNames);
        if (c.put == Put::kNoPermission) chmod(path.c_str(), 0600);
    }
    std::filesystem::remove_all(path);
}

TEST_F(DefineFileTest, SourceWithoutDefinitionsGivesAnEmptyFrame) {
    ASSERT_EQ(CompileDefine("only words\n"), 1);
    // With no record inside, 20 bytes are what the frame alone takes.
    EXPECT_EQ(ReadFile("velmo_define.dat").size(), 20u);
    EXPECT_TRUE(Records().empty());
}

}  // namespace

namespace {

// Offsets in the listing are hexadecimal and follow from the record sizes: the name takes 4 + 4 +
// 5 = 13 bytes, so the alias starts at 0d; the alias takes 4 + 50 = 54, so the next starts at 67,
// or 43; that one is a bare type number, so the damaged one starts at 47.
TEST(DefineListing, ListsRecordsAndNamesADamagedTail) {
    Bytes plain;
    PutI32(plain, 2); PutI32(plain, 0); PutText(plain, "ev01");
    PutI32(plain, 13);
    const char alias[50] = "hp\0";
    plain.insert(plain.end(), alias, alias + 50);
    // The alias block is 40 bytes of name followed by 10 of target, so the target begins ten bytes
    // before the end.
    plain[plain.size() - 10] = 'f';
    plain[plain.size() - 9] = '1';
    PutI32(plain, 5);
    std::string listing;
    EXPECT_EQ(ListDefineRecords(plain.data(), plain.size(), &listing), 1);
    EXPECT_EQ(listing,
              "00000000   2 FlagCGNameSet 0 \"ev01\"\n"
              "0000000d  13 Alias \"hp\" \"f1\"\n"
              "00000043   5 DebugCgList\n");
    PutI32(plain, 4);
    PutI32(plain, 1);  // two of its three numbers are missing
    // Emptied so that the search below can match only the second run's text.
    listing.clear();
    EXPECT_EQ(ListDefineRecords(plain.data(), plain.size(), &listing), 0);
    EXPECT_NE(listing.find("00000047  damaged or unknown record (8 bytes left)"), std::string::npos) << listing;
}

}  // namespace

namespace {

// Binary mode hands the bytes over unchanged. A file that cannot be opened gives an empty string,
// which is why the caller checks for that before compiling.
std::string TreeFile(const std::string& name) {
    std::ifstream in(std::string(VELMO_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(DefineFileTest, DemoSourcesCompile) {
    // With its pictures in place the demo compiles without a single log line.
    for (const char* picture : {"BG001", "BG002", "BG003", "BG007", "BG010", "BG011", "BG012", "BG013E", "BG013N",
                                "plogo", "pwarn", "p_menu", "p_MsgBox20", "pef_clo", "pef_cir", "bgb", "ch_mina", "ch_kai",
                                "ev_01", "ev_02", "ev_03", "ev_04", "BG020", "ch_mina2"})
        WriteFile(std::string("cg/") + picture + ".bmp", "");
    const std::string define = TreeFile("demo/velmo_define.txt");
    const std::string scenario = TreeFile("demo/velmo_sce.txt");
    ASSERT_FALSE(define.empty());
    ASSERT_FALSE(scenario.empty());
    // The global define file: the compiler asks it for the system pictures.
    WriteFile("velmo_define.txt", define);
    ASSERT_EQ(g_defineFile.Load("velmo_define", 2), 1);
    EXPECT_GT(g_defineFile.cgNameCount, 0);
    WriteFile("velmo_sce.txt", scenario);
    EXPECT_EQ(g_script.Load("velmo_sce", 2), 0);  // compile only
    // Load answers 0 in mode 2 even when the source had errors, so the outcome is what shows that
    // the compile succeeded.
    EXPECT_EQ(g_script.lastOutcome, CompileOutcome::kCompiled);
    EXPECT_FALSE(Exists("compile.log")) << Log();
}

}  // namespace

// The stage's pictures take the speaker's lip frames and the background's loop animations;
// a loop without frames is refused when the file is read.
TEST_F(DefineFileTest, TheStageTakesLipFramesAndLoopsAndALoopWithoutFramesIsRefused) {
    // The tenth number of an SFA is its frame count. The middle one has 0 and is refused, so the
    // third moves up to index 1 with its frameX of 16.
    WriteFile("velmo_define.txt",
              "SKG 0 ミナ SKA chA 0 500 4 4 10 20 SKA bgA 0 0 4 4 30 40\n"
              "SFG 0 bgA SFA 0 0 8 8 0 0 100 0 0 3 SFA 8 0 8 8 0 0 100 0 0 0 SFA 16 0 8 8 0 0 100 0 0 2\n");
    ASSERT_EQ(g_defineFile.Load("velmo_define", 2), 1);
    EXPECT_EQ(g_defineFile.fullAnimeCount, 2);
    EXPECT_EQ(g_defineFile.FindFullAnime(1, "BGA")->frameX, 16);

    Display32 display;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 8, 8, 32, nullptr};
    display.Init(&desc);
    PixelSurface* character = display.CreateDrawingSurface(0);
    character->Create(200, 600);
    PixelSurface* background = display.CreateDrawingSurface(0);
    background->Create(800, 600);
    // The surfaces belong to the local display, so the script's own pointers are kept and put back
    // before the display goes out of scope.
    Surface* savedLayer = g_script.layerSurfaces[2];
    PixelSurface* savedBackground = g_script.backgroundSurface;
    g_script.layerSurfaces[2] = character;
    g_script.backgroundSurface = background;
    std::strcpy(g_script.layers[2].name, "CHA");
    g_script.layers[2].x = 300;
    std::strcpy(g_script.backgroundName, "bgA");
    ScreenOverlay& overlay = g_screenOverlay;
    // Pending mouths left by an earlier test would pass for ones set up here.
    for (int32_t i = 0; i < ScreenOverlay::kLipSlots; ++i) overlay.lipPending[i] = overlay.groupLipPending[i] = 0;

    g_defineFile.SetupLipSync("ミナ");
    EXPECT_EQ(overlay.lipPending[2], 1);
    // A mouth on a layer is placed relative to the layer: x 300 plus the entry's offset 10. The
    // background's mouth takes its offsets 30 and 40 as they are.
    EXPECT_EQ(overlay.lips[2].screenX, 300 + 10);
    EXPECT_EQ(overlay.lipPending[0], 0);  // layer 0 is empty; the background has its own slot
    EXPECT_EQ(overlay.groupLipPending[0], 1);
    EXPECT_EQ(overlay.groupLips[0].screenX, 30);
    EXPECT_EQ(overlay.groupLips[0].screenY, 40);
    // A cleared layer takes its pending mouth along; the background keeps its own.
    g_script.ClearLayer(2);
    EXPECT_EQ(overlay.lipPending[2], 0);
    EXPECT_EQ(overlay.groupLipPending[0], 1);
    g_defineFile.SetupLipSync("カイ");  // nobody's group: the previous frames are finished
    EXPECT_EQ(overlay.lipPending[2], 0);
    EXPECT_EQ(overlay.groupLipPending[0], 0);

    g_defineFile.SetupFullAnime("BGA", background);
    EXPECT_EQ(overlay.loopOn[0], 1);
    EXPECT_EQ(overlay.loopOn[1], 1);
    EXPECT_EQ(overlay.loopOn[2], 0);
    g_defineFile.SetupFullAnime("other", background);
    EXPECT_EQ(overlay.loopOn[0], 0);

    g_script.layerSurfaces[2] = savedLayer;
    g_script.backgroundSurface = savedBackground;
    g_script.layers[2] = Script::LayerRecord{};
    g_script.backgroundName[0] = 0;
    // The global tables are emptied by hand, counts and names alike, so that later tests find
    // neither these entries nor their groups.
    g_defineFile.kutiCount = g_defineFile.fullAnimeCount = 0;
    g_defineFile.lipGroupNames[0][0] = 0;
    g_defineFile.fullGroupNames[0][0] = 0;
    g_defineFile.lipMemberCounts[0] = g_defineFile.fullMemberCounts[0] = 0;
}
