// The main window and its messages (stands in for the window class and procedure, the message
// loop, window timers, PostMessage, activation, painting, cursor position, window placement,
// system metrics and the display mode). Messages carry the Windows numbers and meanings, so
// the game's window procedure reads as it would on the system it was written for.
#pragma once
#include <cstdint>

namespace platform {

struct WindowRecord;
using WindowHandle = WindowRecord*;

enum WindowMessage : uint32_t {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    MM_MCINOTIFY = 0x03B9,
    WM_APP = 0x8000,
};

// Button state bits of mouse messages' wparam.
enum MouseKeys : uintptr_t { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_MBUTTON = 0x10 };

// lparam of mouse messages: client x in the low word, y in the high word (signed).
inline intptr_t MakePointParam(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline int PointParamX(intptr_t lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
inline int PointParamY(intptr_t lparam) { return static_cast<int16_t>((lparam >> 16) & 0xFFFF); }
// WM_MOUSEWHEEL: the signed wheel delta (120 per notch, forward positive) in the high word of wparam.
inline int WheelDelta(uintptr_t wparam) { return static_cast<int16_t>((wparam >> 16) & 0xFFFF); }

struct Message {
    WindowHandle window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Starts the video, event and timer services. Returns false, with a line on standard error,
// when there is no display (SDL's invisible drivers count only when SDL_VIDEODRIVER names them).
bool InitVideo();
// Ends them; every window still open is destroyed first.
void ShutdownVideo();

// Creates a hidden top-level window with a client area of width × height, titled `title`
// (code page 932), whose messages go to `proc`. Null on failure.
WindowHandle CreateMainWindow(const char* title, int width, int height, WindowProc proc);
// Destroys the window: WM_DESTROY reaches its procedure before this returns. Later calls on
// the handle do nothing; the record itself lives until ShutdownVideo.
void DestroyWindow(WindowHandle window);
bool IsWindowAlive(WindowHandle window);
// Shows the window and gives it the input focus.
void ShowWindow(WindowHandle window);

// Waits for the next message of any window of the program: window input, paint, posted
// messages and due window timers. Returns 1 with a message, 0 for WM_QUIT, -1 when nothing
// can arrive (with the manual clock and no timer running: it never waits) or, with the manual
// clock, when a held timer's tick passed.
int GetMessage(Message* out);
// Takes the next message when one is waiting; false at once when none is.
bool PeekMessage(Message* out);
// Hands the message to its window's procedure and returns the procedure's result.
intptr_t DispatchMessage(const Message& message);
// Default handling: WM_CLOSE destroys the window, Alt+F4 (WM_SYSKEYDOWN of F4) closes it.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Queues a message for the window. Safe to call from any thread.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
void PostQuitMessage(int exitCode);

// Window timer `id`: a WM_TIMER message with wparam = id every `ms` milliseconds. As on the
// system the game was written for, intervals below 10 ms become 10 ms, so an idle loop that
// waits on a 2 ms timer does not spin. Setting an existing id restarts it with the new interval.
bool SetTimer(WindowHandle window, uintptr_t id, uint32_t ms);
bool KillTimer(WindowHandle window, uintptr_t id);
// Holds timer `id`: its ticks before `until` (every tick when `until` is null) pass without a
// message, so the message wait sleeps through them; the first tick at or after `until` is
// delivered and ends the hold. ReleaseTimer ends it at once. With the manual clock each held
// tick still moves the clock and makes GetMessage return -1, so a test can step between them.
bool HoldTimer(WindowHandle window, uintptr_t id, const uint32_t* until);
bool ReleaseTimer(WindowHandle window, uintptr_t id);
// Test hook: the interval a window timer runs at, 0 when it is not set.
uint32_t TimerInterval(WindowHandle window, uintptr_t id);

// True while the window has the input focus.
bool IsActiveWindow(WindowHandle window);
// Last known mouse position in client pixels (0…799, 0…599 also in full screen).
bool GetCursorPos(WindowHandle window, int* x, int* y);

// System metrics the window placement uses.
enum SystemMetric { SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CYCAPTION = 4, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8 };
// Screen metrics are the desktop's; frame and caption are 0, since the window manager draws
// decorations outside the client area.
int GetSystemMetrics(SystemMetric metric);
// Moves the window so that its client area's top left is at (x, y); the size stays the
// client size given at creation. Ignored in full screen.
void SetWindowPos(WindowHandle window, int x, int y, int width, int height);

// Bits per pixel of the desktop's display mode.
int GetDesktopBitsPerPixel();
// Full screen: the desktop's own mode with the client picture scaled to fit, aspect ratio kept,
// black bars; mouse positions stay client pixels. Returns false when refused.
bool SetFullScreen(WindowHandle window, bool on);
bool IsFullScreen(WindowHandle window);

// Presents the rectangle (left, top, right, bottom; right and bottom exclusive) of a
// 0x00RRGGBB pixel buffer (`pitch` pixels per row, top row first) at the same place of the
// client area, now; does not wait for vertical sync. The rectangle is clipped to the client area.
// The window keeps the picture it shows: only pixels that differ from it are uploaded, and a
// present that changes none does nothing (unless the window lost its contents, as on expose).
void PresentPixels(WindowHandle window, const uint32_t* pixels, int pitch, int left, int top, int right, int bottom);
// A present whose caller knows its pixels are those presented last: nothing is compared or
// uploaded; only what the window itself changed is shown (a new overlay picture, contents it
// lost).
void PresentUnchanged(WindowHandle window);

// What the window's presents cost so far: uploads to the screen texture, the pixels they
// carried, presents to the screen, and the pixels compared with what the window showed.
struct PresentCounts {
    uint64_t uploads = 0;
    uint64_t uploadedPixels = 0;
    uint64_t presents = 0;
    uint64_t comparedPixels = 0;
};
PresentCounts GetPresentCounts(WindowHandle window);
// The name of the renderer the window presents with ("software", "opengl", …).
const char* RendererName(WindowHandle window);

struct PaintRect {
    int left, top, right, bottom;
};
// Stands in for BeginPaint/EndPaint: the area to repaint (the whole client area).
void BeginPaint(WindowHandle window, PaintRect* area);
void EndPaint(WindowHandle window);

// Sets the window title (code page 932).
void SetWindowTitle(WindowHandle window, const char* title);

}  // namespace platform
