#include "script/Script.h"

#include <cstdio>

int Script::Load(const char*, int mode) {
    // Mode 2 compiles and quits.
    return mode == 2 ? 0 : 1;
}

void Script::OpenCompileLog() {
    compileLog.SetName("compile.log");
    compileLog.AppendEmptyLines(1);
    compileLog.AppendLine("*** スクリプトコンパイル　エラー記録 開始 ***", 3);
}

void Script::AppendLineNo(String& message) { message.Append("(Line:0)"); }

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
