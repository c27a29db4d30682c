/*
 * Finds font faces through fontconfig, opens them with FreeType and keeps faces, sized strikes and
 * rendered glyphs in one shared service. AcquireStrike starts the service, matches the name to a
 * face and returns a strike for the wanted size; Strike::Glyph renders a character on first use
 * and answers from its table afterwards. Each acquire needs one release, since the user count
 * decides which strikes may be dropped, while opened faces stay for the run. Strikes of one face
 * share its FreeType object, so a strike must activate its own size before loading a glyph.
 */
#include "platform/FontCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "platform/Files.h"
#include "platform/Text.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

// One opened face, shared by the strikes made from it. The service never removes an entry, so raw
// pointers to it stay valid.
struct FaceFile {
    FT_Face face = nullptr;
    std::string path;
    std::string family;  // code page 932
    bool japanese = false;  // has kana: its half-width cell is half the em
    double averageWidth = 0;  // OS/2 average advance in font units, 0 when absent
    bool bold = false;        // the face's own design, whatever fontconfig reports
    bool italic = false;
};

namespace {

constexpr double kMaxPixels = 1000;
// Only strikes without users count towards this limit; those in use are not limited.
constexpr size_t kMaxIdleStrikes = 32;
constexpr const char* kAliasFileName = "velmo-fonts.conf";

// A face together with what must be faked: a bold or a slant that was asked for and that the face
// itself lacks.
struct Resolved {
    FaceFile* face;
    bool embolden;
    bool oblique;
};

struct Alias {
    std::string name;  // UTF-8
    std::vector<std::string> targets;
};

struct Service {
    bool started = false;
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    std::map<std::string, std::unique_ptr<FaceFile>> faces;  // by path and index
    // By family name, weight and slant. Emptied when an alias file is loaded, so a pointer to an
    // entry must not be kept.
    std::map<std::string, Resolved> matches;
    std::map<std::string, std::unique_ptr<Strike>> strikes;
    std::vector<Alias> aliases;
    std::vector<FamilyName> families;
    bool familiesBuilt = false;
    // Counts acquires and releases rather than time; a smaller lastUse means longer out of use.
    uint64_t useClock = 0;
    FontCacheCounts counts = {};
    // This is iconv_open's failure value, used here to mean not opened yet.
    iconv_t decoder = reinterpret_cast<iconv_t>(-1);
};

// fontconfig 2.14 loses a few bytes while it parses configuration files; it is done once a
// run, so the leak checker is told to look away rather than report it in every test.
struct ParsingConfig {
#if defined(__SANITIZE_ADDRESS__)
    ParsingConfig() { __lsan_disable(); }
    ~ParsingConfig() { __lsan_enable(); }
#endif
};

// Never destroyed: fonts may still be released while static objects are torn down.
Service& TheService() {
    static Service* service = new Service;
    return *service;
}

// Sets up both libraries once. A failure is remembered and not tried again, so later calls fail at
// once.
bool Start() {
    Service& s = TheService();
    if (s.started) return s.library != nullptr && s.config != nullptr;
    // Set before the work is done, because LoadAliasFile below calls Start again and must not
    // begin a second setup.
    s.started = true;
    if (FT_Init_FreeType(&s.library) != 0) s.library = nullptr;
    {
        [[maybe_unused]] ParsingConfig parsing;
        s.config = FcInitLoadConfigAndFonts();
    }
    if (s.library == nullptr || s.config == nullptr) return false;
    // The alias file that ships beside the program.
    std::string program = NativePath(GetModuleFileName().c_str());
    size_t slash = program.rfind('/');
    if (slash != std::string::npos) {
        // For a program at /home/me/game/velmo this is /home/me/game/velmo-fonts.conf.
        std::string path = program.substr(0, slash + 1) + kAliasFileName;
        if (FILE* probe = std::fopen(path.c_str(), "rb")) {
            std::fclose(probe);
            LoadAliasFile(path.c_str());
        }
    }
    return true;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The <alias> entries of a fontconfig file: the first <family> names the alias, the others
// the faces it stands for. Only needed to list alias names as installed families.
std::vector<Alias> ScanAliases(const std::string& text) {
    std::vector<Alias> found;
    size_t pos = 0;
    while (true) {
        // The tag's closing bracket is left out so that alias tags with attributes match too.
        size_t begin = text.find("<alias", pos);
        if (begin == std::string::npos) break;
        size_t end = text.find("</alias>", begin);
        if (end == std::string::npos) break;
        Alias alias;
        size_t at = begin;
        while (true) {
            size_t open = text.find("<family>", at);
            // A family tag beyond this alias's end belongs to a later one. Tags in between are
            // passed over, so names inside nested lists are found as well.
            if (open == std::string::npos || open > end) break;
            size_t close = text.find("</family>", open);
            if (close == std::string::npos || close > end) break;
            // The opening tag is 8 characters long and the closing one 9.
            std::string name = Trim(text.substr(open + 8, close - open - 8));
            if (alias.name.empty()) {
                alias.name = name;
            } else {
                alias.targets.push_back(name);
            }
            at = close + 9;
        }
        // An alias without a target could never be shown to be installed, so it is left out.
        if (!alias.name.empty() && !alias.targets.empty()) found.push_back(alias);
        pos = end + 8;
    }
    return found;
}

// A font file read through its descriptor rather than mapped: FreeType maps the whole file,
// and every glyph loaded from a Japanese font (several megabytes, its glyphs spread over it)
// then keeps a run of the file's pages resident.
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 is success
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        // pread takes the offset itself and leaves the descriptor's position alone. It may return
        // less than asked, hence the loop; an interrupted call is repeated, while an error or the
        // end of the file leaves a short count, which FreeType takes as a failed read.
        ssize_t got = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

// Frees both things that OpenFaceFromFile made for the stream: the descriptor and the record
// itself.
void CloseFontFile(FT_Stream stream) {
    close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

FT_Error OpenFaceFromFile(FT_Library library, const char* path, int index, FT_Face* face) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat info;
    // Folders, devices and empty files are refused, and so is a size that needs more than 32 bits.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<unsigned long long>(info.st_size) > 0xFFFFFFFFull) {
        close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* stream = new FT_StreamRec();
    stream->size = static_cast<unsigned long>(info.st_size);
    stream->descriptor.value = fd;
    stream->read = ReadFontFile;
    stream->close = CloseFontFile;
    FT_Open_Args args = {};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // FreeType closes the stream, through CloseFontFile, when the face is done or fails.
    return FT_Open_Face(library, &args, index, face);
}

// Returns the face for a path and index, from the service when it is already open. A failure is
// not remembered, so the next request tries the file again.
FaceFile* OpenFace(const char* path, int index) {
    Service& s = TheService();
    // A collection file holds several faces, so the index is part of the key.
    std::string key = std::string(path) + '#' + std::to_string(index);
    auto it = s.faces.find(key);
    if (it != s.faces.end()) return it->second.get();
    FT_Face face = nullptr;
    if (OpenFaceFromFile(s.library, path, index, &face) != 0) return nullptr;
    ++s.counts.facesOpened;
    // Strikes are scaled from the em, so a bitmap-only face or one without an em cannot serve. The
    // null result lets Match go on to the default face.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    // The character lookups here and in Render pass Unicode code points.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    auto file = std::make_unique<FaceFile>();
    file->face = face;
    file->path = path;
    file->family = face->family_name != nullptr ? Utf8ToCp932(face->family_name) : std::string();
    // U+3042 is a hiragana letter; index 0 would mean that the face lacks it.
    file->japanese = FT_Get_Char_Index(face, 0x3042) != 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        // FreeType marks a missing OS/2 table with version 0xFFFF, so its other fields count only
        // without that mark.
        if (os2->version != 0xFFFF && os2->xAvgCharWidth > 0) file->averageWidth = os2->xAvgCharWidth;
        if (os2->version != 0xFFFF && os2->usWeightClass >= 600) file->bold = true;
    }
    if (face->style_flags & FT_STYLE_FLAG_BOLD) file->bold = true;
    file->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    FaceFile* result = file.get();
    s.faces.emplace(key, std::move(file));
    return result;
}

// Returns fontconfig's best match, which the caller must destroy, or null. An empty family leaves
// the choice to the language and the style.
FcPattern* MatchPattern(const std::string& family, bool bold, bool italic) {
    Service& s = TheService();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The program's text is Japanese: a name that matches nothing falls to a face that has it.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules, aliases among them, have to be applied before the defaults fill
    // the remaining gaps and before the match is made.
    FcConfigSubstitute(s.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(s.config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// Turns a family name and style into a face and remembers the answer. Null means that not even the
// default face could be opened; that outcome is not stored, so a later call tries again.
const Resolved* Match(const std::string& family, bool bold, bool italic) {
    Service& s = TheService();
    std::string key = family + '\n' + (bold ? 'b' : '-') + (italic ? 'i' : '-');
    auto it = s.matches.find(key);
    if (it != s.matches.end()) return &it->second;
    FaceFile* face = nullptr;
    // The named family first; a match that cannot be scaled gives way to the default face.
    for (int attempt = 0; attempt < 2 && face == nullptr; ++attempt) {
        FcPattern* match = MatchPattern(attempt == 0 ? family : std::string(), bold, italic);
        if (match == nullptr) continue;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // `file` points into the match, so the face is opened before the pattern is destroyed.
            face = OpenFace(reinterpret_cast<const char*>(file), index);
        }
        FcPatternDestroy(match);
    }
    if (face == nullptr) return nullptr;
    // fontconfig's own synthesis rules relabel the match; the face's design decides.
    Resolved resolved{face, bold && !face->bold, italic && !face->italic};
    return &s.matches.emplace(key, resolved).first->second;
}

// Builds a strike for one size of a face, or returns null when FreeType refuses the size. The
// caller stores it and counts its users.
std::unique_ptr<Strike> MakeStrike(const Resolved& resolved, const LogFont& logFont, const std::string& key) {
    FT_Face face = resolved.face->face;
    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0) return nullptr;
    // The size request further down acts on the face's active size; without this it would resize
    // another strike.
    FT_Activate_Size(size);
    double unitsPerEm = face->units_per_EM;
    double ascender = face->ascender;
    double descender = -face->descender;
    // The vertical extent comes from the declared ascender and descender, else from the bounding
    // box, else from a fixed 88:12 split of the em, because the divisions by `cell` need it to be
    // positive.
    if (ascender + descender <= 0) {
        ascender = face->bbox.yMax;
        descender = -face->bbox.yMin;
    }
    if (ascender + descender <= 0) {
        ascender = unitsPerEm * 0.88;
        descender = unitsPerEm * 0.12;
    }
    double cell = ascender + descender;

    auto strike = std::make_unique<Strike>();
    int64_t height = logFont.height == 0 ? 16 : logFont.height;
    double emY;
    // A positive height is the whole cell, a negative one the em. For an em of 1000 units,
    // ascender 1000 and descender 200, height 24 gives an em of 20 pixels, ascent 20 and descent
    // 4, and height -20 gives the same. Taking the descent as the remainder makes both add up to
    // exactly the height asked for.
    if (height > 0) {
        double h = std::min<double>(static_cast<double>(height), kMaxPixels);
        emY = h * unitsPerEm / cell;
        strike->ascent = static_cast<int32_t>(std::lround(ascender * h / cell));
        strike->descent = static_cast<int32_t>(h) - strike->ascent;
    } else {
        emY = std::min<double>(-static_cast<double>(height), kMaxPixels);
        strike->ascent = static_cast<int32_t>(std::lround(ascender * emY / unitsPerEm));
        strike->descent = static_cast<int32_t>(std::lround(descender * emY / unitsPerEm));
    }
    emY = std::max(emY, 1.0);
    // A Japanese face's average character is its half-width cell, as the data's width of half
    // the height expects; other faces use their declared average.
    double averageUnits = resolved.face->japanese || resolved.face->averageWidth <= 0 ? unitsPerEm / 2
                                                                                       : resolved.face->averageWidth;
    double emX = emY;
    // Widened before the sign changes, since the smallest 32-bit value has no positive
    // counterpart.
    int64_t width = logFont.width < 0 ? -static_cast<int64_t>(logFont.width) : logFont.width;
    // The em width at which the average character becomes `width` pixels wide: with an average of
    // half the em, width 8 gives 16. Width 0 leaves both directions at the same scale.
    if (width > 0) emX = std::clamp(emY * static_cast<double>(width) / (averageUnits * emY / unitsPerEm), 1.0, kMaxPixels);

    // FreeType takes these sizes in 1/64 pixel.
    FT_Size_RequestRec request = {FT_SIZE_REQUEST_TYPE_NOMINAL, std::lround(emX * 64), std::lround(emY * 64), 0, 0};
    if (FT_Request_Size(face, &request) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    // An allowance for the faked bold that goes into the maximum width alone: 1 pixel at an em of
    // 24, none at 10.
    double boldExtra = resolved.embolden ? std::round(emY / 24) : 0;
    strike->face = resolved.face;
    strike->size = size;
    strike->key = key;
    strike->embolden = resolved.embolden;
    strike->oblique = resolved.oblique;
    strike->internalLeading = strike->ascent + strike->descent - static_cast<int32_t>(std::lround(emY));
    // FreeType's descender is normally negative, so the bracket is the full height from top to
    // bottom and the line gap is what remains.
    double lineGap = static_cast<double>(face->height) - (face->ascender - face->descender);
    strike->externalLeading = std::max(0, static_cast<int32_t>(std::lround(lineGap * emY / unitsPerEm)));
    strike->aveCharWidth = static_cast<int32_t>(std::lround(averageUnits * emX / unitsPerEm));
    strike->maxCharWidth = static_cast<int32_t>(std::lround(face->max_advance_width * emX / unitsPerEm + boldExtra));
    strike->variablePitch = !FT_IS_FIXED_WIDTH(face);
    // AcquireStrike counts the first user once the strike is stored.
    strike->users = 0;
    strike->lastUse = 0;
    return strike;
}

// Removes the strikes longest out of use until at most kMaxIdleStrikes are idle. Each round counts
// afresh, since removing one can make another idle: with 33 idle the oldest goes, and if it was
// the last user of its fallback, there are 33 again and a further round follows.
void DropIdleStrikes() {
    Service& s = TheService();
    while (true) {
        size_t idle = 0;
        auto oldest = s.strikes.end();
        for (auto it = s.strikes.begin(); it != s.strikes.end(); ++it) {
            if (it->second->users > 0) continue;
            ++idle;
            if (oldest == s.strikes.end() || it->second->lastUse < oldest->second->lastUse) oldest = it;
        }
        if (idle <= kMaxIdleStrikes) return;
        // Read now, because the erase below frees the strike that holds it.
        Strike* fallback = oldest->second->fallback;
        FT_Done_Size(static_cast<FT_Size>(oldest->second->size));
        s.strikes.erase(oldest);
        // The next round may drop the fallback as well.
        if (fallback != nullptr) --fallback->users;
    }
}

// A glyph without ink: a 1×1 box, zero row bytes and no coverage. The row bytes tell it from a
// drawn glyph, not the box.
CachedGlyph Blank(int32_t advance) { return CachedGlyph{0, 0, 1, 1, advance, 0, {}}; }

}  // namespace

// Turns a character code into Unicode, or 0 when it stands for no single character. The one-byte
// ranges need no converter: 0xB1 gives 0xFF61 + 0x10 = 0xFF71. Two-byte codes go through iconv,
// lead byte first.
uint32_t DecodeCp932(uint32_t code) {
    if (code < 0x80) return code;
    if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);
    if (code < 0x100 || code > 0xFFFF) return 0;
    Service& s = TheService();
    // Opened on first need and then kept; a failed open is tried again at the next call.
    if (s.decoder == reinterpret_cast<iconv_t>(-1)) {
        s.decoder = iconv_open("UTF-32LE", "CP932");
        if (s.decoder == reinterpret_cast<iconv_t>(-1)) return 0;
    }
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 2;
    size_t outLeft = sizeof out;
    // Resets the converter, so that nothing left by an earlier conversion affects this one.
    iconv(s.decoder, nullptr, nullptr, nullptr, nullptr);
    // The buffer has room for two characters so that a pair like 0xB1B2, which converts to two
    // katakana and 8 bytes, can be told from a true two-byte character.
    size_t result = iconv(s.decoder, &inPtr, &inLeft, &outPtr, &outLeft);
    // Exactly one character from both bytes, else the pair is no character.
    if (result == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) return 0;
    // Put together byte by byte, as the output is little-endian on any machine.
    return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
}

// Renders one code point at this strike's size; 0 stands for a code that did not decode and is
// drawn with the face's glyph 0. A borrowed glyph returns before the counter here and is counted
// in the fallback's own call, so it counts once.
CachedGlyph Strike::Render(uint32_t unicode) {
    FT_Face ftFace = face->face;
    FT_UInt index = unicode != 0 ? FT_Get_Char_Index(ftFace, unicode) : 0;
    // A face without the character borrows it from the default Japanese face at this size,
    // as a Japanese system links fonts.
    if (index == 0 && unicode != 0 && Fallback() != nullptr) {
        FT_UInt borrowed = FT_Get_Char_Index(fallback->face->face, unicode);
        // The fallback has the character, so its Render borrows no further. Glyph keeps the result
        // in this strike's table, not in the fallback's.
        if (borrowed != 0) return fallback->Render(unicode);
    }
    ++TheService().counts.glyphsRendered;
    FT_Activate_Size(static_cast<FT_Size>(size));
    CachedGlyph glyph = Blank(0);
    // Embedded bitmaps are skipped, because the slanting, the emboldening and the grey rendering
    // below work on the outline.
    if (FT_Load_Glyph(ftFace, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return glyph;
    FT_GlyphSlot slot = ftFace->glyph;
    if (oblique) FT_GlyphSlot_Oblique(slot);
    if (embolden) FT_GlyphSlot_Embolden(slot);
    // Rounds 1/64 pixels to the nearest whole one: 520 gives 8, 544 gives 9. Read after the
    // emboldening, which can widen the advance.
    glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    // A space leaves here with its advance and the blank box.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours <= 0 ||
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.width == 0 || slot->bitmap.rows == 0 ||
        slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return glyph;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.originX = slot->bitmap_left;
    glyph.originY = slot->bitmap_top;
    glyph.blackBoxX = bitmap.width;
    glyph.blackBoxY = bitmap.rows;
    // Rows are padded to 4 bytes, the form in which GetGlyphOutline copies them out: a width of 13
    // gives 16.
    glyph.rowBytes = (bitmap.width + 3) & ~3u;
    glyph.coverage.assign(static_cast<size_t>(glyph.rowBytes) * bitmap.rows, 0);
    int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // The pitch is signed and need not equal the width, so rows are stepped by it.
        const unsigned char* from = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        uint8_t* to = glyph.coverage.data() + static_cast<size_t>(row) * glyph.rowBytes;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            // Rescales to 0..64 with rounding. With 255 as the top level, 255 gives 64, 128 gives
            // 32 and 1 gives 0.
            to[col] = static_cast<uint8_t>((from[col] * 64 + levels / 2) / levels);
        }
    }
    return glyph;
}

// The game's two-byte rule pairs a half-width katakana byte with the byte after it; the pair
// is drawn as its two characters side by side, so the text still reads.
CachedGlyph Strike::RenderPair(uint32_t first, uint32_t second) {
    // These are copies, since the right half is shifted below and the cached glyphs must stay as
    // they are. Both halves are one-byte codes, so the Glyph calls cannot lead back here. A second
    // byte of 0 makes an empty right half.
    CachedGlyph left = *Glyph(first);
    CachedGlyph right = second != 0 ? *Glyph(second) : Blank(0);
    right.originX += left.advance;
    int32_t advance = left.advance + right.advance;
    bool leftInk = left.rowBytes > 0;
    bool rightInk = right.rowBytes > 0;
    if (!leftInk && !rightInk) return Blank(advance);
    auto bottom = [](const CachedGlyph& g) { return g.originY - static_cast<int32_t>(g.blackBoxY); };
    // Bounds of the joint box, with y counted upwards from the baseline. A blank half offers an
    // extreme value and so decides no bound. Ink from 1 to 7 in both halves and a left advance of
    // 8 give x0 = 1 and x1 = 15, so a box of 14 and rows of 16 bytes.
    int32_t x0 = std::min(leftInk ? left.originX : INT32_MAX, rightInk ? right.originX : INT32_MAX);
    int32_t x1 = std::max(leftInk ? left.originX + static_cast<int32_t>(left.blackBoxX) : INT32_MIN,
                          rightInk ? right.originX + static_cast<int32_t>(right.blackBoxX) : INT32_MIN);
    int32_t top = std::max(leftInk ? left.originY : INT32_MIN, rightInk ? right.originY : INT32_MIN);
    int32_t low = std::min(leftInk ? bottom(left) : INT32_MAX, rightInk ? bottom(right) : INT32_MAX);
    CachedGlyph pair{x0, top, static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(top - low), advance, 0, {}};
    pair.rowBytes = (pair.blackBoxX + 3) & ~3u;
    pair.coverage.assign(static_cast<size_t>(pair.rowBytes) * pair.blackBoxY, 0);
    for (const CachedGlyph* part : {&left, &right}) {
        if (part->rowBytes == 0) continue;
        for (uint32_t row = 0; row < part->blackBoxY; ++row) {
            // The part's rows start as far down as its top lies below the joint top, and its
            // columns at its distance from x0.
            uint8_t* to = pair.coverage.data() + static_cast<size_t>(top - part->originY + row) * pair.rowBytes +
                          (part->originX - x0);
            const uint8_t* from = part->coverage.data() + static_cast<size_t>(row) * part->rowBytes;
            // Where the halves overlap the larger coverage wins, so neither erases the other and
            // the value stays within 64.
            for (uint32_t col = 0; col < part->blackBoxX; ++col) to[col] = std::max(to[col], from[col]);
        }
    }
    return pair;
}

// The default Japanese face at this strike's size, or null when this face has kana itself or no
// such face is found. The search runs once and its answer is kept, null included. The fallback
// stays acquired while this strike exists; DropIdleStrikes gives that use back.
Strike* Strike::Fallback() {
    if (!fallbackLooked) {
        fallbackLooked = true;
        if (!face->japanese) {
            LogFont plain = logFont;
            plain.faceName[0] = '\0';
            fallback = AcquireStrike(plain);
            // A strike that was its own fallback would count as its own user and could never
            // become idle. A face without kana would be of no help, so both are given back.
            if (fallback == this || (fallback != nullptr && !fallback->face->japanese)) {
                ReleaseStrike(fallback);
                fallback = nullptr;
            }
        }
    }
    return fallback;
}

// Returns the glyph for a character code, rendering it on the first request. The pointer leads
// into this strike's table, so it must not be used after the strike is gone.
const CachedGlyph* Strike::Glyph(uint32_t code) {
    auto it = glyphs.find(code);
    if (it != glyphs.end()) return &it->second;
    uint32_t unicode = DecodeCp932(code);
    uint32_t high = code >> 8;
    // Only a code that does not decode can be a pair: 0xB1B2 has the high byte 0xB1 and becomes
    // 0xB1 beside 0xB2. Other codes that do not decode reach Render as 0.
    CachedGlyph glyph = unicode == 0 && high >= 0xA1 && high <= 0xDF ? RenderPair(high, code & 0xFF) : Render(unicode);
    return &glyphs.emplace(code, std::move(glyph)).first->second;
}

// Returns the strike for a description and counts one more user, which ReleaseStrike must take
// back. Null when the service cannot start, no face is found or the size is refused; nothing is
// counted then.
Strike* AcquireStrike(const LogFont& logFont) {
    if (!Start()) return nullptr;
    Service& s = TheService();
    char name[sizeof logFont.faceName];
    // The name may fill its field without a NUL, so a copy is ended by force.
    std::memcpy(name, logFont.faceName, sizeof name);
    name[sizeof name - 1] = '\0';
    const Resolved* resolved = Match(Cp932ToUtf8(name), logFont.weight >= FW_SEMIBOLD, logFont.italic != 0);
    if (resolved == nullptr) return nullptr;
    // Built from the resolved face, so different names that lead to one face share a strike.
    // Weight and slant enter only where they are faked.
    std::string key = resolved->face->path + '|' + std::to_string(logFont.height) + '|' +
                      std::to_string(logFont.width) + '|' + (resolved->embolden ? 'b' : '-') +
                      (resolved->oblique ? 'i' : '-');
    auto it = s.strikes.find(key);
    if (it == s.strikes.end()) {
        std::unique_ptr<Strike> made = MakeStrike(*resolved, logFont, key);
        if (made == nullptr) return nullptr;
        // Fallback starts from this description to ask for the same size.
        made->logFont = logFont;
        it = s.strikes.emplace(key, std::move(made)).first;
    }
    Strike* strike = it->second.get();
    ++strike->users;
    strike->lastUse = ++s.useClock;
    return strike;
}

// The strike stays cached for reuse, but it can be dropped from here on, so the caller must not
// use its pointer again. The fresh stamp lets strikes released earlier go first.
void ReleaseStrike(Strike* strike) {
    if (strike == nullptr) return;
    --strike->users;
    strike->lastUse = ++TheService().useClock;
    DropIdleStrikes();
}

FontCacheCounts GetFontCacheCounts() { return TheService().counts; }

// The text belongs to the face entry, which is kept for the run, so it outlives the strike.
const char* StrikeFamily(const Strike* strike) { return strike != nullptr ? strike->face->family.c_str() : ""; }

const char* StrikeFile(const Strike* strike) { return strike != nullptr ? strike->face->path.c_str() : ""; }

bool LoadAliasFile(const char* nativePath) {
    if (nativePath == nullptr || !Start()) return false;
    FILE* file = std::fopen(nativePath, "rb");
    if (file == nullptr) return false;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    Service& s = TheService();
    {
        [[maybe_unused]] ParsingConfig parsing;
        if (!FcConfigParseAndLoadFromMemory(s.config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue)) return false;
    }
    // Reached only when fontconfig accepted the text, so a file that it rejects adds no alias
    // names.
    std::vector<Alias> aliases = ScanAliases(text);
    s.aliases.insert(s.aliases.end(), aliases.begin(), aliases.end());
    // Names resolve anew; strikes already made keep their faces.
    s.matches.clear();
    // Makes the next InstalledFamilies call build the list again, with the new names.
    s.familiesBuilt = false;
    return true;
}

// Builds the sorted family list on first use. The reference is to the service's own list, which
// the first call after an alias file is loaded refills. When the service cannot start the list is
// empty.
const std::vector<FamilyName>& InstalledFamilies() {
    Service& s = TheService();
    if (!Start() || s.familiesBuilt) return s.families;
    s.familiesBuilt = true;
    std::map<std::string, uint32_t> names;  // code page 932 name → kind; sorted
    std::vector<std::string> installedUtf8;
    auto add = [&](const std::string& utf8, uint32_t kind) {
        std::string name = Utf8ToCp932(utf8.c_str());
        // Names that code page 932 cannot hold, or that a face name field cannot, are unusable.
        if (name.empty() || name.size() > 31) return;
        if (name.find('?') != std::string::npos && utf8.find('?') == std::string::npos) return;
        auto [it, fresh] = names.emplace(name, kind);
        // A name found both as a bitmap font and as a scalable one is listed as TrueType,
        // whichever came first.
        if (!fresh && kind == TRUETYPE_FONTTYPE) it->second = kind;
    };
    // A pattern without properties matches every font, and the object set limits what is reported
    // about each.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, static_cast<char*>(nullptr));
    FcFontSet* set = pattern != nullptr && objects != nullptr ? FcFontList(s.config, pattern, objects) : nullptr;
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcBool scalable = FcFalse;
            FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
            FcChar8* family = nullptr;
            // One font can carry several family names, such as localised ones; `n` walks through
            // them until there are no more.
            for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
                std::string utf8 = reinterpret_cast<const char*>(family);
                if (scalable) installedUtf8.push_back(utf8);
                add(utf8, scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE);
            }
        }
        FcFontSetDestroy(set);
    }
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    for (const Alias& alias : s.aliases) {
        // Holds when at least one target is an installed scalable family, ignoring case.
        bool present = std::any_of(alias.targets.begin(), alias.targets.end(), [&](const std::string& target) {
            return std::any_of(installedUtf8.begin(), installedUtf8.end(), [&](const std::string& name) {
                return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name.c_str()),
                                                   reinterpret_cast<const FcChar8*>(target.c_str())) == 0;
            });
        });
        if (present) add(alias.name, TRUETYPE_FONTTYPE);
    }
    s.families.clear();
    for (const auto& [name, kind] : names) s.families.push_back({name, kind});
    return s.families;
}

}  // namespace platform
