#include "debug/FlagWindow.h"

#include <algorithm>
#include <cstdio>

#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/ScenarioState.h"
#include "app/SystemSettings.h"
#include "script/Script.h"

namespace {

// These numbers fill the gaps between the ranges Init computes: 1001 to 1100 for local rows, 1103
// to 1202 for global rows and 1213 to 1225 for the sound texts. A new control must stay clear of
// all three.
enum ControlId : int32_t {
    kLocalName = 1206,
    kLocalEdit = 1207,
    kLocalSet = 1210,
    kGlobalName = 1208,
    kGlobalEdit = 1209,
    kGlobalSet = 1211,
    kPrevLocal = 1101,
    kNextLocal = 1102,
    kPrevGlobal = 1203,
    kNextGlobal = 1204,
    kToggleGlobal = 1205,
};

// Right and bottom edges are outside. HitTest relies on this: the last row that hits in a local
// column is y = 190, which still gives row 9.
bool Contains(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A decimal number with an optional sign, read in 64 bits (long runs of digits saturate) and
// limited to the int32 range; an empty text is 0.
int32_t ParseClamped(const char* text) {
    bool negative = false;
    // Either sign is stepped over, but only a minus sets the flag.
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Past 2^40 further digits are skipped, so the product cannot overflow 64 bits. The value
        // is by then far outside the int32 range, so the limits below still give the right end.
        if (value < (int64_t{1} << 40)) value = value * 10 + (*text - '0');
    }
    // The sign is applied before the limits, so that -2147483648 can be reached.
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The flag number behind the first character of an editor's name ("f12", "g340"); -1 when
// the text names no flag of the table.
int32_t ParseFlagName(const char* text) {
    if (*text == 0) return -1;
    // The first character is skipped unchecked, so "f12" and "g12" both give 12; the caller
    // supplies the kind.
    ++text;
    int32_t number = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
        number = number * 10 + (*text - '0');
        // Leaving inside the loop also keeps the number small: it is at most 799 before the next
        // digit, so a long run of digits cannot overflow.
        if (number >= FlagWindow::kFlagCount) return -1;
    }
    // A lone letter must not read as flag 0, or applying the editor would overwrite that flag.
    return digits > 0 ? number : -1;
}

}  // namespace

FlagWindow::~FlagWindow() {
    if (whiteBrush != nullptr) platform::DeleteObject(whiteBrush);
}

void FlagWindow::Init(platform::WindowHandle handle) {
    for (int32_t c = 0; c < 5; ++c) {
        // A column reaches to the right edge of its value boxes (46 + 105c + 1.5 × width).
        const int32_t right = (3 * (31 + kValueWidth) + 210 * c) / 2;
        localColumns[c] = {51 + 105 * c, 11, right, 191};
        globalColumns[c] = {51 + 105 * c, 233, right, 413};
    }
    dialog = handle;
    for (int32_t k = 0; k < kRows; ++k) {
        localLabelIds[k] = 1001 + 2 * k;
        globalLabelIds[k] = 1103 + 2 * k;
        localValueIds[k] = 1002 + 2 * k;
        globalValueIds[k] = 1104 + 2 * k;
    }
    for (int32_t j = 0; j < kSoundFields; ++j) soundTextIds[j] = 1213 + j;
    localPage = 0;
    globalPage = 0;
    highlightLocal = nullptr;
    highlightGlobal = nullptr;
    globalShown = 0;
    lastLocal = kNone;
    lastGlobal = kNone;
    if (whiteBrush == nullptr) whiteBrush = platform::CreateSolidBrush(0xFFFFFF);
}

void FlagWindow::Release() {
    if (whiteBrush != nullptr) platform::DeleteObject(whiteBrush);
    // Cleared so that neither the destructor nor a second Release deletes the brush again, and so
    // that a later Init makes a new one.
    whiteBrush = nullptr;
    // The dialog dies with the video at the end of the run; its handle must not outlive it.
    dialog = nullptr;
    highlightLocal = nullptr;
    highlightGlobal = nullptr;
}

void FlagWindow::RefreshAll() {
    FillLocalPage();
    FillGlobalPage();
}

void FlagWindow::RefreshLocal() { RewritePage(false, true); }
void FlagWindow::RefreshGlobal() { RewritePage(true, true); }
void FlagWindow::FillLocalPage() { RewritePage(false, false); }
void FlagWindow::FillGlobalPage() { RewritePage(true, false); }

// Writes the fifty names and values of one table. With moveMark the mark goes to the last changed
// flag if it is on the shown page; otherwise the mark stays where it was.
void FlagWindow::RewritePage(bool global, bool moveMark) {
    if (dialog == nullptr) return;
    const int32_t page = global ? globalPage : localPage;
    const int32_t* flags = global ? g_systemSettings.data.globalFlags : g_scenarioState.localFlags;
    const uint16_t last = global ? lastGlobal : lastLocal;
    platform::ControlHandle& mark = global ? highlightGlobal : highlightLocal;
    const platform::ControlHandle before = mark;
    for (int32_t i = 0; i < kRows; ++i) {
        // Page 3, row 7 is flag 157. The page limit of 15 keeps n at 799 or below, so it also
        // never equals kNone.
        const int32_t n = page * kRows + i;
        char text[16];
        std::snprintf(text, sizeof(text), "%c%d", global ? 'g' : 'f', n);
        platform::SetDlgItemText(dialog, global ? globalLabelIds[i] : localLabelIds[i], text);
        const int32_t valueId = global ? globalValueIds[i] : localValueIds[i];
        // The mark is chosen before the text is set, so the control is drawn marked.
        if (moveMark && n == last) mark = platform::GetDlgItem(dialog, valueId);
        std::snprintf(text, sizeof(text), "%d", flags[n]);
        platform::SetDlgItemText(dialog, valueId, text);
    }
    // The control that lost the mark has to be repainted as well, so the whole dialog is
    // invalidated, but not when the mark stayed put.
    if (mark != before) platform::InvalidateRect(dialog);
}

void FlagWindow::OnFlagChanged(uint8_t kind, int32_t number) {
    if (kind == kGlobalKind) {
        lastGlobal = static_cast<uint16_t>(number);
    } else {
        lastLocal = static_cast<uint16_t>(number);
    }
    RefreshLocal();
    RefreshGlobal();
}

void FlagWindow::SetSoundText(int32_t field, const char* text) {
    if (field < 0 || field >= kSoundFields) return;
    char shown[256];
    // A null text shows as a single space, and a long one is cut to 255 characters including the
    // leading space.
    std::snprintf(shown, sizeof(shown), " %s", text != nullptr ? text : "");
    platform::SetDlgItemText(dialog, soundTextIds[field], shown);
}

int32_t FlagWindow::GetFlag(uint8_t kind, int32_t number) const {
    if (number < 0 || number >= kFlagCount) return 0;
    return kind == kGlobalKind ? g_systemSettings.data.globalFlags[number] : g_scenarioState.localFlags[number];
}

void FlagWindow::SetFlag(uint8_t kind, int32_t number, int32_t value) {
    if (number < 0 || number >= kFlagCount) return;
    // The settings file takes a global flag with its next save, at the latest at shut-down.
    if (kind == kGlobalKind) {
        g_systemSettings.data.globalFlags[number] = value;
        // The fill variant leaves the mark alone, so an edit by hand does not take it from the
        // flag the script changed last.
        FillGlobalPage();
    } else {
        g_scenarioState.localFlags[number] = value;
        FillLocalPage();
    }
}

// The kind is written only on a hit; on kNone the caller's value is unchanged.
uint16_t FlagWindow::HitTest(uint8_t* kind) const {
    int x = 0, y = 0;
    if (!platform::GetCursorPos(dialog, &x, &y)) return kNone;
    for (int32_t c = 0; c < 5; ++c) {
        if (Contains(localColumns[c], x, y)) {
            if (kind != nullptr) *kind = kLocalKind;
            // Flags run down a column, ten to each. A cursor at (160, 50) is in column 1, row (50
            // - 11) / 18 = 2, so on page 2 it gives 10 + 2 + 100 = 112.
            return static_cast<uint16_t>(c * 10 + (y - 11) / 18 + localPage * kRows);
        }
        if (Contains(globalColumns[c], x, y)) {
            if (kind != nullptr) *kind = kGlobalKind;
            return static_cast<uint16_t>(c * 10 + (y - 233) / 18 + globalPage * kRows);
        }
    }
    return kNone;
}

void FlagWindow::PrevLocalPage() {
    if (localPage <= 0) return;
    // The same fifty controls serve every page, so an old mark would now sit on a different flag.
    // It is dropped first, and RefreshLocal sets it again if the last changed flag is on the new
    // page.
    highlightLocal = nullptr;
    --localPage;
    RefreshLocal();
    platform::InvalidateRect(dialog);
}

void FlagWindow::NextLocalPage() {
    if (localPage >= kLastPage) return;
    highlightLocal = nullptr;
    ++localPage;
    RefreshLocal();
    // RewritePage compares with the mark already cleared above, so it asks for no repaint when no
    // new mark is set. This call removes the old white background in that case.
    platform::InvalidateRect(dialog);
}

void FlagWindow::PrevGlobalPage() {
    if (globalPage <= 0) return;
    highlightGlobal = nullptr;
    --globalPage;
    RefreshGlobal();
    platform::InvalidateRect(dialog);
}

void FlagWindow::NextGlobalPage() {
    // The upper limit matters beyond the display: one page more would read past flag 799.
    if (globalPage >= kLastPage) return;
    highlightGlobal = nullptr;
    ++globalPage;
    RefreshGlobal();
    platform::InvalidateRect(dialog);
}

platform::BrushHandle FlagWindow::OnCtlColor(platform::ControlHandle control) const {
    // An unset mark is null, so a null control has to be ruled out or it would match. A null
    // result leaves the control with its default colours.
    if (control != nullptr && (control == highlightLocal || control == highlightGlobal)) return whiteBrush;
    return nullptr;
}

void FlagWindow::OpenEditor(uint8_t kind, int32_t number) {
    const bool global = kind == kGlobalKind;
    const int32_t name = global ? kGlobalName : kLocalName;
    const int32_t edit = global ? kGlobalEdit : kLocalEdit;
    // The cast gives the three list entries one type, which the braced list needs.
    for (int32_t id : {name, edit, static_cast<int32_t>(global ? kGlobalSet : kLocalSet)}) platform::ShowDlgItem(dialog, id, true);
    char text[16];
    std::snprintf(text, sizeof(text), "%c%d", global ? 'g' : 'f', number);
    // ApplyEditor reads the flag number back from this text; it is stored nowhere else.
    platform::SetDlgItemText(dialog, name, text);
    std::snprintf(text, sizeof(text), "%d", GetFlag(global ? kGlobalKind : kLocalKind, number));
    platform::SetDlgItemText(dialog, edit, text);
    platform::FocusDlgItem(dialog, edit, true);
}

void FlagWindow::ApplyEditor(uint8_t kind) {
    const bool global = kind == kGlobalKind;
    const int32_t name = global ? kGlobalName : kLocalName;
    const int32_t edit = global ? kGlobalEdit : kLocalEdit;
    char nameText[400];
    char valueText[20];
    platform::GetDlgItemText(dialog, name, nameText, sizeof(nameText));
    platform::GetDlgItemText(dialog, edit, valueText, sizeof(valueText));
    const int32_t number = ParseFlagName(nameText);
    // A name that gives no number changes nothing, and an empty value sets 0. The editor is hidden
    // in both cases.
    if (number >= 0) SetFlag(global ? kGlobalKind : kLocalKind, number, ParseClamped(valueText));
    for (int32_t id : {name, edit, static_cast<int32_t>(global ? kGlobalSet : kLocalSet)}) platform::ShowDlgItem(dialog, id, false);
}

void FlagWindow::ToggleGlobalHalf() {
    platform::ScreenRect r;
    if (!platform::GetWindowRect(dialog, &r)) return;
    int32_t height = r.bottom - r.top;
    // The state has to agree with the real height. It starts at 0 in Init, matching the half
    // height set on WM_INITDIALOG.
    if (globalShown == 1) {
        height /= 2;
        globalShown = 0;
    } else {
        height *= 2;
        globalShown = 1;
    }
    // The grown window is kept on the desktop, so the global half can be seen.
    const int32_t screenHeight = platform::GetSystemMetrics(platform::SM_CYSCREEN);
    // A window grown to 600 pixels at top 500 on a 768 pixel screen moves up to 168. One taller
    // than the screen starts at 0, so its upper edge stays visible.
    const int32_t top = r.top + height > screenHeight ? std::max(0, screenHeight - height) : r.top;
    platform::MoveWindow(dialog, r.left, top, r.right - r.left, height);
}

intptr_t FlagWindowProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    using namespace platform;
    switch (message) {
        case WM_INITDIALOG: {
            ScreenRect r;
            if (GetWindowRect(dialog, &r)) MoveWindow(dialog, r.left, r.top, r.right - r.left, (r.bottom - r.top) / 2);
            ShowDialog(dialog);
            ArrangeDebugWindows(dialog, g_script.scenarioWindow);
            for (ControlId id : {kLocalName, kLocalEdit, kLocalSet, kGlobalName, kGlobalEdit, kGlobalSet}) {
                ShowDlgItem(dialog, id, false);
            }
            return 1;
        }
        case WM_LBUTTONDOWN: {
            uint8_t kind = 0;
            uint16_t number = g_flagWindow.HitTest(&kind);
            if (number != FlagWindow::kNone) g_flagWindow.OpenEditor(kind, number);
            return 1;
        }
        case WM_COMMAND:
            switch (static_cast<int32_t>(wparam & 0xFFFF)) {
                case IDCANCEL: EndDialog(dialog, 0); break;
                case kPrevLocal: g_flagWindow.PrevLocalPage(); break;
                case kNextLocal: g_flagWindow.NextLocalPage(); break;
                case kPrevGlobal: g_flagWindow.PrevGlobalPage(); break;
                case kNextGlobal: g_flagWindow.NextGlobalPage(); break;
                case kToggleGlobal: g_flagWindow.ToggleGlobalHalf(); break;
                case kLocalSet: g_flagWindow.ApplyEditor(FlagWindow::kLocalKind); break;
                case kGlobalSet: g_flagWindow.ApplyEditor(FlagWindow::kGlobalKind); break;
                default: break;
            }
            return 1;
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<intptr_t>(g_flagWindow.OnCtlColor(reinterpret_cast<ControlHandle>(lparam)));
        case WM_CLOSE:
        case WM_DESTROY:
            EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
    }
}
