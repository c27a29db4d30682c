// The message window object: start-up and release, font families, the face list, the font
// template and the log storage.
#include "message/MessageWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/DisplayDevice.h"
#include "engine/ScriptTokenizer.h"
#include "engine/TextLog.h"
#include "engine/Surface.h"
#include "message/FontFamilyTable.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/MessageBox.h"

namespace {

constexpr int32_t kFaceNameBytes = 31;

// Copies at most `limit` bytes of name into dest (NUL-terminated), never splitting a two-byte
// character.
void CopyFaceName(char* dest, const char* name, int32_t limit) {
    int32_t length = 0;
    if (name != nullptr) {
        while (name[length] != '\0') {
            int32_t n = IsLeadByte(static_cast<unsigned char>(name[length])) && name[length + 1] != '\0' ? 2 : 1;
            // dest needs limit + 1 bytes, 32 with the limit used here. If 30 bytes are taken and a
            // two-byte character follows, the name ends at 30 rather than holding half of it.
            if (length + n > limit) break;
            length += n;
        }
        std::memcpy(dest, name, static_cast<size_t>(length));
    }
    dest[length] = '\0';
}

// Null stays null, which marks an absent part of a log entry. The caller owns the copy and frees
// it with delete[]; a failed allocation ends the program.
char* CopyText(const char* text) {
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

}  // namespace

MessageWindow::MessageWindow() {
    // Face 0 is named first, because the template copies its face name from the list.
    faces[0].Assign(kDefaultFace);
    BuildFontTemplate();
}

MessageWindow::~MessageWindow() { Release(); }

void MessageWindow::FreeRuns() {
    // Last first, so that a long list is not freed recursively.
    while (runs != nullptr) {
        TextRun* run = runs;
        TextRun* before = nullptr;
        // Each pass walks to the last run and cuts it off, so a list of three takes walks of
        // three, two and one. A null before means that the run was the only one left.
        while (run->next != nullptr) {
            before = run;
            run = run->next;
        }
        delete run;
        if (before == nullptr) runs = nullptr; else before->next = nullptr;
    }
}

void MessageWindow::FreeGlyphs() {
    GlyphInfo* glyph = glyphs;
    while (glyph != nullptr) {
        GlyphInfo* next = glyph->next;
        delete glyph;
        glyph = next;
    }
    glyphs = nullptr;
    // The cursor points into the list just freed, so it is cleared with it.
    revealCursor = nullptr;
}

void MessageWindow::ClearLog() {
    for (int32_t i = 0; i < kLogSize; ++i) {
        delete[] logVoice[i];
        delete[] logName[i];
        delete[] logText[i];
        // Cleared pointers let the log be emptied or refilled again without freeing a string
        // twice.
        logVoice[i] = logName[i] = logText[i] = nullptr;
    }
}

// Replaces all three parts, so a null clears its part, where SetLatestLog would keep it. The old
// strings are freed before copying, so the arguments must not point into the same entry. An index
// outside the log gives 0 and changes nothing.
int MessageWindow::SetLogEntry(int32_t i, const char* voice, const char* name, const char* text) {
    if (i < 0 || i >= kLogSize) return 0;
    delete[] logVoice[i];
    delete[] logName[i];
    delete[] logText[i];
    logVoice[i] = CopyText(voice);
    logName[i] = CopyText(name);
    logText[i] = CopyText(text);
    return 1;
}

// Runs at the start of Init as well as from the destructor, so it must leave every pointer it
// handles null and cope with finding them null.
void MessageWindow::Release() {
    // Without a display its surfaces are gone with it; only the pointers are left to clear.
    for (PixelSurface*& surface : surfaces) {
        if (surface != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(surface);
        surface = nullptr;
    }
    if (pageSquares_ != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(pageSquares_);
    pageSquares_ = nullptr;
    ClearLog();
    FreeRuns();
    FreeGlyphs();
    // Compared before the reset. Only the window's own source is dropped; one set from elsewhere
    // stays in place and is not owned here.
    if (glyphSource == platformGlyphs_.get()) glyphSource = nullptr;
    platformGlyphs_.reset();
}

void MessageWindow::SetStyle(int32_t value) { style = value; }

void MessageWindow::BuildFontTemplate() {
    std::memset(&fontTemplate, 0, sizeof fontTemplate);
    fontTemplate.height = fontSize;
    // Half the height, rounded down: size 20 gives 10, and so does 21.
    fontTemplate.width = fontSize >> 1;
    fontTemplate.weight = 400;
    fontTemplate.charSet = 134;
    CopyFaceName(fontTemplate.faceName, FaceName(selectedFace), kFaceNameBytes);
}

// Changes the template alone. selectedFace stays as it is, so the next BuildFontTemplate brings
// the selected face back.
void MessageWindow::SetFaceName(const char* name) { CopyFaceName(fontTemplate.faceName, name, kFaceNameBytes); }

void MessageWindow::SelectFace(int32_t n) {
    // A number outside the list leaves the current face selected.
    if (n < 0 || n >= faceCount) return;
    selectedFace = n;
    CopyFaceName(fontTemplate.faceName, FaceName(n), kFaceNameBytes);
}

void MessageWindow::AddFace(const char* name) {
    // Once the list is full, further names are ignored.
    if (faceCount >= kFaceCapacity) return;
    // An uninstalled face takes face 0's place, so the script's face numbers stay in step.
    if (name != nullptr && IsFontInstalled(name) == 1) {
        faces[faceCount].Assign(name);
    } else {
        faces[faceCount].Assign(FaceName(0));
    }
    ++faceCount;
}

// Looks the name up in the table that Init fills, ignoring case. While that table is empty, every
// name counts as not installed.
int MessageWindow::IsFontInstalled(const char* name) const {
    if (name == nullptr) return 0;
    for (int32_t i = 0; i < g_fontFamilies.count; ++i) {
        if (g_fontFamilies.names[i].CompareNoCase(name) == 0) return 1;
    }
    return 0;
}

void MessageWindow::SetBaseFace(const char* name) {
    // A name that is not installed changes neither face 0 nor the selection.
    if (IsFontInstalled(name) != 1) return;
    faces[0].Assign(name);
    SelectFace(0);
}

void MessageWindow::AddFontFamily(FontFamilyTable* table, const char* name, int rasterOrDevice) {
    // Only families that are neither raster nor device fonts enter the table, and only while it
    // has room.
    if (table->count >= FontFamilyTable::kCapacity || rasterOrDevice != 0 || name == nullptr) return;
    // Vertical ('@') and the system's private families are not offered.
    if (name[0] == '@' || name[0] == '$' || name[0] == '&') return;
    if (CompareTextNoCase(name, "Symbol") == 0) return;
    table->names[table->count].Assign(name);
    ++table->count;
}

// Takes over the values read from the settings file. The result is 1 when the font list is to be
// written out. Only fontSize and face 0 change here, so BuildFontTemplate has to run afterwards
// for the template to follow.
int MessageWindow::ApplyFontSettings(const char* face, int32_t antiAliasToken, int32_t sizeToken, int32_t listToken) {
    if (face != nullptr && face[0] != '\0' && IsFontInstalled(face) == 1) faces[0].Assign(face);
    // Only the low byte of each number counts.
    if (static_cast<uint8_t>(antiAliasToken) == 1) g_app.g_antiAlias = 1;
    // A size of 276 counts as 20, and 256 leaves a low byte of 0, which becomes the default of 20.
    int32_t size = static_cast<uint8_t>(sizeToken);
    if (size == 0) size = 20;
    defaultFontSize = size;
    fontSize = size;
    return static_cast<uint8_t>(listToken) == 1 ? 1 : 0;
}

namespace {

int EnumFontProc(const char* name, uint32_t fontType, void* user) {
    auto* table = static_cast<FontFamilyTable*>(user);
    // Returning 0 ends the enumeration, as no further family could be stored.
    if (table->count >= FontFamilyTable::kCapacity) return 0;
    MessageWindow::AddFontFamily(table, name, (fontType & (platform::RASTER_FONTTYPE | platform::DEVICE_FONTTYPE)) != 0);
    return 1;
}

}  // namespace

// Adds to the table without emptying it, so Init sets the count to 0 first.
void MessageWindow::EnumerateFontFamilies() {
    platform::DeviceContext screen = platform::GetDC(nullptr);
    platform::EnumFontFamilies(screen, EnumFontProc, &g_fontFamilies);
    platform::ReleaseDC(nullptr, screen);
}

void MessageWindow::ResetTextRect() { textRect = {20, 456, 750, 595}; }

void MessageWindow::FillGlyphMask() {
    PixelSurface* mask = surfaces[kGlyphMask];
    if (mask == nullptr) return;
    auto* pixels = static_cast<uint32_t*>(mask->Lock());
    if (pixels == nullptr) return;
    const int32_t width = mask->Width();
    const int32_t height = mask->Height();
    const auto pitch = static_cast<size_t>(mask->Pitch());
    // The pitch is added to a pointer to 32-bit pixels, so it counts pixels, not bytes. Filling
    // row by row leaves anything between the width and the pitch untouched.
    for (int32_t y = 0; y < height; ++y) std::fill_n(pixels + static_cast<size_t>(y) * pitch, width, maskKeyColour);
    mask->Unlock();
}

// Can be called again, since it releases everything first. The order matters: font families are
// listed before the settings file is read, because its face must be found among them, and the
// template is built last, from the size and face those settings gave. Without a display the
// surfaces are left out and the rest is still set up.
int MessageWindow::Init() {
    Release();
    DisplayDevice* display = g_app.display;
    if (display != nullptr) {
        static const int32_t kHeapOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13};
        for (int32_t index : kHeapOrder) surfaces[index] = display->CreateDrawingSurface(0);
        surfaces[kGlyphMask] = display->CreateDrawingSurface(1);
        surfaces[kTextColour] = display->CreateDrawingSurface(0);
        surfaces[kShadowColour] = display->CreateDrawingSurface(0);
        LoadPictures();
        int32_t boxWidth = windowRect.right - windowRect.left;
        int32_t boxHeight = windowRect.bottom - windowRect.top;
        if (surfaces[kIndicatorBack] != nullptr) surfaces[kIndicatorBack]->Create(96, 64);
        if (surfaces[kClean] != nullptr) surfaces[kClean]->Create(boxWidth, boxHeight);
        if (surfaces[kComposed] != nullptr) surfaces[kComposed]->Create(boxWidth, boxHeight);
        if (surfaces[kLogSnapshot] != nullptr) surfaces[kLogSnapshot]->Create(800, 600);
        if (surfaces[kGlyphMask] != nullptr) {
            // With the area of ResetTextRect this makes 830 by 417: 750 - 20 + 100 across and (595
            // - 456) × 3 down.
            surfaces[kGlyphMask]->Create(textRect.right - textRect.left + 100, (textRect.bottom - textRect.top) * 3);
            // FillGlyphMask fills with maskKeyColour, so it is 0 for this first fill and gets its
            // working value only afterwards.
            maskKeyColour = 0;
            FillGlyphMask();
            maskKeyColour = kMaskKeyAntiAliased;
        }
        if (surfaces[kTextColour] != nullptr) {
            surfaces[kTextColour]->Create(100, 100);
            FillColourSurface(kTextColour, 0x00FFFFFF);
        }
        if (surfaces[kShadowColour] != nullptr) {
            surfaces[kShadowColour]->Create(100, 100);
            FillColourSurface(kShadowColour, 0x00444444);
        }
    }

    // Each list starts with one node of its own; Release has already freed the previous lists.
    runs = new (std::nothrow) TextRun();
    glyphs = new (std::nothrow) GlyphInfo();
    if (runs == nullptr || glyphs == nullptr) {
        platform::MessageBox(nullptr, "メモリ確保に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
        std::exit(0);
    }
    revealCursor = nullptr;
    italic = 0;
    PixelSurface* mask = surfaces[kGlyphMask];
    // The mask surface must exist by now, because the source takes its device context; without a
    // mask it is given null.
    platformGlyphs_ = std::make_unique<PlatformGlyphSource>(mask != nullptr ? mask->GetDC() : nullptr);
    glyphSource = platformGlyphs_.get();

    g_fontFamilies.count = 0;
    EnumerateFontFamilies();
    ReadFontSettingsFile();

    BuildFontTemplate();
    // These repeat the colours the two surfaces were filled with above, so the values have to be
    // changed together.
    textColourCache = 0x00FFFFFF;
    shadowColourCache = 0x00444444;
    style = 0;
    return 1;
}

void MessageWindow::FillColourSurface(int32_t index, uint32_t colour) {
    PixelSurface* surface = surfaces[index];
    if (surface == nullptr) return;
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    if (pixels == nullptr) return;
    // The top byte is set to 0xFF whatever ColourToPixel puts there.
    const uint32_t value = 0xFF000000u | ColourToPixel(colour);
    const int32_t width = surface->Width();
    const int32_t height = surface->Height();
    const auto pitch = static_cast<size_t>(surface->Pitch());
    for (int32_t y = 0; y < height; ++y) std::fill_n(pixels + static_cast<size_t>(y) * pitch, width, value);
    surface->Unlock();
}

// Reads a face name and then three numbers, for anti-aliasing, size and font list, in that fixed
// order.
void MessageWindow::ReadFontSettingsFile() {
    ScriptTokenizer tokenizer;
    const char* folder = g_app.programFolder.CStr();
    std::string path = std::string(folder != nullptr ? folder : "") + "fonttype.txt";
    // If the file cannot be loaded, the size, face and anti-aliasing flag stay as they are.
    if (tokenizer.LoadText(path.c_str()) != kStatusOk) return;
    char face[1000] = {};
    StatusCode read = tokenizer.NextToken(face, sizeof face);
    if (read != kStatusOk && read != kStatusOutputTooSmall) face[0] = '\0';  // a longer face is cut
    char number[1000];
    int32_t antiAliasToken = tokenizer.ReadInt(number, sizeof number);
    int32_t sizeToken = tokenizer.ReadInt(number, sizeof number);
    int32_t listToken = tokenizer.ReadInt(number, sizeof number);
    if (ApplyFontSettings(face, antiAliasToken, sizeToken, listToken) == 1) WriteFontList("fontlist.log");
}

int MessageWindow::WriteFontList(const char* path) {
    // Lines are appended below, so an older list has to go first or the new one would follow it.
    platform::DeleteFile(path);
    TextLog log;
    if (log.SetName(path) != kStatusOk) return 0;
    for (int32_t i = 0; i < g_fontFamilies.count; ++i) {
        // The first line that fails ends the list with 0; lines written before it are not taken
        // back.
        if (log.AppendLine(g_fontFamilies.names[i].CStr(), 1) != kStatusOk) return 0;
    }
    return 1;
}
