/*
 * Runs the picture gallery as a state machine: a call of Run handles the current state, and the
 * input handlers choose the next by writing `state`. Loading falls through to setup, ShowList ends
 * in the list state, and activating a seen cell leads through kStateOpenCg to the viewer and from
 * there back to the list. Hot zones, cursor and hover drawing share one numbering: cells 0 to 11,
 * tabs 12 to 30, back button 31. The page surface holds the bare background during the list and
 * the picture during the viewer, so it is refilled on the way back.
 */
#include "screens/CgScreen.h"

#include <cstdio>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SystemSettings.h"
#include "effects/EffectPlayer.h"
#include "effects/EnvironmentEffect.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "platform/Keys.h"
#include "script/DefineFile.h"

namespace {

constexpr int32_t kCrossFade = 20;     // into the list and into a picture
constexpr int32_t kBackFromViewer = 10;
constexpr int32_t kColumns = 4;
constexpr Rect kBackground = {0, 0, 800, 600};
constexpr Rect kBackNormal = {0, 600, 120, 630};
constexpr Rect kBackHighlighted = {120, 600, 240, 630};
constexpr Rect kLocked = {408, 600, 568, 720};
// BlitMask gets the parts picture both as source and as mask, so this is where the mask for
// kLocked starts within that same picture; the frame's mask works likewise.
constexpr int32_t kLockedMaskX = 408, kLockedMaskY = 844;
constexpr Rect kFrame = {408, 720, 572, 844};
constexpr int32_t kFrameMaskX = 572, kFrameMaskY = 720;
constexpr int32_t kBackX = 665, kBackY = 15;

struct Zone {
    int32_t x, y, width, height;
};

// Cells run row by row, four to a row: cell 5 is column 1, row 1, so its corner is (40 + 187, 143
// + 157) = (227, 300).
Zone CellZone(int32_t cell) {
    return {40 + 187 * (cell % kColumns), 143 + 157 * (cell / kColumns), 160, 120};
}

// Ten tabs fill the upper row and the rest go below: tab 10 starts the second row at (241, 97).
Zone TabZone(int32_t tab) { return {241 + 54 * (tab % 10), 67 + 30 * (tab / 10), 48, 24}; }

// The tab pictures are stacked 24 pixels apart below the background, and `left` picks the column:
// 288 for highlighted, 336 for the current page. Tab 3 lies at y 672 to 696.
Rect TabPart(int32_t left, int32_t tab) { return {left, 600 + 24 * tab, left + 48, 624 + 24 * tab}; }

void Present() {
    if (g_app.display != nullptr) g_app.display->PresentAll();
}

// Takes the pointer by reference so that the caller's copy becomes null and a second call does
// nothing.
void Destroy(Surface*& surface) {
    if (surface != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(surface);
    surface = nullptr;
}

}  // namespace

CgScreen::~CgScreen() { ReleaseImages(); }

// Destroy needs a reference to a Surface pointer, which cannot bind to a PixelSurface pointer,
// hence the local copies and the members cleared by hand. The null pageSurface is also what makes
// Enter load everything again.
void CgScreen::ReleaseImages() {
    Surface* page = pageSurface;
    Surface* parts = partsSurface;
    Destroy(page);
    Destroy(parts);
    Destroy(thumbnailSurface);
    pageSurface = nullptr;
    partsSurface = nullptr;
}

// Clamped to 0..kMaxCgNames, so loops over the result stay inside the name list even if the stored
// count is out of range.
int32_t CgScreen::CgCount() {
    const int32_t count = g_defineFile.cgNameCount;
    return count < 0 ? 0 : (count > DefineFile::kMaxCgNames ? DefineFile::kMaxCgNames : count);
}

int32_t CgScreen::PageCount() {
    // Only whole pages that hold pictures, and never more than there are tabs and sheets.
    int32_t pages = (CgCount() + kCellsPerPage - 1) / kCellsPerPage;
    // An empty list still has one page, which keeps the modulo in ChangePage from dividing by
    // zero. With 25 names the rounding up gives (25 + 11) / 12 = 3 pages.
    if (pages < 1) pages = 1;
    return pages > kTabCount ? kTabCount : pages;
}

bool CgScreen::Exists(int32_t cg) { return cg >= 0 && cg < CgCount() && cg < kCgCount; }

// Exists must come first: it rejects −1 and numbers past the end before cgSeen is indexed. Only
// the value 1 counts as seen.
bool CgScreen::Seen(int32_t cg) { return Exists(cg) && g_systemSettings.data.cgSeen[cg] == 1; }

int32_t CgScreen::NextSeenCg(int32_t current) {
    const int32_t count = CgCount();
    for (int32_t n = current + 1; n < count; ++n) {
        if (Seen(n)) return n;
    }
    // The second pass includes `current` itself, so with a single seen picture the result is that
    // picture again. With 2, 5 and 9 seen, 9 leads to 2.
    for (int32_t n = 0; n < count; ++n) {
        if (Seen(n)) return n;
    }
    return -1;
}

int32_t CgScreen::PreviousSeenCg(int32_t current) {
    const int32_t count = CgCount();
    // A `current` beyond the list starts the search at its last entry.
    for (int32_t n = (current < count ? current : count) - 1; n >= 0; --n) {
        if (Seen(n)) return n;
    }
    // Stops above `current`, unlike the forward search: if no other picture is seen the result is
    // −1 and the viewer stays where it is. With 2, 5 and 9 seen, 2 leads to 9.
    for (int32_t n = count - 1; n > current; --n) {
        if (Seen(n)) return n;
    }
    return -1;
}

int CgScreen::Run() {
    switch (state) {
        case kStateLoad:
            Enter();
            state = kStateSetup;
            [[fallthrough]];
        case kStateSetup:
            ShowList(kCrossFade);
            g_app.soundManager.QueueNext(g_app.musicHandle, "", -9999, 1);
            g_app.StopMusic();
            break;
        case kStateBackFromViewer:
            // ShowCg loaded the picture into the page surface, so the background has to be put
            // back before the list is drawn on it.
            if (pageSurface != nullptr && partsSurface != nullptr) pageSurface->Blit(0, 0, partsSurface, &kBackground);
            ShowList(kBackFromViewer);
            break;
        case kStateOpenCg:
            ShowCg();
            // The viewer state starts on the next call; HandleViewer sets kStateOpenCg again
            // whenever another picture is to be loaded.
            state = kStateViewer;
            break;
        case kStateViewer:
            HandleViewer();
            if (g_environmentEffect.Running()) {
                g_environmentEffect.Step();
                g_environmentEffect.Draw();
            }
            g_screenOverlay.DrawFullAnimes();
            Present();
            break;
        case kStateList: HandleInput(); break;
        default: break;
    }
    // Checked after the state has run, because Leave may just have switched screens; nothing later
    // in this call draws with these surfaces.
    if (g_app.currentScreen != kScreenCgGallery) ReleaseImages();
    Present();
    return 0;
}

void CgScreen::Enter() {
    DisplayDevice* display = g_app.display;
    if (display == nullptr) return;
    // pageSurface stands for all three surfaces: while it exists the images are taken as loaded
    // and only the background is renewed.
    if (pageSurface == nullptr) {
        pageSurface = display->CreateDrawingSurface(0);
        partsSurface = display->CreateDrawingSurface(0);
        thumbnailSurface = display->CreateSurface(0);
        if (pageSurface != nullptr) pageSurface->Create(800, 600);
        if (partsSurface != nullptr) g_app.LoadImage(partsSurface, "p_cg");
    }
    if (pageSurface != nullptr && partsSurface != nullptr) pageSurface->Blit(0, 0, partsSurface, &kBackground);
}

// Composes the list on the page surface and starts the transition from there. Afterwards the bare
// background goes back, because DrawList later copies the list area from this surface to erase old
// thumbnails and frames.
void CgScreen::ShowList(int32_t effect) {
    SetZones();
    LoadThumbnailPage();
    DrawList(pageSurface);
    DrawPageTab(pageSurface);
    // The back button shows from the start, not only once the mouse moves.
    if (pageSurface != nullptr && partsSurface != nullptr) pageSurface->Blit(kBackX, kBackY, partsSurface, &kBackNormal);
    if (pageSurface != nullptr) g_effectPlayer.Start(pageSurface, effect);
    if (pageSurface != nullptr && partsSurface != nullptr) pageSurface->Blit(0, 0, partsSurface, &kBackground);
    shownZone = -1;
    state = kStateList;
}

void CgScreen::SetZones() {
    // Cleared first, so that no zone of an earlier layout stays active beside the new ones.
    g_input.DisableAllZones();
    for (int32_t cell = 0; cell < kCellsPerPage; ++cell) {
        const Zone z = CellZone(cell);
        g_input.SetHotZone(cell, z.x, z.y, z.width, z.height);
    }
    // A tab for every page that exists, none for the others.
    for (int32_t tab = 0; tab < PageCount(); ++tab) {
        const Zone z = TabZone(tab);
        g_input.SetHotZone(kFirstTab + tab, z.x, z.y, z.width, z.height);
    }
    g_input.SetHotZone(kBackZone, kBackX, kBackY, 120, 30);
}

void CgScreen::LoadThumbnailPage() {
    if (thumbnailSurface == nullptr) return;
    char name[24];
    // Pages count from 0 but the sheets from 1: page 0 loads p_cgtn01.
    std::snprintf(name, sizeof name, "p_cgtn%02d", page + 1);
    thumbnailSurface->Release();
    g_app.LoadImage(thumbnailSurface, name);
}

void CgScreen::DrawList(PixelSurface* target) {
    if (target == nullptr) return;
    // Erases the list area before drawing on another surface. When the target is the page surface
    // itself, the caller has already laid down the background.
    if (pageSurface != nullptr && target != pageSurface) target->Blit(listRect.left, listRect.top, pageSurface, &listRect);
    for (int32_t cell = 0; cell < kCellsPerPage; ++cell) {
        const int32_t cg = kCellsPerPage * page + cell;
        const Zone z = CellZone(cell);
        // A seen picture shows its thumbnail, an unseen one the locked picture, and a cell past
        // the end of the list keeps the background.
        if (Seen(cg)) {
            const int32_t c = cell % kColumns, r = cell / kColumns;
            // The sheet has the same four-column order as the cells: cell 6 is cut from (320, 120)
            // to (480, 240).
            const Rect thumb = {160 * c, 120 * r, 160 * c + 160, 120 * r + 120};
            if (thumbnailSurface != nullptr) target->Blit(z.x, z.y, thumbnailSurface, &thumb);
        } else if (Exists(cg) && partsSurface != nullptr) {
            target->BlitMask(z.x, z.y, partsSurface, &kLocked, partsSurface, kLockedMaskX, kLockedMaskY);
        }
    }
}

void CgScreen::DrawPageTab(PixelSurface* target) {
    if (target == nullptr || partsSurface == nullptr || page < 0 || page >= kTabCount) return;
    const Zone z = TabZone(page);
    const Rect current = TabPart(336, page);
    target->Blit(z.x, z.y, partsSurface, &current);
}

// Repaints the whole picture before adding the highlight, so nothing of the previous hover
// remains. Zone −1 highlights nothing and just draws the normal back button.
void CgScreen::DrawHover(PixelSurface* target, int32_t zone) {
    if (target == nullptr || partsSurface == nullptr) return;
    target->Blit(0, 0, partsSurface, &kBackground);
    DrawList(target);
    DrawPageTab(target);
    if (zone >= 0 && zone < kCellsPerPage) {
        const int32_t cg = kCellsPerPage * page + zone;
        const Zone z = CellZone(zone);
        if (Seen(cg) && thumbnailSurface != nullptr) {
            const int32_t c = zone % kColumns, r = zone / kColumns;
            // The highlighted thumbnails sit 360 pixels lower on the sheet, below three rows of
            // 120.
            const Rect thumb = {160 * c, 360 + 120 * r, 160 * c + 160, 480 + 120 * r};
            target->Blit(z.x, z.y, thumbnailSurface, &thumb);
        }
        // The frame is 164 by 124, so it starts 2 pixels up and left to surround the 160 by 120
        // cell evenly.
        if (Exists(cg)) target->BlitMask(z.x - 2, z.y - 2, partsSurface, &kFrame, partsSurface, kFrameMaskX, kFrameMaskY);
    } else if (zone >= kFirstTab && zone < kFirstTab + kTabCount) {
        const Zone z = TabZone(zone - kFirstTab);
        const Rect highlighted = TabPart(288, zone - kFirstTab);
        target->Blit(z.x, z.y, partsSurface, &highlighted);
    }
    target->Blit(kBackX, kBackY, partsSurface, zone == kBackZone ? &kBackHighlighted : &kBackNormal);
}

void CgScreen::ChangePage() {
    const int32_t pages = PageCount();
    // Wraps both ways. With three pages, 3 becomes 0; −1 stays −1 after the modulo and gets 3
    // added, giving 2.
    page %= pages;
    if (page < 0) page += pages;
    LoadThumbnailPage();
    DrawPageTab(g_app.backSurface);
}

// Uses shownZone for the highlight, so callers update that first; Run presents the result at its
// end.
void CgScreen::Redraw() {
    DrawList(g_app.backSurface);
    DrawHover(g_app.backSurface, shownZone);
}

void CgScreen::Leave() {
    g_app.SetScreen(kScreenTitle);
    g_app.FadeOutMusic(1);
    // The next visit starts by loading, since Run releases the images once the gallery is no
    // longer the current screen.
    state = kStateLoad;
}

int32_t CgScreen::LastCell(int32_t page) {
    int32_t cell = kCellsPerPage - 1;
    while (cell >= 0 && kCellsPerPage * page + cell >= CgCount()) --cell;
    // With 30 names, page 2 starts at 24 and the result is cell 5.
    return cell;
}

// Works purely on zone numbers; −1 means no cursor yet. Some branches aim at a fixed tab such as
// 22 or 30 without asking whether its page exists, and the clamp at the end corrects that.
int32_t CgScreen::MoveCursor(int32_t c, int32_t key, int32_t page) {
    const int32_t base = kCellsPerPage * page;
    const int32_t lastTab = kFirstTab + PageCount() - 1;
    const bool cell = c >= 0 && c < kCellsPerPage;
    const bool tab = c >= kFirstTab && c < kBackZone;
    int32_t next = c;
    switch (key) {
        case platform::VK_LEFT:
            if (c == 0) next = LastCell(page);
            else if (c == kFirstTab || c == kBackZone) next = kBackZone - 1;
            else if (c < 0) next = kBackZone;
            else next = c - 1;
            break;
        case platform::VK_UP:
            // From the top row the cursor goes to 22, the first tab of the lower tab row, or to
            // the last tab if there are fewer.
            if (cell) next = c < 4 ? 22 : c - 4;
            else if (c >= kFirstTab && c <= 21) next = kBackZone;
            else if (tab) next = c - 10;
            else if (c == kBackZone) next = LastCell(page);
            else next = 0;
            break;
        case platform::VK_RIGHT:
            if (cell) next = c == kCellsPerPage - 1 ? 0 : c + 1;
            else if (tab) next = c == kBackZone - 1 ? kFirstTab : c + 1;
            else next = 0;
            if (next > 0 && next < kCellsPerPage && !Exists(base + next)) next = 0;
            // Past the last page's tab the row starts again.
            if (tab && next > lastTab) next = kFirstTab;
            break;
        case platform::VK_DOWN:
            // Tab 21 plus 10 is 31, the back button, because the lower tab row is one shorter than
            // the upper.
            if (cell) next = c < 8 ? c + 4 : kBackZone;
            else if (c == kFirstTab) next = 22;
            else if (c > kFirstTab && c <= 21) next = c + 10;
            else if (tab) next = 0;
            else if (c == kBackZone) next = kFirstTab;
            else next = 0;
            if (cell && next < kCellsPerPage && !Exists(base + next)) next = kBackZone;
            break;
        default: break;
    }
    // Tabs of pages that do not exist have no zone: the last tab stands in for them.
    if (next > lastTab && next < kBackZone) next = lastTab;
    return next;
}

void CgScreen::HandleInput() {
    g_input.Poll();
    // Mouse movement goes first and returns before the code is read; it redraws only when the zone
    // changed.
    if (g_input.MouseMoved(g_app.mainWindow)) {
        previousZone = shownZone;
        shownZone = cursor = g_input.ZoneAt(g_app.mainWindow);
        if (shownZone != previousZone) Redraw();
        return;
    }
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN:
            Activate();
            // Activate may have opened a picture or left the screen, and then the list must not be
            // painted again.
            if (state == kStateList) Redraw();
            g_input.Consume();
            break;
        case kInputRightButton:
        case platform::VK_ESCAPE:
            Leave();
            g_input.Consume();
            break;
        case platform::VK_NEXT:
        case kInputWheelBack:
            ++page;
            ChangePage();
            Redraw();
            g_input.Consume();
            break;
        case platform::VK_PRIOR:
        case kInputWheelForward:
            --page;
            ChangePage();
            Redraw();
            g_input.Consume();
            break;
        case platform::VK_LEFT:
        case platform::VK_UP:
        case platform::VK_RIGHT:
        case platform::VK_DOWN:
            // Left pending, so a held arrow repeats.
            previousZone = cursor;
            cursor = MoveCursor(cursor, code, page);
            shownZone = cursor;
            Redraw();
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        default:
            // Without a cursor, the zone under a resting mouse is taken up, so a button can be
            // highlighted before the mouse moves.
            if (cursor < 0) {
                shownZone = cursor = g_input.ZoneAt(g_app.mainWindow);
                if (shownZone != previousZone) Redraw();
            } else {
                previousZone = cursor;
            }
            break;
    }
}

// Acts on shownZone, which both the mouse and the arrow keys keep current. A cell whose picture is
// unseen does nothing.
void CgScreen::Activate() {
    const int32_t zone = shownZone;
    if (zone >= 0 && zone < kCellsPerPage) {
        const int32_t cg = kCellsPerPage * page + zone;
        if (!Seen(cg)) return;
        currentCg = cg;
        state = kStateOpenCg;
        g_input.DisableAllZones();
    } else if (zone >= kFirstTab && zone < kFirstTab + PageCount()) {
        page = zone - kFirstTab;
        ChangePage();
    } else if (zone == kBackZone) {
        Leave();
    }
}

// The environment effect of the previous picture is stopped before anything else, even when there
// turns out to be no picture to show.
void CgScreen::ShowCg() {
    g_environmentEffect.StopWithoutRestore();
    if (pageSurface == nullptr || !Exists(currentCg)) return;
    g_app.LoadImage(pageSurface, g_defineFile.cgNames[currentCg].CStr());
    g_effectPlayer.Start(pageSurface, kCrossFade);
    // The picture's looping animations play in the viewer as they do behind the story.
    g_defineFile.SetupFullAnime(g_defineFile.cgNames[currentCg].CStr(), pageSurface);
}

void CgScreen::HandleViewer() {
    g_input.Poll();
    if (g_input.MouseMoved(g_app.mainWindow)) {
        shownZone = cursor = g_input.ZoneAt(g_app.mainWindow);
        g_input.Consume();
        return;
    }
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN:
        case platform::VK_NEXT:
        case platform::VK_RIGHT:
        case platform::VK_DOWN:
        case kInputWheelBack: {
            const int32_t next = NextSeenCg(currentCg);
            if (next >= 0) {
                currentCg = next;
                state = kStateOpenCg;
            }
            break;
        }
        case platform::VK_PRIOR:
        case platform::VK_LEFT:
        case platform::VK_UP:
        case kInputWheelForward: {
            const int32_t previous = PreviousSeenCg(currentCg);
            if (previous >= 0) {
                currentCg = previous;
                state = kStateOpenCg;
            }
            break;
        }
        case kInputRightButton:
        case platform::VK_ESCAPE:
            state = kStateBackFromViewer;
            // The list reopens on the page of the picture last viewed: picture 30 gives page 2.
            page = currentCg / kCellsPerPage;
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        default:
            if (cursor < 0) shownZone = cursor = g_input.ZoneAt(g_app.mainWindow);
            break;
    }
    // Everything is used up here, arrows included, whereas the list leaves arrows pending so that
    // they repeat.
    g_input.Consume();
}
