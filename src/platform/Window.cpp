#include "platform/Window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/KeyMap.h"
#include "platform/KeyState.h"
#include "platform/MultimediaTimer.h"
#include "platform/SdlWindow.h"
#include "platform/Keys.h"
#include "platform/TestInput.h"
#include "platform/Text.h"
#include "platform/WindowHost.h"
#include "platform/WindowOverlay.h"

namespace platform {

// An overlay attached to a window: its texture and where it is drawn.
struct OverlayEntry {
    WindowOverlay* source = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Rect area{0, 0, 0, 0};
    bool hasPicture = false;
};

struct WindowRecord {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    uint32_t sdlId = 0;
    int width = 0;
    int height = 0;
    WindowProc proc = nullptr;
    bool alive = false;
    bool focused = false;
    bool fullScreen = false;
    int mouseX = 0;
    int mouseY = 0;
    uint32_t buttons = 0;  // MK_ bits
    // The picture last sent to the texture, so that a present of unchanged pixels costs a compare.
    std::vector<uint32_t> shown;
    // The window lost its contents (exposed, resized): the next present shows the picture again.
    bool repaint = false;
    bool software = false;  // SDL's software renderer
    PresentCounts counts;
    WindowHost* host = nullptr;  // draws a hosted window (no renderer of its own here)
    std::vector<OverlayEntry> overlays;
};

namespace {

struct Timer {
    WindowHandle window;
    uintptr_t id;
    uint32_t interval;
    uint32_t due;
    // Held: ticks before `heldUntil` (all ticks when `heldForever`) are skipped without a message.
    bool held = false;
    bool heldForever = false;
    uint32_t heldUntil = 0;
};

constexpr uint32_t kMinimumTimerInterval = 10;

bool g_videoStarted = false;
uint32_t g_postEventType = 0;
std::vector<std::unique_ptr<WindowRecord>> g_windows;
std::vector<Timer> g_timers;
bool g_quitPending = false;

WindowHandle FindWindow(uint32_t sdlId) {
    for (auto& w : g_windows) {
        if (w->alive && w->sdlId == sdlId) return w.get();
    }
    return nullptr;
}

WindowHandle FirstAliveWindow() {
    for (auto& w : g_windows) {
        if (w->alive) return w.get();
    }
    return nullptr;
}

uint32_t ButtonBits(uint32_t sdlState) {
    uint32_t bits = 0;
    if (sdlState & SDL_BUTTON_LMASK) bits |= MK_LBUTTON;
    if (sdlState & SDL_BUTTON_RMASK) bits |= MK_RBUTTON;
    if (sdlState & SDL_BUTTON_MMASK) bits |= MK_MBUTTON;
    return bits;
}

// The window an event names, for the events that carry one.
uint32_t EventWindowId(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_WINDOWEVENT: return ev.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return ev.key.windowID;
        case SDL_TEXTINPUT: return ev.text.windowID;
        case SDL_MOUSEMOTION: return ev.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return ev.button.windowID;
        case SDL_MOUSEWHEEL: return ev.wheel.windowID;
        default: return ev.type >= SDL_USEREVENT ? ev.user.windowID : 0;
    }
}

// Hosted windows see their events first; what they use up never becomes a message.
bool HostTakes(const SDL_Event& ev) {
    uint32_t id = EventWindowId(ev);
    WindowHandle w = id != 0 ? FindWindow(id) : nullptr;
    return w != nullptr && w->host != nullptr && !w->host->OnEvent(ev);
}

void RunHostedIdle() {
    for (size_t i = 0; i < g_windows.size(); ++i) {
        if (g_windows[i]->alive && g_windows[i]->host != nullptr) g_windows[i]->host->OnIdle();
    }
}

// A click gives its window the keyboard, as a window manager does (and as nothing does where
// there is none: the main window and a debug dialog would otherwise keep whichever had it).
void ActivateOnClick(const SDL_Event& ev) {
    if (ev.type != SDL_MOUSEBUTTONDOWN) return;
    WindowHandle w = FindWindow(ev.button.windowID);
    if (w == nullptr || w->focused || w->sdl == nullptr) return;
    SDL_SetWindowInputFocus(w->sdl);
    w->focused = true;
}

// Turns one SDL event into a window message; false when it means nothing to the game.
bool Translate(const SDL_Event& ev, Message* out) {
    ActivateOnClick(ev);
    if (HostTakes(ev)) return false;
    switch (ev.type) {
        case SDL_QUIT: {
            WindowHandle w = FirstAliveWindow();
            if (w == nullptr) return false;
            *out = {w, WM_CLOSE, 0, 0};
            return true;
        }
        case SDL_WINDOWEVENT: {
            WindowHandle w = FindWindow(ev.window.windowID);
            if (w == nullptr) return false;
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    *out = {w, WM_CLOSE, 0, 0};
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                    w->repaint = true;
                    *out = {w, WM_PAINT, 0, 0};
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Full screen on or off: the picture is drawn again at the new scale.
                    w->repaint = true;
                    *out = {w, WM_PAINT, 0, 0};
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    w->focused = true;
                    return false;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    w->focused = false;
                    ReleaseAllKeys();  // their releases go to another window
                    return false;
                default:
                    return false;
            }
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            WindowHandle w = FindWindow(ev.key.windowID);
            if (w == nullptr) w = FirstAliveWindow();
            if (w == nullptr) return false;
            uint32_t vk = VirtualKeyFromSdl(ev.key.keysym.sym);
            if (vk == 0) return false;
            bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
            bool down = ev.type == SDL_KEYDOWN;
            NoteKeyState(vk, down);
            uint32_t message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            // Bit 30: the key was already down (auto-repeat), as the system reports it.
            intptr_t lparam = (down && ev.key.repeat) ? (intptr_t{1} << 30) : 0;
            *out = {w, message, vk, lparam};
            return true;
        }
        case SDL_MOUSEMOTION: {
            WindowHandle w = FindWindow(ev.motion.windowID);
            if (w == nullptr) return false;
            w->mouseX = ev.motion.x;
            w->mouseY = ev.motion.y;
            w->buttons = ButtonBits(ev.motion.state);
            *out = {w, WM_MOUSEMOVE, w->buttons, MakePointParam(w->mouseX, w->mouseY)};
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            WindowHandle w = FindWindow(ev.button.windowID);
            if (w == nullptr) return false;
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            uint32_t bit = 0;
            uint32_t message = 0;
            switch (ev.button.button) {
                case SDL_BUTTON_LEFT: bit = MK_LBUTTON; message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
                case SDL_BUTTON_RIGHT: bit = MK_RBUTTON; message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
                case SDL_BUTTON_MIDDLE: bit = MK_MBUTTON; message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
                default: return false;
            }
            w->mouseX = ev.button.x;
            w->mouseY = ev.button.y;
            if (down) {
                w->buttons |= bit;
            } else {
                w->buttons &= ~bit;
            }
            *out = {w, message, w->buttons, MakePointParam(w->mouseX, w->mouseY)};
            return true;
        }
        case SDL_MOUSEWHEEL: {
            WindowHandle w = FindWindow(ev.wheel.windowID);
            if (w == nullptr) return false;
            int notches = ev.wheel.y;
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) return false;
            int delta = std::clamp(notches * 120, -32768, 32767);
            uintptr_t wparam = (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) | w->buttons;
            *out = {w, WM_MOUSEWHEEL, wparam, MakePointParam(w->mouseX, w->mouseY)};
            return true;
        }
        default:
            if (g_postEventType != 0 && ev.type == g_postEventType) {
                WindowHandle w = FindWindow(ev.user.windowID);
                if (w == nullptr) return false;
                *out = {w, static_cast<uint32_t>(ev.user.code), reinterpret_cast<uintptr_t>(ev.user.data1),
                        reinterpret_cast<intptr_t>(ev.user.data2)};
                return true;
            }
            return false;
    }
}

// The tick a timer next delivers: its due tick, or for a held timer the first tick of its
// schedule at or after the hold ends. False when it delivers none until released.
bool DeliveryTime(const Timer& t, uint32_t* when) {
    if (t.held && t.heldForever) return false;
    if (!t.held || TimePassed(t.due, t.heldUntil)) {
        *when = t.due;
        return true;
    }
    uint32_t ticks = (t.heldUntil - t.due + t.interval - 1) / t.interval;
    *when = t.due + ticks * t.interval;
    return true;
}

Timer* EarliestTimer(uint32_t* when) {
    Timer* best = nullptr;
    for (auto& t : g_timers) {
        uint32_t at = 0;
        if (!DeliveryTime(t, &at)) continue;
        if (best == nullptr || static_cast<int32_t>(at - *when) < 0) {
            best = &t;
            *when = at;
        }
    }
    return best;
}

// The timer whose raw schedule comes first, held or not (the manual clock steps through it).
Timer* EarliestTick() {
    Timer* best = nullptr;
    for (auto& t : g_timers) {
        if (best == nullptr || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
    }
    return best;
}

bool TakeDueTimer(Message* out) {
    uint32_t when = 0;
    Timer* t = EarliestTimer(&when);
    if (t == nullptr) return false;
    uint32_t now = GetTime();
    if (!TimePassed(now, when)) return false;
    *out = {t->window, WM_TIMER, t->id, 0};
    t->due = now + t->interval;
    t->held = false;
    return true;
}

bool PollTranslated(Message* out) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (Translate(ev, out)) return true;
    }
    return false;
}

bool HasGpuDevice() {
    for (const char* path : {"/dev/dri/renderD128", "/dev/dri/card0", "/dev/dri/card1", "/dev/nvidia0"}) {
        if (access(path, F_OK) == 0) return true;
    }
    return false;
}

// True when the renderer draws with OpenGL that Mesa runs on the processor (llvmpipe,
// softpipe, swrast): slower than SDL's own software renderer for a 2D picture, and it
// brings a thread per core and about a hundred megabytes.
bool IsSoftwareRasterizer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return true;
    if (std::strcmp(info.name, "software") == 0) return false;
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (name == nullptr) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (std::strstr(name, soft) != nullptr) return true;
    }
    return false;
}

const char* RendererNameOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return "";
    return info.name;
}

// SDL_RENDER_DRIVER picks by name when set; otherwise the accelerated renderer only where a GPU
// does the drawing, and SDL's software renderer everywhere else (also when the other fails).
SDL_Renderer* CreateRendererFor(SDL_Window* window) {
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    bool tryAccelerated = (named != nullptr && named[0] != 0) || HasGpuDevice();
    if (tryAccelerated) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer != nullptr && (named != nullptr && named[0] != 0)) return renderer;
        if (renderer != nullptr && !IsSoftwareRasterizer(renderer)) return renderer;
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    }
    // The software renderer draws into the window's own framebuffer (shared memory on X11);
    // left to itself, SDL would open an OpenGL context only to find out whether to use one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

const char* RendererName(WindowHandle window) { return IsWindowAlive(window) ? RendererNameOf(window->renderer) : ""; }

bool InitVideo() {
    if (g_videoStarted) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "velmo: no display to open a window on (%s)\n", SDL_GetError());
        return false;
    }
    // SDL falls back to an invisible driver when there is no display; a player would see
    // nothing, so only accept those drivers when asked for by name (the tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && (requested == nullptr || requested[0] == 0)) {
        std::fprintf(stderr, "velmo: no display to open a window on\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
        return false;
    }
    g_postEventType = SDL_RegisterEvents(1);
    if (g_postEventType == static_cast<uint32_t>(-1)) g_postEventType = 0;
    g_videoStarted = true;
    g_quitPending = false;
    return true;
}

void ShutdownVideo() {
    if (!g_videoStarted) return;
    for (auto& w : g_windows) DestroyWindow(w.get());
    g_windows.clear();
    g_timers.clear();
    ReleaseAllKeys();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
    g_videoStarted = false;
}

WindowHandle CreateMainWindow(const char* title, int width, int height, WindowProc proc) {
    if (!g_videoStarted || proc == nullptr || width < 1 || height < 1) return nullptr;
    auto record = std::make_unique<WindowRecord>();
    std::string utf8 = Cp932ToUtf8(title);
    record->sdl = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_HIDDEN);
    if (record->sdl == nullptr) return nullptr;
    record->renderer = CreateRendererFor(record->sdl);
    record->software = std::strcmp(RendererNameOf(record->renderer), "software") == 0;
    if (record->renderer != nullptr) {
        SDL_RenderSetLogicalSize(record->renderer, width, height);
        // 0x00RRGGBB pixels as the window's own framebuffer holds them: copied, not converted.
        record->texture = SDL_CreateTexture(record->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                            width, height);
        if (record->texture != nullptr) SDL_SetTextureBlendMode(record->texture, SDL_BLENDMODE_NONE);
    }
    if (record->renderer == nullptr || record->texture == nullptr) {
        if (record->texture) SDL_DestroyTexture(record->texture);
        if (record->renderer) SDL_DestroyRenderer(record->renderer);
        SDL_DestroyWindow(record->sdl);
        return nullptr;
    }
    record->sdlId = SDL_GetWindowID(record->sdl);
    record->width = width;
    record->height = height;
    // The texture starts undefined; make it the black the shown copy says it is. The software
    // renderer's texture keeps its pixels as uploaded and is itself the shown copy.
    if (record->software) {
        void* texels = nullptr;
        int texelPitch = 0;
        if (SDL_LockTexture(record->texture, nullptr, &texels, &texelPitch) == 0) {
            for (int y = 0; y < height; ++y) {
                std::memset(static_cast<uint8_t*>(texels) + static_cast<size_t>(y) * texelPitch, 0,
                            static_cast<size_t>(width) * sizeof(uint32_t));
            }
            SDL_UnlockTexture(record->texture);
        } else {
            record->software = false;
        }
    }
    if (!record->software) {
        record->shown.assign(static_cast<size_t>(width) * height, 0);
        SDL_UpdateTexture(record->texture, nullptr, record->shown.data(), width * static_cast<int>(sizeof(uint32_t)));
    }
    record->proc = proc;
    record->alive = true;
    // The window starts black, as the black class brush would paint it.
    SDL_SetRenderDrawColor(record->renderer, 0, 0, 0, 255);
    SDL_RenderClear(record->renderer);
    g_windows.push_back(std::move(record));
    // No input method: keys arrive as plain key presses.
    SDL_StopTextInput();
    return g_windows.back().get();
}

void DestroyWindow(WindowHandle window) {
    if (window == nullptr || !window->alive) return;
    window->alive = false;
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [window](const Timer& t) { return t.window == window; }),
                   g_timers.end());
    window->proc(window, WM_DESTROY, 0, 0);
    if (window->host != nullptr) window->host->OnDestroy();
    window->host = nullptr;
    for (OverlayEntry& overlay : window->overlays) SDL_DestroyTexture(overlay.texture);
    window->overlays.clear();
    if (window->texture) SDL_DestroyTexture(window->texture);
    if (window->renderer) SDL_DestroyRenderer(window->renderer);
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    window->texture = nullptr;
    window->renderer = nullptr;
    window->sdl = nullptr;
}

bool IsWindowAlive(WindowHandle window) {
    // Looked up rather than read, so that a handle kept past ShutdownVideo is simply dead.
    for (auto& w : g_windows) {
        if (w.get() == window) return w->alive;
    }
    return false;
}

SDL_Window* SdlWindowOf(WindowHandle window) {
    if (window == nullptr) window = FirstAliveWindow();
    return IsWindowAlive(window) ? window->sdl : nullptr;
}

void ShowWindow(WindowHandle window) {
    if (!IsWindowAlive(window)) return;
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
    // Dummy and offscreen drivers never report focus; a shown window counts as active there.
    window->focused = true;
}

WindowHandle CreateHostedWindow(SDL_Window* sdl, int width, int height, WindowProc proc, WindowHost* host) {
    if (!g_videoStarted || sdl == nullptr || proc == nullptr) return nullptr;
    auto record = std::make_unique<WindowRecord>();
    record->sdl = sdl;
    record->sdlId = SDL_GetWindowID(sdl);
    record->width = width;
    record->height = height;
    record->proc = proc;
    record->host = host;
    record->alive = true;
    g_windows.push_back(std::move(record));
    return g_windows.back().get();
}

int GetMessage(Message* out) {
    for (;;) {
        if (g_quitPending) {
            g_quitPending = false;
            *out = {nullptr, WM_QUIT, 0, 0};
            return 0;
        }
        FireDueTimers();
        if (PollTranslated(out)) return 1;
        if (TakeDueTimer(out)) return 1;
        RunHostedIdle();
        if (IsManualClock()) {
            Timer* tick = EarliestTick();
            uint32_t musicDue = 0;
            const bool music = NextTimerDue(&musicDue);
            if (tick == nullptr && !music) return -1;
            // Nothing waits: jump the manual clock to the next tick instead of sleeping. A
            // music tick due first fires on the next turn and posts its message; a held loop
            // tick passes without a message, and the caller gets to run its own script.
            uint32_t now = GetTime();
            if (music && (tick == nullptr || static_cast<int32_t>(musicDue - tick->due) < 0)) {
                if (!TimePassed(now, musicDue)) AdvanceManualClock(musicDue - now);
                continue;
            }
            if (!TimePassed(now, tick->due)) AdvanceManualClock(tick->due - now);
            if (TakeDueTimer(out)) return 1;
            if (tick->held) {
                tick->due += tick->interval;
                return -1;
            }
            continue;
        }
        uint32_t when = 0;
        Timer* next = EarliestTimer(&when);
        SDL_Event ev;
        int got = 0;
        if (next == nullptr) {
            got = SDL_WaitEvent(&ev);
            if (!got) return -1;
        } else {
            uint32_t now = GetTime();
            int wait = TimePassed(now, when) ? 0 : static_cast<int>(when - now);
            got = SDL_WaitEventTimeout(&ev, wait);
        }
        if (got && Translate(ev, out)) return 1;
    }
}

bool PeekMessage(Message* out) {
    if (g_quitPending) {
        g_quitPending = false;
        *out = {nullptr, WM_QUIT, 0, 0};
        return true;
    }
    FireDueTimers();
    if (PollTranslated(out)) return true;
    return TakeDueTimer(out);
}

intptr_t DispatchMessage(const Message& message) {
    if (!IsWindowAlive(message.window)) return 0;
    return message.window->proc(message.window, message.message, message.wparam, message.lparam);
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t) {
    if (!IsWindowAlive(window)) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SYSKEYDOWN:
            if (wparam == VK_F4) return window->proc(window, WM_CLOSE, 0, 0);
            return 0;
        default:
            return 0;
    }
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (g_postEventType == 0 || window == nullptr) return false;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = g_postEventType;
    ev.user.windowID = window->sdlId;
    ev.user.code = static_cast<int32_t>(message);
    ev.user.data1 = reinterpret_cast<void*>(wparam);
    ev.user.data2 = reinterpret_cast<void*>(lparam);
    return SDL_PushEvent(&ev) == 1;
}

void PostQuitMessage(int) { g_quitPending = true; }

bool SetTimer(WindowHandle window, uintptr_t id, uint32_t ms) {
    if (!IsWindowAlive(window)) return false;
    uint32_t interval = std::max(ms, kMinimumTimerInterval);
    uint32_t due = GetTime() + interval;
    for (auto& t : g_timers) {
        if (t.window == window && t.id == id) {
            t.interval = interval;
            t.due = due;
            return true;
        }
    }
    g_timers.push_back({window, id, interval, due});
    return true;
}

bool HoldTimer(WindowHandle window, uintptr_t id, const uint32_t* until) {
    for (auto& t : g_timers) {
        if (t.window != window || t.id != id) continue;
        t.held = true;
        t.heldForever = until == nullptr;
        t.heldUntil = until != nullptr ? *until : 0;
        return true;
    }
    return false;
}

bool ReleaseTimer(WindowHandle window, uintptr_t id) {
    for (auto& t : g_timers) {
        if (t.window != window || t.id != id) continue;
        t.held = false;
        // Ticks slept through are not made up.
        uint32_t now = GetTime();
        if (TimePassed(now, t.due + t.interval)) t.due = now + t.interval;
        return true;
    }
    return false;
}

bool KillTimer(WindowHandle window, uintptr_t id) {
    auto it = std::find_if(g_timers.begin(), g_timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == g_timers.end()) return false;
    g_timers.erase(it);
    return true;
}

uint32_t TimerInterval(WindowHandle window, uintptr_t id) {
    for (const auto& t : g_timers) {
        if (t.window == window && t.id == id) return t.interval;
    }
    return 0;
}

bool IsActiveWindow(WindowHandle window) { return IsWindowAlive(window) && window->focused; }

bool GetCursorPos(WindowHandle window, int* x, int* y) {
    if (!IsWindowAlive(window)) return false;
    if (x) *x = window->mouseX;
    if (y) *y = window->mouseY;
    return true;
}

int GetSystemMetrics(SystemMetric metric) {
    SDL_DisplayMode mode;
    bool haveMode = g_videoStarted && SDL_GetDesktopDisplayMode(0, &mode) == 0;
    switch (metric) {
        case SM_CXSCREEN: return haveMode ? mode.w : 800;
        case SM_CYSCREEN: return haveMode ? mode.h : 600;
        default: return 0;
    }
}

void SetWindowPos(WindowHandle window, int x, int y, int, int) {
    if (!IsWindowAlive(window) || window->fullScreen) return;
    SDL_SetWindowPosition(window->sdl, x, y);
}

int GetDesktopBitsPerPixel() {
    SDL_DisplayMode mode;
    if (!g_videoStarted || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return bits > 0 ? bits : 32;
}

bool SetFullScreen(WindowHandle window, bool on) {
    if (!IsWindowAlive(window)) return false;
    if (SDL_SetWindowFullscreen(window->sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    if (!on) {
        // Where no window manager took the full-screen request (none, or one without it),
        // nothing reports the window's size back, and SDL would go on drawing for the
        // desktop's size into the unchanged window: the picture enlarged and cut off.
        int w = 0, h = 0;
        SDL_GetWindowSize(window->sdl, &w, &h);
        if (w != window->width || h != window->height) SDL_SetWindowSize(window->sdl, window->width, window->height);
    }
    window->fullScreen = on;
    window->repaint = true;
    return true;
}

bool IsFullScreen(WindowHandle window) { return IsWindowAlive(window) && window->fullScreen; }

namespace {

// Takes the overlays' new pictures into their textures; true when any changed.
bool UploadOverlayPictures(WindowHandle window) {
    bool changed = false;
    for (OverlayEntry& overlay : window->overlays) {
        int pitch = 0;
        const uint32_t* picture = overlay.source->TakeNewPicture(&pitch);
        if (picture == nullptr || pitch <= 0) continue;
        SDL_UpdateTexture(overlay.texture, nullptr, picture, pitch * static_cast<int>(sizeof(uint32_t)));
        overlay.hasPicture = true;
        changed = true;
    }
    return changed;
}

void DrawOverlays(WindowHandle window) {
    for (const OverlayEntry& overlay : window->overlays) {
        if (overlay.hasPicture) SDL_RenderCopy(window->renderer, overlay.texture, nullptr, &overlay.area);
    }
}

// The whole picture with the overlays over it, into the renderer's frame.
void ComposeShown(WindowHandle window) {
    SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
    SDL_RenderClear(window->renderer);
    SDL_RenderCopy(window->renderer, window->texture, nullptr, nullptr);
    DrawOverlays(window);
}

// The smallest rectangle of `area` where `pixels` differ from `shown`; false when none do.
// Each row's changed pixels are copied into `shown` while the row is still in the cache.
bool ChangedArea(const uint32_t* pixels, int pitch, uint32_t* shown, int shownPitch, SDL_Rect* area) {
    int left = area->x + area->w;
    int right = area->x;
    int top = -1;
    int bottom = -1;
    const size_t rowBytes = static_cast<size_t>(area->w) * sizeof(uint32_t);
    for (int y = area->y; y < area->y + area->h; ++y) {
        const uint32_t* a = pixels + static_cast<size_t>(y) * pitch;
        uint32_t* b = shown + static_cast<size_t>(y) * shownPitch;
        if (std::memcmp(a + area->x, b + area->x, rowBytes) == 0) continue;
        if (top < 0) top = y;
        bottom = y + 1;
        int first = area->x;
        while (a[first] == b[first]) ++first;
        int last = area->x + area->w;
        while (a[last - 1] == b[last - 1]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        std::memcpy(b + first, a + first, static_cast<size_t>(last - first) * sizeof(uint32_t));
    }
    if (top < 0) return false;
    *area = {left, top, right - left, bottom - top};
    return true;
}

}  // namespace

namespace {
// Sends the window's picture with its overlays to the screen; `changed`: `area` of it was just
// uploaded.
void ShowFrame(WindowHandle window, bool changed, const SDL_Rect& area);
}  // namespace

void PresentPixels(WindowHandle window, const uint32_t* pixels, int pitch, int left, int top, int right, int bottom) {
    if (!IsWindowAlive(window) || pixels == nullptr || pitch <= 0) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, window->width);
    bottom = std::min(bottom, window->height);
    if (right <= left || bottom <= top) return;
    SDL_Rect area{left, top, right - left, bottom - top};
    // What the window shows: the software renderer's texture itself (compared and written in
    // place, which saves a copy of the frame), or the copy kept beside another renderer's.
    uint32_t* shown = window->shown.data();
    int shownPitch = window->width;
    bool locked = false;
    if (window->software) {
        void* texels = nullptr;
        int texelPitch = 0;
        if (SDL_LockTexture(window->texture, nullptr, &texels, &texelPitch) != 0) return;
        shown = static_cast<uint32_t*>(texels);
        shownPitch = texelPitch / static_cast<int>(sizeof(uint32_t));
        locked = true;
    }
    window->counts.comparedPixels += static_cast<uint64_t>(area.w) * area.h;
    bool changed = ChangedArea(pixels, pitch, shown, shownPitch, &area);
    if (locked) SDL_UnlockTexture(window->texture);
    // A new movie picture is a change too, though the game's pixels stayed the same.
    const bool overlaysChanged = UploadOverlayPictures(window);
    if (!changed && !window->repaint && !overlaysChanged) return;
    if (changed) {
        if (!locked) {
            SDL_UpdateTexture(window->texture, &area, pixels + static_cast<size_t>(area.y) * pitch + area.x,
                              pitch * static_cast<int>(sizeof(uint32_t)));
        }
        ++window->counts.uploads;
        window->counts.uploadedPixels += static_cast<uint64_t>(area.w) * area.h;
    }
    ShowFrame(window, changed, area);
}

void PresentUnchanged(WindowHandle window) {
    if (!IsWindowAlive(window)) return;
    const bool overlaysChanged = UploadOverlayPictures(window);
    if (!window->repaint && !overlaysChanged) return;
    ShowFrame(window, false, SDL_Rect{0, 0, 0, 0});
}

namespace {

void ShowFrame(WindowHandle window, bool changed, const SDL_Rect& area) {
    // The software renderer draws into the window's own pixels, which keep what was drawn:
    // at the window's own size only the changed area needs copying, and no black bars need
    // clearing. Double-buffered renderers and a scaled picture take the whole frame.
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(window->renderer, &outputWidth, &outputHeight);
    const bool unscaled = outputWidth == window->width && outputHeight == window->height;
    const bool partial = unscaled && window->software && !window->repaint;
    window->repaint = false;
    if (!unscaled || !window->software) {
        SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
        SDL_RenderClear(window->renderer);
    }
    if (partial) {
        if (changed) SDL_RenderCopy(window->renderer, window->texture, &area, &area);
    } else {
        SDL_RenderCopy(window->renderer, window->texture, nullptr, nullptr);
    }
    DrawOverlays(window);
    SDL_RenderPresent(window->renderer);
    ++window->counts.presents;
}

}  // namespace

PresentCounts GetPresentCounts(WindowHandle window) { return window != nullptr ? window->counts : PresentCounts{}; }

void BeginPaint(WindowHandle window, PaintRect* area) {
    if (area == nullptr) return;
    if (!IsWindowAlive(window)) {
        *area = {0, 0, 0, 0};
        return;
    }
    *area = {0, 0, window->width, window->height};
}

void EndPaint(WindowHandle) {}

void SetWindowTitle(WindowHandle window, const char* title) {
    if (!IsWindowAlive(window)) return;
    SDL_SetWindowTitle(window->sdl, Cp932ToUtf8(title).c_str());
}

// Test hooks.

void InjectMouseMove(WindowHandle window, int x, int y, bool leftHeld) {
    if (!IsWindowAlive(window)) return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = window->sdlId;
    ev.motion.x = x;
    ev.motion.y = y;
    ev.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
    SDL_PushEvent(&ev);
}

void InjectMouseButton(WindowHandle window, int x, int y, MouseButton button, bool pressed) {
    if (!IsWindowAlive(window)) return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.windowID = window->sdlId;
    ev.button.button = static_cast<uint8_t>(button == MOUSE_LEFT ? SDL_BUTTON_LEFT
                                            : button == MOUSE_RIGHT ? SDL_BUTTON_RIGHT
                                                                    : SDL_BUTTON_MIDDLE);
    ev.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = x;
    ev.button.y = y;
    SDL_PushEvent(&ev);
}

void InjectWheel(WindowHandle window, int notches) {
    if (!IsWindowAlive(window)) return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.windowID = window->sdlId;
    ev.wheel.y = notches;
    ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&ev);
}

void InjectKey(WindowHandle window, uint32_t virtualKey, bool pressed, bool alt) {
    InjectSdlKey(window, SdlKeyFromVirtual(virtualKey), pressed, alt);
}

void InjectSdlKey(WindowHandle window, int32_t sdlKey, bool pressed, bool alt) {
    if (!IsWindowAlive(window)) return;
    SDL_Keycode key = sdlKey;
    if (key == SDLK_UNKNOWN) return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = window->sdlId;
    ev.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = key;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ev.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&ev);
}

void InjectClose(WindowHandle window) {
    if (!IsWindowAlive(window)) return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = window->sdlId;
    ev.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&ev);
}

}  // namespace platform

// ---- Overlays composed at present time ----
namespace platform {

bool AttachOverlay(WindowHandle window, WindowOverlay* overlay, int x, int y, int width, int height) {
    if (!IsWindowAlive(window) || overlay == nullptr || width < 1 || height < 1) return false;
    for (OverlayEntry& entry : window->overlays) {
        if (entry.source != overlay) continue;
        int w = 0, h = 0;
        SDL_QueryTexture(entry.texture, nullptr, nullptr, &w, &h);
        if (w == width && h == height) {
            if (entry.area.x != x || entry.area.y != y) window->repaint = true;
            entry.area = {x, y, width, height};
            return true;
        }
        DetachOverlay(window, overlay);
        break;
    }
    OverlayEntry entry;
    entry.source = overlay;
    entry.area = {x, y, width, height};
    entry.texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (entry.texture == nullptr) return false;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_NONE);
    window->overlays.push_back(entry);
    return true;
}

void DetachOverlay(WindowHandle window, WindowOverlay* overlay) {
    if (!IsWindowAlive(window)) return;
    auto& list = window->overlays;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->source != overlay) continue;
        SDL_DestroyTexture(it->texture);
        list.erase(it);
        // The window's own pixels keep the last movie picture: the next present draws all.
        window->repaint = true;
        return;
    }
}

bool ReadShownPixels(WindowHandle window, uint32_t* out, int pitch) {
    if (!IsWindowAlive(window) || out == nullptr || pitch < window->width) return false;
    UploadOverlayPictures(window);
    ComposeShown(window);
    SDL_Rect all{0, 0, window->width, window->height};
    bool read = SDL_RenderReadPixels(window->renderer, &all, SDL_PIXELFORMAT_ARGB8888, out,
                                     pitch * static_cast<int>(sizeof(uint32_t))) == 0;
    for (int y = 0; read && y < window->height; ++y) {
        for (int x = 0; x < window->width; ++x) out[static_cast<size_t>(y) * pitch + x] &= 0x00FFFFFFu;
    }
    // The frame now holds the whole picture; what is on the screen is redrawn at the next present.
    window->repaint = true;
    return read;
}

}  // namespace platform
