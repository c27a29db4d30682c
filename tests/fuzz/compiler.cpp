// Random source text through the scenario compiler: it must end, never step outside its
// buffers, and leave either no output or a well-formed image and line map.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Application.h"
#include "engine/BinaryBuffer.h"
#include "engine/StreamScrambler.h"
#include "app/Globals.h"
#include "platform/MessageBox.h"
#include "script/Script.h"
#include "script/ScriptImage.h"
#include "script/ScriptOpcode.h"

namespace {

std::string g_scratch;

// The compile writes its files and compile.log into a scratch folder of its own. The current
// folder changes only around each compile: libFuzzer reads its inputs by relative path.
bool SetUpFolder() {
    char pattern[] = "/tmp/velmo-fuzz-compiler-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) std::abort();
    g_scratch = folder;
    g_app.programFolder.Assign((g_scratch + "/").c_str());
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return static_cast<int>(platform::IDOK); });
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = SetUpFolder();
    (void)ready;
    if (size == 0 || size > 1 << 16) return 0;
    std::unique_ptr<Script> script(new Script());
    script->compileLevel = 1;  // no picture checks: they only read the folder
    script->tokenizer.SetText(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    char home[4096];
    if (!getcwd(home, sizeof(home)) || chdir(g_scratch.c_str()) != 0) std::abort();
    int result = script->Compile();
    if (chdir(home) != 0) std::abort();
    if (result == 1 && script->lastOutcome != CompileOutcome::kCompiled) __builtin_trap();
    if (script->lastOutcome != CompileOutcome::kCompiled && script->lastOutcome != CompileOutcome::kUnresolvedLabel) return 0;

    // What was written must read back as a whole command stream ending in EndOfCode.
    BinaryBuffer framed, image;
    std::string path = g_scratch + "/velmo_sce.dat";
    if (framed.LoadFile(path.c_str(), 0) != kStatusOk) __builtin_trap();
    StreamScrambler scrambler;
    if (scrambler.UnscrambleStream(&framed, &image) != kStatusOk) __builtin_trap();
    ScriptImageView view;
    std::string error;
    if (!view.Parse(image.GetData(), image.GetLength(), &error)) __builtin_trap();
    size_t at = kImageHeaderSize, last = 0;
    while (at < static_cast<size_t>(view.codeEnd)) {
        size_t length = MeasureCommand(image.GetData() + at, view.codeEnd - at);
        if (length == 0) __builtin_trap();
        last = at;
        at += length;
    }
    if (image.GetData()[last] != kOpEndOfCode) __builtin_trap();
    return 0;
}
