// The command loop: dispatch through the operand table, the run and scan modes, jumps and the
// gosub stack, the waits that end a run, message lines and read marks, scene records and the
// Program command.
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "effects/ScreenOverlay.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "script/DefineFile.h"
#include "script/FlagArithmetic.h"
#include <cstdio>

#include "script/Script.h"
#include "script/SelectWindow.h"

namespace {

constexpr int32_t kFirstCommand = kImageHeaderSize;
constexpr int kScanMode = 1;
// The game screen's skip state, in which message lines start no voice.
constexpr int kGameStateSkip = 6;
constexpr const char* kGosubLimitText = "GOSUBで飛べる限界を超えました";
// The save list shows this while a choice waits.
constexpr const char* kChoiceCaption = "選択肢";

// With no current screen the notification is dropped.
void NotifyCurrentScreen(int code) {
    Screen* screen = g_app.GetScreen(g_app.currentScreen);
    if (screen) screen->Notify(code);
}

}  // namespace

// The null handler ends the table, so new rows go above it. Opcode 180 needs no row, as RunCommand
// sends it through the row of Select.
const Script::HandlerRow Script::kHandlers[] = {
    {kOpVideoStart, &Script::OnVideoStart},
    {kOpVideoStartAnime, &Script::OnVideoStart},
    {kOpVideoEnd, &Script::OnVideoEnd},
    {kOpGoto, &Script::OnGoto},
    {kOpGosub, &Script::OnGosub},
    {kOpReturn, &Script::OnReturn},
    {kOpSkipStop, &Script::OnNotify},
    {kOpSaveStatus, &Script::OnSaveStatus},
    {kOpAutoSave, &Script::OnAutoSave},
    {kOpAliasAdd, &Script::OnAlias},
    {kOpSleep, &Script::OnSleep},
    {kOpTrainer, &Script::OnNotify},
    {kOpEventStart, &Script::OnEventStart},
    {kOpKeyWaitMovie, &Script::OnNotify},
    {kOpKeyWait, &Script::OnNotify},
    {kOpSelect, &Script::OnSelect},
    {kOpSelectCase, &Script::OnSelectCase},
    {kOpMessageVoiceSpeaker, &Script::OnMessage},
    {kOpMessageSpeaker, &Script::OnMessage},
    {kOpMessageVoice, &Script::OnMessage},
    {kOpMessageNarration, &Script::OnMessage},
    {kOpProgram, &Script::OnProgram},
    {0, nullptr},
};

namespace {

// With 256 entries every 8-bit opcode is a valid index. Entries that no table fills stay null, and
// RunCommand tests for that before calling.
struct HandlerIndex {
    // Indexed by opcode; filled from the two handler tables.
    uint8_t (Script::*rows[256])(const ScriptOpcodeInfo&, const Script::Operands&, int) = {};
};

}  // namespace

// Finds where the commands stop. The image begins with the offset of the label table, which lies
// behind the code; fetches and jumps are limited to this end so that labels are not run as
// commands.
int32_t Script::CodeEnd() const {
    const uint8_t* data = code.GetData();
    int32_t length = static_cast<int32_t>(code.GetLength());
    // An image too short for its header has no label offset to read, so its own length serves as
    // the end.
    if (!data || length < kFirstCommand) return length < 0 ? 0 : length;
    // The offset is stored low byte first: bytes 10 02 00 00 in hex give 528. Unsigned parts keep
    // the shift of the top byte well defined.
    int32_t labels = static_cast<int32_t>(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                                          static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
    // An offset inside the header or past the image is not believed, and the whole image counts as
    // code. A stored value with its top bit set turns negative and is caught by the first test.
    if (labels < kFirstCommand || labels > length) return length;
    return labels;
}

// Gives an empty text instead of null for a bad index or an unset entry, so handlers can pass the
// result on unchecked.
const char* Script::Text(int32_t index) const {
    if (index < 0 || index >= textCount || index >= kMaxTexts || !texts[index]) return "";
    return texts[index];
}

uint8_t Script::FetchU8() {
    int32_t at = ProgramCounter();
    // At the end of the code this yields 0 and stays there. The caller cannot tell that from a
    // real zero byte, which is why DecodeOperands checks the room first.
    if (at + 1 > CodeEnd()) {
        code.Seek(CodeEnd());
        return 0;
    }
    uint8_t value = code.GetData()[at];
    code.Seek(at + 1);
    return value;
}

uint16_t Script::FetchU16() {
    // The low byte is fetched in a statement of its own, because C++ does not fix which side of |
    // is evaluated first. Bytes 34 12 in hex give 0x1234.
    uint16_t low = FetchU8();
    return static_cast<uint16_t>(low | FetchU8() << 8);
}

int32_t Script::FetchI32() {
    uint32_t value = 0;
    // Collected unsigned, low byte first, so the fourth byte can reach the sign bit: four bytes of
    // FF give -1.
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(FetchU8()) << (8 * i);
    return static_cast<int32_t>(value);
}

// Reads the operands in the order the opcode table lists them and leaves the program counter at
// the next command. On 0 the list may be partly filled and the counter may stand inside the
// command, so the caller has to reposition it.
int Script::DecodeOperands(const ScriptOpcodeInfo& info, Operands* ops) {
    ops->count = 0;
    // Measured from the current program counter, so it has to be asked again after a kind or count
    // byte is read.
    auto fits = [this](int32_t bytes) { return ProgramCounter() + bytes <= CodeEnd(); };
    // Values beyond the capacity are dropped, but their bytes have been fetched already, so
    // decoding stays in step. Handlers of variable lists must therefore go by ops->count and not
    // by a count found in the script.
    auto push = [ops](uint8_t kind, int32_t value) {
        if (ops->count < kMaxDecoded) ops->items[ops->count++] = {kind, value};
    };
    for (int i = 0; i < info.operandCount; ++i) {
        switch (info.operands[i]) {
            case OperandForm::UInt8:
                if (!fits(1)) return 0;
                // Operands without a kind byte in the stream are stored with kind 0.
                push(0, FetchU8());
                break;
            case OperandForm::UInt16:
            case OperandForm::StringFlagNo:
                if (!fits(2)) return 0;
                push(0, FetchU16());
                break;
            case OperandForm::Int32:
            case OperandForm::TextRef:
            case OperandForm::ImageRef:
            case OperandForm::LabelRef:
            case OperandForm::Serial:
                if (!fits(4)) return 0;
                push(0, FetchI32());
                break;
            case OperandForm::FlagOrImm:
            case OperandForm::FlagRef:
            case OperandForm::FlagRefGF:
            case OperandForm::StringRef: {
                // Whatever the kind, a number or text index takes 4 bytes and anything else a
                // 16-bit number, so the stream never falls out of step.
                if (!fits(1)) return 0;
                uint8_t kind = FetchU8();
                bool wide = kind == kKindImmediate || kind == kKindText;
                if (!fits(wide ? 4 : 2)) return 0;
                push(kind, wide ? FetchI32() : FetchU16());
                break;
            }
            // The count becomes item 0 and the text indexes follow it. A count of 3 takes 1 + 12
            // bytes and yields four items.
            case OperandForm::ChoiceList: {
                if (!fits(1)) return 0;
                uint8_t count = FetchU8();
                if (!fits(4 * count)) return 0;
                push(0, count);
                for (int c = 0; c < count; ++c) push(0, FetchI32());
                break;
            }
        }
    }
    return 1;
}

// Runs one command and returns a code that tells the loops whether to go on. The operands are
// decoded before the handler is called, so a handler sees the program counter at the following
// command and may move it.
uint8_t Script::RunCommand(int mode) {
    // Built once, on the first call. The tables are copied in this order, so if two of them listed
    // the same opcode the later one would win.
    static const HandlerIndex index = [] {
        HandlerIndex built;
        for (const HandlerRow* row = kHandlers; row->handler; ++row) built.rows[row->opcode] = row->handler;
        for (const HandlerRow* row = kFlagHandlers; row->handler; ++row) built.rows[row->opcode] = row->handler;
        for (const HandlerRow* row = kStageHandlers; row->handler; ++row) built.rows[row->opcode] = row->handler;
        for (const HandlerRow* row = kMovieHandlers; row->handler; ++row) built.rows[row->opcode] = row->handler;
        for (const HandlerRow* row = kSoundHandlers; row->handler; ++row) built.rows[row->opcode] = row->handler;
        for (const HandlerRow* row = kMediaHandlers; row->handler; ++row) built.rows[row->opcode] = row->handler;
        for (const HandlerRow* row = kEnvironmentHandlers; row->handler; ++row) built.rows[row->opcode] = row->handler;
        return built;
    }();

    // Cleared ahead of each command and set again by Trainer, so the mark lasts until the next
    // command begins.
    g_scenarioState.trainerPoint = 0;
    // Must be taken before the opcode is fetched. Select and the message commands store it as the
    // resume position, which is the start of the command and not the place behind it.
    commandStart_ = ProgramCounter();
    g_scenarioState.commandPos = commandStart_;
    g_screenOverlay.CursorOff();
    const int32_t end = CodeEnd();
    if (commandStart_ >= end) {
        code.Seek(end);
        lastOpcode = kOpEndOfCode;
        return kOpEndOfCode;
    }
    uint8_t opcode = FetchU8();
    lastOpcode = opcode;
    // The debug records are matched by the offset just behind the opcode byte, so this has to come
    // before the operands are read.
    if (debugMode == 1) UpdateDebugView(ProgramCounter());

    if (opcode == kOpEndOfCode) {
        // The scenario ends here and stays here: the label table behind it is not code.
        code.Seek(commandStart_);
        return kOpEndOfCode;
    }
    // 180 is Select under another number: the same operands and handler, its own result.
    const bool selectAlias = opcode == kResultTrainer;
    const ScriptOpcodeInfo* info = FindScriptOpcode(selectAlias ? static_cast<uint8_t>(kOpSelect) : opcode);
    // An opcode the table does not know has no operand list; just its one byte is consumed and the
    // next command is read from the byte after it.
    if (!info) return opcode;
    Operands decoded;
    if (!DecodeOperands(*info, &decoded)) {
        // A command cut off by the end of the code is not run.
        code.Seek(end);
        lastOpcode = kOpEndOfCode;
        return kOpEndOfCode;
    }
    // Looked up by info->opcode and not by the byte read, which for 180 gives the handler of
    // Select.
    Handler handler = index.rows[info->opcode];
    if (!handler) return opcode;
    uint8_t result = (this->*handler)(*info, decoded, mode);
    // Returning 180 for the alias makes RunUntilWait stop there, since that is the value of
    // kResultTrainer.
    return selectAlias ? opcode : result;
}

int Script::RunUntilWait(int mode) {
    // The line before is over: no open mouth goes into a picture that a command keeps.
    if (mode != kScanMode) g_screenOverlay.CloseMouths();
    for (;;) {
        uint8_t result = RunCommand(mode);
        if (result == kOpSleep || result >= kResultTrainer || result == kOpEndOfCode) break;
    }
    // Written once per stop, however many flag changes and AutoSaves the run made.
    SaveChangedSettings();
    g_saveSlots.WritePending();
    return 1;
}

void Script::SaveChangedSettings() {
    if (settingsChanged_ == 0) return;
    settingsChanged_ = 0;
    g_systemSettings.Save();
}

// Walks forward from the current position in scan mode, where gotos, gosubs and checks do not
// jump, so commands pass in file order. It stops with the program counter behind the matching
// SelectCase, ready to run that branch. With no match it ends at the end of the code.
int Script::JumpToCase(int32_t caseNumber) {
    wantedCase = caseNumber;
    for (;;) {
        uint8_t result = RunCommand(kScanMode);
        if (result == kResultCaseFound || result == kOpEndOfCode) break;
    }
    return 1;
}

int Script::Jump(int32_t offset) {
    int32_t end = CodeEnd();
    // Offsets inside the header are raised to the first command, so Jump(0) starts the scenario
    // from its beginning.
    if (offset < kFirstCommand && offset >= 0) offset = kFirstCommand;
    // Negative offsets and those past the end land on the end, where the next RunCommand reports
    // the end of the code. This follows the raise above so that an image shorter than its header
    // is caught as well.
    if (offset < 0 || offset > end) offset = end;
    code.Seek(offset);
    return 1;
}

// Decides whether skipping must stop at this line, then records the line as read. With skipUnread
// at 0 the first visit sets skipStop to 1 and the second sets it to 0. A serial outside the table
// leaves skipStop as it was.
void Script::MarkRead(int32_t serial) {
    if (serial < 0 || serial >= kReadMarkCount) return;
    uint8_t& mark = g_systemSettings.data.readMarks[serial];
    if (mark & 1) {
        skipStop = 0;
        return;
    }
    skipStop = g_systemSettings.data.skipUnread == 0 ? 1 : 0;
    // Sets bit 0 alone and keeps the other bits of the mark.
    mark = static_cast<uint8_t>(mark | 1);
}

int Script::Restart() {
    static constexpr int32_t kStartX[10] = {200, 400, 600, 200, 400, 200, 400, 600, 200, 400};
    for (int32_t i = 0; i < kLayerCount; ++i) {
        ClearLayer(i);
        if (i < 10) {
            layers[i].x = kStartX[i];
            layers[i].y = 300;
        }
    }
    StageShown();
    Jump(kFirstCommand);
    return 1;
}

// One text serves both cases: a gosub nested too deeply and a Return with no usable level to go
// back to.
void Script::ShowGosubLimit() { platform::MessageBox(nullptr, kGosubLimitText, g_app.identity.CStr(), platform::MB_OK); }

// Must be called with the program counter behind the calling command, since that position is what
// Return comes back to.
void Script::GosubTo(int32_t target) {
    ScenarioState& state = g_scenarioState;
    // Past the last level the return position is not stored, though the depth still grows and the
    // jump still happens.
    if (state.gosubDepth < ScenarioState::kGosubLevels) state.gosubStack[state.gosubDepth] = ProgramCounter();
    // The depth stops at 255 so that it cannot wrap round to 0 and pass for an empty stack.
    if (state.gosubDepth < 255) ++state.gosubDepth;
    if (state.gosubDepth > ScenarioState::kGosubLevels) ShowGosubLimit();
    Jump(target);
}

// With quiet set, a missing level is passed over without a message box, as VideoStartAnime may run
// outside any gosub.
void Script::ReturnFromGosub(bool quiet) {
    ScenarioState& state = g_scenarioState;
    if (state.gosubDepth < 1 || state.gosubDepth > ScenarioState::kGosubLevels) {
        if (!quiet) ShowGosubLimit();
        return;
    }
    // The depth counts the levels in use, so the newest lies one below it: depth 1 returns through
    // slot 0.
    int32_t target = state.gosubStack[state.gosubDepth - 1];
    if (target < kFirstCommand || target > CodeEnd()) return;  // a damaged save: stay put
    // Lowered after the target has passed its check, so a refused return leaves the stack
    // unchanged.
    --state.gosubDepth;
    Jump(target);
}

// Stores a scene's music, start offset and background the first time it is reached. Later visits
// return early, so the first record stands.
void Script::RecordScene(int32_t scene) {
    if (scene < 0 || scene >= kSceneCount) return;
    SystemData& data = g_systemSettings.data;
    if (data.sceneUnlocked[scene] != 0) return;
    data.sceneUnlocked[scene] = 1;
    data.sceneBgm[scene] = g_scenarioState.bgmTrack;
    // The command has been decoded in full, so this is the offset of the command after it.
    data.sceneStart[scene] = ProgramCounter();
    char name[ScenarioState::kNameSize + 1];
    std::memcpy(name, g_scenarioState.bgName, ScenarioState::kNameSize);
    // The background name may fill its whole field, so the copy has an extra byte for the
    // terminator.
    name[ScenarioState::kNameSize] = 0;
    SetStringFlag(data.sceneBgName[scene], kSceneBgNameSize, name);
    MarkSettingsChanged();
}

uint8_t Script::OnVideoStart(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    RecordScene(ops.items[0].value);
    // Comes after RecordScene, which needs the program counter still inside the scene; the return
    // would move it back to the caller. In a replay the script goes on into the scene instead.
    if (info.opcode == kOpVideoStartAnime && replayMode == 0) ReturnFromGosub(true);
    return info.opcode;
}

uint8_t Script::OnVideoEnd(const ScriptOpcodeInfo& info, const Operands&, int mode) {
    // In normal play the end of a scene has no effect and the script runs on.
    if (mode == kScanMode || replayMode != 1) return info.opcode;
    g_app.SetScreen(kScreenMemory);
    // Ends the run, so no command behind the scene is executed after the switch to the memory
    // screen.
    return kResultTrainer;
}

uint8_t Script::OnGoto(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    int32_t target = ops.items[0].value;
    // No jump in scan mode, or JumpToCase would leave the file order it searches in. Targets
    // inside the header are ignored, and later ones are limited by Jump.
    if (mode != kScanMode && target >= kFirstCommand) Jump(target);
    return info.opcode;
}

uint8_t Script::OnGosub(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    int32_t target = ops.items[0].value;
    if (mode != kScanMode && target >= kFirstCommand) GosubTo(target);
    return info.opcode;
}

uint8_t Script::OnReturn(const ScriptOpcodeInfo& info, const Operands&, int mode) {
    if (mode != kScanMode) ReturnFromGosub(false);
    return info.opcode;
}

// SkipStop, Trainer and the key waits notify the current screen in both modes.
uint8_t Script::OnNotify(const ScriptOpcodeInfo& info, const Operands&, int) {
    switch (info.opcode) {
        case kOpSkipStop: NotifyCurrentScreen(1); return info.opcode;
        case kOpKeyWaitMovie: NotifyCurrentScreen(8); return info.opcode;
        case kOpKeyWait: NotifyCurrentScreen(11); return info.opcode;
        case kOpTrainer:
            g_scenarioState.trainerPoint = 1;
            NotifyCurrentScreen(15);
            // Stops RunUntilWait at this point, whereas the other cases return their own opcode.
            return kResultTrainer;
    }
    return info.opcode;
}

uint8_t Script::OnSaveStatus(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    SetStringFlag(g_scenarioState.saveTitle, ScenarioState::kTitleSize, Text(ops.items[0].value));
    SetStringFlag(g_scenarioState.saveMemo, ScenarioState::kMemoSize, Text(ops.items[1].value));
    return info.opcode;
}

uint8_t Script::OnAutoSave(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode != kScanMode) g_saveSlots.StoreInSlot(ops.items[0].value);
    return info.opcode;
}

uint8_t Script::OnAlias(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode != kScanMode) aliases.Add(Text(ops.items[0].value), Text(ops.items[1].value));
    return info.opcode;
}

uint8_t Script::OnSleep(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    // Nothing blocks here: the deadline is stored, and RunUntilWait ends the run because the
    // returned opcode is Sleep.
    g_app.sleepActive = 1;
    // The unsigned sum wraps with the clock: 4294967000 plus 500 gives 204.
    g_app.sleepUntil = static_cast<int32_t>(platform::GetTime() + static_cast<uint32_t>(ops.items[0].value));
    return info.opcode;
}

uint8_t Script::OnEventStart(const ScriptOpcodeInfo& info, const Operands&, int mode) {
    if (mode == kScanMode) return info.opcode;
    g_scenarioState.localFlags[0] = -1;
    NotifyCurrentScreen(18);
    return info.opcode;
}

uint8_t Script::OnSelect(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    g_scenarioState.resumePos = commandStart_;
    g_scenarioState.commandPos = 0;
    const int32_t count = ops.items[0].value;
    // The text box and the button bar take the picture under them as their background, not the
    // picture shown, which holds the box and the bar already (drawn twice, the bar's corners go
    // dark).
    Refresh(ShownPicture());
    // The choices stand over the text box with the line shown last, also where a screen effect
    // or a load has taken the box off the screen: every showing of a choice looks the same.
    PixelSurface* back = g_app.backSurface;
    if (g_messageWindow.shown != 0 && back) {
        if (g_app.currentScreen == kScreenGame) {
            g_messageWindow.LayoutEntry(0);
            g_messageWindow.RestartReveal(back);
            while (g_messageWindow.RevealGlyph(back, 0, 0) == 1) {
            }
        } else {
            // A load: the log is new and no line is shown yet.
            g_messageWindow.DrawWindow(back);
        }
    }
    const Rect choiceArea = {60, 100, 800, 500};
    g_selectWindow.Open(g_app.backSurface, &choiceArea, count);
    // The choices become one log entry; a click turns it into the choice taken.
    std::string logText = "選択肢@n";
    for (int32_t i = 0; i < count && i + 1 < ops.count; ++i) {
        const char* choice = ResolveString(Text(ops.items[i + 1].value));
        g_selectWindow.SetChoice(i, choice);
        logText += std::to_string(i + 1) + ". " + (choice != nullptr ? choice : "") + "@n";
    }
    g_messageWindow.PushLog(nullptr, "", logText.c_str(), nullptr);
    SetStringFlag(g_scenarioState.saveComment, ScenarioState::kCommentSize, kChoiceCaption);
    return info.opcode;
}

// Has an effect just during the search of JumpToCase. A normal run passes over the label into the
// commands behind it.
uint8_t Script::OnSelectCase(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode && ops.items[0].value == wantedCase) return kResultCaseFound;
    return info.opcode;
}

uint8_t Script::OnMessage(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    // This and the read mark are also done in scan mode, so message lines passed by JumpToCase
    // count as read and become the resume position.
    g_scenarioState.resumePos = commandStart_;
    // The serial is the last operand in all four message forms, whatever comes before it.
    MarkRead(ops.items[ops.count - 1].value);
    if (mode == kScanMode) return info.opcode;
    const uint8_t op = info.opcode;
    const bool hasVoice = op == kOpMessageVoiceSpeaker || op == kOpMessageVoice;
    const bool hasSpeaker = op == kOpMessageVoiceSpeaker || op == kOpMessageSpeaker;
    // Steps over the operands that are present, in the order voice, speaker, text. With both, the
    // text is item 2; in narration it is item 0.
    int next = 0;
    const char* voice = hasVoice ? Text(ops.items[next++].value) : nullptr;
    const char* speaker = hasSpeaker ? Text(ops.items[next++].value) : nullptr;
    const char* text = Text(ops.items[next].value);
    g_screenOverlay.DrawKutiAnimes();
    // Handed to PushLog below and then read by SetupLipSync, so the lip sync must stay behind the
    // PushLog call.
    char expandedSpeaker[MessageWindow::kMarkupCapacity] = {};
    g_messageWindow.PushLog(voice, speaker, text, hasSpeaker ? expandedSpeaker : nullptr);
    g_messageWindow.LayoutEntry(0);
    g_messageWindow.RestartReveal(nullptr);
    // A line without a voice silences the one before it. A voiced line reached in the skip state
    // neither starts its own voice nor stops the current one here.
    if (!hasVoice) {
        g_app.StopVoice();
    } else if (g_app.GetCurrentScreenState() != kGameStateSkip) {
        g_app.PlayVoice(voice, 0);
    }
    if (hasSpeaker) g_defineFile.SetupLipSync(expandedSpeaker);
    return info.opcode;
}

uint8_t Script::OnProgram(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    switch (ops.items[0].value) {
        case 0:
            g_app.FadeOutMusic(3);
            g_app.ResetCurrentScreen();
            g_input.Consume();
            g_app.SetScreen(kScreenTitle);
            break;
        case 1:
            // Moves the program counter to the first command before the nested run below begins
            // there.
            Restart();
            // A restart reached again before any wait ends the run at the first command
            // instead of nesting another run.
            if (restartDepth_ == 0) {
                // A first restart raises the depth to 1 and runs the script from here. If that run
                // meets Program 1 again, it rewinds, finds the depth at 1 and returns, so the call
                // stack does not grow with each restart.
                ++restartDepth_;
                RunUntilWait(0);
                --restartDepth_;
            }
            break;
        case 2: g_app.SetScreen(kScreenQuit); break;
        case 3: g_app.SetScreen(kScreenEnding); break;
        default: break;
    }
    // Returned for unknown numbers as well, so any Program command outside scan mode gives this
    // result instead of its opcode.
    return kResultProgram;
}
