/*
 * Shows a list of panels and, for a chosen panel, a product page with two sub pages and a button
 * that opens a web address. Run is a state machine called repeatedly: the entry and back-to-list
 * states prepare the list, and the other states read input and then draw. workSurface holds the
 * current picture without highlights; ShowPicture fills it with a cross-fade, and DrawPage copies
 * it to the back surface and adds the highlights for hoverId. Input sets hoverId from the pointer,
 * and Activate acts on it. The clickable zones depend on the view, so they are registered again
 * whenever it changes between list and product page.
 */
#include "screens/SeriesScreen.h"

#include <cstdio>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "effects/EffectPlayer.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "platform/Keys.h"
#include "platform/ShellOpen.h"
#include "script/DefineFile.h"
#include "script/Script.h"

namespace {

constexpr int32_t kCrossFade = 20;
constexpr int32_t kMusicFadeSeconds = 3;
constexpr int32_t kReturnX = 665, kReturnY = 15;
// Used with both listPicture and pagePicture, so both images must keep the highlighted button at
// this place.
constexpr Rect kReturnHighlighted = {120, 600, 240, 630};
constexpr int32_t kPanelY = 140;
constexpr int32_t kCaptionX = 40, kCaptionY = 427;
constexpr int32_t kButtonY = 544;
constexpr int32_t kButtonX[3] = {443, 557, 671};
// Top of the 600-pixel view for each subPage value. The gap from 600 to 672 in the page picture
// holds the three 24-pixel rows of button pictures.
constexpr int32_t kSubPageTop[3] = {0, 672, 1272};

// Panels count from 1: panel 1 is at x 36 and panel 2 at 223, which leaves 27 pixels between the
// 160-pixel panels.
int32_t PanelX(int32_t n) { return 36 + 187 * (n - 1); }

// Takes the pointer by reference and clears it, because Run creates the surfaces again when it
// finds workSurface null.
void Destroy(PixelSurface*& surface) {
    if (surface != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(surface);
    surface = nullptr;
}

}  // namespace

SeriesScreen::~SeriesScreen() { ReleaseImages(); }

void SeriesScreen::ReleaseImages() {
    if (g_app.display == nullptr) return;
    Destroy(listPicture);
    Destroy(workSurface);
    Destroy(captionStrips);
    Destroy(pagePicture);
}

const char* SeriesScreen::WebAddress() { return g_defineFile.systemMessages[kWebAddressMessage]; }

// Leaves the music that is playing to the callers: entry fades it out, while the way back to the
// list stops it at once.
void SeriesScreen::StopSounds() {
    g_app.StopSoundEffect();
    g_app.StopLoopEffect();
    g_app.StopVoice();
    g_app.soundManager.QueueNext(g_app.musicHandle, "", -9999, 1);
}

// Copies the 600 rows from `top` into workSurface and starts the cross-fade with it. The second
// copy makes sure workSurface holds the plain picture afterwards, whatever the effect did to it,
// since DrawPage builds on it. With a null source the surface fades as it stands.
void SeriesScreen::ShowPicture(PixelSurface* source, int32_t top) {
    if (workSurface == nullptr) return;
    const Rect area = {0, top, 800, top + 600};
    if (source != nullptr) workSurface->Blit(0, 0, source, &area);
    g_effectPlayer.Start(workSurface, kCrossFade);
    if (source != nullptr) workSurface->Blit(0, 0, source, &area);
}

void SeriesScreen::ShowList() {
    ShowPicture(listPicture, 0);
    // The overlay backgrounds are taken from workSurface, so the list picture must already be in
    // it.
    g_screenOverlay.SaveVolumeBackground(workSurface);
    g_screenOverlay.SaveNoticeBackground(workSurface);
}

void SeriesScreen::RefreshHover() { hoverId = lastZone = g_input.ZoneAt(g_app.mainWindow); }

int SeriesScreen::Run() {
    switch (state) {
        case kStateEnter: {
            g_input.Consume();
            DisplayDevice* display = g_app.display;
            // A later entry finds workSurface set and reuses the loaded pictures. pagePicture
            // stays without an image until Activate loads the chosen page.
            if (workSurface == nullptr && display != nullptr) {
                listPicture = display->CreateDrawingSurface(0);
                workSurface = display->CreateDrawingSurface(0);
                captionStrips = display->CreateDrawingSurface(0);
                pagePicture = display->CreateDrawingSurface(0);
                if (workSurface != nullptr) workSurface->Create(800, 600);
                if (listPicture != nullptr) g_app.LoadImage(listPicture, "p_series");
                if (captionStrips != nullptr) g_app.LoadImage(captionStrips, "p_seriesB");
            }
            ShowList();
            g_script.SetReplayMode(0);
            RegisterZones();
            hoverId = lastZone = previousHover = -1;
            subPage = 0;
            state = kStateList;
            StopSounds();
            g_app.FadeOutMusic(kMusicFadeSeconds);
            break;
        }
        case kStateBackToList:
            hoverId = lastZone = previousHover = -1;
            g_input.Consume();
            ShowList();
            state = kStateList;
            StopSounds();
            g_app.StopMusic();
            g_script.SetReplayMode(0);
            RegisterZones();
            subPage = 0;
            RefreshHover();
            break;
        // A product page's state is kStateList plus its panel number; all of them share this
        // handler with the list, and OnProductPage tells the two apart further down.
        case kStateList:
        case 3:
        case 4:
        case 5:
        case kStateLastPage: {
            const int32_t before = state;
            HandleInput();
            // Skipped when the input changed the state or left the screen, so the new view is
            // first drawn by a later call. Choosing a sub page keeps the state and is drawn at
            // once.
            if (state == before && g_app.currentScreen == kScreenSeries) DrawPage(g_app.backSurface, hoverId);
            break;
        }
        default: break;
    }
    if (g_app.display != nullptr) g_app.display->PresentAll();
    return 0;
}

void SeriesScreen::RegisterZones() {
    // Clears the zones of the previous view first; otherwise its panels or buttons would still
    // react under the new picture.
    g_input.DisableAllZones();
    g_input.SetHotZone(kReturnZone, kReturnX, kReturnY, 120, 30);
    if (OnProductPage()) {
        for (int32_t k = 0; k < 3; ++k) g_input.SetHotZone(kSubPage1Zone + k, kButtonX[k], kButtonY, 104, 24);
    } else {
        for (int32_t n = 1; n <= kPanelCount; ++n) g_input.SetHotZone(n, PanelX(n), kPanelY, 160, 225);
    }
}

void SeriesScreen::DrawPage(PixelSurface* surface, int32_t hover) {
    if (surface == nullptr || workSurface == nullptr) return;
    const Rect whole = {0, 0, 800, 600};
    // Copying the whole picture first also wipes the highlight of the previous frame.
    surface->Blit(0, 0, workSurface, &whole);
    if (!OnProductPage()) {
        if (hover >= 1 && hover <= kPanelCount && listPicture != nullptr) {
            // Panel 2 takes its lit picture from x 160 to 320 and its caption from rows 280 to
            // 420.
            const Rect panel = {160 * (hover - 1), 630, 160 * hover, 855};
            surface->Blit(PanelX(hover), kPanelY, listPicture, &panel);
            const Rect caption = {0, 140 * hover, 720, 140 * hover + 140};
            if (captionStrips != nullptr) surface->Blit(kCaptionX, kCaptionY, captionStrips, &caption);
        }
        if (hover == kReturnZone && listPicture != nullptr) surface->Blit(kReturnX, kReturnY, listPicture, &kReturnHighlighted);
        return;
    }
    if (pagePicture == nullptr) return;
    // Marks the button of the open sub page. The hover picture is drawn later at the same place
    // and so covers it.
    if (subPage == 1 || subPage == 2) {
        const Rect pressed = {760, 600 + 24 * (subPage - 1), 864, 624 + 24 * (subPage - 1)};
        surface->Blit(kButtonX[subPage - 1], kButtonY, pagePicture, &pressed);
    }
    if (hover == kReturnZone) surface->Blit(kReturnX, kReturnY, pagePicture, &kReturnHighlighted);
    if (hover >= kSubPage1Zone && hover <= kWebZone) {
        const int32_t k = hover - kSubPage1Zone;
        // The hovered buttons come from a different column of the page picture on the main view
        // than on a sub page.
        const int32_t left = subPage == 0 ? 344 : 656;
        const Rect button = {left, 600 + 24 * k, left + 104, 624 + 24 * k};
        surface->Blit(kButtonX[k], kButtonY, pagePicture, &button);
    }
}

void SeriesScreen::HandleInput() {
    g_input.Poll();
    // A pointer move uses up this call: only the hover is updated, and a key or click is looked at
    // in a later one.
    if (g_input.MouseMoved(g_app.mainWindow)) {
        RefreshHover();
        return;
    }
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN: Activate(); break;
        case kInputRightButton:
        case platform::VK_ESCAPE:
            // Goes back one level: from a product page or its sub pages to the list, and from the
            // list to the title.
            subPage = 0;
            if (OnProductPage()) {
                state = kStateBackToList;
            } else {
                g_app.SetScreen(kScreenTitle);
                g_app.StopMusic();
                g_input.Consume();
            }
            break;
        case platform::VK_LEFT:
        case platform::VK_UP:
        case platform::VK_RIGHT:
        case platform::VK_DOWN: hoverId = previousHover = lastZone; break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        default:
            // With no zone known, the pointer is looked up even though it has not moved.
            if (lastZone == -1) RefreshHover();
            break;
    }
}

// Acts on the hover as last set, for both the mouse button and the Return key. With no zone
// hovered, at −1, nothing happens.
void SeriesScreen::Activate() {
    const int32_t id = hoverId;
    if (id == kReturnZone) {
        subPage = 0;
        if (OnProductPage()) {
            state = kStateBackToList;
        } else {
            g_app.SetScreen(kScreenTitle);
            g_app.StopMusic();
            g_input.Consume();
        }
    } else if (id >= 1 && id <= kPanelCount && !OnProductPage()) {
        char name[24];
        std::snprintf(name, sizeof name, "p_series_page%d", static_cast<int>(id));
        if (pagePicture != nullptr) g_app.LoadImage(pagePicture, name);
        // Set before RegisterZones, which asks OnProductPage which set of zones to register.
        state = kStateList + id;
        RegisterZones();
        ShowPicture(pagePicture, 0);
        subPage = 0;
        // The pointer still rests where the panel was, so the hover is looked up again among the
        // new zones.
        RefreshHover();
    } else if ((id == kSubPage1Zone || id == kSubPage2Zone) && OnProductPage()) {
        const int32_t page = id - kSubPage1Zone + 1;
        // The page picture is already loaded and the zones stay the same, so just another part of
        // it is shown: sub page 1 starts at row 672.
        ShowPicture(pagePicture, kSubPageTop[page]);
        subPage = page;
    } else if (id == kWebZone && OnProductPage()) {
        platform::OpenWebAddress(WebAddress());
    }
}
