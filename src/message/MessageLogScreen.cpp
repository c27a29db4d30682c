// The log screen: the last messages three at a time over the darkened game picture, with
// scroll buttons, a return button and a voice button for each entry that has a voice.
#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"

namespace {

constexpr Rect kWhole = {0, 0, 800, 600};
constexpr Rect kPageArea = {20, 103, 750, 540};
constexpr int32_t kFrameMaskX = 928;
constexpr int32_t kRowPitch = 145;
// Rows are counted from the bottom: row 0, the newest entry on the page, starts at 396, row 1 at
// 251 and row 2 at 106.
constexpr int32_t kBottomTextTop = 396;
constexpr int32_t kRowHeight = 60;

constexpr int32_t kScrollX = 753;
constexpr int32_t kScrollTop = 145;
constexpr int32_t kScrollPitch = 79;
constexpr int32_t kScrollWidth = 32;
constexpr int32_t kScrollHeight = 74;
// From column 800 the picture holds the scroll buttons in strips 32 wide: normal, lit, then the
// mask of each. They end at 928, where the frame's mask begins.
constexpr int32_t kScrollNormalX = 800;
constexpr int32_t kScrollLitX = 832;
constexpr int32_t kScrollNormalMaskX = 864;
constexpr int32_t kScrollLitMaskX = 896;

constexpr int32_t kVoiceX = 160;
constexpr int32_t kVoiceBottomY = 400;
constexpr int32_t kVoiceSize = 16;
// The voice button has a single picture; normal and lit differ only in the mask used with it.
constexpr Rect kVoicePicture = {0, 630, 16, 646};
constexpr int32_t kVoiceNormalMaskX = 16;
constexpr int32_t kVoiceLitMaskX = 32;

constexpr int32_t kReturnX = 665;
constexpr int32_t kReturnY = 15;
constexpr Rect kReturnNormal = {0, 600, 120, 630};
constexpr Rect kReturnLit = {120, 600, 240, 630};
constexpr int32_t kReturnNormalMaskX = 240;
constexpr int32_t kReturnLitMaskX = 360;

// Zones 0 to 3 are the scroll buttons, 4 to 6 the voice buttons from the bottom row up, and 7 the
// return button. DrawLogButtons takes the same numbers for the lit button.
constexpr int32_t kFirstVoiceZone = 4;
constexpr int32_t kReturnZone = 7;

bool Empty(const char* part) { return part == nullptr || part[0] == '\0'; }

int32_t VoiceButtonY(int32_t row) { return kVoiceBottomY - kRowPitch * row; }

}  // namespace

// Prepares the background, the hot zones and the entry count, but draws no text or buttons.
// DrawLogPage and DrawLogButtons follow and depend on the snapshot and logCount set here.
void MessageWindow::OpenLogScreen() {
    PixelSurface* back = g_app.backSurface;
    PixelSurface* picture = surfaces[kLogImage];
    if (back != nullptr) {
        if (surfaces[kClean] != nullptr) {
            const Rect clean = {0, 0, windowRect.right - windowRect.left, windowRect.bottom - windowRect.top};
            back->Blit(windowRect.left, windowRect.top, surfaces[kClean], &clean);
        }
        // The darkening comes before the frame is drawn, so the frame keeps its own brightness.
        back->MultiplyColor(0x88888888, nullptr);
        if (picture != nullptr) back->BlitMask(0, 0, picture, &kWhole, picture, kFrameMaskX, 0);
        // Taken while the picture has neither text nor buttons, because the drawing methods copy
        // from it to wipe what they drew before.
        if (surfaces[kLogSnapshot] != nullptr) surfaces[kLogSnapshot]->Blit(0, 0, back, &kWhole);
    }
    // Has to come before the zones below are set, or it would disable them as well.
    g_input.DisableAllZones();
    logCount = 0;
    // Counting stops at the first entry with all three parts empty; anything behind such a gap is
    // not shown.
    while (logCount < kLogSize &&
           !(Empty(logVoice[logCount]) && Empty(logName[logCount]) && Empty(logText[logCount]))) {
        ++logCount;
    }
    logTop = 0;
    for (int32_t i = 0; i < 4; ++i) {
        // The four zones start at 145, 224, 303 and 382.
        g_input.SetHotZone(i, kScrollX, kScrollTop + kScrollPitch * i, kScrollWidth, kScrollHeight);
    }
    for (int32_t row = 0; row < 3; ++row) {
        g_input.SetHotZone(kFirstVoiceZone + row, kVoiceX, VoiceButtonY(row), kVoiceSize, kVoiceSize);
    }
    g_input.SetHotZone(kReturnZone, kReturnX, kReturnY, kReturnNormal.right - kReturnNormal.left,
                       kReturnNormal.bottom - kReturnNormal.top);
}

// Wipes the page area from the snapshot, draws up to three entries starting with logTop at the
// bottom, keeps a copy of the squares under the voice buttons and then draws those buttons unlit.
// It has to run again whenever logTop changes.
void MessageWindow::DrawLogPage() {
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr) return;
    PixelSurface* snapshot = surfaces[kLogSnapshot];
    if (snapshot != nullptr) back->Blit(kPageArea.left, kPageArea.top, snapshot, &kPageArea);
    for (int32_t row = 0; row < 3; ++row) {
        int32_t entry = logTop + row;
        if (entry >= logCount) break;
        // An entry that cannot be laid out leaves its row blank.
        if (LayoutEntry(entry) < 0) continue;
        const int32_t top = kBottomTextTop - kRowPitch * row;
        // textRect is shared with the rest of the window, for instance Init sizes the glyph mask
        // by it, and it is left at the last row drawn.
        textRect = {20, top, 750, top + kRowHeight};
        // Starting at the head of the list, the loop goes on until RevealGlyph stops returning 1,
        // so the entry appears whole instead of bit by bit.
        revealCursor = glyphs;
        while (RevealGlyph(back, entry, 1) == 1) {
        }
    }
    // The text under the three voice-button squares, before any button is drawn: the buttons
    // are redrawn over this, so a row's text there stays whole (a choice's line reaches them).
    if (pageSquares_ == nullptr && g_app.display != nullptr) {
        // Made on first use and kept until Release: 16 wide and 48 high, with the square of row n
        // at height 16 × n.
        pageSquares_ = g_app.display->CreateDrawingSurface(0);
        if (pageSquares_ != nullptr) pageSquares_->Create(kVoiceSize, 3 * kVoiceSize);
    }
    for (int32_t row = 0; row < 3 && pageSquares_ != nullptr; ++row) {
        const Rect square = {kVoiceX, VoiceButtonY(row), kVoiceX + kVoiceSize, VoiceButtonY(row) + kVoiceSize};
        pageSquares_->Blit(0, kVoiceSize * row, back, &square);
    }
    PixelSurface* picture = surfaces[kLogImage];
    for (int32_t row = 0; row < 3 && picture != nullptr; ++row) {
        const int32_t entry = logTop + row;
        if (entry >= logCount || Empty(logVoice[entry])) continue;
        back->BlitMask(kVoiceX, VoiceButtonY(row), picture, &kVoicePicture, picture, kVoiceNormalMaskX,
                       kVoicePicture.top);
    }
}

// First puts back what lies under the buttons, then draws them all again with at most one lit. A
// number that belongs to no button, such as -1, lights none. DrawLogPage must have run for the
// current page, since the saved squares hold that page's text.
void MessageWindow::DrawLogButtons(PixelSurface* surface, int32_t highlighted) {
    PixelSurface* snapshot = surfaces[kLogSnapshot];
    PixelSurface* picture = surfaces[kLogImage];
    if (surface == nullptr) return;
    for (int32_t row = 0; row < 3; ++row) {
        const Rect square = {kVoiceX, VoiceButtonY(row), kVoiceX + kVoiceSize, VoiceButtonY(row) + kVoiceSize};
        const Rect saved = {0, kVoiceSize * row, kVoiceSize, kVoiceSize * (row + 1)};
        if (pageSquares_ != nullptr) {
            // Without the saved squares the snapshot serves instead, and any text of the row
            // inside the square is lost.
            surface->Blit(square.left, square.top, pageSquares_, &saved);
        } else if (snapshot != nullptr) {
            surface->Blit(square.left, square.top, snapshot, &square);
        }
    }
    if (snapshot != nullptr) {
        const Rect returnArea = {kReturnX, kReturnY, kReturnX + 120, kReturnY + 30};
        surface->Blit(returnArea.left, returnArea.top, snapshot, &returnArea);
        const Rect column = {kScrollX, kScrollTop, 800, 461};
        surface->Blit(column.left, column.top, snapshot, &column);
    }
    if (picture == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t top = kScrollTop + kScrollPitch * i;
        const bool lit = i == highlighted;
        const int32_t x = lit ? kScrollLitX : kScrollNormalX;
        // Scroll buttons lie at the same height in the picture as on the screen, so top serves as
        // source and destination.
        const Rect button = {x, top, x + kScrollWidth, top + kScrollHeight};
        surface->BlitMask(kScrollX, top, picture, &button, picture, lit ? kScrollLitMaskX : kScrollNormalMaskX, top);
    }
    const bool returnLit = highlighted == kReturnZone;
    surface->BlitMask(kReturnX, kReturnY, picture, returnLit ? &kReturnLit : &kReturnNormal, picture,
                      returnLit ? kReturnLitMaskX : kReturnNormalMaskX, kReturnNormal.top);
    for (int32_t row = 0; row < 3; ++row) {
        const int32_t entry = logTop + row;
        if (entry >= logCount || entry >= kLogSize || Empty(logVoice[entry])) continue;
        const bool lit = highlighted == kFirstVoiceZone + row;
        surface->BlitMask(kVoiceX, VoiceButtonY(row), picture, &kVoicePicture, picture,
                          lit ? kVoiceLitMaskX : kVoiceNormalMaskX, kVoicePicture.top);
    }
}

void MessageWindow::ReplayLogVoiceAt(int32_t zone) {
    if (zone < kFirstVoiceZone || zone >= kFirstVoiceZone + 3) return;
    // The zone is turned into a row and added to the scroll position: with logTop 3, zone 5 plays
    // entry 4.
    const int32_t entry = logTop + zone - kFirstVoiceZone;
    if (entry < 0 || entry >= logCount || entry >= kLogSize || Empty(logVoice[entry])) return;
    g_app.PlayVoice(logVoice[entry], 0);
}
