// The scenario object: the compiler's tools and tables, the loaded compiled scenario, the alias
// table and the debug line map with the numbered source lines.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/BinaryBuffer.h"
#include "engine/ScriptTokenizer.h"
#include "engine/StreamScrambler.h"
#include "engine/String.h"
#include "engine/TextLayout.h"
#include "engine/TextLog.h"
#include "platform/Window.h"
#include "script/AliasTable.h"
#include "script/TextIndex.h"
#include "script/ScriptImage.h"
#include "script/ScriptOpcode.h"

class PixelSurface;
class Surface;

// How the last compile ended, for the caller and the tests; Compile itself returns 1 or 0.
enum class CompileOutcome {
    kCompiled,          // both files written, every label resolved
    kFailed,            // nothing written
    kUnresolvedLabel,   // both files written, a jump names no label
    kProgramEnded,      // a fault that ends the program at once, nothing written
};

class Script {
public:
    static constexpr int32_t kTokenBufferSize = 1000;
    static constexpr int32_t kLayerCount = 20;
    static constexpr int32_t kCgLoadSurfaceCount = 21;

    Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    virtual ~Script();

    // Compiles or loads the scenario by launch mode; 1 to go on, 0 to end without a message.
    int Load(const char* baseName, int mode);
    void FreeAll();

    // Reading the loaded image at the program counter (the code buffer's position).
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int LoadStringTables();

    // Compiler (source already loaded into `tokenizer`): 1 when both files were written and every
    // jump resolved, else 0; lastOutcome tells the four endings apart.
    int Compile();
    void EmitOp(uint8_t byte);
    int DefineLabel(const char* name);
    int AddJumpRef(const char* name);
    int AddText(const char* text, int picture, int reuse);
    int EmitNum8();
    int EmitNum16();
    int EmitNum32();
    void CheckNumberText(const char* token);
    void EmitFlagOrImmediate(const char* token);
    void EmitValue(const char* token, int destination);
    int IsFlagOperand(const char* token, int force);
    int EmitStringOperand(int stringFlagOnly);
    int CheckFlagNo(int64_t number);
    void OpenCompileLog();
    void AppendLineNo(String& message);
    void WriteLog(const char* message);
    void WriteLogWithLine(const char* message);
    void WarnAliasDuplicate(const char* name, const char* value);
    // The compile.log line of an alias the table did not take (full, or name or value refused).
    void ReportAliasRefused(int result, const char* name, const char* value, bool withLine);
    int CompileHeaderKeyword(const char* token);
    int CompileMessageLine(const char* token);
    // Reads the next operand token (label, text, alias word) into `buffer`; 0 after the
    // overflow line when it is 1000 bytes or more (the compile must end the program).
    int ReadOperandToken(char* buffer);
    // Ends the compile from inside a keyword: the driver stops with this outcome.
    int Fail(CompileOutcome outcome);
    // The allocation box; the compile ends the program.
    int NoMemory();
    // Writes raw operand bytes into the code buffer; nothing past its end.
    void PutCode(const void* bytes, int32_t length);
    void PutCodeU8(uint8_t value) { PutCode(&value, 1); }
    void PutCodeU16(uint16_t value);
    void PutCodeI32(int32_t value);

    // Control-flow lowering: generated labels, conditional blocks and choice blocks.
    static constexpr int32_t kSysLabelSize = 20;
    static constexpr int32_t kIfStackSize = 20;
    const char* NewSysLabel();
    int CompileIf();
    int CompileIfParen();
    int CompileElse();
    int CompileEndif();
    int CompileSelect(int header);
    int CompileCase();
    int CompileBreak();
    int CompileContinue();
    int CompileEndSelect();
    int CompileSelectPrint();
    char sysLabelBuffer[kSysLabelSize] = {};
    int32_t sysLabelCounter = 0;
    char ifStack[kIfStackSize][2][kSysLabelSize] = {};
    int32_t ifDepth = 0;
    int32_t caseCounter = 0;
    char continueLabel[kSysLabelSize] = {};
    char breakLabel[kSysLabelSize] = {};

    // compile.log is cleared once per run, before the define file is compiled; the scenario
    // compile then appends to it.
    void BeginCompileLog();
    // Scenario aliases travel in the image as alias commands just before the end command, the
    // header's reserved word pointing at them, so that a start from the compiled files alone
    // knows them too.
    int32_t EmitCarriedAliases();  // offset of the first alias command, 0 for none
    void LoadCarriedAliases();

    // Alias table.
    AliasTable::AddResult AddAlias(const char* name, const char* value) { return aliases.Add(name, value); }
    const char* ResolveAlias(const char* word) const { return aliases.Resolve(word); }
    void WriteAliasLog();

    // Names of the output files in the program folder.
    static const char* ImageFileName() { return "velmo_sce.dat"; }
    static const char* DebugFileName() { return "modebug.bin"; }

    ScriptTokenizer tokenizer;
    BinaryBuffer code;
    StreamScrambler scrambler;
    int32_t debugMode = 0;
    TextLog compileLog;
    int32_t logOpened = 0;

    int32_t labelCount = 0;
    char* labelNames[kMaxLabels] = {};
    int32_t labelOffsets[kMaxLabels] = {};
    int32_t jumpRefCount = 0;
    char* jumpRefNames[kMaxJumpRefs] = {};
    int32_t jumpRefPositions[kMaxJumpRefs] = {};
    int32_t textCount = 0;
    char* texts[kMaxTexts] = {};
    TextIndex textIndex;  // the compiler's lookup of equal texts

    int32_t wantedCase = 0;
    int32_t skipStop = 0;
    uint8_t lastOpcode = 0;
    uint8_t replayMode = 0;

    PixelSurface* backCanvas = nullptr;
    PixelSurface* shownCopy = nullptr;
    PixelSurface* backgroundSurface = nullptr;
    Surface* layerSurfaces[kLayerCount] = {};
    PixelSurface* cgLoadSurfaces[kCgLoadSurfaceCount] = {};

    AliasTable aliases;
    int32_t usedImageCount = 0;
    int32_t usedImages[kMaxTexts];
    int32_t compileLevel = 3;
    int32_t headerMode = 0;

    std::vector<DebugRecord> debugRecords;
    BinaryBuffer debugBuffer;
    TokenReader lineReader;
    int32_t sourceLineCount = 0;
    char* sourceLines[kMaxSourceLines] = {};

    CompileOutcome lastOutcome = CompileOutcome::kCompiled;
    bool compileLogBegun = false;
    int32_t firstScenarioAlias = 0;  // aliases from this index on came from the scenario compile
    bool compiledThisRun = false;    // the aliases are already in the table
    // What the last Load's compile gave: 1 compiled, 0 failed, -1 no compile ran.
    int compileResult = -1;

private:
    void FreeTables();
    void FreeLabels();
    void ReleaseSurfaces();
    int CreateSurfaces();
    void LoadDebugView(const char* sourcePath);
    int EndPass();
    void ReportUnusedPictures();
    int SaveOutputs();
    void WriteOverflowLine(const char* token);
    int PictureExists(const char* name) const;
    int32_t FlagNumberText(const char* text, int64_t* number) const;
    void WriteFlagNumber(const char* sourceToken, const char* numberText);

    int32_t serial_ = 0;
    int32_t debugRecordCount_ = 0;
    bool debugFullReported_ = false;
    bool codeOverflow_ = false;
    CompileOutcome failure_ = CompileOutcome::kCompiled;
    bool failed_ = false;

public:
    // ---- Interpreter (Interpreter*.cpp, FlagCommands.cpp) ----
    static constexpr int32_t kDebugRows = 26;
    static constexpr uint8_t kResultTrainer = 180;
    static constexpr uint8_t kResultCaseFound = 202;
    static constexpr uint8_t kResultProgram = 240;
    // Most operands any command has, a choice list counting one per choice.
    static constexpr int32_t kMaxDecoded = 260;

    // One decoded operand: for the forms with a kind byte, `kind` is that byte and `value` the
    // flag or string-flag number, or the number or text index that follows kinds 64 and 68.
    struct Operand {
        uint8_t kind;
        int32_t value;
    };
    struct Operands {
        int32_t count;
        Operand items[kMaxDecoded];
    };

    uint8_t RunCommand(int mode);
    int RunUntilWait(int mode);
    int JumpToCase(int32_t caseNumber);
    int Jump(int32_t offset);
    void MarkRead(int32_t serial);
    int Restart();
    void SetReplayMode(uint8_t on) { replayMode = on ? 1 : 0; }
    // A global, CG-seen or scene flag changed: the settings file is written once, when the
    // run stops at its wait, however many flags the run changed.
    void MarkSettingsChanged() { settingsChanged_ = 1; }
    void SaveChangedSettings();

    // Operand decoding at the program counter, for every command family.
    int32_t* ReadFlagRef(uint8_t kind);
    int32_t ReadValue();
    const char* ResolveString(const char* text);

    // The image's code stream ends where its label table begins (or where the image ends).
    int32_t CodeEnd() const;
    int32_t ProgramCounter() const { return static_cast<int32_t>(code.Tell()); }
    // The offset of the command run last.
    int32_t CommandStart() const { return commandStart_; }
    // The text of a text index; an index outside the table is the empty text.
    const char* Text(int32_t index) const;
    // Flag storage by kind byte and number; null when the number is outside its table. Kinds
    // 65 and 66 name CG-seen and scene flags only where `allowCgAndScene` says so.
    static int32_t* FlagSlot(uint8_t kind, int32_t number, bool allowCgAndScene);

    // Click areas of the event wait: x, y, width, height, hot-zone id and the value a click on
    // the area gives.
    struct EventArea {
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
        int32_t zoneId;
        int32_t value;
    };
    static constexpr int32_t kEventAreaCount = 20;
    EventArea eventAreas[kEventAreaCount] = {};
    int32_t eventCount = 0;
    // Disables every hot zone, then registers one per event area.
    void RebuildEventZones();
    // The area registered on hot zone `zoneId`, or null.
    const EventArea* FindEventArea(int32_t zoneId) const;

    // Texts shown by the running-scenario window's 26 line controls, top to bottom.
    // Copies, so that freeing the source lines leaves nothing dangling.
    String debugRows[kDebugRows];
    // The running-scenario window (launch modes 5 and 6; null otherwise) and its line controls.
    platform::WindowHandle scenarioWindow = nullptr;
    int32_t lineControlIds[kDebugRows] = {1211, 1212, 1213, 1214, 1215, 1216, 1217, 1218, 1219,
                                          1220, 1221, 1222, 1223, 1224, 1225, 1226, 1227, 1228,
                                          1229, 1230, 1231, 1232, 1233, 1234, 1235, 1236};

private:
    using Handler = uint8_t (Script::*)(const ScriptOpcodeInfo& info, const Operands& ops, int mode);
    struct HandlerRow {
        uint8_t opcode;
        Handler handler;
    };
    static const HandlerRow kHandlers[];
    static const HandlerRow kFlagHandlers[];

    uint8_t FetchU8();
    uint16_t FetchU16();
    int32_t FetchI32();
    // Reads the operands of `info` from the program counter; 0 when the command runs past the
    // end of the code.
    int DecodeOperands(const ScriptOpcodeInfo& info, Operands* ops);
    void UpdateDebugView(int32_t opcodeEnd);
    void GosubTo(int32_t target);
    void ReturnFromGosub(bool quiet);
    void ShowGosubLimit();
    void RecordScene(int32_t scene);

    uint8_t OnVideoStart(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnVideoEnd(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnGoto(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnGosub(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnReturn(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnNotify(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnSaveStatus(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnAutoSave(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnSleep(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnEventStart(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnSelect(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnSelectCase(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnMessage(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnProgram(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnAlias(const ScriptOpcodeInfo&, const Operands&, int);

    uint8_t OnFlagArithmetic(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnFlagToFlag(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnF2FRand(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnFlagCheck(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnF2FCheck(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnStringFlag(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnSaveQuery(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnFlagCg(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnFlagProbe(const ScriptOpcodeInfo&, const Operands&, int);
    void AfterFlagWrite(uint8_t kind, int32_t number, bool changed);

    int32_t restartDepth_ = 0;
    int32_t settingsChanged_ = 0;
    int32_t commandStart_ = 0;

public:
    // ---- Stage (Stage.cpp, StageCommands.cpp) ----
    static constexpr int32_t kStageNameSize = 260;
    struct LayerRecord {
        int32_t x;
        int32_t y;
        char name[kStageNameSize];
    };

    int SetBackground(const char* name);
    int ClearBackground();
    int SetLayer(int32_t layer, int32_t centreX, const char* name);
    int32_t SetLayerAuto(int32_t layer, const char* name);
    void DrawBackground();
    void DrawLayer(int32_t layer, int32_t x);
    // Background, then layers 0 to 19, onto the back canvas.
    void ComposeStage();
    // The end of Effect: tint, transition to the picture, keep it as the shown copy, refresh.
    void ShowStage(int32_t effect);
    int ColorFill(uint8_t r, uint8_t g, uint8_t b, int32_t milliseconds, int32_t effect);
    static void ApplyColorMode(PixelSurface* surface, int32_t type, uint8_t r, uint8_t g, uint8_t b);
    // The back canvas with the colour mode applied, for showing. The canvas itself stays
    // untinted, so showing it again never tints twice.
    PixelSurface* TintedCanvas();
    // The picture the game shows under its text box: the tinted canvas, or what a flash or a
    // colour fade left over it. What is put back under the box, the bar and the overlay is
    // taken from here.
    PixelSurface* ShownPicture();
    // The stage is on the screen again: the picture a screen effect left is gone.
    void StageShown();
    // 1 when the recorded stage was rebuilt whole, 0 when its background could not be loaded.
    int RestoreStage();
    // The surface a CgLoad slot draws from; null for a slot outside 0 to 20.
    PixelSurface* CgSurface(int32_t slot);
    void SetMessageWindowStyle(int32_t style);
    void Refresh(PixelSurface* surface);
    void RestoreCanvasFilter(int32_t flag);
    // Clears one layer's record and picture.
    void ClearLayer(int32_t layer);

    TextLayout textLayout;
    TextStyle textStyle = {};
    LayerRecord layers[kLayerCount] = {};
    char backgroundName[kStageNameSize] = {};
    PixelSurface* tintCanvas = nullptr;
    // What the last flash or colour fade left on the screen, without the text box; valid while
    // effectShown is 1.
    PixelSurface* effectPicture = nullptr;
    int32_t effectShown = 0;

private:
    static const HandlerRow kStageHandlers[];
    int SetupTextLayout();
    void RecordLayer(int32_t layer, const char* name);
    int32_t OperandValue(const Operand& operand) const;

    uint8_t OnCgFull(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnCgFullClear(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnCgMid(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnCgMidMove(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnCgMidClear(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnEffect(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnColorFill(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnColorMode(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnCgLoad(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnCgDrawInit(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnCgRect(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnCgDraw(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnCgDrawSlot(const ScriptOpcodeInfo&, const Operands&, int);

    // ---- Movies (MovieCommands.cpp) ----
    static const HandlerRow kMovieHandlers[];
    uint8_t OnPlayCutMovie(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnMovieRate(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnMoviePause(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnReleaseMovie(const ScriptOpcodeInfo&, const Operands&, int);

    // ---- Music and sound commands (SoundCommands.cpp) ----
    static const HandlerRow kSoundHandlers[];
    uint8_t OnMusicCommand(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnSoundEffectCommand(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnAmbientCommand(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnPitchCommand(const ScriptOpcodeInfo&, const Operands&, int);

public:
    // ---- Media, effect and text commands (MediaCommands.cpp) ----
    // The rectangle TextOutDefault and TextDrawDefault use: x, y, width, height.
    int32_t textArea[4] = {};

private:
    static const HandlerRow kMediaHandlers[];
    // Clears the script's text surface, renders `text` and copies (0, 0, w, h) of it to (x, y)
    // of the back surface without its key colour.
    void DrawScriptText(int32_t x, int32_t y, int32_t width, int32_t height, const char* text);
    uint8_t OnScreenEffect(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnEffectPattern(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnAnimeSwitch(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnFont(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnWindowStyle(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnEventArea(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnTextInit(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnTextOut(const ScriptOpcodeInfo&, const Operands&, int);
    uint8_t OnTextDraw(const ScriptOpcodeInfo&, const Operands&, int);

    // ---- Environment effect commands (EnvironmentCommands.cpp) ----
    static const HandlerRow kEnvironmentHandlers[];
    uint8_t OnEffectEnv(const ScriptOpcodeInfo&, const Operands&, int);
};
