// The scenario object: compiler tools, the loaded compiled scenario and the interpreter.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/BinaryBuffer.h"
#include "engine/String.h"
#include "engine/TextLog.h"
#include "script/AliasTable.h"
#include "script/ScriptImage.h"
#include "script/ScriptOpcode.h"

class Script {
public:
    virtual ~Script() = default;
    // Compiles or loads the scenario by launch mode; 1 to go on, 0 to end without a message.
    // Until the compiler lands: compile-only mode 2 ends the program, every other mode plays.
    int Load(const char* baseName, int mode);
    void FreeAll() {}

    // The loaded scenario and the compile log, as the loader fills them.
    int CheckFlagNo(int64_t number);
    void OpenCompileLog();
    void AppendLineNo(String& message);
    void WriteLog(const char* message);
    void WriteLogWithLine(const char* message);
    const char* ResolveAlias(const char* word) const { return aliases.Resolve(word); }

    BinaryBuffer code;
    int32_t debugMode = 0;
    TextLog compileLog;
    int32_t logOpened = 0;
    int32_t labelCount = 0;
    int32_t labelOffsets[kMaxLabels] = {};
    int32_t textCount = 0;
    char* texts[kMaxTexts] = {};
    int32_t wantedCase = 0;
    int32_t skipStop = 0;
    uint8_t lastOpcode = 0;
    uint8_t replayMode = 0;
    AliasTable aliases;
    std::vector<DebugRecord> debugRecords;
    int32_t sourceLineCount = 0;
    char* sourceLines[kMaxSourceLines] = {};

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

    // Operand decoding at the program counter, for every command family.
    int32_t* ReadFlagRef(uint8_t kind);
    int32_t ReadValue();
    const char* ResolveString(const char* text);

    // The image's code stream ends where its label table begins (or where the image ends).
    int32_t CodeEnd() const;
    int32_t ProgramCounter() const { return static_cast<int32_t>(code.Tell()); }
    // The text of a text index; an index outside the table is the empty text.
    const char* Text(int32_t index) const;
    // Flag storage by kind byte and number; null when the number is outside its table. Kinds
    // 65 and 66 name CG-seen and scene flags only where `allowCgAndScene` says so.
    static int32_t* FlagSlot(uint8_t kind, int32_t number, bool allowCgAndScene);

    // Texts shown by the running-scenario window's 26 line controls, top to bottom.
    const char* debugRows[kDebugRows] = {};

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
    void AfterFlagWrite(uint8_t kind, int32_t number);

    int32_t restartDepth_ = 0;
    int32_t commandStart_ = 0;
};
