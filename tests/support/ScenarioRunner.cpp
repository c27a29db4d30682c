#include "support/ScenarioRunner.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>

#include <unistd.h>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "engine/MemoryFile.h"
#include "engine/StreamScrambler.h"
#include "platform/Clock.h"
#include "script/Script.h"
#include "script/ScriptImage.h"
#include "script/ScriptOpcode.h"

namespace {

// The game screen as the interpreter sees it: it takes notices and reports a state.
class RecordingScreen : public Screen {
public:
    explicit RecordingScreen(std::vector<int>* notices) : notices_(notices) {}
    void Reset() override {}
    void ReleaseImages() override {}
    int Run() override { return 0; }
    int GetState() override { return state; }
    void Notify(int code) override { notices_->push_back(code); }
    int state = 1;

private:
    std::vector<int>* notices_;
};

std::string WindowsFolder(const std::string& native) {
    std::string folder = native;
    for (char& c : folder) {
        if (c == '/') c = '\\';
    }
    return folder + "\\";
}

int32_t Read32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

}  // namespace

ScenarioRunner::ScenarioRunner(const std::vector<uint8_t>& image) {
    Prepare();
    // The image goes into the folder framed as shipped and is loaded the way the game loads it.
    MemoryFile plain;
    plain.Allocate(static_cast<uint32_t>(image.size()));
    if (!image.empty()) std::memcpy(plain.GetData(), image.data(), image.size());
    MemoryFile framed;
    StreamScrambler scrambler;
    scrambler.ScrambleStream(&plain, &framed);
    framed.SaveFile(folder_.File("velmo_sce.dat").c_str(), 0);
    LoadScenario(0);
}

ScenarioRunner::ScenarioRunner(const std::string& source) {
    Prepare();
    WriteWholeFile(folder_.File("velmo_sce.txt"), std::vector<unsigned char>(source.begin(), source.end()));
    // Launch mode 3: compile, then play the image just written.
    LoadScenario(3);
}

void ScenarioRunner::LoadScenario(int mode) {
    loaded_ = g_script.Load("velmo_sce", mode) == 1;
    g_script.skipStop = 0;
    g_script.replayMode = 0;
    g_script.debugMode = 0;
    g_script.Jump(kImageHeaderSize);

    screen_ = new RecordingScreen(&notices_);
    savedScreen_ = g_app.screens[kScreenGame];
    savedCurrent_ = g_app.currentScreen;
    g_app.screens[kScreenGame] = screen_;
    g_app.currentScreen = kScreenGame;
}

ScenarioRunner::~ScenarioRunner() {
    g_app.screens[kScreenGame] = savedScreen_;
    g_app.currentScreen = savedCurrent_;
    delete screen_;
    g_script.FreeAll();
    g_script.code.Free();
    if (!oldFolder_.empty() && chdir(oldFolder_.c_str()) != 0) oldFolder_.clear();
    g_app.programFolder.Assign("");
    platform::UseRealClock();
}

void ScenarioRunner::Prepare() {
    platform::UseManualClock(1000);
    // compile.log is written to the current folder.
    char cwd[4096];
    oldFolder_ = getcwd(cwd, sizeof cwd) ? cwd : ".";
    if (chdir(folder_.Path().c_str()) != 0) oldFolder_.clear();
    g_app.programFolder.Assign(WindowsFolder(folder_.Path()).c_str());
    g_saveSlots.ResetState();
    std::memset(&g_systemSettings.data, 0, sizeof(g_systemSettings.data));
    g_systemSettings.SetDefaults();
    g_systemSettings.SetDefaultVolumes();
}

void ScenarioRunner::SetScreenState(int state) { static_cast<RecordingScreen*>(screen_)->state = state; }

std::string ScenarioRunner::Start() {
    before_ = g_scenarioState;
    beforeSystem_ = g_systemSettings.data;
    notices_.clear();
    g_script.Restart();
    g_script.RunUntilWait(0);
    return Describe();
}

std::string ScenarioRunner::Click() {
    before_ = g_scenarioState;
    beforeSystem_ = g_systemSettings.data;
    notices_.clear();
    g_script.RunUntilWait(0);
    return Describe();
}

std::string ScenarioRunner::Choose(int n) {
    before_ = g_scenarioState;
    beforeSystem_ = g_systemSettings.data;
    notices_.clear();
    g_script.JumpToCase(n);
    g_script.RunUntilWait(0);
    return Describe();
}

std::vector<std::string> ScenarioRunner::Play(const std::string& answers) {
    std::vector<std::string> lines{Start()};
    std::istringstream words(answers);
    std::string word;
    while (words >> word) {
        if (word[0] == 't') {
            platform::AdvanceManualClock(static_cast<uint32_t>(std::stoul(word.substr(1))));
            lines.push_back(Click());
        } else if (word[0] >= '1' && word[0] <= '9') {
            lines.push_back(Choose(word[0] - '0'));
        } else {
            lines.push_back(Click());
        }
    }
    return lines;
}

std::string ScenarioRunner::Describe() {
    std::ostringstream out;
    const ScenarioState& now = g_scenarioState;
    const SystemData& system = g_systemSettings.data;
    uint8_t opcode = g_script.lastOpcode;
    const ScriptOpcodeInfo* info = FindScriptOpcode(opcode);
    out << "pos=" << g_script.ProgramCounter() << " stop=" << (info ? info->name : std::to_string(opcode));
    const uint8_t* code = g_script.code.GetData();
    const int32_t at = now.resumePos;
    if (info && opcode >= kOpMessageVoiceSpeaker && opcode <= kOpMessageNarration && code &&
        at + 1 + 4 * info->operandCount <= g_script.CodeEnd()) {
        const uint8_t* operands = code + at + 1;
        out << " message#" << Read32(operands + 4 * (info->operandCount - 1)) << "="
            << Quoted(g_script.Text(Read32(operands + 4 * (info->operandCount - 2))));
    }
    if (opcode == kOpSelect && code && at + 2 <= g_script.CodeEnd()) {
        int count = code[at + 1];
        out << " choices=";
        for (int i = 0; i < count && at + 2 + 4 * (i + 1) <= g_script.CodeEnd(); ++i) {
            out << (i ? "|" : "") << g_script.ResolveString(g_script.Text(Read32(code + at + 2 + 4 * i)));
        }
    }
    if (!notices_.empty()) {
        out << " notify=";
        for (size_t i = 0; i < notices_.size(); ++i) out << (i ? "," : "") << notices_[i];
    }
    for (int i = 0; i < ScenarioState::kLocalFlagCount; ++i) {
        if (now.localFlags[i] != before_.localFlags[i]) out << " f" << i << "=" << now.localFlags[i];
    }
    for (int i = 0; i < kGlobalFlagCount; ++i) {
        if (system.globalFlags[i] != beforeSystem_.globalFlags[i]) out << " g" << i << "=" << system.globalFlags[i];
    }
    for (int i = 0; i < kCgCount; ++i) {
        if (system.cgSeen[i] != beforeSystem_.cgSeen[i]) out << " c" << i << "=" << system.cgSeen[i];
    }
    for (int i = 0; i < kSceneCount; ++i) {
        if (system.sceneUnlocked[i] != beforeSystem_.sceneUnlocked[i]) out << " v" << i << "=" << system.sceneUnlocked[i];
    }
    for (int i = 0; i < ScenarioState::kStringFlagCount; ++i) {
        if (std::strncmp(now.stringFlags[i], before_.stringFlags[i], ScenarioState::kStringFlagSize) != 0) {
            out << " s" << i << "=" << Quoted(now.stringFlags[i]);
        }
    }
    out << " depth=" << static_cast<int>(now.gosubDepth);
    return out.str();
}
