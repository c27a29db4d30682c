// Random define sources through the define compiler, and random bytes as a compiled define
// file through the record reader: both must end, stay inside their tables and buffers, and the
// compiler's output must read back record by record to its end.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/BinaryBuffer.h"
#include "engine/StreamScrambler.h"
#include "platform/MessageBox.h"
#include "script/DefineFile.h"
#include "script/Script.h"
#include "script/SourceEncoding.h"

namespace {

std::string g_scratch;
DefineFile* g_define = nullptr;

bool SetUp() {
    char pattern[] = "/tmp/velmo-fuzz-define-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) std::abort();
    g_scratch = folder;
    g_app.programFolder.Assign((g_scratch + "/").c_str());
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return static_cast<int>(platform::IDOK); });
    g_define = new DefineFile();  // large; kept for the whole run
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = SetUp();
    (void)ready;
    if (size == 0 || size > 1 << 16) return 0;
    g_script.aliases.Clear();
    char home[4096];
    if (!getcwd(home, sizeof(home)) || chdir(g_scratch.c_str()) != 0) std::abort();
    // The first byte chooses: even, the rest is a define source; odd, it is the plain records.
    if ((data[0] & 1) == 0) {
        g_define->tokenizer.SetText(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1));
        // A source that is no code page 932 text is refused; any other must compile.
        const bool refused = CheckSourceEncoding(reinterpret_cast<const char*>(data + 1), size - 1).fault !=
                             SourceEncodingFault::kNone;
        const int compiled = g_define->Compile();
        if (refused) {
            if (compiled != 0) __builtin_trap();
            g_define->ReadRecords();
            if (chdir(home) != 0) std::abort();
            return 0;
        }
        if (compiled != 1) __builtin_trap();
        BinaryBuffer framed;
        if (framed.LoadFile((g_scratch + "/velmo_define.dat").c_str(), 0) != kStatusOk) __builtin_trap();
        StreamScrambler scrambler;
        if (scrambler.UnscrambleStream(&framed, &g_define->records) != kStatusOk) __builtin_trap();
        size_t offset = 0;
        DefineRecord record;
        int result;
        while ((result = NextDefineRecord(g_define->records.GetData(), g_define->records.GetLength(), &offset,
                                          &record)) == 1) {
        }
        if (result != 0) __builtin_trap();  // the compiler writes only whole, known records
    } else {
        g_define->records.Allocate(static_cast<uint32_t>(size - 1 ? size - 1 : 1));
        if (size > 1) std::memcpy(g_define->records.GetData(), data + 1, size - 1);
        if (size == 1) g_define->records.Free();
    }
    g_define->ReadRecords();
    if (chdir(home) != 0) std::abort();
    return 0;
}
