// The interpreter's screen effects with parameter blocks, animation switches, message-window
// fonts and style, event areas and the script's own text output. The sound, movie and
// environment commands have handlers of their own.
#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "debug/FlagWindow.h"
#include "effects/EffectPlayer.h"
#include "effects/ScreenOverlay.h"
#include "engine/DisplayDevice.h"
#include "engine/String.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "script/DefineFile.h"
#include "script/Script.h"

namespace {

// Handlers receive this mode when the script is only being searched, for example for a case.
// Commands that draw or change settings then return their opcode at once and leave everything as
// it was.
constexpr int kScanMode = 1;
constexpr int kSkipState = 6;
constexpr int32_t kShake = 70;
constexpr int32_t kFlash = 71;
constexpr int32_t kColourFade = 72;
constexpr int32_t kRuleImage = 50;
constexpr int32_t kSkipFlashTime = 10;
constexpr int32_t kDefaultFontSize = 20;
constexpr int32_t kZoneCount = 550;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr uint32_t kTextKey = 0x00FF00FF;

bool Skipping() { return g_app.GetCurrentScreenState() == kSkipState; }

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

// (x, y)-(x + w, y + h) held to the screen; false when nothing of it is left.
bool ScreenArea(int32_t x, int32_t y, int32_t w, int32_t h, Rect* out) {
    // The sums are made in 64 bits because x and w come straight from the script and could
    // overflow 32 bits. With x = 700 and w = 200 the right edge is 900, which is held to 800, so
    // the columns from 700 up to 800 remain.
    const int64_t right = static_cast<int64_t>(x) + w;
    const int64_t bottom = static_cast<int64_t>(y) + h;
    out->left = Clamp(x, 0, kScreenWidth);
    out->top = Clamp(y, 0, kScreenHeight);
    out->right = static_cast<int32_t>(right < 0 ? 0 : (right > kScreenWidth ? kScreenWidth : right));
    out->bottom = static_cast<int32_t>(bottom < 0 ? 0 : (bottom > kScreenHeight ? kScreenHeight : bottom));
    // An area wholly off the screen collapses onto an edge and fails here: x = -50 with w = 30
    // gives left 0 and right 0. A negative width or height fails too, since the far edge is then
    // not beyond the near one.
    return out->right > out->left && out->bottom > out->top;
}

// Shows part of the finished picture. Without a display, or when the area misses the screen,
// nothing is presented.
void PresentArea(int32_t x, int32_t y, int32_t w, int32_t h) {
    Rect area;
    if (g_app.display != nullptr && ScreenArea(x, y, w, h, &area)) g_app.display->Present(&area);
}

}  // namespace

// Rows that share a handler are told apart inside it by info.opcode, and several handlers take
// their last command in a default branch. An opcode added to OnAnimeSwitch without a case of its
// own would therefore be run as the blink timing command.
const Script::HandlerRow Script::kMediaHandlers[] = {
    {kOpCModeFlash, &Script::OnScreenEffect},
    {kOpEffectFlash, &Script::OnScreenEffect},
    {kOpEffectShake, &Script::OnScreenEffect},
    {kOpEffectPattern, &Script::OnEffectPattern},
    {kOpAnimeFullOn, &Script::OnAnimeSwitch},
    {kOpAnimeFullOff, &Script::OnAnimeSwitch},
    {kOpAnimeMepachiOn, &Script::OnAnimeSwitch},
    {kOpAnimeMepachiOff, &Script::OnAnimeSwitch},
    {kOpAnimeKutiOn, &Script::OnAnimeSwitch},
    {kOpAnimeKutiOff, &Script::OnAnimeSwitch},
    {kOpSetMepachiTime, &Script::OnAnimeSwitch},
    {kOpFontSize, &Script::OnFont},
    {kOpFontChange, &Script::OnFont},
    {kOpFontSetName, &Script::OnFont},
    {kOpFontReset, &Script::OnFont},
    {kOpAntiAliasSet, &Script::OnWindowStyle},
    {kOpMessageWindowSet, &Script::OnWindowStyle},
    {kOpEventInit, &Script::OnEventArea},
    {kOpEventSet, &Script::OnEventArea},
    {kOpTextInit, &Script::OnTextInit},
    {kOpTextOutSet, &Script::OnTextInit},
    {kOpTextOut, &Script::OnTextOut},
    {kOpTextOutDefault, &Script::OnTextOut},
    {kOpTextDraw, &Script::OnTextDraw},
    {kOpTextDrawDefault, &Script::OnTextDraw},
    {kOpTextDrawFlag, &Script::OnTextDraw},
    {0, nullptr},
};

// Shake, flash and colour fade play over the picture on the screen; while skipping the shake
// and the colour fade are cuts and the flash lasts 10 ms.
uint8_t Script::OnScreenEffect(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    EffectParams params = {};
    int32_t effect = 0;
    const bool skipping = Skipping();
    switch (info.opcode) {
        case kOpCModeFlash:
            effect = skipping ? 0 : kColourFade;
            params.values[0] = skipping ? kSkipFlashTime : ops.items[6].value;
            for (int i = 0; i < 6; ++i) params.values[1 + i] = ops.items[i].value;
            break;
        case kOpEffectFlash:
            effect = kFlash;
            params.values[0] = skipping ? kSkipFlashTime : ops.items[0].value;
            break;
        default:
            effect = skipping ? 0 : kShake;
            for (int i = 0; i < 4; ++i) params.values[i] = ops.items[i].value;
            break;
    }
    // What was under the text box before; a flash or a colour fade lays its colour over it.
    PixelSurface* before = ShownPicture();
    g_effectPlayer.Start(TintedCanvas(), effect, &params);
    uint32_t colour = 0;
    if (EffectPlayer::LastingColour(g_effectPlayer.playedNumber, &params, &colour)) {
        if (!effectPicture && g_app.display) effectPicture = g_app.display->CreateDrawingSurface(0);
        if (effectPicture && before != effectPicture && before) {
            if (effectPicture->Width() != before->Width() || effectPicture->Height() != before->Height()) {
                effectPicture->Create(before->Width(), before->Height());
            }
            effectPicture->Blit(0, 0, before, nullptr);
        }
        if (effectPicture) effectPicture->ScreenColor(colour, nullptr);
        effectShown = effectPicture ? 1 : 0;
    } else if (g_effectPlayer.playedNumber >= 0) {
        // A shake, or a cut while skipping, ends on the stage.
        StageShown();
    }
    // The box, the bar's indicator patch and the overlay's patches come from the picture the
    // effect left, not from the one before it.
    Refresh(ShownPicture());
    return info.opcode;
}

uint8_t Script::OnEffectPattern(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    ComposeStage();
    StageShown();
    EffectParams params = {};
    CopyTextCut(params.imageName, Text(ops.items[0].value));
    g_effectPlayer.Start(backCanvas, Skipping() ? 0 : kRuleImage, &params);
    Refresh(nullptr);
    return info.opcode;
}

uint8_t Script::OnAnimeSwitch(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    // The full switch lives in the scenario state, the other two in the system settings, so they
    // belong to different stores.
    SystemData& data = g_systemSettings.data;
    switch (info.opcode) {
        case kOpAnimeFullOn: g_scenarioState.animeFull = 1; break;
        case kOpAnimeFullOff: g_scenarioState.animeFull = 0; break;
        case kOpAnimeMepachiOn: data.g_animeMepachiEnable = 1; break;
        case kOpAnimeMepachiOff: data.g_animeMepachiEnable = 0; break;
        case kOpAnimeKutiOn: data.g_animeKutiEnable = 1; break;
        case kOpAnimeKutiOff: data.g_animeKutiEnable = 0; break;
        // The blink timing command is the one row of the table left for this branch; its three
        // operands are passed on together in their order.
        default: {
            const BlinkTiming timing = {ops.items[0].value, ops.items[1].value, ops.items[2].value};
            g_screenOverlay.SetBlinkTiming(timing);
            break;
        }
    }
    return info.opcode;
}

// FontChange, FontSetName and FontReset act in the scan mode too, so a jump to a case finds
// the font the lines before it chose.
uint8_t Script::OnFont(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    MessageWindow& window = g_messageWindow;
    switch (info.opcode) {
        case kOpFontSize:
            // The size waits for a real run. A scan that passes a FontSize of 30 leaves the
            // window's size alone, whereas a FontReset passed in the same scan does set it to 20.
            if (mode == kScanMode) break;
            window.fontSize = ops.items[0].value;
            // The template is built after the size is stored, so that the new size is in place
            // when it is made.
            window.BuildFontTemplate();
            break;
        case kOpFontChange: window.SetFaceName(Text(ops.items[0].value)); break;
        case kOpFontSetName: window.AddFace(Text(ops.items[0].value)); break;
        // FontReset puts back the size and rebuilds the template; the face name and the list of
        // faces are not touched here.
        default:
            window.fontSize = kDefaultFontSize;
            window.BuildFontTemplate();
            break;
    }
    return info.opcode;
}

uint8_t Script::OnWindowStyle(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    if (info.opcode == kOpAntiAliasSet) {
        // Exactly 1 switches it on; another value, such as 2, switches it off.
        g_app.g_antiAlias = ops.items[0].value == 1 ? 1 : 0;
    } else {
        SetMessageWindowStyle(ops.items[0].value);
    }
    return info.opcode;
}

uint8_t Script::OnEventArea(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    if (info.opcode == kOpEventInit) {
        // Resetting the count is enough: the old entries stay in the array but lie past the count,
        // and the next EventSet overwrites the first.
        eventCount = 0;
        return info.opcode;
    }
    // The table holds 20 areas; a hot zone outside the 550 there are cannot be an area.
    const int32_t zone = ops.items[4].value;
    // A refused area is dropped without a message and the count stays as it is. Zone 549 is the
    // last one accepted, and a twenty-first area finds the count at 20 and is not written past the
    // array.
    if (eventCount < 0 || eventCount >= kEventAreaCount || zone < 0 || zone >= kZoneCount) return info.opcode;
    // This just records the area. The hot zones themselves are registered from the table by
    // RebuildEventZones.
    eventAreas[eventCount++] = EventArea{ops.items[0].value, ops.items[1].value, ops.items[2].value,
                                         ops.items[3].value, zone,               ops.items[5].value};
    return info.opcode;
}

uint8_t Script::OnTextInit(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    if (info.opcode == kOpTextOutSet) {
        // The rectangle is stored unchecked because its users limit it: DrawScriptText to the text
        // surface, PresentArea to the screen.
        for (int i = 0; i < 4; ++i) textArea[i] = ops.items[i].value;
        return info.opcode;
    }
    textLayout.Detach();
    if (g_app.display == nullptr) return info.opcode;
    // The surface never outgrows the screen it is copied to.
    textLayout.Attach(g_app.display, Clamp(ops.items[0].value, 1, kScreenWidth),
                      Clamp(ops.items[1].value, 1, kScreenHeight));
    // The new surface's margins with the script's own font.
    TextStyle sized = {};
    // The default style is asked for after the new surface is attached. If that fails, the style
    // in use so far is kept and applied below.
    if (textLayout.GetDefaultStyle(&sized) == kStatusOk) {
        // The font is saved into the fresh style before the whole style is replaced; the other way
        // round, the script's font would be lost.
        sized.font = textStyle.font;
        textStyle = sized;
    }
    textLayout.SetStyle(&textStyle);
    return info.opcode;
}

void Script::DrawScriptText(int32_t x, int32_t y, int32_t width, int32_t height, const char* text) {
    // The text goes to the back surface and is not presented here; the TextDraw commands do that
    // through PresentArea.
    PixelSurface* back = g_app.backSurface;
    PixelSurface* drawn = textLayout.GetSurface();
    if (back == nullptr || drawn == nullptr) return;
    // Without this, the pixels of the previous text would be copied along with the new one.
    textLayout.ClearSurface();
    // Every text starts at the surface's top-left, not where the previous one ended.
    textLayout.ResetAndRender(text != nullptr ? text : "");
    // The copy is not scaled, and it cannot reach past the text surface: on a surface 200 wide a
    // width of 300 copies 200 columns, and a negative width copies none.
    const Rect source = {0, 0, Clamp(width, 0, drawn->Width()), Clamp(height, 0, drawn->Height())};
    back->BlitKey(x, y, drawn, &source, kTextKey);
}

uint8_t Script::OnTextOut(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    // The short form has a single operand, always taken as a text index, and uses the rectangle
    // stored by TextOutSet.
    if (info.opcode == kOpTextOutDefault) {
        DrawScriptText(textArea[0], textArea[1], textArea[2], textArea[3], ResolveString(Text(ops.items[0].value)));
        return info.opcode;
    }
    const Operand& source = ops.items[4];
    // A string flag number out of range, or an operand of another kind, leaves the text empty; the
    // drawing call is still made with it.
    const char* text = "";
    if (source.kind == kKindStringFlag) {
        // A string flag is drawn as it stands, without expansion.
        if (source.value >= 0 && source.value < ScenarioState::kStringFlagCount) {
            text = g_scenarioState.stringFlags[source.value];
        }
    } else if (source.kind == kKindText) {
        text = ResolveString(Text(source.value));
    }
    DrawScriptText(ops.items[0].value, ops.items[1].value, ops.items[2].value, ops.items[3].value, text);
    return info.opcode;
}

uint8_t Script::OnTextDraw(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    switch (info.opcode) {
        case kOpTextDraw:
            PresentArea(ops.items[0].value, ops.items[1].value, ops.items[2].value, ops.items[3].value);
            break;
        case kOpTextDrawDefault: PresentArea(textArea[0], textArea[1], textArea[2], textArea[3]); break;
        default: {
            // The corner comes from two flags; a number beyond its table reads 0.
            int32_t corner[2] = {};
            for (int i = 0; i < 2; ++i) {
                const Operand& flag = ops.items[i];
                if (flag.kind == kKindImmediate) {
                    // An immediate is the coordinate itself and needs no flag lookup.
                    corner[i] = flag.value;
                    continue;
                }
                // The last argument keeps CG-seen and scene flags from serving as a coordinate.
                const int32_t* slot = FlagSlot(flag.kind, flag.value, false);
                corner[i] = slot != nullptr ? *slot : 0;
                // In debug mode the flag window hears of the flags read here too, although this
                // command changes none. Immediates and numbers without a slot are not reported.
                if (debugMode == 1 && slot != nullptr) g_flagWindow.OnFlagChanged(flag.kind, flag.value);
            }
            // The flags supply just the corner; width and height are plain operands.
            PresentArea(corner[0], corner[1], ops.items[2].value, ops.items[3].value);
            break;
        }
    }
    return info.opcode;
}
