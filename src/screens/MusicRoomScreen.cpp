/*
 * Plays numbered tracks from a column of buttons and marks the one chosen. The first Run loads the
 * picture, registers the zones, draws the buttons and stops the music; later ones handle input and
 * present. Tracks are ids 0 to 5, back is 6 and stop 7. Activate acts on hoverId, the arrow keys
 * continue from selection, and playingItem is -1 while no track is chosen. Only Reset returns the
 * screen to its loading state, so a new visit needs it first.
 */
#include "screens/MusicRoomScreen.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "effects/EffectPlayer.h"
#include "engine/Surface.h"
#include "platform/Keys.h"

namespace {

constexpr int32_t kCrossFade = 20;
constexpr int32_t kFadeSeconds = 1;
constexpr Rect kWhole = {0, 0, 800, 600};

struct Button {
    int32_t x, y, width, height;
    Rect normal;  // empty: the background shows it
    Rect hovered;
};

// Gives a button's place on screen and its images in the picture. Track 2 sits at (43, 246), and
// its hovered image starts at (368, 756).
Button ButtonOf(int32_t id) {
    if (id == MusicRoomScreen::kBackButton) return {665, 15, 120, 30, {0, 600, 120, 630}, {120, 600, 240, 630}};
    if (id == MusicRoomScreen::kStopButton) return {30, 534, 192, 36, {240, 600, 432, 636}, {432, 600, 624, 636}};
    return {43, 114 + 66 * id, 368, 60, {0, 0, 0, 0}, {368, 636 + 60 * id, 736, 696 + 60 * id}};
}

Rect PlayingImage(int32_t id) { return {736, 636 + 60 * id, 1104, 696 + 60 * id}; }

bool IsTrack(int32_t id) { return id >= 0 && id < MusicRoomScreen::kTrackCount; }

void Destroy(PixelSurface*& surface) {
    if (surface != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(surface);
    surface = nullptr;
}

}  // namespace

MusicRoomScreen::~MusicRoomScreen() { ReleaseImages(); }

void MusicRoomScreen::ReleaseImages() {
    if (g_app.display == nullptr) return;
    Destroy(background);
    Destroy(picture);
}

int MusicRoomScreen::Run() {
    switch (state) {
        case kStateLoad:
            Enter();
            [[fallthrough]];
        case kStateSetUp:
            SetZones();
            if (background != nullptr) g_effectPlayer.Start(background, kCrossFade);
            if (background != nullptr && picture != nullptr) background->Blit(0, 0, picture, &kWhole);
            // playingItem is cleared with the rest because the music is stopped below.
            hoverId = previousId = playingItem = -1;
            selection = -1;
            // The stop and back buttons show from the first frame, not from the first hover.
            Draw(g_app.backSurface, -1);
            state = kStateInput;
            g_app.soundManager.QueueNext(g_app.musicHandle, "", -9999, 1);
            g_app.StopMusic();
            break;
        case kStateInput: HandleInput(); break;
        default: break;
    }
    if (g_app.currentScreen != kScreenMusicRoom) ReleaseImages();
    if (g_app.display != nullptr) g_app.display->PresentAll();
    return 0;
}

void MusicRoomScreen::Enter() {
    DisplayDevice* display = g_app.display;
    if (display == nullptr) return;
    // The two surfaces are created together, so background alone decides whether they still have
    // to be made.
    if (background == nullptr) {
        background = display->CreateDrawingSurface(0);
        picture = display->CreateDrawingSurface(0);
        if (background != nullptr) background->Create(800, 600);
        if (picture != nullptr) g_app.LoadImage(picture, "p_music");
    }
    if (background != nullptr && picture != nullptr) background->Blit(0, 0, picture, &kWhole);
}

void MusicRoomScreen::SetZones() {
    g_input.DisableAllZones();
    for (int32_t id : {0, 1, 2, 3, 4, 5, kStopButton, kBackButton}) {
        const Button b = ButtonOf(id);
        g_input.SetHotZone(id, b.x, b.y, b.width, b.height);
    }
}

int32_t MusicRoomScreen::NextSelection(int32_t s, int32_t key) {
    switch (key) {
        case platform::VK_UP:
            // Stop has the higher id but lies between the last track and back on this walk, so
            // these moves cannot be made by adding or subtracting one.
            if (s == 0) return kBackButton;
            if (s == kBackButton) return kStopButton;
            if (s == kStopButton) return kTrackCount - 1;
            if (IsTrack(s)) return s - 1;
            return kBackButton;  // nothing selected: the end of the walk
        case platform::VK_DOWN:
            if (s == kTrackCount - 1) return kStopButton;
            if (s == kStopButton) return kBackButton;
            if (s == kBackButton) return 0;
            if (IsTrack(s)) return s + 1;
            return 0;
        case platform::VK_LEFT:
        case platform::VK_RIGHT:
            if (s == kBackButton) return kStopButton;
            if (s == kStopButton) return kBackButton;
            return s;
        default: return s;
    }
}

void MusicRoomScreen::HandleInput() {
    g_input.Poll();
    bool redraw = false;
    if (g_input.MouseMoved(g_app.mainWindow)) {
        previousId = hoverId;
        hoverId = selection = g_input.ZoneAt(g_app.mainWindow);
        if (hoverId != previousId) Draw(g_app.backSurface, hoverId);
        return;
    }
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN:
            Activate();
            redraw = true;
            break;
        case kInputRightButton:
        case platform::VK_ESCAPE:
            g_app.SetScreen(kScreenTitle);
            g_app.StopMusic();
            break;
        case platform::VK_UP:
        case platform::VK_DOWN:
        case platform::VK_LEFT:
        case platform::VK_RIGHT:
            previousId = selection;
            selection = NextSelection(selection, code);
            hoverId = selection;
            redraw = true;
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        // Listed here so that they do not reach the default branch; there are no pages to turn.
        case platform::VK_PRIOR:
        case platform::VK_NEXT:
        case kInputWheelForward:
        case kInputWheelBack: break;
        default:
            // With nothing selected, a resting pointer still selects the button under it.
            if (selection == -1) {
                hoverId = selection = g_input.ZoneAt(g_app.mainWindow);
                redraw = hoverId != previousId;
            } else {
                previousId = selection;
            }
            break;
    }
    // Activate or Escape may have switched to the title screen, and the back surface is then no
    // longer this screen's to draw on.
    if (redraw && g_app.currentScreen == kScreenMusicRoom) Draw(g_app.backSurface, hoverId);
}

void MusicRoomScreen::Activate() {
    const int32_t id = hoverId;
    if (IsTrack(id)) {
        // Choosing the playing track again leaves it running instead of fading it out and starting
        // it over.
        if (playingItem == id) return;
        g_app.FadeOutMusic(kFadeSeconds);
        // Set before DrawPlaying, which takes the button from it. PlayMusic counts tracks from 1,
        // so button 0 plays track 1.
        playingItem = id;
        // Queued behind the fade when something plays; the service starts it when the fade ends.
        g_app.PlayMusic(id + 1, 1);
        DrawPlaying(g_app.backSurface);
    } else if (id == kBackButton) {
        g_app.SetScreen(kScreenTitle);
        g_app.StopMusic();
        g_input.Consume();
    } else if (id == kStopButton) {
        g_app.FadeOutMusic(kFadeSeconds);
        // A track chosen just before would otherwise start when this fade ends.
        g_app.queuedTrack = -1;
        playingItem = -1;
    }
}

void MusicRoomScreen::DrawPlaying(PixelSurface* surface) {
    // With no track chosen, playingItem is -1 and fails IsTrack, so no button is marked.
    if (surface == nullptr || picture == nullptr || !IsTrack(playingItem)) return;
    const Button b = ButtonOf(playingItem);
    const Rect image = PlayingImage(playingItem);
    surface->Blit(b.x, b.y, picture, &image);
}

// Paints from back to front: the clean background, the playing mark, then the hovered image, which
// covers the mark when both fall on the same track. Stop and back are added in their normal form
// unless hovered; track buttons need none, since the background shows them.
void MusicRoomScreen::Draw(PixelSurface* surface, int32_t hovered) {
    if (surface == nullptr || picture == nullptr) return;
    if (background != nullptr) surface->Blit(0, 0, background, &kWhole);
    DrawPlaying(surface);
    if (hovered >= 0 && hovered <= kStopButton) {
        const Button b = ButtonOf(hovered);
        surface->Blit(b.x, b.y, picture, &b.hovered);
    }
    for (int32_t id : {kBackButton, kStopButton}) {
        if (id == hovered) continue;
        const Button b = ButtonOf(id);
        surface->Blit(b.x, b.y, picture, &b.normal);
    }
}
