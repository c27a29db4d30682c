#include "script/Script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/DisplayDevice.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

namespace {

// A heap copy of a table string; a failed allocation ends the program as every such failure does.
char* CopyOrDie(const char* text) {
    size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy) {
        platform::MessageBox(nullptr, "メモリ確保に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
        std::exit(0);
    }
    std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeStrings(char** strings, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        delete[] strings[i];
        // Clearing the slot lets the function run again over the same array, as the destructor
        // does after an earlier FreeAll.
        strings[i] = nullptr;
    }
}

}  // namespace

Script::Script() {
    for (int32_t& entry : usedImages) entry = -1;
}

Script::~Script() { FreeAll(); }

void Script::FreeLabels() {
    // The whole array is walked and not just labelCount entries: LoadStringTables counts from 0
    // again and can leave strings of a longer earlier table in the slots behind its last one.
    FreeStrings(labelNames, kMaxLabels);
    labelCount = 0;
}

void Script::FreeTables() {
    FreeLabels();
    FreeStrings(jumpRefNames, kMaxJumpRefs);
    jumpRefCount = 0;
    FreeStrings(texts, kMaxTexts);
    textCount = 0;
    textIndex.Clear();
}

void Script::ReleaseSurfaces() {
    DisplayDevice* display = g_app.display;
    auto release = [display](auto*& surface) {
        if (surface && display) display->DestroySurface(surface);
        surface = nullptr;
    };
    release(backCanvas);
    release(backgroundSurface);
    release(cgLoadSurfaces[kCgLoadSurfaceCount - 1]);
    release(shownCopy);
    release(tintCanvas);
    release(effectPicture);
    effectShown = 0;
    for (Surface*& layer : layerSurfaces) release(layer);
    for (int32_t i = 0; i < kCgLoadSurfaceCount - 1; ++i) release(cgLoadSurfaces[i]);
}

void Script::FreeAll() {
    FreeTables();
    textLayout.Detach();
    ReleaseSurfaces();
    FreeStrings(sourceLines, kMaxSourceLines);
    sourceLineCount = 0;
}

uint8_t Script::ReadU8() {
    // Preset so that the result is 0 if the read stores nothing.
    uint8_t value = 0;
    code.ReadBytes(&value, 1);
    return value;
}

uint16_t Script::ReadU16() {
    uint8_t bytes[2] = {};
    code.ReadBytes(bytes, 2);
    // The low byte comes first: 34 12 reads as 0x1234.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Script::ReadU32() {
    uint8_t bytes[4] = {};
    code.ReadBytes(bytes, 4);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int Script::LoadStringTables() {
    // Load has checked the tables against the image, so every string ends inside it.
    char work[kMaxTableString + 1];
    auto readString = [this, &work]() {
        int32_t length = 0;
        uint8_t byte = 0;
        // Reading goes on to the terminating zero even when the buffer is full. The surplus bytes
        // are dropped, but the position still ends on the field behind the string.
        while (code.Tell() < code.GetLength() && (byte = ReadU8()) != 0) {
            if (length < kMaxTableString) work[length++] = static_cast<char>(byte);
        }
        work[length] = 0;
        return length;
    };
    code.Seek(0);
    // The word at offset 0 of the image says where the label table begins. Each entry is a string
    // with its zero byte and a 4-byte offset, and an empty string closes the table.
    code.Seek(ReadU32());
    labelCount = 0;
    while (labelCount < kMaxLabels) {
        if (readString() == 0) break;
        // Frees the name left by an earlier load; on the first load the slot is null and nothing
        // happens.
        delete[] labelNames[labelCount];
        labelNames[labelCount] = CopyOrDie(work);
        labelOffsets[labelCount] = static_cast<int32_t>(ReadU32());
        ++labelCount;
    }
    code.Seek(4);
    // The word at offset 4 points to the text table, which is strings alone, closed by an empty
    // one.
    code.Seek(ReadU32());
    textCount = 0;
    // The lookup of equal texts serves the compiler and would refer to the replaced strings, so it
    // is emptied and not refilled.
    textIndex.Clear();
    while (textCount < kMaxTexts) {
        if (readString() == 0) break;
        delete[] texts[textCount];
        texts[textCount] = CopyOrDie(work);
        ++textCount;
    }
    return 1;
}

void Script::WriteAliasLog() {
    TextLog log;
    log.SetName("alias_name.log");
    log.AppendEmptyLines(1);
    log.AppendLine("*** alias できる文字列リスト ***", 3);
    for (int32_t i = 0; i < aliases.Count(); ++i) log.AppendLine(aliases.Entry(i).name, 1);
}

int Script::CreateSurfaces() {
    ReleaseSurfaces();  // a second load must not leak the first one's stage
    DisplayDevice* display = g_app.display;
    if (!display) return 1;  // compile-only tools and tests run without a display
    backCanvas = display->CreateDrawingSurface(0);
    backgroundSurface = display->CreateDrawingSurface(0);
    shownCopy = display->CreateDrawingSurface(0);
    for (int32_t i = 0; i < kCgLoadSurfaceCount; ++i) cgLoadSurfaces[i] = display->CreateDrawingSurface(0);
    for (Surface*& layer : layerSurfaces) layer = display->CreateSurface(0);
    // New surfaces are black already: their pages stay out of memory until drawn.
    for (PixelSurface* surface : {backCanvas, shownCopy, backgroundSurface}) {
        if (surface) surface->Create(800, 600);
    }
    // The last slot gets its full-screen page at once; the other twenty are created without one
    // here.
    if (cgLoadSurfaces[kCgLoadSurfaceCount - 1]) cgLoadSurfaces[kCgLoadSurfaceCount - 1]->Create(800, 600);
    return 1;
}

void Script::LoadDebugView(const char* sourcePath) {
    String debugPath(g_app.programFolder.CStr());
    debugPath.Append(DebugFileName());
    // Emptied first, so a missing debug file leaves no records from an earlier load.
    debugRecords.clear();
    if (debugBuffer.LoadFile(debugPath.CStr(), 0) == kStatusOk) {
        debugRecords = ParseDebugRecords(debugBuffer.GetData(), static_cast<size_t>(debugBuffer.GetLength()));
    }
    debugBuffer.Free();

    FreeStrings(sourceLines, kMaxSourceLines);
    sourceLineCount = 0;
    if (lineReader.LoadText(sourcePath) != kStatusOk) return;
    lineReader.SetDelimiters("\n");
    // Every line, empty ones too, is one entry "number blank line"; the CR of a CR LF stays.
    const char* text = lineReader.TextData();
    int32_t length = lineReader.TextLength();
    int32_t start = 0;
    while (start < length) {
        const void* feed = std::memchr(text + start, '\n', static_cast<size_t>(length - start));
        // A last line without a line feed runs to the end of the text. "a\nb" gives "1 a" and "2
        // b", and a text that ends in a line feed gets no extra empty entry.
        int32_t end = feed ? static_cast<int32_t>(static_cast<const char*>(feed) - text) : length;
        char number[16];
        std::snprintf(number, sizeof(number), "%d ", sourceLineCount + 1);
        size_t numberLength = std::strlen(number);
        size_t lineLength = static_cast<size_t>(end - start);
        // The 12 extra bytes hold the longest number, 10 digits, with its space and the closing
        // zero.
        char* entry = new (std::nothrow) char[lineLength + 12];
        if (!entry) {
            platform::MessageBox(nullptr, "メモリ確保に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
            std::exit(0);
        }
        std::memcpy(entry, number, numberLength);
        // Lines are kept whole: the entry is sized by its line, so no cut is needed.
        std::memcpy(entry + numberLength, text + start, lineLength);
        entry[numberLength + lineLength] = 0;
        sourceLines[sourceLineCount++] = entry;
        // Tested after storing, so the entry that fills the table is kept; the lines after it are
        // not loaded.
        if (sourceLineCount == kMaxSourceLines) {
            platform::MessageBox(g_app.mainWindow,
                                 "デバッグ用のシナリオを保持する領域の限界を超えました。\r\nプログラマに連絡ください。",
                                 "SYSTEM", platform::MB_OK);
            break;
        }
        if (!feed) break;
        start = end + 1;
    }
}

int Script::SetupTextLayout() {
    textLayout.Detach();
    // Compile-only tools and tests run without a display: there is nothing to draw on.
    if (!g_app.display) return 1;
    textLayout.Attach(g_app.display, 200, 200);
    // A failure here makes Load return 0 as well, whereas a missing display above counts as
    // success.
    if (textLayout.GetDefaultStyle(&textStyle) != kStatusOk) return 0;
    FontRecord& font = textStyle.font;
    font.logFont.height = 20;
    font.logFont.width = 10;
    font.textColor = 0x00FFFFFF;
    font.shadowColor = 0;
    font.shadowOn = 1;
    font.doubleDrawOn = 1;
    // At start-up the message window has no faces yet; the font's default face stands.
    const char* face = g_messageWindow.faces[0].CStr();
    if (face && face[0]) {
        std::strncpy(font.logFont.faceName, face, sizeof font.logFont.faceName - 1);
        // strncpy writes no terminator when the name fills the space, so the last byte is set by
        // hand.
        font.logFont.faceName[sizeof font.logFont.faceName - 1] = 0;
    }
    textLayout.SetStyle(&textStyle);
    return 1;
}

int Script::Load(const char* baseName, int mode) {
    if (!compileLogBegun) BeginCompileLog();
    if (!baseName) return 0;
    String sourcePath(g_app.programFolder.CStr());
    sourcePath.Append(baseName);
    sourcePath.Append(".txt");
    String imagePath(g_app.programFolder.CStr());
    imagePath.Append(baseName);
    imagePath.Append(".dat");

    // Stays -1 when no compile runs, which tells that case apart from a failed compile, 0.
    compileResult = -1;
    if (tokenizer.LoadText(sourcePath.CStr()) != kStatusOk) {
        // Without its source a compile-only start has nothing to do. The other modes go on with
        // the compiled image alone.
        if (mode == 2) return 0;
    } else if (mode == 2 || mode == 3) {
        int result = Compile();
        compileResult = result == 1 ? 1 : 0;
        // The compiler used these buffers for its output. They are emptied so that the image is
        // read back from its file.
        code.Free();
        debugBuffer.Free();
        // Mode 2 ends here even after a good compile; mode 3 goes on to load the result, but not
        // after a failed one.
        if (result != 1 || mode == 2) return 0;
    }

    BinaryBuffer framed;
    if (framed.LoadFile(imagePath.CStr(), 0) != kStatusOk) return 0;
    // A file that is no compiled scenario, or whose tables are damaged, ends the program like a
    // missing one instead of being run.
    if (scrambler.UnscrambleStream(&framed, &code) != kStatusOk) return 0;
    ScriptImageView view;
    std::string error;
    // This check must come before LoadStringTables, which follows the table offsets without
    // testing them itself.
    if (!view.Parse(code.GetData(), static_cast<size_t>(code.GetLength()), &error)) {
        code.Free();
        return 0;
    }
    framed.Free();

    CreateSurfaces();
    if (SetupTextLayout() != 1) return 0;
    LoadStringTables();
    // After a compile in this run the aliases are already in the table; otherwise they are taken
    // from the image.
    if (!compiledThisRun) LoadCarriedAliases();
    debugMode = (mode == 1 || mode == 5 || mode == 6) ? 1 : 0;
    // The debug view is optional: if the source cannot be read, Load still succeeds and there are
    // simply no source lines to show.
    if (debugMode) LoadDebugView(sourcePath.CStr());
    return 1;
}
