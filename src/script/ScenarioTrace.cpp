/*
 * Drives the global interpreter without a real game screen by putting a small recording screen in
 * its place for the lifetime of the object. Each run first takes a copy of the scenario state and
 * the system settings, then lets the interpreter go on to its next wait, and finally compares the
 * live state with the copies to build one line of text. Play chains such runs from a string of
 * answers. Because the screen table and the flags are global, the previous screen is put back on
 * destruction, but changes the script made to the flags remain.
 */
#include "script/ScenarioTrace.h"

#include <cstring>
#include <new>
#include <sstream>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "platform/Clock.h"
#include "script/Script.h"
#include "script/ScriptOpcode.h"

namespace {

// The game screen as the interpreter sees it: it takes notices and reports a state.
class RecordingScreen : public Screen {
public:
    // The list belongs to the trace, which deletes this screen in its destructor while the list
    // still exists.
    explicit RecordingScreen(std::vector<int>* notices) : notices_(notices) {}
    void Reset() override {}
    void ReleaseImages() override {}
    int Run() override { return 0; }
    int GetState() override { return state; }
    void Notify(int code) override { notices_->push_back(code); }
    // Differs from the skipping state, so effects play normally until SetScreenState says
    // otherwise.
    int state = 1;

private:
    std::vector<int>* notices_;
};

// Builds the number byte by byte, low byte first, so the address needs no alignment. The bytes FE
// FF FF FF give -2.
int32_t Read32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

}  // namespace

ScenarioTrace::ScenarioTrace() {
    // A failed allocation leaves a null pointer here; the later methods test for it, and Describe
    // then answers "out of memory".
    before_ = new (std::nothrow) ScenarioState(g_scenarioState);
    beforeSystem_ = new (std::nothrow) SystemData(g_systemSettings.data);
    screen_ = new (std::nothrow) RecordingScreen(&notices_);
    // The old screen and the current index are saved before they are overwritten, for the
    // destructor.
    savedScreen_ = g_app.screens[kScreenGame];
    savedCurrent_ = g_app.currentScreen;
    g_app.screens[kScreenGame] = screen_;
    g_app.currentScreen = kScreenGame;
}

ScenarioTrace::~ScenarioTrace() {
    // The real screen goes back first, so the table never points at a deleted one.
    g_app.screens[kScreenGame] = savedScreen_;
    g_app.currentScreen = savedCurrent_;
    delete screen_;
    delete before_;
    delete beforeSystem_;
}

void ScenarioTrace::SetScreenState(int state) {
    // The cast holds because the constructor stores nothing but a RecordingScreen in this pointer.
    if (screen_) static_cast<RecordingScreen*>(screen_)->state = state;
}

// Sets the baseline for Describe, so a line tells what the latest run changed and not the changes
// since the start.
void ScenarioTrace::BeginRun() {
    if (before_) *before_ = g_scenarioState;
    if (beforeSystem_) *beforeSystem_ = g_systemSettings.data;
    notices_.clear();
}

std::string ScenarioTrace::Start() {
    // The baseline is taken before the restart, so flags that the restart itself changes appear in
    // the first line.
    BeginRun();
    g_script.Restart();
    g_script.RunUntilWait(0);
    return Describe();
}

std::string ScenarioTrace::Click() {
    BeginRun();
    g_script.RunUntilWait(0);
    return Describe();
}

std::string ScenarioTrace::Choose(int n) {
    BeginRun();
    g_script.JumpToCase(n);
    g_script.RunUntilWait(0);
    return Describe();
}

std::vector<std::string> ScenarioTrace::Play(const std::string& answers) {
    std::vector<std::string> lines{Start()};
    std::istringstream words(answers);
    std::string word;
    while (words >> word) {
        if (word[0] == 't') {
            // "t500" moves the clock by 500 ms; a bare "t" moves it by 0 and is just a click.
            platform::AdvanceManualClock(static_cast<uint32_t>(std::strtoul(word.c_str() + 1, nullptr, 10)));
            lines.push_back(Click());
        } else if (word[0] >= '1' && word[0] <= '9') {
            // Scanning for a case from anywhere else would land in some earlier block's case.
            if (g_script.lastOpcode != kOpSelect && g_script.lastOpcode != Script::kResultTrainer) {
                // Stays set for the life of the object, even if a later Play goes through.
                refused_ = true;
                lines.push_back("refused: answer " + word + " where the story does not stop at a choice");
                break;
            }
            // The first character alone counts, so "12" picks choice 1. A "0" is no choice and
            // falls to the click below.
            lines.push_back(Choose(word[0] - '0'));
        } else {
            lines.push_back(Click());
        }
    }
    return lines;
}

std::string ScenarioTrace::Describe() const {
    if (!before_ || !beforeSystem_) return "out of memory";
    std::ostringstream out;
    const ScenarioState& now = g_scenarioState;
    const SystemData& system = g_systemSettings.data;
    uint8_t opcode = g_script.lastOpcode;
    const ScriptOpcodeInfo* info = FindScriptOpcode(opcode);
    out << "pos=" << (stopOffsets_ ? g_script.CommandStart() : g_script.ProgramCounter()) << " stop=" << (info ? info->name : std::to_string(opcode));
    const uint8_t* code = g_script.code.GetData();
    const int32_t at = now.resumePos;
    // A command is one opcode byte followed by operands of 4 bytes, and it must fit before the
    // code's end. With 3 operands at offset 100, the operands start at 101, the text index is read
    // at 105 and the message number at 109.
    if (info && opcode >= kOpMessageVoiceSpeaker && opcode <= kOpMessageNarration && code &&
        at + 1 + 4 * info->operandCount <= g_script.CodeEnd()) {
        const uint8_t* operands = code + at + 1;
        out << " message#" << Read32(operands + 4 * (info->operandCount - 1)) << "="
            << Quoted(g_script.Text(Read32(operands + 4 * (info->operandCount - 2))));
    }
    // A choice list is the opcode, a count byte and then one 4-byte text index per choice: at
    // offset 100, two choices have their indexes at 102 and 106. The loop also stops where the
    // code ends, whatever the count says.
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
        if (now.localFlags[i] != before_->localFlags[i]) out << " f" << i << "=" << now.localFlags[i];
    }
    for (int i = 0; i < kGlobalFlagCount; ++i) {
        if (system.globalFlags[i] != beforeSystem_->globalFlags[i]) out << " g" << i << "=" << system.globalFlags[i];
    }
    for (int i = 0; i < kCgCount; ++i) {
        if (system.cgSeen[i] != beforeSystem_->cgSeen[i]) out << " c" << i << "=" << system.cgSeen[i];
    }
    for (int i = 0; i < kSceneCount; ++i) {
        if (system.sceneUnlocked[i] != beforeSystem_->sceneUnlocked[i]) out << " v" << i << "=" << system.sceneUnlocked[i];
    }
    for (int i = 0; i < ScenarioState::kStringFlagCount; ++i) {
        // The comparison stops at the end of the text, so leftover bytes behind it do not count as
        // a change.
        if (std::strncmp(now.stringFlags[i], before_->stringFlags[i], ScenarioState::kStringFlagSize) != 0) {
            out << " s" << i << "=" << Quoted(now.stringFlags[i]);
        }
    }
    out << " depth=" << static_cast<int>(now.gosubDepth);
    return out.str();
}
