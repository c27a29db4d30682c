#include "platform/Dialog.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FontCache.h"
#include "platform/Text.h"
#include "platform/WindowHost.h"

namespace platform {

// Made by CreateSolidBrush and owned by whoever asked for it until DeleteObject. Drawing reads the
// colour and keeps no reference.
struct BrushRecord {
    uint32_t colour;  // 0x00BBGGRR
};

// The address of a control is its ControlHandle and also travels as the lParam of messages, so the
// vector holding it is sized once in Build and must not grow or shrink later.
struct DialogControl {
    DialogItem item;
    std::string text;  // code page 932
    std::string shown;  // the text as drawn (UTF-8), remade when the text changes
    // True at the start, so the first drawing converts the text.
    bool stale = true;
    bool visible = true;
    // ImGui edits this array in place, so for an edit control it holds the current value and
    // `text` keeps the template's. Room for 63 characters and the terminator.
    char edit[64] = {};  // an edit control's text (its digits are the same in both encodings)
    float left = 0, top = 0, right = 0, bottom = 0;  // client pixels
};

namespace {

constexpr uint32_t kFrameInterval = 30;  // ms between redraws that input did not ask for
// Must stay the same grey as the clear colour in Frame, since DrawGroupBox paints this over the
// border to make room for the caption.
constexpr ImU32 kFace = IM_COL32(240, 240, 240, 255);
constexpr ImU32 kText = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kShadow = IM_COL32(160, 160, 160, 255);
constexpr ImU32 kLight = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kGroupLine = IM_COL32(200, 200, 200, 255);

// Red is in the low byte: 0x00FF8000 gives red 0, green 128, blue 255. The result is opaque.
ImU32 FromColourRef(uint32_t colour) {
    return IM_COL32(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255);
}

// The pixel height of a GDI point size at 96 dots per inch.
int PixelHeight(int32_t pointSize) { return std::max(6, static_cast<int>(std::lround(pointSize * 96.0 / 72.0))); }

// The face file the font service picks for the template's face name.
std::string FaceFile(const char* faceName, int pixels) {
    // Zeroed first, so the bounded copy of the face name below always leaves a terminator. The
    // negative height asks for the character height, not the cell height, as in GDI.
    LogFont logFont = {};
    logFont.height = -pixels;
    logFont.weight = FW_NORMAL;
    if (faceName != nullptr) std::strncpy(logFont.faceName, faceName, sizeof(logFont.faceName) - 1);
    Strike* strike = AcquireStrike(logFont);
    // The path is copied into a string before the strike is given back.
    std::string file = strike != nullptr ? StrikeFile(strike) : "";
    ReleaseStrike(strike);
    return file;
}

// SDL writes the X11 WM_NAME as Latin-1 text, which spoils a Japanese title for the tools
// that find windows by it (xdotool); UTF8_STRING keeps it whole.
void SetUtf8WindowName(SDL_Window* window, const std::string& utf8) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it has to be filled in before
    // the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    ::Display* display = info.info.x11.display;
    const Atom type = XInternAtom(display, "UTF8_STRING", False);
    // Format 8 means plain bytes, so the length is the byte count of the UTF-8 text, not its
    // character count.
    XChangeProperty(display, info.info.x11.window, XA_WM_NAME, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    // Xlib buffers requests; without the flush the new name could wait until something else is
    // sent.
    XFlush(display);
}

// Every character code page 932 has (the texts shown are the program's own bytes), as glyph
// ranges for the font atlas; built once.
const ImWchar* Cp932GlyphRanges() {
    // Static because the font atlas keeps the pointer to the ranges and not a copy: they must live
    // until the atlas is built, which happens after Build has returned.
    static ImVector<ImWchar> ranges;
    if (!ranges.empty()) return ranges.Data;
    ImFontGlyphRangesBuilder builder;
    // Codes that decode to 0 or to something above 0xFFFF are left out.
    auto add = [&builder](uint32_t code) {
        const uint32_t unicode = DecodeCp932(code);
        if (unicode != 0 && unicode <= 0xFFFF) builder.AddChar(static_cast<ImWchar>(unicode));
    };
    for (uint32_t code = 0x20; code < 0x7F; ++code) add(code);
    // The one-byte half-width katakana.
    for (uint32_t code = 0xA1; code <= 0xDF; ++code) add(code);
    // Two-byte codes: lead bytes 0x81 to 0x9F and 0xE0 to 0xFC, with trail bytes 0x40 to 0xFC
    // except 0x7F. Lead 0x82 and trail 0xA0 make 0x82A0, the hiragana あ.
    for (uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F) add(lead << 8 | trail);
        }
    }
    // The replacement character, which ImGui draws for characters the font lacks.
    builder.AddChar(0xFFFD);
    builder.BuildRanges(&ranges);
    return ranges.Data;
}

// Runs on SDL's timer thread, so it touches no dialog state and only pushes an event. `param` is
// the window ID itself, not a pointer, so a dialog destroyed in the meantime does no harm here.
uint32_t WakeCallback(uint32_t, void* param) {
    // A window event of no kind names the dialog without any registered event type, which
    // would not survive the video being started again.
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_NONE;
    ev.window.windowID = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(param));
    SDL_PushEvent(&ev);
    // Zero makes the timer fire once; OnIdle starts a new one when it needs it.
    return 0;
}

// The state of one dialog. `alive` goes from false to true once the window is hosted, and back in
// OnDestroy. The record itself stays in g_dialogs after that, until the next CreateDialog drops
// the dead ones.
class DialogRecord : public WindowHost {
public:
    WindowHandle handle = nullptr;
    WindowHandle owner = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ImGuiContext* context = nullptr;
    WindowProc proc = nullptr;
    std::vector<DialogControl> controls;
    int width = 0, height = 0;
    // Pixels per template unit, the same across and down.
    float unit = 1.5f;
    float fontPixels = 12;
    bool alive = false;
    bool visible = false;
    bool dirty = true;
    int inputFrames = 0;  // frames input still needs (hover and release states settle in two)
    uint32_t lastFrame = 0;
    // Nonzero while a wake-up is pending, which keeps OnIdle from starting a second timer.
    SDL_TimerID wake = 0;
    // The id of the edit that takes the focus when it is next drawn; 0 for none.
    int32_t focusRequest = 0;
    uint64_t frames = 0;
    std::vector<uint32_t> readBack;
    bool wantReadBack = false;

    bool Build(const DialogTemplate& t, WindowHandle owner);
    void Frame();
    void Changed() { dirty = true; }
    // Ids 0 and -1 never match, so controls carrying them cannot be reached by id. With duplicate
    // ids the first in template order wins.
    DialogControl* Find(int32_t id) {
        for (auto& c : controls) {
            if (c.item.id == id && id != 0 && id != -1) return &c;
        }
        return nullptr;
    }

    bool OnEvent(const SDL_Event& ev) override;
    void OnIdle() override;
    void OnDestroy() override;

private:
    void FeedKey(const SDL_Event& ev);
    void DrawStatic(ImDrawList* draw, DialogControl& c);
    void DrawGroupBox(ImDrawList* draw, DialogControl& c);
    void DrawEdit(DialogControl& c);
    void DrawButton(DialogControl& c);
    // Converts only after a text change, as Frame asks for the text on each drawing. The reference
    // is good until the text changes again.
    const std::string& Shown(DialogControl& c) {
        if (c.stale) {
            c.shown = Cp932ToUtf8(c.text.c_str());
            c.stale = false;
        }
        return c.shown;
    }
};

// Held by pointer because the window service was given each record's address, which must not move
// when the vector grows.
std::vector<std::unique_ptr<DialogRecord>> g_dialogs;

// Dead records are passed over, so an old handle gives null and the calls built on this fail
// quietly.
DialogRecord* Find(WindowHandle handle) {
    if (handle == nullptr) return nullptr;
    for (auto& d : g_dialogs) {
        if (d->alive && d->handle == handle) return d.get();
    }
    return nullptr;
}

// Keeps the caller's ImGui context (there is one per dialog).
class ContextScope {
public:
    // Scopes may nest: OnEvent holds one while it calls Frame, which opens another on the same
    // context.
    explicit ContextScope(ImGuiContext* context) : saved_(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(context); }
    ~ContextScope() { ImGui::SetCurrentContext(saved_); }

private:
    ImGuiContext* saved_;
};

// ImGui keeps the character on 0 and drops it on 1. Text set by SetDlgItemText does not pass
// through here.
int DigitFilter(ImGuiInputTextCallbackData* data) { return data->EventChar >= '0' && data->EventChar <= '9' ? 0 : 1; }

bool DialogRecord::Build(const DialogTemplate& t, WindowHandle owner) {
    const int pixels = PixelHeight(t.pointSize);
    fontPixels = static_cast<float>(pixels);
    unit = fontPixels / 8.0f;
    width = std::max(1, static_cast<int>(t.width * unit));
    height = std::max(1, static_cast<int>(t.height * unit));
    int x = static_cast<int>(std::floor(t.x * unit));
    int y = static_cast<int>(std::floor(t.y * unit));
    ScreenRect ownerRect;
    if (GetWindowRect(owner, &ownerRect)) {
        x += ownerRect.left;
        y += ownerRect.top;
    }
    const std::string caption = Cp932ToUtf8(t.caption);
    window = SDL_CreateWindow(caption.c_str(), x, y, width, height, SDL_WINDOW_HIDDEN);
    if (window == nullptr) return false;
    // An owned window stays above its owner, as a window manager keeps a transient one (also
    // when the game comes back from full screen on top of everything).
    if (SDL_Window* ownerWindow = SdlWindowOf(owner)) SDL_SetWindowModalFor(window, ownerWindow);
    // Small windows drawn now and then: SDL's own software renderer, no GPU context.
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return false;
    context = ImGui::CreateContext();
    ContextScope scope(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigInputTextCursorBlink = false;  // a blinking caret would need frames while idle
    io.BackendPlatformName = "velmo-dialog";
    const int keys[][2] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},   {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},          {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
        {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE}, {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},    {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A},              {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},              {ImGuiKey_X, SDL_SCANCODE_X},
    };
    for (const auto& k : keys) io.KeyMap[k[0]] = k[1];
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 0;
    style.WindowRounding = 0;
    style.FrameRounding = 0;
    style.FrameBorderSize = 1;
    style.Colors[ImGuiCol_WindowBg] = ImColor(kFace);
    style.Colors[ImGuiCol_Text] = ImColor(kText);
    style.Colors[ImGuiCol_Button] = ImVec4(0.88f, 0.88f, 0.88f, 1);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.90f, 0.94f, 0.98f, 1);
    style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.80f, 0.88f, 0.96f, 1);
    style.Colors[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
    style.Colors[ImGuiCol_Border] = ImVec4(0.5f, 0.5f, 0.5f, 1);
    // Japanese text: the face file the font service finds, with every character of code page 932
    // (ImGui's own Japanese ranges lack the punctuation and most kanji a scenario uses).
    std::string file = FaceFile(t.faceName, pixels);
    ImFont* font = nullptr;
    if (!file.empty() && access(file.c_str(), R_OK) == 0) {
        ImFontConfig config;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        font = io.Fonts->AddFontFromFileTTF(file.c_str(), fontPixels, &config, Cp932GlyphRanges());
    }
    if (font == nullptr) io.Fonts->AddFontDefault();
    if (!ImGui_ImplSDLRenderer_Init(renderer)) return false;
    controls.resize(static_cast<size_t>(std::max(0, t.itemCount)));
    for (size_t i = 0; i < controls.size(); ++i) {
        DialogControl& c = controls[i];
        c.item = t.items[i];
        c.text = c.item.text != nullptr ? c.item.text : "";
        if (c.item.kind == DIALOG_EDIT) std::strncpy(c.edit, c.text.c_str(), sizeof(c.edit) - 1);
        c.left = std::floor(c.item.x * unit);
        c.top = std::floor(c.item.y * unit);
        c.right = std::floor((c.item.x + c.item.width) * unit);
        c.bottom = std::floor((c.item.y + c.item.height) * unit);
    }
    return true;
}

void DialogRecord::FeedKey(const SDL_Event& ev) {
    ImGuiIO& io = ImGui::GetIO();
    const bool down = ev.type == SDL_KEYDOWN;
    const SDL_Scancode code = ev.key.keysym.scancode;
    if (code >= 0 && code < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[code] = down;
    const uint16_t mod = ev.key.keysym.mod;
    io.KeyShift = (mod & KMOD_SHIFT) != 0;
    io.KeyCtrl = (mod & KMOD_CTRL) != 0;
    io.KeyAlt = (mod & KMOD_ALT) != 0;
    // Characters come from presses alone. With Ctrl or Alt held the key is a shortcut such as
    // Ctrl+A, which ImGui reads from KeysDown.
    if (!down || io.KeyCtrl || io.KeyAlt) return;
    // Text input stays off (the game takes plain key presses), so printable keys type here.
    const SDL_Keycode sym = ev.key.keysym.sym;
    // SDL numbers the keypad 1 to 9 and then 0, hence the separate case for 0. Keypad 3 is two
    // past keypad 1 and gives '1' + 2 = '3'.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) {
        io.AddInputCharacter(sym == SDLK_KP_0 ? '0' : static_cast<unsigned>('1' + (sym - SDLK_KP_1)));
    } else if (sym >= 0x20 && sym < 0x7F) {
        unsigned c = static_cast<unsigned>(sym);
        // The key code names the unshifted key, so capitals are made by hand.
        if (io.KeyShift && c >= 'a' && c <= 'z') c -= 'a' - 'A';
        io.AddInputCharacter(c);
    }
}

// Returns false for what belongs to the controls, such as keys and presses over a button or edit,
// and true for what remains the dialog's.
bool DialogRecord::OnEvent(const SDL_Event& ev) {
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_NONE) {
        wake = 0;  // the frame it woke the wait for is drawn by OnIdle
        return false;
    }
    // The context is gone once the dialog is dead, so nothing below may run.
    if (!alive) return true;
    ContextScope scope(context);
    ImGuiIO& io = ImGui::GetIO();
    switch (ev.type) {
        case SDL_MOUSEMOTION:
            io.MousePos = ImVec2(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            Changed();
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            io.MousePos = ImVec2(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            io.MouseDown[button] = ev.type == SDL_MOUSEBUTTONDOWN;
            // Each press and release gets a frame of its own, so a fast click is not lost.
            Frame();
            inputFrames = 2;
            Changed();
            // A press on a push button or an edit is the control's; elsewhere it is the dialog's
            // (hover of this frame only: the last frame may have seen the mouse elsewhere).
            return ev.type == SDL_MOUSEBUTTONUP || GImGui->HoveredId == 0;
        }
        case SDL_MOUSEWHEEL:
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            FeedKey(ev);
            // KeysDown holds states, not events: a press and release between two frames would
            // cancel out, so each is drawn at once.
            Frame();
            inputFrames = 2;
            Changed();
            return false;
        case SDL_TEXTINPUT:
            // FeedKey has already typed the character from the key press.
            return false;
        case SDL_WINDOWEVENT:
            // ImGui's value for no mouse at all, which clears the hover highlight.
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The window lost its contents (or has new ones to map): draw at once, twice,
                // since a frame drawn before the server took a new size or mapping is lost.
                inputFrames = std::max(inputFrames, 2);
            }
            Changed();
            return true;
        default:
            return true;
    }
}

// Draws when something changed: at once while input frames are owed, otherwise no sooner than
// kFrameInterval after the last frame. A hidden dialog stays dirty and is drawn after it is shown.
void DialogRecord::OnIdle() {
    if (!alive || !visible || !dirty) return;
    uint32_t now = GetTime();
    // Unsigned subtraction stays right when the clock wraps.
    uint32_t since = now - lastFrame;
    if (inputFrames == 0 && since < kFrameInterval) {
        // Wake the message wait when the frame is due, since nothing else may.
        if (wake == 0) {
            // If the last frame was 12 ms ago, the timer runs for the remaining 18 ms. `dirty`
            // stays set, so the next idle call after it draws.
            wake = SDL_AddTimer(kFrameInterval - since, WakeCallback,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(SDL_GetWindowID(window))));
        }
        return;
    }
    Frame();
    if (inputFrames > 0) --inputFrames;
    // With two input frames owed, the first call leaves one and stays dirty; the second leaves
    // none and the dialog rests.
    dirty = inputFrames > 0;
}

void DialogRecord::OnDestroy() {
    if (!alive) return;
    // Cleared before anything is released, so Find no longer returns this record and a second call
    // does nothing.
    alive = false;
    if (wake != 0) SDL_RemoveTimer(wake);
    wake = 0;
    {
        // The backend's shutdown needs this dialog's context current and its renderer still there.
        // The scope closes before the context is destroyed.
        ContextScope scope(context);
        ImGui_ImplSDLRenderer_Shutdown();
    }
    ImGui::DestroyContext(context);
    context = nullptr;
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    window = nullptr;  // the window service destroys it
}

void DialogRecord::DrawStatic(ImDrawList* draw, DialogControl& c) {
    const ImVec2 a(c.left, c.top), b(c.right, c.bottom);
    // Called directly in the middle of an ImGui frame, so the procedure must not start another
    // frame of this dialog, as ReadDialogPixels would. The brush stays the procedure's; null
    // leaves the background as it is.
    auto brush = reinterpret_cast<BrushHandle>(proc(handle, WM_CTLCOLORSTATIC, 0, reinterpret_cast<intptr_t>(&c)));
    if (brush != nullptr) draw->AddRectFilled(a, b, FromColourRef(brush->colour));
    float inset = 0;
    // Dark lines at the top and left, light ones at the bottom and right, give a sunken look.
    if (c.item.style & WS_BORDER) {
        draw->AddLine(a, ImVec2(b.x - 1, a.y), kShadow);
        draw->AddLine(a, ImVec2(a.x, b.y - 1), kShadow);
        draw->AddLine(ImVec2(a.x, b.y - 1), ImVec2(b.x, b.y - 1), kLight);
        draw->AddLine(ImVec2(b.x - 1, a.y), ImVec2(b.x - 1, b.y), kLight);
        inset = 2;
    }
    // A copy, since the ellipsis below shortens it and the cached text must stay whole.
    std::string text = Shown(c);
    if (text.empty()) return;
    ImFont* font = ImGui::GetFont();
    const float room = c.right - c.left - 2 * inset;
    ImVec2 size = font->CalcTextSizeA(fontPixels, FLT_MAX, 0, text.c_str());
    if ((c.item.style & SS_ENDELLIPSIS) && size.x > room) {
        const std::string ellipsis = u8"…";
        // Measured again with the ellipsis after each character removed. In a control too narrow
        // for anything the text runs empty and the ellipsis alone is left.
        while (!text.empty() && font->CalcTextSizeA(fontPixels, FLT_MAX, 0, (text + ellipsis).c_str()).x > room) {
            // Step back over a whole UTF-8 character.
            size_t cut = text.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            // For 日本, six bytes, `cut` steps from 5 back to 3, the lead byte of the second
            // character, and 日 remains.
            text.resize(cut);
        }
        text += ellipsis;
        size = font->CalcTextSizeA(fontPixels, FLT_MAX, 0, text.c_str());
    }
    float x = c.left + inset;
    if (c.item.style & SS_CENTER) x = c.left + std::floor((c.right - c.left - size.x) / 2);
    float y = c.top + inset;
    // A bordered static is centred vertically even without SS_CENTERIMAGE.
    if ((c.item.style & SS_CENTERIMAGE) || (c.item.style & WS_BORDER)) {
        y = c.top + std::floor((c.bottom - c.top - fontPixels) / 2);
    }
    // Text wider or higher than the control is cut at its edges.
    const ImVec4 clip(c.left, c.top, c.right, c.bottom);
    draw->AddText(font, fontPixels, ImVec2(x, y), kText, text.c_str(), nullptr, 0, &clip);
}

void DialogRecord::DrawGroupBox(ImDrawList* draw, DialogControl& c) {
    // The top line runs through the middle of the caption's height.
    const float middle = c.top + std::floor(fontPixels / 2);
    draw->AddRect(ImVec2(c.left, middle), ImVec2(c.right, c.bottom), kGroupLine);
    const std::string& text = Shown(c);
    if (text.empty()) return;
    ImFont* font = ImGui::GetFont();
    ImVec2 size = font->CalcTextSizeA(fontPixels, FLT_MAX, 0, text.c_str());
    // Eight units in, which is one font height.
    const float x = c.left + 2 * unit * 4;
    // Wipes the border behind the caption, with two pixels to spare on each side.
    draw->AddRectFilled(ImVec2(x - 2, c.top), ImVec2(x + size.x + 2, c.top + fontPixels), kFace);
    draw->AddText(font, fontPixels, ImVec2(x, c.top), kText, text.c_str());
}

void DialogRecord::DrawEdit(DialogControl& c) {
    ImGui::SetCursorPos(ImVec2(c.left, c.top));
    ImGui::PushItemWidth(c.right - c.left);
    // ImGui makes the field as high as the font plus twice this padding: a 20 pixel control with a
    // 12 pixel font gets 4, which fills it exactly.
    const float padY = std::max(0.0f, std::floor((c.bottom - c.top - fontPixels) / 2));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, padY));
    if (focusRequest == c.item.id) {
        // Applies to the next widget, so nothing may come between this and InputText. A request
        // for a hidden edit waits until the edit is drawn.
        ImGui::SetKeyboardFocusHere();
        focusRequest = 0;
    }
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_AutoSelectAll;
    if (c.item.style & ES_NUMBER) flags |= ImGuiInputTextFlags_CallbackCharFilter;
    ImGui::InputText("##edit", c.edit, sizeof(c.edit), flags, (c.item.style & ES_NUMBER) ? DigitFilter : nullptr);
    ImGui::PopStyleVar();
    ImGui::PopItemWidth();
}

void DialogRecord::DrawButton(DialogControl& c) {
    ImGui::SetCursorPos(ImVec2(c.left, c.top));
    if (ImGui::Button(Shown(c).c_str(), ImVec2(c.right - c.left, c.bottom - c.top))) {
        // Posted rather than called, so the procedure runs after this frame has ended and may then
        // change or close the dialog. The id is cut to the low 16 bits, where Windows code expects
        // it; the high word is 0, a click.
        PostMessage(handle, WM_COMMAND, static_cast<uintptr_t>(c.item.id & 0xFFFF), reinterpret_cast<intptr_t>(&c));
    }
}

// Draws the whole dialog now, whether or not it is visible or dirty; OnIdle makes those checks.
void DialogRecord::Frame() {
    if (!alive) return;
    ContextScope scope(context);
    ImGuiIO& io = ImGui::GetIO();
    const uint32_t now = GetTime();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui requires a positive step, so two frames in the same millisecond count as 1 ms. After a
    // long rest the step is held to half a second.
    io.DeltaTime = std::clamp(static_cast<float>(now - lastFrame) / 1000.0f, 0.001f, 0.5f);
    lastFrame = now;
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoNav);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    for (size_t i = 0; i < controls.size(); ++i) {
        DialogControl& c = controls[i];
        if (!c.visible) continue;
        // The index keeps apart controls with the same label, as with the edits, which all use
        // one.
        ImGui::PushID(static_cast<int>(i));
        switch (c.item.kind) {
            case DIALOG_STATIC: DrawStatic(draw, c); break;
            case DIALOG_GROUPBOX: DrawGroupBox(draw, c); break;
            case DIALOG_EDIT: DrawEdit(c); break;
            case DIALOG_BUTTON: DrawButton(c); break;
        }
        ImGui::PopID();
    }
    ImGui::End();
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer, 240, 240, 240, 255);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    // Read before presenting, because the back buffer's contents are undefined afterwards.
    if (wantReadBack) {
        readBack.assign(static_cast<size_t>(width) * height, 0);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, readBack.data(), width * 4);
        for (uint32_t& p : readBack) p &= 0x00FFFFFF;
    }
    SDL_RenderPresent(renderer);
    ++frames;
}

}  // namespace

WindowHandle CreateDialog(const DialogTemplate* t, WindowHandle owner, WindowProc proc) {
    if (t == nullptr || proc == nullptr || SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    // Dead records are dropped here and not in OnDestroy, which runs as a method of the record
    // itself.
    g_dialogs.erase(std::remove_if(g_dialogs.begin(), g_dialogs.end(), [](const auto& d) { return !d->alive; }),
                    g_dialogs.end());
    auto record = std::make_unique<DialogRecord>();
    record->proc = proc;
    record->owner = owner;
    if (!record->Build(*t, owner)) {
        if (record->context != nullptr) ImGui::DestroyContext(record->context);
        if (record->renderer != nullptr) SDL_DestroyRenderer(record->renderer);
        if (record->window != nullptr) SDL_DestroyWindow(record->window);
        return nullptr;
    }
    record->handle = CreateHostedWindow(record->window, record->width, record->height, proc, record.get());
    if (record->handle == nullptr) {
        record->alive = true;
        record->OnDestroy();
        SDL_DestroyWindow(record->window);
        return nullptr;
    }
    // The record has to be alive and listed before WM_INITDIALOG, or item calls made by the
    // procedure on this handle would find nothing.
    record->alive = true;
    WindowHandle handle = record->handle;
    g_dialogs.push_back(std::move(record));
    proc(handle, WM_INITDIALOG, 0, 0);
    return handle;
}

ControlHandle GetDlgItem(WindowHandle dialog, int32_t id) {
    DialogRecord* d = Find(dialog);
    return d != nullptr ? d->Find(id) : nullptr;
}

bool SetDlgItemText(WindowHandle dialog, int32_t id, const char* text) {
    DialogRecord* d = Find(dialog);
    DialogControl* c = d != nullptr ? d->Find(id) : nullptr;
    if (c == nullptr) return false;
    if (text == nullptr) text = "";
    if (c->item.kind == DIALOG_EDIT) {
        // Setting the same text again costs no redraw, so callers may do it freely.
        if (std::strcmp(c->edit, text) == 0) return true;
        std::strncpy(c->edit, text, sizeof(c->edit) - 1);
        c->edit[sizeof(c->edit) - 1] = 0;
    } else {
        if (c->text == text) return true;
        c->text = text;
        c->stale = true;
    }
    // A hidden control needs no frame; ShowDlgItem asks for one when it appears.
    if (c->visible) d->Changed();
    return true;
}

uint32_t GetDlgItemText(WindowHandle dialog, int32_t id, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return 0;
    // Emptied first, so the caller has a valid string even when the dialog or item is not found.
    buffer[0] = 0;
    DialogRecord* d = Find(dialog);
    DialogControl* c = d != nullptr ? d->Find(id) : nullptr;
    if (c == nullptr) return 0;
    const char* text = c->item.kind == DIALOG_EDIT ? c->edit : c->text.c_str();
    // One byte is kept for the terminator: "12345" into a buffer of 4 gives "123" and returns 3.
    size_t length = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return static_cast<uint32_t>(length);
}

bool ShowDlgItem(WindowHandle dialog, int32_t id, bool show) {
    DialogRecord* d = Find(dialog);
    DialogControl* c = d != nullptr ? d->Find(id) : nullptr;
    if (c == nullptr) return false;
    if (c->visible != show) {
        c->visible = show;
        d->Changed();
    }
    return true;
}

bool FocusDlgItem(WindowHandle dialog, int32_t id, bool) {
    DialogRecord* d = Find(dialog);
    if (d == nullptr || d->Find(id) == nullptr) return false;
    // The edit takes the focus in the next frame and, taking it, selects its whole text.
    d->focusRequest = id;
    d->inputFrames = std::max(d->inputFrames, 2);
    d->Changed();
    return true;
}

// Hides the dialog without destroying it: its controls keep their texts, and ShowDialog brings it
// back.
bool EndDialog(WindowHandle dialog, intptr_t) {
    DialogRecord* d = Find(dialog);
    if (d == nullptr) return false;
    d->visible = false;
    if (d->window != nullptr) SDL_HideWindow(d->window);
    return true;
}

bool IsDialogVisible(WindowHandle dialog) {
    DialogRecord* d = Find(dialog);
    return d != nullptr && d->visible;
}

bool InvalidateRect(WindowHandle dialog) {
    DialogRecord* d = Find(dialog);
    if (d == nullptr) return false;
    d->Changed();
    return true;
}

// Works for any handle with an SDL window, not just dialogs. Right and bottom are exclusive: x 100
// and width 300 give right 400.
bool GetWindowRect(WindowHandle window, ScreenRect* rect) {
    SDL_Window* sdl = SdlWindowOf(window);
    if (sdl == nullptr || rect == nullptr) return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    *rect = {x, y, x + w, y + h};
    return true;
}

bool GetWindowFrame(WindowHandle window, ScreenRect* widths) {
    SDL_Window* sdl = SdlWindowOf(window);
    if (sdl == nullptr || widths == nullptr) return false;
    *widths = {0, 0, 0, 0};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) == 0) {
            *widths = {std::max(0, left), std::max(0, top), std::max(0, right), std::max(0, bottom)};
        }
        return true;
    }
    // Asked of the server: the frame window a reparenting manager put around ours, whether
    // or not it says how wide its frame is (twm does not), and before SDL has heard of it.
    ::Display* display = info.info.x11.display;
    const ::Window client = info.info.x11.window;
    ::Window top = client, root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    while (XQueryTree(display, top, &root, &parent, &children, &count) != 0) {
        if (children != nullptr) XFree(children);
        children = nullptr;
        if (parent == root || parent == 0) break;
        top = parent;
    }
    if (top == client) return true;
    XWindowAttributes frame, inner;
    int clientX = 0, clientY = 0;
    ::Window child = 0;
    if (XGetWindowAttributes(display, top, &frame) == 0 || XGetWindowAttributes(display, client, &inner) == 0 ||
        !XTranslateCoordinates(display, client, root, 0, 0, &clientX, &clientY, &child)) {
        return true;
    }
    const int frameRight = frame.x + frame.width + 2 * frame.border_width;
    const int frameBottom = frame.y + frame.height + 2 * frame.border_width;
    *widths = {std::max(0, clientX - frame.x), std::max(0, clientY - frame.y),
               std::max(0, frameRight - (clientX + inner.width)), std::max(0, frameBottom - (clientY + inner.height))};
    return true;
}

bool MoveWindowFrame(WindowHandle window, int32_t x, int32_t y) {
    SDL_Window* sdl = SdlWindowOf(window);
    if (sdl == nullptr) return false;
    // SDL moves the client by the frame it knows of, which the manager places the frame by
    // (none yet known: the frame goes where the client was asked to).
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) != 0) top = left = 0;
    SDL_SetWindowPosition(sdl, x + std::max(0, left), y + std::max(0, top));
    return true;
}

bool RaiseDialog(WindowHandle dialog) {
    DialogRecord* d = Find(dialog);
    if (d == nullptr || d->window == nullptr) return false;
    // Restacked only: SDL's own raise would take the input focus from the game.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(d->window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    XRaiseWindow(info.info.x11.display, info.info.x11.window);
    XFlush(info.info.x11.display);
    return true;
}

// Also shows the dialog if it was hidden. A new size changes the drawing area alone; the controls
// keep their places and sizes.
bool MoveWindow(WindowHandle dialog, int32_t x, int32_t y, int32_t width, int32_t height) {
    DialogRecord* d = Find(dialog);
    if (d == nullptr || width < 1 || height < 1) return false;
    SDL_SetWindowPosition(d->window, x, y);
    if (width != d->width || height != d->height) {
        d->width = width;
        d->height = height;
        SDL_SetWindowSize(d->window, width, height);
    }
    return ShowDialog(dialog);
}

bool ShowDialog(WindowHandle dialog) {
    DialogRecord* d = Find(dialog);
    if (d == nullptr) return false;
    // Mapping and focus are handled on the change from hidden to shown; a repeated call merely
    // asks for fresh frames.
    if (!d->visible) {
        d->visible = true;
        SDL_ShowWindow(d->window);
        // SDL writes the title again when the window is mapped.
        SetUtf8WindowName(d->window, SDL_GetWindowTitle(d->window));
        // Without a window manager SDL gives a mapped window the input focus; the game keeps it.
        if (SDL_Window* owner = SdlWindowOf(d->owner)) SDL_SetWindowInputFocus(owner);
    }
    d->inputFrames = std::max(d->inputFrames, 2);
    d->Changed();
    return true;
}

BrushHandle CreateSolidBrush(uint32_t colour) { return new BrushRecord{colour & 0x00FFFFFF}; }

bool DeleteObject(BrushHandle brush) {
    if (brush == nullptr) return false;
    delete brush;
    return true;
}

// Relative to the dialog's client area, unlike GetWindowRect, which gives screen positions.
bool GetDlgItemRect(WindowHandle dialog, int32_t id, ScreenRect* rect) {
    DialogRecord* d = Find(dialog);
    DialogControl* c = d != nullptr ? d->Find(id) : nullptr;
    if (c == nullptr || rect == nullptr) return false;
    *rect = {static_cast<int32_t>(c->left), static_cast<int32_t>(c->top), static_cast<int32_t>(c->right),
             static_cast<int32_t>(c->bottom)};
    return true;
}

uint64_t GetDialogFrameCount(WindowHandle dialog) {
    DialogRecord* d = Find(dialog);
    return d != nullptr ? d->frames : 0;
}

// Draws a fresh frame and hands over its pixels as 0x00RRGGBB, row by row from the top, width
// times height of them. It works on a hidden dialog too, and the frame counts in
// GetDialogFrameCount.
bool ReadDialogPixels(WindowHandle dialog, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    DialogRecord* d = Find(dialog);
    if (d == nullptr || pixels == nullptr) return false;
    d->wantReadBack = true;
    d->Frame();
    d->wantReadBack = false;
    *pixels = std::move(d->readBack);
    if (width != nullptr) *width = d->width;
    if (height != nullptr) *height = d->height;
    return true;
}

}  // namespace platform
