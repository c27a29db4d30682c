// The scenario compiler's driver, its operand writers and the end pass that writes the image
// and the debug line map.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "script/DefineFile.h"
#include "script/Script.h"
#include "script/ScriptKeywords.h"
#include "script/ScriptOpcode.h"
#include "script/SourceEncoding.h"

namespace {

const char kCaption[] = "スクリプトメッセージ";

void TableLimitBox(const char* text) { platform::MessageBox(g_app.mainWindow, text, kCaption, platform::MB_OK); }

void NoMemoryBox() {
    platform::MessageBox(nullptr, "メモリ確保に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
}

// The copy includes the closing 0 byte, and null comes back when memory is short. The caller owns
// it; AddText, DefineLabel and AddJumpRef put it straight into their tables.
char* CopyText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

// The decimal value of a text as the C library's atoi reads it: leading blanks, a sign, digits
// up to the first other byte; 0 without digits. Saturates instead of wrapping, so that a huge
// number stays huge for the range checks.
int64_t DecimalValue(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    // Either sign is stepped over, but only a minus sets the flag.
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Digits stop counting once the value reaches 2^40, so the multiplication can't overflow.
        // Fourteen nines end as 9999999999999 (thirteen nines), which is still far outside the
        // 32-bit range and every flag range.
        if (value < (int64_t{1} << 40)) value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

// A number operand's value, held to the 32-bit range as the C library's atoi holds it.
int32_t ImmediateValue(const char* text) {
    int64_t value = DecimalValue(text);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The brackets that end a speaker's name: 「 and （, as their two bytes.
const uint8_t kSpeakerBrackets[][2] = {{0x81, 0x75}, {0x81, 0x69}};

bool IsSpeakerBracket(const char* p) {
    for (const uint8_t* bracket : kSpeakerBrackets) {
        // The second byte is looked at only when the first matches, so a text that ends at p is
        // not read past its closing 0.
        if (static_cast<uint8_t>(p[0]) == bracket[0] && static_cast<uint8_t>(p[1]) == bracket[1]) return true;
    }
    return false;
}

// The message command by [voice][speaker].
const uint8_t kMessageOpcodes[2][2] = {
    {kOpMessageNarration, kOpMessageSpeaker},
    {kOpMessageVoice, kOpMessageVoiceSpeaker},
};

}  // namespace

// Overflow is sticky: after the first write that doesn't fit, all later ones are dropped whole, so
// no operand is half written. Callers get no result; Compile tests codeOverflow_ after each token
// and EndPass tests it before filling in the header. A write that ends exactly at the buffer's end
// still fits.
void Script::PutCode(const void* bytes, int32_t length) {
    if (codeOverflow_ || !code.GetData() || code.Tell() + length > code.GetLength()) {
        codeOverflow_ = true;
        return;
    }
    code.PutBytes(bytes, length);
}

// Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12.
void Script::PutCodeU16(uint16_t value) {
    uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    PutCode(bytes, 2);
}

// The shifts work on the unsigned value, so negative numbers keep their two's complement bytes;
// -1, the index for no text, goes out as four FF bytes.
void Script::PutCodeI32(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
    PutCode(bytes, 4);
}

// Writes a byte and notes which source line it came from. Operand kind bytes pass through here
// too, so one command can leave several records. The position is taken after the write, so a
// record points one past its byte: an opcode at offset 100 is recorded as 101.
void Script::EmitOp(uint8_t byte) {
    PutCodeU8(byte);
    if (codeOverflow_) return;
    if (debugRecordCount_ >= kDebugRecordCapacity) {
        // A full record table costs only line information: the code byte is already out and the
        // compile goes on. The flag keeps the message to one per compile.
        if (!debugFullReported_) {
            debugFullReported_ = true;
            WriteLog("デバッグ用の行情報が上限（375000件）を超えました。これ以降の行情報は記録されません。");
        }
        return;
    }
    DebugRecord record{static_cast<int32_t>(code.Tell()), tokenizer.GetLine() - 1};
    debugBuffer.PutBytes(&record, sizeof(record));
    ++debugRecordCount_;
}

int Script::NoMemory() {
    NoMemoryBox();
    return Fail(CompileOutcome::kProgramEnded);
}

// The first failure wins. When AddText fails with kProgramEnded, Compile's own Fail(kFailed) for
// the same command changes nothing. The constant 0 lets callers write "return Fail(...)".
int Script::Fail(CompileOutcome outcome) {
    if (!failed_) {
        failed_ = true;
        failure_ = outcome;
    }
    return 0;
}

void Script::OpenCompileLog() {
    compileLog.SetName("compile.log");
    compileLog.AppendEmptyLines(1);
    compileLog.AppendLine("*** スクリプトコンパイル　エラー記録 開始 ***", 3);
}

void Script::AppendLineNo(String& message) {
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "(Line:%d)", tokenizer.GetLine() + 1);
    message.Append(suffix);
}

// The heading is written with the first message, so a compile without messages adds none. EndPass
// relies on logOpened in the same way and writes the closing line only when there was a heading.
void Script::WriteLog(const char* message) {
    if (!logOpened) {
        OpenCompileLog();
        logOpened = 1;
    }
    compileLog.AppendLine(message, 1);
}

void Script::WriteLogWithLine(const char* message) {
    String line(message);
    AppendLineNo(line);
    WriteLog(line.CStr());
}

// The buffer must hold kTokenBufferSize bytes. It is zeroed first, so a last byte other than 0 can
// only mean that the token filled it completely; that ends the compile with kProgramEnded.
int Script::ReadOperandToken(char* buffer) {
    std::memset(buffer, 0, kTokenBufferSize);
    tokenizer.NextTokenMax(buffer, kTokenBufferSize);
    if (buffer[kTokenBufferSize - 1] == 0) return 1;
    WriteOverflowLine(buffer);
    return Fail(CompileOutcome::kProgramEnded);
}

void Script::WriteOverflowLine(const char* token) {
    // Most likely a quote left open: the rest of the source became one token.
    char head[31];
    // Thirty bytes can be copied without a length check because both callers pass a token that has
    // filled its whole buffer.
    std::memcpy(head, token, 30);
    head[30] = 0;
    String line("「 ");
    line.Append(head);
    line.Append(" 」を検索してください。　--- \"を囲み忘れている可能性があります。バッファオーバーフローのため強制終了します。 ---");
    WriteLog(line.CStr());
}

// This only reports. The callers write the value from ReadInt in any case, so a bad number neither
// stops the compile nor changes the operand's width. One leading minus is accepted, while a plus
// sign is reported.
void Script::CheckNumberText(const char* token) {
    const char* p = token[0] == '-' ? token + 1 : token;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') {
            String line("「");
            line.Append(token);
            line.Append("」を検索してください。　--- 数値を指定する所に、それ以外の文字が使用されている可能性があります。 ---");
            WriteLogWithLine(line.CStr());
            return;
        }
    }
}

int Script::EmitNum8() {
    char token[kTokenBufferSize];
    int32_t value = tokenizer.ReadInt(token, sizeof(token));
    CheckNumberText(token);
    // Only the low 8 bits are kept: 300 is written as 44 and -1 as 255.
    PutCodeU8(static_cast<uint8_t>(value));
    return 1;
}

int Script::EmitNum16() {
    char token[kTokenBufferSize];
    int32_t value = tokenizer.ReadInt(token, sizeof(token));
    CheckNumberText(token);
    PutCodeU16(static_cast<uint16_t>(value));
    return 1;
}

int Script::EmitNum32() {
    char token[kTokenBufferSize];
    int32_t value = tokenizer.ReadInt(token, sizeof(token));
    CheckNumberText(token);
    PutCodeI32(value);
    return 1;
}

// The number arrives in 64 bits so that the range check sees it before it is narrowed. Cut to 16
// bits first, 65537 would pass as flag 1.
int Script::CheckFlagNo(int64_t number) {
    if (number >= 0 && number < 800) return 1;
    char digits[32];
    std::snprintf(digits, sizeof(digits), "%lld", static_cast<long long>(number));
    String line("フラグ番号「");
    line.Append(digits);
    line.Append("」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---");
    WriteLogWithLine(line.CStr());
    return 0;
}

// Writes the UInt16 of a flag operand whose kind byte is out; a number that fails the check
// still takes its two bytes (as 0) so that the command keeps its width.
void Script::WriteFlagNumber(const char* sourceToken, const char* numberText) {
    int64_t number = DecimalValue(numberText);
    if (CheckFlagNo(number)) {
        PutCodeU16(static_cast<uint16_t>(number));
        return;
    }
    // CheckFlagNo has already logged the number; this second entry gives the operand as written in
    // the source, before alias resolution, so that it can be searched for. Neither entry stops the
    // compile.
    String line("「");
    line.Append(sourceToken);
    line.Append("」を検索してください。　--- フラグの指定に誤りがあります。 ---");
    WriteLogWithLine(line.CStr());
    PutCodeU16(0);
}

// The kind byte decides the width that follows: "g12" gives a kind byte and two bytes, "12" a kind
// byte and four bytes.
void Script::EmitFlagOrImmediate(const char* token) {
    const char* resolved = ResolveAlias(token);
    char first = resolved[0];
    if (first == 'g' || first == 'G' || first == 'f' || first == 'F') {
        EmitOp(first == 'g' || first == 'G' ? kKindGlobalFlag : kKindLocalFlag);
        WriteFlagNumber(token, resolved + 1);
        return;
    }
    EmitOp(kKindImmediate);
    PutCodeI32(ImmediateValue(resolved));
}

// A plain number that is not a destination goes out as four bare bytes with no kind byte, so
// whatever reads the command must already know that a number follows. Every other case writes a
// kind byte and a 16-bit flag number.
void Script::EmitValue(const char* token, int destination) {
    const char* resolved = ResolveAlias(token);
    char first = resolved[0];
    uint8_t kind;
    switch (first) {
        case 'g': kind = kKindGlobalFlag; break;
        case 'f': kind = kKindLocalFlag; break;
        case 'c': kind = kKindCgFlag; break;
        case 'v': kind = kKindSceneFlag; break;
        default:
            if (!destination) {
                PutCodeI32(ImmediateValue(resolved));
                return;
            }
            EmitOp(kKindLocalFlag);  // a plain number as a destination is a local flag
            WriteFlagNumber(token, resolved);
            return;
    }
    EmitOp(kind);
    // A second character of [ or l marks the bracket forms; otherwise the digits follow the letter
    // directly, as in g12. "global[12]" skips 7 characters and "flag[12]" skips 5, both leaving
    // "12]". The skip is held to the text's length, so a short "gl" gives an empty number, which
    // reads as 0.
    if (resolved[1] != '[' && resolved[1] != 'l') {
        WriteFlagNumber(token, resolved + 1);
        return;
    }
    // g[12], global[12], flag[12]: the number ends at "]" (or at the token's end).
    const char* start = resolved[1] == '[' ? resolved + 2
                                           : resolved + std::min<size_t>(std::strlen(resolved), first == 'g' ? 7 : 5);
    char number[20];
    size_t length = 0;
    while (start[length] && start[length] != ']' && length < sizeof(number) - 1) ++length;
    std::memcpy(number, start, length);
    number[length] = 0;
    WriteFlagNumber(token, number);
}

// A force of 1 answers yes without looking at the token. Otherwise only lower-case g and f count,
// after alias resolution.
int Script::IsFlagOperand(const char* token, int force) {
    if (force == 1) return 1;
    const char* resolved = ResolveAlias(token);
    return resolved[0] == 'g' || resolved[0] == 'f' ? 1 : 0;
}

// Two layouts are possible. With stringFlagOnly the operand is just the 16-bit flag number;
// without it a kind byte comes first, followed by either the flag number or a 32-bit text index.
int Script::EmitStringOperand(int stringFlagOnly) {
    char token[kTokenBufferSize];
    if (!ReadOperandToken(token)) return 0;
    const char* resolved = ResolveAlias(token);
    if (resolved[0] == 's' || resolved[0] == 'S') {
        int64_t number = DecimalValue(resolved + 1);
        int ok = CheckFlagNo(number);
        // The operand keeps its width either way, so that a caller going on stays aligned.
        if (!stringFlagOnly) EmitOp(kKindStringFlag);
        PutCodeU16(ok ? static_cast<uint16_t>(number) : 0);
        return ok;
    }
    if (stringFlagOnly) {
        String line("「");
        line.Append(token);
        line.Append("」を検索してください。　--- 文字列フラグ以外が使用されている可能性があります。 ---");
        WriteLogWithLine(line.CStr());
        return 0;
    }
    EmitOp(kKindText);
    return AddText(resolved, 0, 1);
}

int Script::PictureExists(const char* name) const { return g_app.ImageExists(name); }

// Stores a text and writes its table index into the code as the operand; a null text means the
// next source token is read. The slot at textCount is free on entry because the compile fails as
// soon as the count reaches kMaxTexts.
int Script::AddText(const char* text, int picture, int reuse) {
    char token[kTokenBufferSize];
    if (!text) {
        if (!ReadOperandToken(token)) return 0;
        text = token;
    }
    // An empty string would end the text table when the image is read back, so an empty
    // operand is stored as no text: index -1.
    if (!*text) {
        PutCodeI32(-1);
        return 1;
    }
    // Texts added without reuse also enter the table, so the index is synced before it is
    // searched.
    textIndex.Sync(texts, textCount);
    // A text found here returns before the picture branch, so it is neither checked for existence
    // nor added to usedImages by this call.
    if (reuse) {
        int32_t found = textIndex.Find(text);
        if (found >= 0) {
            PutCodeI32(found);
            return 1;
        }
    }
    char* copy = CopyText(text);
    if (!copy) {
        return NoMemory();
    }
    texts[textCount] = copy;
    PutCodeI32(textCount);
    if (picture) {
        // A missing picture is only a warning, and is looked for only from level 2 up. The index
        // is noted in usedImages at every level, for ReportUnusedPictures.
        if (compileLevel >= 2 && !PictureExists(text)) {
            String line("画像ファイル「");
            line.Append(text);
            line.Append("」は存在しません。");
            WriteLogWithLine(line.CStr());
        }
        if (usedImageCount < kMaxTexts) usedImages[usedImageCount++] = textCount;
    }
    ++textCount;
    if (textCount >= kMaxTexts) {
        TableLimitBox("登録できるテキスト数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると思われるので、連絡ください。");
        return Fail(CompileOutcome::kProgramEnded);
    }
    return 1;
}

// A label stands for the current code position, where the next command will begin. A repeated name
// is stored without complaint; jumps then go to the first one.
int Script::DefineLabel(const char* name) {
    char token[kTokenBufferSize];
    if (!name) {
        if (!ReadOperandToken(token)) return 0;
        name = token;
    }
    // An empty name would end the label table when the image is read back.
    if (!*name) return 1;
    char* copy = CopyText(name);
    if (!copy) {
        return NoMemory();
    }
    labelNames[labelCount] = copy;
    labelOffsets[labelCount] = code.Tell();
    ++labelCount;
    if (labelCount >= kMaxLabels) {
        TableLimitBox("登録できるラベル数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると思われるので、連絡ください。");
        return Fail(CompileOutcome::kFailed);
    }
    return 1;
}

int Script::AddJumpRef(const char* name) {
    char token[kTokenBufferSize];
    if (!name) {
        if (!ReadOperandToken(token)) return 0;
        name = token;  // label names are taken as written
    }
    char* copy = CopyText(name);
    if (!copy) {
        return NoMemory();
    }
    jumpRefNames[jumpRefCount] = copy;
    // The position must be taken before the placeholder is written. With the hole at 100 and the
    // label at 52, EndPass seeks to 100 and writes 52 there.
    jumpRefPositions[jumpRefCount] = code.Tell();
    PutCodeI32(0);  // the hole; the end pass fills it, an unresolved one stays 0
    ++jumpRefCount;
    if (jumpRefCount >= kMaxJumpRefs) {
        TableLimitBox("登録できるジャンプラベル数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると思われるので、連絡ください。");
        return Fail(CompileOutcome::kFailed);
    }
    return 1;
}

// The last entry is left out of the comparison, so the new alias must already have been added; it
// would otherwise match itself. Both checks only warn.
void Script::WarnAliasDuplicate(const char* name, const char* value) {
    for (int32_t i = 0; i + 1 < aliases.Count(); ++i) {
        const AliasEntry& entry = aliases.Entry(i);
        if (CompareTextNoCase(entry.value, value) == 0) {
            String line("WARNING : 別名で同一のフラグ「");
            line.Append(value);
            line.Append("」が、Alias命令で登録されています。通常に動作しますが、特殊な場合を除き、混乱を招くおそれがありますので、やらないほうが無難です。");
            WriteLogWithLine(line.CStr());
        }
        if (CompareTextNoCase(entry.name, name) == 0) {
            String line("WARNING : 同一のAlias名「");
            line.Append(name);
            line.Append("」が登録されています。通常に動作しますが、先に登録した方が優先されます。同一名の２回目以降は検索されることがないので、やる意味がありません。");
            WriteLogWithLine(line.CStr());
        }
    }
}

// Three results: 1 for compiled, -1 for failed, and 0 when the keyword is unknown or passes the
// token on, in which case Compile tries the main table.
int Script::CompileHeaderKeyword(const char* token) {
    size_t count = 0;
    const ScriptKeyword* table = HeaderKeywords(&count);
    const ScriptKeyword* keyword = FindKeyword(table, count, token);
    if (!keyword) return 0;
    int result = keyword->compile(*this, *keyword);
    if (result == kKeywordPassOn) return 0;
    return result ? 1 : -1;
}

// Splits a line into voice, speaker and text, then picks the opcode by which of them are present.
// "w0000001Ann「Hi" gives voice "w0000001", speaker "Ann" and text "「Hi"; the bracket stays in the
// text.
int Script::CompileMessageLine(const char* token) {
    const char* rest = token;
    char voice[9] = {};
    bool hasVoice = false;
    // A voice name is the first 8 bytes of a token that starts with w; a shorter token is text.
    if ((token[0] == 'w' || token[0] == 'W') && std::strlen(token) >= 8) {
        std::memcpy(voice, token, 8);
        hasVoice = true;
        rest = token + 8;
    }
    std::string speaker;
    const char* text = rest;
    // A leading @! is dropped and turns the speaker search off, so a narration line may contain a
    // bracket.
    if (rest[0] == '@' && rest[1] == '!') {
        text = rest + 2;
    } else {
        for (const char* p = rest; p[0] && p[1]; ++p) {
            if (IsSpeakerBracket(p)) {
                // A name longer than the speaker field is no speaker: the line stays narration.
                if (p > rest && p - rest <= 199) {
                    speaker.assign(rest, static_cast<size_t>(p - rest));
                    text = p;
                }
                break;
            }
        }
    }
    uint8_t opcode = kMessageOpcodes[hasVoice ? 1 : 0][speaker.empty() ? 0 : 1];
    EmitOp(opcode);
    // The operand order is fixed: voice, speaker, text, serial. The opcode alone tells which of
    // the first two are there, so these tests must agree with the table choice above.
    if (hasVoice && !AddText(voice, 0, 1)) return 0;
    if (!speaker.empty() && !AddText(speaker.c_str(), 0, 1)) return 0;
    if (!AddText(text, 0, 1)) return 0;
    PutCodeI32(serial_++);
    return 1;
}

int Script::Compile() {
    lastOutcome = CompileOutcome::kFailed;
    failed_ = false;
    failure_ = CompileOutcome::kCompiled;
    codeOverflow_ = false;
    debugFullReported_ = false;
    debugRecordCount_ = 0;
    // Zero-filled, so that the reserved header word and any unresolved hole are 0 in the file.
    // A buffer kept from an earlier compile is cleared; a new one comes zero-filled.
    const bool codeKept = code.GetData() != nullptr && code.GetLength() == static_cast<uint32_t>(kCodeBufferSize);
    code.Allocate(kCodeBufferSize);
    debugBuffer.Allocate(kDebugBufferSize);
    if (!code.GetData() || !debugBuffer.GetData()) {
        NoMemoryBox();
        lastOutcome = CompileOutcome::kProgramEnded;
        return 0;
    }
    if (codeKept) code.FillByte(0);
    code.Seek(kImageHeaderSize);
    debugBuffer.Seek(0);

    const int32_t textLength = tokenizer.TextLength();
    if (!compileLogBegun) BeginCompileLog();
    compileLogBegun = false;
    serial_ = 0;
    firstScenarioAlias = aliases.Count();

    // A source saved in another encoding would compile to garbled texts without speakers.
    const SourceEncodingCheck encoding =
        CheckSourceEncoding(tokenizer.TextData(), static_cast<size_t>(std::max(textLength, 0)));
    if (encoding.fault != SourceEncodingFault::kNone) {
        WriteLog(SourceEncodingMessage(encoding, "スクリプト").c_str());
        return 0;
    }
    // A 0 byte would stop the tokenizer there and compile half a scenario without a word.
    if (const char* text = tokenizer.TextData()) {
        if (const void* zero = std::memchr(text, 0, static_cast<size_t>(textLength))) {
            int32_t line = 1 + static_cast<int32_t>(std::count(text, static_cast<const char*>(zero), '\n'));
            char suffix[32];
            std::snprintf(suffix, sizeof(suffix), "(Line:%d)", line);
            String message("スクリプト内に0のバイトがあります。ファイルが壊れている可能性があるため、コンパイル処理はここで終了します。");
            message.Append(suffix);
            WriteLog(message.CStr());
            return 0;
        }
    }

    size_t mainCount = 0;
    const ScriptKeyword* mainTable = MainKeywords(&mainCount);
    char token[kTokenBufferSize];
    while (tokenizer.Position() < textLength) {
        std::memset(token, 0, sizeof(token));
        if (tokenizer.NextTokenMax(token, kTokenBufferSize) != kStatusOk) break;
        if (token[kTokenBufferSize - 1] != 0) {
            WriteOverflowLine(token);
            lastOutcome = CompileOutcome::kProgramEnded;
            return 0;
        }
        int handled = 0;
        if (headerMode == 1) {
            handled = CompileHeaderKeyword(token);
            if (handled < 0) {
                Fail(CompileOutcome::kFailed);
                break;
            }
        }
        if (!handled) {
            if (CompareTextNoCase(token, "QuorinScript") == 0) {
                headerMode = 1;
            } else if (const ScriptKeyword* keyword = FindKeyword(mainTable, mainCount, token)) {
                if (!keyword->compile(*this, *keyword)) Fail(CompileOutcome::kFailed);
            } else if (!CompileMessageLine(token)) {
                Fail(CompileOutcome::kFailed);
            }
        }
        if (failed_) break;
        if (codeOverflow_) {
            WriteLogWithLine("コンパイル結果がバッファの大きさ（3000000バイト）を超えました。コンパイル処理はここで終了します。");
            Fail(CompileOutcome::kFailed);
            break;
        }
    }
    if (failed_) {
        lastOutcome = failure_;
        return 0;
    }
    return EndPass();
}

// Completes the image in this order: header, code, carried aliases, end opcode, label table, text
// table. The header and the jump holes are filled in last, when the offsets are known.
int Script::EndPass() {
    // This must come before the text table is written, because the alias names and values may add
    // texts. It must also precede the end opcode, so that the aliases lie inside the range
    // LoadCarriedAliases accepts.
    const int32_t carriedAliases = EmitCarriedAliases();
    if (failed_) {  // the text table filled up
        lastOutcome = failure_;
        return 0;
    }
    EmitOp(kOpEndOfCode);
    // Label table, its offset into header bytes 0 to 3.
    int32_t labelTable = code.Tell();
    // Each entry is a name with its closing 0 and a 32-bit offset: "top" at 52 takes eight bytes,
    // 74 6F 70 00 34 00 00 00. A lone 0 where a name would start ends the table.
    for (int32_t i = 0; i < labelCount; ++i) {
        PutCode(labelNames[i], static_cast<int32_t>(std::strlen(labelNames[i]) + 1));
        PutCodeI32(labelOffsets[i]);
    }
    PutCodeU8(0);
    int32_t textTable = code.Tell();
    // Operands refer to texts by position, so they must be written in table order with none left
    // out.
    for (int32_t i = 0; i < textCount; ++i) PutCode(texts[i], static_cast<int32_t>(std::strlen(texts[i]) + 1));
    PutCodeU8(0);
    // Tested before going back to the header: PutCode drops everything after an overflow, so the
    // header words and jump holes would silently stay unfilled.
    if (codeOverflow_) {
        WriteLogWithLine("コンパイル結果がバッファの大きさ（3000000バイト）を超えました。コンパイル処理はここで終了します。");
        lastOutcome = CompileOutcome::kFailed;
        return 0;
    }
    const int32_t imageLength = code.Tell();
    code.Seek(0);
    // LoadCarriedAliases reads the first word as the end of the code and the third as the start of
    // the aliases. Without aliases the third word is 0, which it rejects as lying inside the
    // header.
    PutCodeI32(labelTable);
    PutCodeI32(textTable);
    PutCodeI32(carriedAliases);

    bool unresolved = false;
    // The first label of each name, as a search in table order would find it.
    std::unordered_map<std::string_view, int32_t> firstLabel;
    firstLabel.reserve(static_cast<size_t>(labelCount));
    // emplace leaves an existing key alone, so the lowest index wins for a repeated name. The keys
    // are views into labelNames, so the map must not be used once FreeLabels has run.
    for (int32_t j = 0; j < labelCount; ++j) firstLabel.emplace(labelNames[j], j);
    for (int32_t i = 0; i < jumpRefCount; ++i) {
        auto label = firstLabel.find(jumpRefNames[i]);
        int32_t found = label != firstLabel.end() ? label->second : -1;
        if (found < 0) {
            // The loop goes on after a miss so that all missing labels are logged in one run. The
            // image is still saved, but the outcome becomes kUnresolvedLabel and the result 0.
            String line("飛び先ラベル「");
            line.Append(jumpRefNames[i]);
            line.Append("」が発見できませんでした。");
            WriteLog(line.CStr());
            unresolved = true;
            continue;
        }
        code.Seek(static_cast<uint32_t>(jumpRefPositions[i]));
        PutCodeI32(labelOffsets[found]);
    }
    // SaveOutputs takes the image length from the current position. Left where the last hole was
    // filled, it would cut the image off there.
    code.Seek(static_cast<uint32_t>(imageLength));
    FreeLabels();

    if (!SaveOutputs()) {
        lastOutcome = CompileOutcome::kFailed;
        return 0;
    }
    // The outputs are already saved, so nothing found here affects them. It runs before the
    // closing line so that its messages fall inside the log section.
    if (compileLevel >= 3) ReportUnusedPictures();
    if (logOpened) {
        compileLog.AppendEmptyLines(2);
        compileLog.AppendLine("*** スクリプトコンパイル　エラー記録 終了 ***", 1);
    }
    compiledThisRun = true;
    lastOutcome = unresolved ? CompileOutcome::kUnresolvedLabel : CompileOutcome::kCompiled;
    return unresolved ? 0 : 1;
}

// Writes the scrambled image, then the line records. If the second save fails, the new image is
// already on disk although the result is 0.
int Script::SaveOutputs() {
    const int32_t imageLength = code.Tell();
    BinaryBuffer image;
    // The code buffer has its full fixed size, so the used part is copied into a buffer of exact
    // length. That also frees code to receive the scrambled output; afterwards it no longer holds
    // the plain image.
    image.Allocate(imageLength);
    if (!image.GetData()) return 0;
    std::memcpy(image.GetData(), code.GetData(), static_cast<size_t>(imageLength));
    image.Seek(static_cast<uint32_t>(imageLength));
    code.Free();
    if (scrambler.ScrambleStream(&image, &code) != kStatusOk) return 0;
    String path(g_app.programFolder.CStr());
    path.Append(ImageFileName());
    if (code.SaveFile(path.CStr(), 0) != kStatusOk) return 0;

    String debugPath(g_app.programFolder.CStr());
    debugPath.Append(DebugFileName());
    if (debugBuffer.SaveFile(debugPath.CStr(), 0) != kStatusOk) return 0;
    return 1;
}

// Compares the files in the cg folder with the texts noted in usedImages. A folder that can't be
// opened brings up a box and ends the report, but leaves the compile's outcome as it is.
void Script::ReportUnusedPictures() {
    String folder(g_app.programFolder.CStr());
    folder.Append("cg");
    std::error_code error;
    std::filesystem::directory_iterator it(platform::NativePath(folder.CStr()), error);
    if (error) {
        platform::MessageBox(nullptr, "CGフォルダが存在しない", g_app.identity.CStr(), platform::MB_OK);
        return;
    }
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : it) {
        if (entry.is_directory(error)) continue;
        // Names are converted to code page 932 before they are compared with the texts and written
        // to the log.
        names.push_back(platform::Utf8ToCp932(entry.path().filename().string().c_str()));
    }
    std::sort(names.begin(), names.end());  // a stable order for the log
    for (std::string& name : names) {
        // The extension is taken to be the last four bytes: "bg01.png" becomes "bg01". Shorter
        // names stay whole.
        if (name.size() >= 4) name.resize(name.size() - 4);
        bool used = false;
        for (int32_t i = 0; i < usedImageCount && !used; ++i) {
            int32_t index = usedImages[i];
            used = index >= 0 && index < textCount && CompareTextNoCase(texts[index], name.c_str()) == 0;
        }
        // Pictures that the define file counts as system parts are not reported, even when no
        // script text names them.
        if (used || g_defineFile.IsSystemPartsFile(name.c_str())) continue;
        String line("画像ファイル「");
        line.Append(name.c_str());
        line.Append("」は、スクリプト内で使用されていません。");
        WriteLog(line.CStr());
    }
}
