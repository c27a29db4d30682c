// The interpreter's stage commands: background, layers, colour fill and mode, the Effect that
// shows the composed stage, and the CgLoad picture drawing.
#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "effects/EffectPlayer.h"
#include "effects/ScreenOverlay.h"
#include "engine/DisplayDevice.h"
#include "engine/Surface.h"
#include "script/FlagArithmetic.h"
#include "script/Script.h"

namespace {

// In this mode the handlers return their opcode at once and leave the stage and the recorded state
// as they were.
constexpr int kScanMode = 1;
constexpr int kSkipState = 6;
// Marks layer 0's recorded entry as a colour fill, whose name field then holds three raw colour
// bytes instead of text.
constexpr uint8_t kFillKind = 12;
constexpr int32_t kLayerNameSize = 20;

bool ValidLayer(int32_t layer) { return layer >= 0 && layer < Script::kLayerCount; }

int32_t Saturate(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// (x, y)-(x + w, y + h) without overflow for any operands.
Rect AreaOf(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The sums are made in 64 bits and then clamped: x = 2147483647 with w = 10 gives a right edge
    // of 2147483647 instead of wrapping to a negative one. A negative size still gives an inverted
    // rectangle, which OnCgRect tests for before presenting.
    return Rect{x, y, Saturate(static_cast<int64_t>(x) + w), Saturate(static_cast<int64_t>(y) + h)};
}

}  // namespace

// Pairs each opcode with its handler. Where several opcodes share one, the handler tells them
// apart by info.opcode, so a new row for a shared handler needs its case checked there too. The
// null row ends the table.
const Script::HandlerRow Script::kStageHandlers[] = {
    {kOpCgFull, &Script::OnCgFull},
    {kOpCgFullClear, &Script::OnCgFullClear},
    {kOpCgMid, &Script::OnCgMid},
    {kOpCgMidAuto, &Script::OnCgMid},
    {kOpHeaderCgMidAuto, &Script::OnCgMid},
    {kOpHeaderCgMid, &Script::OnCgMid},
    {kOpCgMidMove, &Script::OnCgMidMove},
    {kOpCgMidXY, &Script::OnCgMidMove},
    {kOpCgMidClear, &Script::OnCgMidClear},
    {kOpEffect, &Script::OnEffect},
    {kOpColorFill, &Script::OnColorFill},
    {kOpColorMode, &Script::OnColorMode},
    {kOpCgLoad, &Script::OnCgLoad},
    {kOpCgDrawInit, &Script::OnCgDrawInit},
    {kOpCgInitRect, &Script::OnCgRect},
    {kOpCgShow, &Script::OnCgRect},
    {kOpCgDraw, &Script::OnCgDraw},
    {kOpCgDrawKey, &Script::OnCgDrawSlot},
    {kOpCgDrawColorDodge, &Script::OnCgDrawSlot},
    {kOpCgDrawBlendPattern, &Script::OnCgDrawSlot},
    {0, nullptr},
};

// An immediate is the value itself and a text operand gives its raw text reference; other kinds
// are read through their flag slot, and a flag without a slot counts as 0.
int32_t Script::OperandValue(const Operand& operand) const {
    if (operand.kind == kKindImmediate || operand.kind == kKindText) return operand.value;
    int32_t* flag = FlagSlot(operand.kind, operand.value, false);
    return flag ? *flag : 0;
}

// Copies the position from the live layer, so it must run after the layer has been set and placed.
// The layer number indexes the arrays unchecked; callers test it with ValidLayer first.
void Script::RecordLayer(int32_t layer, const char* name) {
    ScenarioState& state = g_scenarioState;
    state.layerKind[layer] = static_cast<uint8_t>(layer);
    SetStringFlag(state.layerName[layer], kLayerNameSize, name);
    state.layerX[layer] = layers[layer].x;
    state.layerY[layer] = layers[layer].y;
}

uint8_t Script::OnCgFull(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    const char* name = ResolveString(Text(ops.items[0].value));
    SetStringFlag(g_scenarioState.bgName, ScenarioState::kNameSize, name);
    // Undoes the mark left by OnColorFill, so that the recorded background is a picture again.
    g_scenarioState.bgIsFill = 0;
    SetBackground(name);
    return info.opcode;
}

uint8_t Script::OnCgFullClear(const ScriptOpcodeInfo& info, const Operands&, int mode) {
    if (mode != kScanMode) ClearBackground();
    return info.opcode;
}

uint8_t Script::OnCgMid(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    const int32_t layer = ops.items[0].value;
    if (mode == kScanMode || !ValidLayer(layer)) return info.opcode;
    // The opcodes sharing this handler carry different numbers of operands before the name, but
    // the name is the last one in each.
    const char* name = ResolveString(Text(ops.items[ops.count - 1].value));
    switch (info.opcode) {
        case kOpCgMid: SetLayer(layer, ops.items[1].value, name); break;
        case kOpHeaderCgMid:
            // The header set places a picture by its left and top edges.
            if (SetLayer(layer, 0, name) == 1) {
                // SetLayer was given 0 as its position, so the real edges are written afterwards,
                // and only when it reported success.
                layers[layer].x = ops.items[1].value;
                layers[layer].y = ops.items[2].value;
            }
            break;
        default: SetLayerAuto(layer, name); break;
    }
    RecordLayer(layer, name);
    return info.opcode;
}

// CgMidMove changes x alone, CgMidXY both coordinates: a layer at (100, 40) moved to 200 by
// CgMidMove ends at (200, 40). Both coordinates are recorded either way.
uint8_t Script::OnCgMidMove(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    const int32_t layer = ops.items[0].value;
    if (mode == kScanMode || !ValidLayer(layer)) return info.opcode;
    ScenarioState& state = g_scenarioState;
    layers[layer].x = ops.items[1].value;
    if (info.opcode == kOpCgMidXY) layers[layer].y = ops.items[2].value;
    state.layerKind[layer] = static_cast<uint8_t>(layer);
    state.layerX[layer] = layers[layer].x;
    state.layerY[layer] = layers[layer].y;
    return info.opcode;
}

uint8_t Script::OnCgMidClear(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    const int32_t layer = ops.items[0].value;
    if (mode == kScanMode || !ValidLayer(layer)) return info.opcode;
    ClearLayer(layer);
    // The blink belongs to the overlay and not to the layer, so clearing the layer is followed by
    // a separate stop.
    g_screenOverlay.StopBlink(layer);
    ScenarioState& state = g_scenarioState;
    state.layerKind[layer] = 0;
    state.layerName[layer][0] = 0;
    state.layerX[layer] = 0;
    return info.opcode;
}

uint8_t Script::OnEffect(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    // Composing comes first, because ShowStage brings the composed result to the screen with the
    // given effect number.
    ComposeStage();
    ShowStage(ops.items[0].value);
    return info.opcode;
}

uint8_t Script::OnColorFill(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    // Each component keeps only its low eight bits, so an operand of 300 becomes 44.
    const auto r = static_cast<uint8_t>(ops.items[0].value);
    const auto g = static_cast<uint8_t>(ops.items[1].value);
    const auto b = static_cast<uint8_t>(ops.items[2].value);
    g_screenOverlay.ClearFullAnimes();
    ColorFill(r, g, b, ops.items[3].value, ops.items[4].value);
    ScenarioState& state = g_scenarioState;
    state.layerKind[0] = kFillKind;
    // The whole field is zeroed so that nothing of an earlier name remains behind the three bytes.
    // A component may itself be 0, as in 255, 0, 128, so the field cannot be read as a string
    // while the kind is kFillKind.
    std::memset(state.layerName[0], 0, sizeof state.layerName[0]);
    state.layerName[0][0] = static_cast<char>(r);
    state.layerName[0][1] = static_cast<char>(g);
    state.layerName[0][2] = static_cast<char>(b);
    state.bgIsFill = 1;
    return info.opcode;
}

// Only records the mode and its three colour bytes; nothing is redrawn here.
uint8_t Script::OnColorMode(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    ScenarioState& state = g_scenarioState;
    state.colorMode = ops.items[0].value;
    for (int i = 0; i < 3; ++i) state.colorModeRgb[i] = static_cast<uint8_t>(ops.items[1 + i].value);
    return info.opcode;
}

uint8_t Script::OnCgLoad(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    const int32_t slot = ops.items[0].value;
    if (mode == kScanMode || slot < 0 || slot >= ScenarioState::kCgLoadNameCount) return info.opcode;
    const char* name = ResolveString(Text(ops.items[1].value));
    SetStringFlag(g_scenarioState.cgLoadNames[slot], ScenarioState::kNameSize, name);
    // The name is recorded above even when the slot has no surface; only the loading of the
    // picture depends on one.
    if (cgLoadSurfaces[slot]) g_app.LoadImage(cgLoadSurfaces[slot], name);
    return info.opcode;
}

// Composes the stage without showing it, unlike OnEffect; a later command has to bring it to the
// screen.
uint8_t Script::OnCgDrawInit(const ScriptOpcodeInfo& info, const Operands&, int mode) {
    if (mode != kScanMode) ComposeStage();
    return info.opcode;
}

// CgInitRect puts back a piece of the shown picture; CgShow shows a piece of the canvas at once.
uint8_t Script::OnCgRect(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode || !backCanvas) return info.opcode;
    const int32_t x = OperandValue(ops.items[0]);
    const int32_t y = OperandValue(ops.items[1]);
    const Rect area = AreaOf(x, y, OperandValue(ops.items[2]), OperandValue(ops.items[3]));
    if (info.opcode == kOpCgInitRect) {
        if (shownCopy) backCanvas->Blit(x, y, shownCopy, &area);
        return info.opcode;
    }
    PixelSurface* shown = TintedCanvas();
    PixelSurface* back = g_app.backSurface;
    if (!back) return info.opcode;
    back->Blit(x, y, shown, &area);
    if (effectShown != 0 && effectPicture) effectPicture->Blit(x, y, shown, &area);
    Rect clipped = area;
    back->ClampRect(&clipped);
    if (g_app.display && clipped.right > clipped.left && clipped.bottom > clipped.top) g_app.display->Present(&clipped);
    return info.opcode;
}

uint8_t Script::OnCgDraw(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    int32_t effect = ops.items[0].value;
    if (g_app.GetCurrentScreenState() == kSkipState) effect = 0;
    StageShown();
    g_effectPlayer.Start(TintedCanvas(), effect, nullptr);
    return info.opcode;
}

uint8_t Script::OnCgDrawSlot(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode || !backCanvas) return info.opcode;
    const int32_t slot = ops.items[0].value;
    PixelSurface* source = CgSurface(slot);
    if (!source) return info.opcode;  // no such slot
    // Operands after the slot fill v in order: destination x and y, source x and y, width and
    // height, then two values used only with a mask. Those the command leaves out stay 0.
    int32_t v[8] = {};
    for (int i = 0; i < 8 && i + 1 < ops.count; ++i) {
        // The blend pattern command takes its operands as plain numbers; the other two may name
        // flags, which are looked up.
        v[i] = info.opcode == kOpCgDrawBlendPattern ? ops.items[i + 1].value : OperandValue(ops.items[i + 1]);
    }
    // The values 10, 20, 0, 0, 100, 50 take the source area (0, 0)-(100, 50) and draw it at (10,
    // 20).
    const Rect area = AreaOf(v[2], v[3], v[4], v[5]);
    switch (info.opcode) {
        case kOpCgDrawKey: backCanvas->BlitKey(v[0], v[1], source, &area, 0x00FF00FF); break;
        case kOpCgDrawColorDodge: backCanvas->ColorDodge(v[0], v[1], source, &area); break;
        default: {
            // The mask is the loaded surface of the same slot number as the source; without one
            // nothing is drawn.
            Surface* mask = cgLoadSurfaces[slot];
            if (mask) backCanvas->BlitMask(v[0], v[1], source, &area, mask, v[6], v[7]);
            break;
        }
    }
    return info.opcode;
}
