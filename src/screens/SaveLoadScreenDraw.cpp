// The save/load screen's pictures: the page of ten slot rows with their numbers and dates,
// the tabs and buttons, and the hovered slot's thumbnail with its info panel.
#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "engine/Rect.h"
#include "engine/String.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "screens/SaveLoadScreen.h"

namespace {

constexpr uint32_t kColourKey = 0x00FF00FF;
constexpr int32_t kRowX = 658;
constexpr int32_t kRowY = 105;
constexpr int32_t kRowPitch = 48;
constexpr int32_t kTabY = 67;
constexpr Rect kBackNormal = {0, 600, 120, 630};
constexpr Rect kBackHovered = {120, 600, 240, 630};
constexpr Rect kModeNormal = {0, 630, 120, 660};
constexpr Rect kModeHovered = {120, 630, 240, 660};
constexpr Rect kDeleteAllHovered = {120, 689, 240, 719};
constexpr Rect kNoThumbnail = {0, 1053, 640, 1533};
constexpr Rect kThumbnailArea = {0, 0, 640, 480};
constexpr Rect kInfoPanel = {0, 1533, 584, 1633};
constexpr int32_t kInfoMaskY = 1633;

// Page tab k, for its zone and both of its pictures.
int32_t TabX(int32_t k) { return 223 + 56 * k; }

// A text field of a slot read from the file: up to its first NUL or its end.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

// Walks from the start, because a byte in the middle of the text does not tell whether it is the
// second half of a two-byte character. With limit 120, 119 single bytes followed by a two-byte
// character stop at 119, since 121 would exceed the limit. The limit must not be negative, as it
// is compared as size_t.
std::string SaveLoadScreen::CutWhole(const char* text, int32_t limit) {
    const size_t length = std::strlen(text);
    size_t end = 0;
    while (end < length) {
        // A lead byte that ends the text has no partner and counts as one byte, so the walk cannot
        // step past the NUL.
        const size_t width = IsLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < length ? 2 : 1;
        if (end + width > static_cast<size_t>(limit)) break;
        end += width;
    }
    return std::string(text, end);
}

std::string SaveLoadScreen::FormatSlotDate(int32_t slot) {
    std::string text = "@s012";
    // The range test comes first so that a bad slot number does not index the array. The dashes
    // have as many characters as a real date.
    if (slot < 0 || slot >= SaveSlots::kSlotCount || g_saveSlots.slots[slot].used != 1) return text + "----/--/-- --:--";
    const SaveTime& t = g_saveSlots.slots[slot].saveTime;
    auto two = [](int value) {
        const char digits[3] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10), 0};
        return std::string(digits);
    };
    // Taken as unsigned 16-bit so the digits cannot come out negative. 2024 gives '2', '0' and
    // then two(2024), which keeps the last two digits, "24".
    const int year = static_cast<uint16_t>(t.year);
    text += static_cast<char>('0' + year / 1000 % 10);
    text += static_cast<char>('0' + year / 100 % 10);
    text += two(year);
    text += "/" + two(t.month) + "/" + two(t.day) + " " + two(t.hour) + ":" + two(t.minute);
    return text;
}

// All texts share the one surface of textLayout, so each is copied to the target before the next
// call clears it.
void SaveLoadScreen::RenderText(PixelSurface* target, int32_t x, int32_t y, const char* text) {
    if (textLayout.GetSurface() == nullptr) return;
    textLayout.ClearAndRender(text);
    target->BlitKey(x, y, textLayout.GetSurface(), nullptr, kColourKey);
}

// Draws three digits with leading zeros, using the digit shapes in partsPicture as a mask over a
// plain colour patch. Number 47 in the small size takes its masks at x 0, 40 and 70. Slot numbers
// run to 100, so three digits suffice.
void SaveLoadScreen::DrawDigits(PixelSurface* target, int32_t x, int32_t y, int32_t number, bool info) {
    const int32_t width = info ? 12 : 10;
    const int32_t maskY = info ? 673 : 660;
    const Rect colour = info ? Rect{120, 673, 132, 689} : Rect{100, 660, 110, 673};
    const int32_t digits[3] = {number / 100 % 10, number / 10 % 10, number % 10};
    for (int32_t j = 0; j < 3; ++j) {
        target->BlitMask(x + width * j, y, partsPicture, &colour, partsPicture, width * digits[j], maskY);
    }
}

void SaveLoadScreen::DrawRows(PixelSurface* target) {
    const bool rowHovered = hoverId >= kFirstRowZone && hoverId < kFirstRowZone + kRows;
    for (int32_t i = 0; i < kRows; ++i) {
        const int32_t left = hoverId == i ? 512 : 384;
        Rect button = {left, 600 + 45 * i, left + 128, 645 + 45 * i};
        // While a row is hovered the last row's strip is three pixels taller, ending at 1053,
        // exactly where kNoThumbnail begins.
        if (i == kRows - 1 && rowHovered) button.bottom = 648 + 45 * i;
        target->Blit(kRowX, kRowY + kRowPitch * i, partsPicture, &button);
        DrawDigits(target, 692, 111 + kRowPitch * i, page * kRows + i + 1, false);
    }
    for (int32_t i = 0; i < kRows; ++i) {
        RenderText(target, 680, 126 + kRowPitch * i, FormatSlotDate(page * kRows + i).c_str());
    }
}

void SaveLoadScreen::DrawInfo(PixelSurface* target, int32_t slot) {
    const ScenarioState& state = g_saveSlots.slots[slot];
    char name[16];
    ThumbnailName(slot, name);
    // The game wrote the picture itself: one that is missing, cut or damaged is the empty
    // frame, never a box that calls the installation broken.
    if (thumbnailLayer != nullptr && g_app.LoadImageIfPresent(thumbnailLayer, name) == 1) {
        target->Blit(15, 105, thumbnailLayer, &kThumbnailArea);
    } else {
        target->Blit(15, 105, partsPicture, &kNoThumbnail);
    }
    if (thumbnailLayer != nullptr) {
        thumbnailLayer->Release();
        thumbnailLayer->Create(640, 480);
    }
    target->BlitMask(43, 467, partsPicture, &kInfoPanel, partsPicture, 0, kInfoMaskY);
    DrawDigits(target, 117, 481, slot + 1, true);
    const std::string comment = Field(state.saveComment, sizeof state.saveComment);
    const std::string text = "@s018@n@pd012" + Field(state.saveTitle, sizeof state.saveTitle) +
                             Field(state.saveMemo, sizeof state.saveMemo) + "@n" +
                             CutWhole(MessageWindow::PlainText(comment.c_str()).c_str(), kCommentPreviewBytes);
    RenderText(target, 65, 467, text.c_str());
}

// Reads the member hoverId, which DrawScreen sets for the time of the call. When the target is
// pageBackground itself the background copy is skipped, and the rows are drawn straight into it.
void SaveLoadScreen::DrawPage(PixelSurface* target) {
    if (target == nullptr || partsPicture == nullptr) return;
    if (target != pageBackground && pageBackground != nullptr) target->Blit(0, 0, pageBackground, nullptr);
    DrawRows(target);
    if (hoverId >= kFirstRowZone && hoverId < kFirstRowZone + kRows) {
        const int32_t slot = page * kRows + hoverId;
        if (g_saveSlots.slots[slot].used == 1) DrawInfo(target, slot);
    }
    if (hoverId != kZoneBack) target->Blit(665, 15, partsPicture, &kBackNormal);
    // In mode 0 the button leads to loading, otherwise to saving. Its normal picture is left out
    // when hovered, since DrawScreen then paints the highlighted one.
    const bool modeHovered = saveLoadMode == 0 ? hoverId == kZoneToLoad : hoverId == kZoneToSave;
    if (!modeHovered && (saveLoadMode == 0 || SaveModeOffered())) target->Blit(540, 15, partsPicture, &kModeNormal);
}

void SaveLoadScreen::DrawScreen(PixelSurface* target, int32_t hover) {
    if (target == nullptr || partsPicture == nullptr) return;
    const int32_t kept = hoverId;
    hoverId = hover;
    DrawPage(target);
    // The current page's tab is painted before the hovered one, so hovering over the current tab
    // shows the hovered picture.
    const Rect current = {336, 600 + 24 * page, 384, 624 + 24 * page};
    target->Blit(TabX(page), kTabY, partsPicture, &current);
    if (hover >= kFirstTabZone && hover <= kLastTabZone) {
        const int32_t k = hover - kFirstTabZone;
        const Rect hovered = {288, 600 + 24 * k, 336, 624 + 24 * k};
        target->Blit(TabX(k), kTabY, partsPicture, &hovered);
    } else if (hover == kZoneToLoad || (hover == kZoneToSave && SaveModeOffered())) {
        target->Blit(540, 15, partsPicture, &kModeHovered);
    } else if (hover == kZoneDeleteAll) {
        target->Blit(415, 15, partsPicture, &kDeleteAllHovered);
    } else if (hover == kZoneBack) {
        target->Blit(665, 15, partsPicture, &kBackHovered);
    }
    // The parameter replaced hoverId just for DrawPage; without this the caller's real hover would
    // be lost.
    hoverId = kept;
}
