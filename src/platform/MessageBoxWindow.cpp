/*
 * Lays out, draws and runs a modal message box in a borderless SDL window. The text is first
 * wrapped and measured with the selected font, which fixes the size of the box; a bitmap of that
 * size is made, then the window. Each change repaints the whole bitmap, which goes to the window
 * through a streaming texture. A nested event loop turns keys and clicks into an answer and holds
 * back the events it does not use until the window is gone. Layout and key handling need no
 * window, only a measuring function and the layout record.
 */
#include "platform/MessageBoxWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/MessageBox.h"
#include "platform/SdlWindow.h"
#include "platform/Text.h"

namespace platform {

namespace {

constexpr int kMaxWidth = 480;
constexpr int kMinWidth = 260;
constexpr int kMargin = 18;
constexpr int kCaptionHeight = 26;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;

// Colours of the box, 0x00RRGGBB.
constexpr uint32_t kFace = 0x00F2F2F2;
constexpr uint32_t kCaptionFace = 0x00304070;
constexpr uint32_t kEdge = 0x00808080;
constexpr uint32_t kButtonFace = 0x00E1E1E1;
constexpr uint32_t kButtonEdge = 0x00A0A0A0;
constexpr uint32_t kFocusEdge = 0x002060C0;

// Code page 932's own lead bytes: the box shows the program's texts as the system would.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A lead byte with nothing behind it counts as one byte, so a scan never steps over the
// terminating zero.
int CharLength(const char* text) {
    return IsLead(static_cast<unsigned char>(text[0])) && text[1] != '\0' ? 2 : 1;
}

// Wraps one paragraph into lines of at most `width` pixels.
void WrapParagraph(const std::string& paragraph, int width, TextMeasure measure, void* user,
                   std::vector<std::string>* lines) {
    size_t start = 0;
    // The loop below does not run for an empty paragraph, so its blank line is added here.
    if (paragraph.empty()) lines->push_back(std::string());
    while (start < paragraph.size()) {
        size_t end = start;
        size_t lastBlank = std::string::npos;
        while (end < paragraph.size()) {
            size_t next = end + static_cast<size_t>(CharLength(paragraph.c_str() + end));
            // The `end > start` test lets the first character through even when it is wider than
            // the line; without it `start` would stay put and the loop would never finish.
            if (measure(paragraph.c_str() + start, static_cast<int>(next - start), user) > width && end > start) break;
            if (paragraph[end] == ' ') lastBlank = end;
            end = next;
        }
        // Falls back to just behind the last blank seen. With characters of 10 pixels and a width
        // of 40, "ab cd" overflows at 'd' (index 4); the blank at 2 sets `end` to 3, giving "ab"
        // and then "cd". A blank at the very start is no break point, as the line would come out
        // empty.
        if (end < paragraph.size() && lastBlank != std::string::npos && lastBlank > start) end = lastBlank + 1;
        std::string line = paragraph.substr(start, end - start);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines->push_back(line);
        start = end;
    }
}

// Writes pixels straight into the bitmap, row 0 at the top. The loops are clipped to the bitmap,
// so a rectangle that sticks out, or has no area, touches no memory outside it.
void FillRect(const BitmapInfo& target, const BoxRect& r, uint32_t colour) {
    for (int y = std::max(0, r.y); y < std::min(target.height, r.y + r.height); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.bits) + static_cast<size_t>(y) * target.rowBytes);
        for (int x = std::max(0, r.x); x < std::min(target.width, r.x + r.width); ++x) row[x] = colour;
    }
}

// The four bars lie inside the rectangle, so a thicker frame does not make a button larger.
void FrameRect(const BitmapInfo& target, const BoxRect& r, int thickness, uint32_t colour) {
    FillRect(target, {r.x, r.y, r.width, thickness}, colour);
    FillRect(target, {r.x, r.y + r.height - thickness, r.width, thickness}, colour);
    FillRect(target, {r.x, r.y, thickness, r.height}, colour);
    FillRect(target, {r.x + r.width - thickness, r.y, thickness, r.height}, colour);
}

// COLORREF 0x00BBGGRR of a pixel colour.
uint32_t ColourRef(uint32_t pixel) { return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF); }

// Owns the drawing objects, so that every early return of RunMessageBoxWindow frees what was made
// so far. The earlier font and bitmap are selected back before the context is deleted, and only
// then are the box's own deleted, when nothing has them selected any more.
struct Canvas {
    DeviceContext dc = nullptr;
    BitmapHandle bitmap = nullptr;
    BitmapHandle previousBitmap = nullptr;
    FontHandle font = nullptr;
    FontHandle previousFont = nullptr;
    BitmapInfo info = {};
    ~Canvas() {
        if (dc != nullptr) {
            SelectObject(dc, previousFont);
            SelectObject(dc, previousBitmap);
            DeleteDC(dc);
        }
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (font != nullptr) DeleteObject(font);
    }
};

// The TextMeasure used for the real box; `user` is the device context. The width depends on the
// font selected there, so the font must be selected before the layout is made.
int MeasureWithDc(const char* text, int length, void* user) {
    TextSize size = {};
    GetTextExtentPoint32(static_cast<DeviceContext>(user), text, length, &size);
    return size.cx;
}

void TextAt(Canvas& canvas, int x, int y, const std::string& text, uint32_t colour) {
    SetTextColor(canvas.dc, ColourRef(colour));
    TextOut(canvas.dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// Paints from back to front: face, caption bar, edge, then text and buttons. Fills go to the
// bitmap's memory and text goes through the context, which must have that same bitmap selected.
void Draw(Canvas& canvas, const MessageBoxLayout& layout, const std::string& caption, int hovered) {
    const BitmapInfo& target = canvas.info;
    FillRect(target, {0, 0, layout.width, layout.height}, kFace);
    FillRect(target, layout.caption, kCaptionFace);
    FrameRect(target, {0, 0, layout.width, layout.height}, 1, kEdge);
    SetBkMode(canvas.dc, TRANSPARENT);
    TextMetrics metrics = {};
    GetTextMetrics(canvas.dc, &metrics);
    // Centres the text in the bar by the font height: with a height of 18 in the bar of 26 that
    // starts at 1, the text begins at y = 5.
    TextAt(canvas, kMargin / 2 + 2, layout.caption.y + (layout.caption.height - metrics.height) / 2, caption, 0x00FFFFFF);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        TextAt(canvas, kMargin, layout.firstLineY + static_cast<int>(i) * layout.lineHeight, layout.lines[i], 0);
    }
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const BoxButton& button = layout.buttons[i];
        bool focused = static_cast<int>(i) == layout.focused;
        // `hovered` is -1 when the mouse is on no button, which matches no index here.
        FillRect(target, button.rect, static_cast<int>(i) == hovered ? 0x00E5F1FB : kButtonFace);
        FrameRect(target, button.rect, focused ? 2 : 1, focused ? kFocusEdge : kButtonEdge);
        int labelWidth = MeasureWithDc(button.label, static_cast<int>(std::strlen(button.label)), canvas.dc);
        TextAt(canvas, button.rect.x + (button.rect.width - labelWidth) / 2,
               button.rect.y + (button.rect.height - metrics.height) / 2, button.label, 0);
    }
}

BoxKey KeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE: return BoxKey::kEnter;
        case SDLK_ESCAPE: return BoxKey::kEscape;
        case SDLK_LEFT:
        case SDLK_UP: return BoxKey::kLeft;
        case SDLK_RIGHT:
        case SDLK_DOWN: return BoxKey::kRight;
        case SDLK_TAB: return BoxKey::kTab;
        default: return BoxKey::kOther;
    }
}

// Goes by SDL's blocks of event numbers: keyboard with text input, mouse, and touch with gestures.
// The event loop drops what tests true here and keeps the rest for later.
bool IsInput(uint32_t type) {
    return (type >= SDL_KEYDOWN && type <= SDL_KEYMAPCHANGED) || (type >= SDL_MOUSEMOTION && type <= SDL_MOUSEWHEEL) ||
           (type >= SDL_FINGERDOWN && type <= SDL_MULTIGESTURE);
}

}  // namespace

// Wraps the text to the widest box allowed and then shrinks the box to the longest line that came
// out. The measuring function and `lineHeight` must belong to the font that will draw the text.
MessageBoxLayout LayOutMessageBox(const char* text, uint32_t type, TextMeasure measure, void* user, int lineHeight) {
    MessageBoxLayout layout;
    layout.lineHeight = lineHeight;
    const bool yesNo = (type & 0xF) == MB_YESNO;
    if (yesNo) {
        layout.buttons.push_back({IDYES, "はい", {}});
        layout.buttons.push_back({IDNO, "いいえ", {}});
        layout.focused = (type & MB_DEFBUTTON2) != 0 ? 1 : 0;
        layout.cancel = 1;
    } else {
        // `focused` and `cancel` keep their default 0, so Esc and closing the box also answer IDOK
        // here.
        layout.buttons.push_back({IDOK, "OK", {}});
    }
    // 480 less two margins of 18 leaves 444 pixels for text.
    const int textWidth = kMaxWidth - 2 * kMargin;
    std::string all = text != nullptr ? text : "";
    size_t start = 0;
    // Each LF ends a paragraph and what follows the last one is a paragraph too. "a\r\nb" gives
    // two lines, "a\n" gives "a" and a blank line, and a null or empty text gives one blank line.
    for (;;) {
        size_t lf = all.find('\n', start);
        std::string paragraph = all.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        WrapParagraph(paragraph, textWidth, measure, user, &layout.lines);
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    int widest = 0;
    for (const std::string& line : layout.lines) {
        widest = std::max(widest, measure(line.c_str(), static_cast<int>(line.size()), user));
    }
    // The last button has no gap behind it: two buttons take 2 * 98 - 10 = 186 pixels, one takes
    // 88.
    const int buttonsWidth = static_cast<int>(layout.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // A longest line of 300 pixels gives a width of 336. A short yes/no question needs only 186 +
    // 36 = 222 and is widened to 260.
    layout.width = std::clamp(std::max(widest, buttonsWidth) + 2 * kMargin, kMinWidth, kMaxWidth);
    layout.caption = {1, 1, layout.width - 2, kCaptionHeight};
    layout.firstLineY = kCaptionHeight + kMargin;
    // Two lines of 20 pixels put the buttons at 44 + 40 + 18 = 102, and the height becomes 102 +
    // 28 + 14 = 144.
    const int buttonsY = layout.firstLineY + static_cast<int>(layout.lines.size()) * lineHeight + kMargin;
    layout.height = buttonsY + kButtonHeight + kMargin - 4;
    // Centres the row of buttons: in a box 260 wide, two buttons start at 37 and 135, leaving 37
    // pixels on either side.
    int x = (layout.width - buttonsWidth) / 2;
    for (BoxButton& button : layout.buttons) {
        button.rect = {x, buttonsY, kButtonWidth, kButtonHeight};
        x += kButtonWidth + kButtonGap;
    }
    return layout;
}

// Needs at least one button and valid `focused` and `cancel` indexes. `*answer` is written only
// when the result is true.
bool MessageBoxKey(MessageBoxLayout* layout, BoxKey key, int* answer) {
    const int count = static_cast<int>(layout->buttons.size());
    switch (key) {
        case BoxKey::kEnter:
            *answer = layout->buttons[static_cast<size_t>(layout->focused)].result;
            return true;
        case BoxKey::kEscape:
            *answer = layout->buttons[static_cast<size_t>(layout->cancel)].result;
            return true;
        // Adding `count` before taking 1 away keeps the remainder from going negative: from button
        // 0 of two, (0 + 2 - 1) % 2 is 1. A single button keeps the focus.
        case BoxKey::kLeft: layout->focused = (layout->focused + count - 1) % count; return false;
        case BoxKey::kRight:
        case BoxKey::kTab: layout->focused = (layout->focused + 1) % count; return false;
        default: return false;
    }
}

// Blocks the calling thread until there is an answer, and must run on the thread that handles
// SDL's video events. Every false return comes before the event loop, with `*answer` untouched and
// no event taken from the queue, so the caller can still answer in another way.
bool RunMessageBoxWindow(WindowHandle owner, const char* text, const char* caption, uint32_t type, int* answer) {
    Canvas canvas;
    canvas.dc = CreateCompatibleDC(nullptr);
    if (canvas.dc == nullptr) return false;
    LogFont logFont = {};
    logFont.height = -15;
    logFont.weight = 400;
    logFont.quality = ANTIALIASED_QUALITY;
    logFont.charSet = 128;
    canvas.font = CreateFontIndirect(&logFont);
    if (canvas.font == nullptr) return false;
    // Selected before the metrics are read and the text is laid out, since both use the context's
    // current font.
    canvas.previousFont = SelectObject(canvas.dc, canvas.font);
    TextMetrics metrics = {};
    GetTextMetrics(canvas.dc, &metrics);
    MessageBoxLayout layout = LayOutMessageBox(text, type, MeasureWithDc, canvas.dc, metrics.height + 4);

    void* bits = nullptr;
    // The negative height asks for rows from the top down, the order in which FillRect and the
    // texture upload read them.
    canvas.bitmap = CreateDIBSection(canvas.dc, layout.width, -layout.height, 32, &bits);
    if (canvas.bitmap == nullptr) return false;
    canvas.previousBitmap = SelectObject(canvas.dc, canvas.bitmap);
    GetBitmapInfo(canvas.bitmap, &canvas.info);

    // Centred over the owner, or over the screen without one.
    SDL_Window* parent = SdlWindowOf(owner);
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (parent != nullptr && (SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN) != 0) {
        int px = 0, py = 0, pw = 0, ph = 0;
        SDL_GetWindowPosition(parent, &px, &py);
        SDL_GetWindowSize(parent, &pw, &ph);
        // An owner at x = 100, 800 wide, with a box of 260 gives 100 + 270 = 370. A hidden owner
        // is passed over and the box is centred on the screen.
        x = px + (pw - layout.width) / 2;
        y = py + (ph - layout.height) / 2;
    }
    const std::string title = Cp932ToUtf8(caption != nullptr ? caption : "");
    // The window has no system frame, since Draw paints the caption; the title is only for the
    // window system, which takes UTF-8.
    SDL_Window* box = SDL_CreateWindow(title.c_str(), x, y, layout.width, layout.height,
                                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    if (box == nullptr) return false;
    if (parent != nullptr) SDL_SetWindowModalFor(box, parent);
    SDL_Renderer* renderer = SDL_CreateRenderer(box, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture =
        renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                layout.width, layout.height)
                            : nullptr;
    // The canvas does not own the SDL objects, so they are released by hand on this path, the
    // renderer before its window.
    if (texture == nullptr) {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(box);
        return false;
    }
    SDL_RaiseWindow(box);
    const uint32_t boxId = SDL_GetWindowID(box);

    // The game's own events wait: its input is dropped while the box is up (it is modal), the
    // rest (paint, timers, posted messages) goes back on the queue afterwards.
    std::vector<SDL_Event> later;
    // Button indexes, -1 for none. `pressed` remembers where the left button went down until it
    // comes up.
    int hovered = -1;
    int pressed = -1;
    bool dirty = true;
    bool done = false;
    // Stays in code page 932 for the font service, unlike `title`.
    const std::string captionText = caption != nullptr ? caption : "";
    while (!done) {
        if (dirty) {
            Draw(canvas, layout, captionText, hovered);
            SDL_UpdateTexture(texture, nullptr, canvas.info.bits, canvas.info.rowBytes);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            dirty = false;
        }
        SDL_Event ev;
        // A timeout only starts the next pass, which draws nothing unless `dirty` is set.
        if (SDL_WaitEventTimeout(&ev, 100) == 0) continue;
        auto buttonAt = [&](int px, int py) {
            for (size_t i = 0; i < layout.buttons.size(); ++i) {
                if (layout.buttons[i].rect.Contains(px, py)) return static_cast<int>(i);
            }
            return -1;
        };
        switch (ev.type) {
            case SDL_KEYDOWN:
                // The box is modal: it takes the keyboard, also before the window system gave
                // it the focus; a key held from before does not answer it.
                if (ev.key.repeat == 0) {
                    done = MessageBoxKey(&layout, KeyOf(ev.key.keysym.sym), answer);
                    dirty = true;
                }
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.windowID == boxId) {
                    int now = buttonAt(ev.motion.x, ev.motion.y);
                    // A plain assignment loses no redraw: one that was due has been done at the
                    // top of this pass. Moving within the same button paints nothing.
                    dirty = now != hovered;
                    hovered = now;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.windowID == boxId && ev.button.button == SDL_BUTTON_LEFT) pressed = buttonAt(ev.button.x, ev.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.windowID == boxId && ev.button.button == SDL_BUTTON_LEFT) {
                    int at = buttonAt(ev.button.x, ev.button.y);
                    // A click counts only when press and release are on the same button, so
                    // sliding off cancels it. The test for `at >= 0` is needed because a press and
                    // a release both beside the buttons would compare equal at -1.
                    if (at >= 0 && at == pressed) {
                        *answer = layout.buttons[static_cast<size_t>(at)].result;
                        done = true;
                    }
                    pressed = -1;
                }
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.windowID == boxId) {
                    if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                        *answer = layout.buttons[static_cast<size_t>(layout.cancel)].result;
                        done = true;
                    }
                    // The other events of the box's own window, such as being uncovered, may call
                    // for a fresh picture, so each one leads to a redraw.
                    dirty = true;
                } else {
                    later.push_back(ev);
                }
                break;
            case SDL_QUIT:
                // Closing the game answers the box as its close box does; the game then quits.
                later.push_back(ev);
                *answer = layout.buttons[static_cast<size_t>(layout.cancel)].result;
                done = true;
                break;
            default:
                // Kept aside rather than pushed back at once: the next wait would return the same
                // event again and the loop would spin.
                if (!IsInput(ev.type)) later.push_back(ev);
                break;
        }
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(box);
    // Put back in the order they came, behind whatever is still in the queue.
    for (SDL_Event& ev : later) SDL_PushEvent(&ev);
    if (parent != nullptr) SDL_RaiseWindow(parent);
    return true;
}

}  // namespace platform
