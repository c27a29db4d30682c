// The cache behind the font service: fontconfig's view of the installed faces, every face
// file opened once, one strike (face at one size, weight and slant) per distinct description,
// and the rendered glyphs of each strike. Internal to the platform layer.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Font.h"

namespace platform {

struct CachedGlyph {
    int32_t originX;
    int32_t originY;
    uint32_t blackBoxX;  // 1 × 1 for a blank
    uint32_t blackBoxY;
    int32_t advance;
    uint32_t rowBytes;  // blackBoxX padded to 4; 0 for a blank
    std::vector<uint8_t> coverage;  // 0..64, rowBytes × blackBoxY
};

struct FaceFile;

// Code page 932 character code to Unicode; 0 when it has none.
uint32_t DecodeCp932(uint32_t code);

struct Strike {
    FaceFile* face;
    void* size;  // the FT_Size of this strike
    std::string key;
    bool embolden;
    bool oblique;
    int32_t ascent;
    int32_t descent;
    int32_t internalLeading;
    int32_t externalLeading;
    int32_t aveCharWidth;
    int32_t maxCharWidth;
    bool variablePitch;
    int32_t users;     // live fonts on this strike
    uint64_t lastUse;  // for dropping unused strikes
    std::unordered_map<uint32_t, CachedGlyph> glyphs;
    LogFont logFont;
    Strike* fallback = nullptr;  // held while this strike lives
    bool fallbackLooked = false;

    // The glyph of a code page 932 character code, rendered on first use. Never null: a code
    // that decodes to nothing gives the face's missing-glyph shape.
    const CachedGlyph* Glyph(uint32_t code);
    // The glyph rendered again, bypassing the cache (for measuring what the cache saves).
    CachedGlyph RenderUncached(uint32_t code) { return Render(DecodeCp932(code)); }

private:
    CachedGlyph Render(uint32_t unicode);
    CachedGlyph RenderPair(uint32_t first, uint32_t second);
    Strike* Fallback();
};

// A strike for the description (held until ReleaseStrike), or null when no face is found.
Strike* AcquireStrike(const LogFont& logFont);
void ReleaseStrike(Strike* strike);
const char* StrikeFamily(const Strike* strike);
const char* StrikeFile(const Strike* strike);

struct FamilyName {
    std::string name;  // code page 932
    uint32_t fontType;
};
// Every installed family name, sorted, built once per set of loaded alias files.
const std::vector<FamilyName>& InstalledFamilies();

bool LoadAliasFile(const char* nativePath);

}  // namespace platform
