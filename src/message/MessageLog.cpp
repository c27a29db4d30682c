// The message log: pushing a line with its variable references expanded, the save comment
// written from it, and replaying a logged voice.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "engine/String.h"
#include "message/MessageText.h"
#include "message/MessageWindow.h"
#include "platform/MessageBox.h"
#include "script/Script.h"

namespace {

constexpr size_t kExpandedCapacity = 999;
constexpr size_t kCommentTextLimit = 400;
constexpr size_t kCommentBoxLimit = 1019;
constexpr const char* kCommentCaption = "セーブコメント";
constexpr const char* kCommentTooLong =
    "長すぎます。不正終了を発生させる危険があるので、セーブコメントを保存せずに無視します：";

// A null text stays null, so an absent part can be told from an empty one. A failed allocation
// ends the program, so callers need not test the result; they own it and free it with delete[].
char* CopyOwned(const char* text) {
    if (text == nullptr) return nullptr;
    size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy == nullptr) {
        platform::MessageBox(nullptr, "メモリ確保に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
        std::exit(0);
    }
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Three characters read as a decimal number: blanks and a sign first, digits up to the first
// other character.
int32_t ThreeDigitNumber(const char* text) {
    char field[4] = {};
    for (int i = 0; i < 3 && text[i] != '\0'; ++i) field[i] = text[i];
    return static_cast<int32_t>(std::strtol(field, nullptr, 10));
}

// The length of `text` cut to at most `limit` bytes at a whole character.
size_t WholeCharacters(const char* text, size_t limit) {
    size_t at = 0;
    while (text[at] != '\0') {
        // A lead byte directly before the terminator counts as one byte, so the scan cannot step
        // over the end. With limit 3, two double-byte characters give 2.
        size_t step = IsMessageLeadByte(static_cast<unsigned char>(text[at])) && text[at + 1] != '\0' ? 2 : 1;
        if (at + step > limit) break;
        at += step;
    }
    return at;
}

}  // namespace

// Replaces @s, @f and @g with three digits by a flag's value, and @{name} by what the alias stands
// for. The scan runs over a private copy, because an alias is rewritten there in place and read
// again. Flag values go straight to the result and are not scanned for further references. A null
// text gives an empty one.
void MessageWindow::ExpandText(String* out, const char* text) {
    std::string work = text != nullptr ? text : "";
    std::string result;
    for (size_t i = 0; i < work.size();) {
        auto c = static_cast<unsigned char>(work[i]);
        if (c != '@' || i + 1 >= work.size()) {
            // Two-byte characters are copied whole, since a trail byte can have the value of '@'
            // and would otherwise start a reference.
            size_t step = IsMessageLeadByte(c) && i + 1 < work.size() ? 2 : 1;
            result.append(work, i, step);
            i += step;
            continue;
        }
        char code = work[i + 1];
        if (code == 's' || code == 'f' || code == 'g') {
            int32_t n = ThreeDigitNumber(work.c_str() + i + 2);
            // A reference takes five bytes, the '@', the letter and three characters, even when
            // the number ends earlier: "@f7 x" reads flag 7 and drops the blank and the x.
            i = std::min(work.size(), i + 5);
            // A number beyond its table names nothing and expands to nothing.
            if (code == 's') {
                if (n >= 0 && n < ScenarioState::kStringFlagCount) result += g_scenarioState.stringFlags[n];
            } else if (code == 'f') {
                if (n >= 0 && n < ScenarioState::kLocalFlagCount) result += std::to_string(g_scenarioState.localFlags[n]);
            } else if (n >= 0 && n < kGlobalFlagCount) {
                result += std::to_string(g_systemSettings.data.globalFlags[n]);
            }
            continue;
        }
        if (code == '{') {
            // Without a closing brace the rest of the text is taken as the name, of which at most
            // 99 bytes are used.
            size_t close = work.find('}', i + 2);
            size_t end = close == std::string::npos ? work.size() : close;
            std::string name = work.substr(i + 2, std::min<size_t>(end - (i + 2), 99));
            const char* value = g_script.ResolveAlias(name.c_str());
            // A name with no alias stands for itself, so "@{f12}" can still name local flag 12.
            std::string resolved = value != nullptr ? value : name;
            size_t after = close == std::string::npos ? work.size() : close + 1;
            char letter = resolved.empty() ? 0 : resolved[0];
            // strchr also finds the terminator of its string, so an empty alias has to be ruled
            // out separately.
            if (std::strchr("fsgFSG", letter) != nullptr && letter != 0) {
                char reference[16];
                // The number is padded to the form the loop reads: an alias "f12" becomes "@f012".
                std::snprintf(reference, sizeof reference, "@%c%03d", letter,
                              static_cast<int>(std::strtol(resolved.c_str() + 1, nullptr, 10)));
                work = work.substr(0, i) + reference + work.substr(after);
                continue;  // expansion goes on at the '@'
            }
            platform::MessageBox(nullptr,
                                 ("「" + name + "」を検索してください。\r\nAlias変換エラーが発生しています。\r\n\r\n"
                                  "スクリプタ、プログラマへの連絡が必要です。").c_str(),
                                 g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
            g_script.WriteAliasLog();
            // The failed reference is removed and i stays, so it now points at the text that
            // followed.
            work.erase(i, after - i);
            continue;
        }
        result += '@';
        ++i;
    }
    result.resize(WholeCharacters(result.c_str(), kExpandedCapacity));
    out->Assign(result.c_str());
}

// Entry 0 is the newest. The oldest entry's strings are freed, the rest move up by pointer, and
// the new line goes into entry 0. The save comment is then rebuilt from the expanded name and
// text.
void MessageWindow::PushLog(const char* voice, const char* name, const char* text, char* nameOut) {
    delete[] logVoice[kLogSize - 1];
    delete[] logName[kLogSize - 1];
    delete[] logText[kLogSize - 1];
    // Running downwards reads each pointer before it is overwritten.
    for (int32_t i = kLogSize - 1; i > 0; --i) {
        logVoice[i] = logVoice[i - 1];
        logName[i] = logName[i - 1];
        logText[i] = logText[i - 1];
    }
    // The old pointers of entry 0 now belong to entry 1, so they are overwritten here without
    // being freed.
    logVoice[0] = CopyOwned(voice);
    logName[0] = nullptr;
    logText[0] = nullptr;
    String expanded;
    if (name != nullptr) {
        ExpandText(&expanded, name);
        logName[0] = CopyOwned(expanded.CStr());
        if (nameOut != nullptr) {
            // nameOut needs room for 1000 bytes: ExpandText yields up to 999 and the terminator
            // follows.
            std::strcpy(nameOut, expanded.CStr());
            // A thought in parentheses moves no lips.
            if (text != nullptr && std::strncmp(text, "（", 2) == 0) nameOut[0] = '\0';
        }
    }
    if (text != nullptr) {
        ExpandText(&expanded, text);
        logText[0] = CopyOwned(expanded.CStr());
    }

    std::string comment;
    const char* logged = logText[0] != nullptr ? logText[0] : "";
    if (logName[0] != nullptr) {
        comment = logName[0];
        // After a name, a text of 400 bytes or more is left out of the comment and shown in a
        // warning; the comment then holds the name alone.
        if (std::strlen(logged) < kCommentTextLimit) {
            comment += logged;
        } else {
            std::string box = std::string(kCommentTooLong) + logged;
            box.resize(WholeCharacters(box.c_str(), kCommentBoxLimit));
            platform::MessageBox(g_app.mainWindow, box.c_str(), kCommentCaption, platform::MB_OK);
        }
    } else {
        comment = logged;
    }
    // One byte is kept back for the terminator.
    size_t keep = WholeCharacters(comment.c_str(), ScenarioState::kCommentSize - 1);
    std::memcpy(g_scenarioState.saveComment, comment.data(), keep);
    g_scenarioState.saveComment[keep] = '\0';
}

void MessageWindow::ReplayLogVoice(int32_t index) {
    if (index < 0 || index >= kLogSize || logVoice[index] == nullptr || logVoice[index][0] == '\0') return;
    g_app.PlayVoice(logVoice[index], 0);
}

// Stores the parts as given, without the expansion that PushLog does.
void MessageWindow::SetLatestLog(const char* voice, const char* name, const char* text) {
    // An absent part keeps what the entry holds.
    const char* parts[3] = {voice, name, text};
    char** entry[3] = {&logVoice[0], &logName[0], &logText[0]};
    for (int i = 0; i < 3; ++i) {
        if (parts[i] == nullptr) continue;
        // Copied before the old string is freed, so a part may point at the entry's own string.
        char* copy = CopyOwned(parts[i]);
        delete[] *entry[i];
        *entry[i] = copy;
    }
}
