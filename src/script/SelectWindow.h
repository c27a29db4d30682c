// The choice window: up to six choices as plates with text over the picture under it, one hot
// zone each (12 to 17), the one under the mouse highlighted.
#pragma once
#include <cstdint>

#include "engine/Rect.h"
#include "engine/TextLayout.h"

class PixelSurface;
class Surface;

class SelectWindow {
public:
    static constexpr int32_t kMaxChoices = 6;
    static constexpr int32_t kFirstZone = 12;
    static constexpr int32_t kZoneWidth = 590;
    static constexpr int32_t kNoHover = -3;

    struct Choice {
        int32_t x;
        int32_t y;
        char* text;
    };

    SelectWindow() = default;
    SelectWindow(const SelectWindow&) = delete;
    SelectWindow& operator=(const SelectWindow&) = delete;
    virtual ~SelectWindow() { Close(); }

    // Nothing for a missing surface or area, or a count outside 1 to 6.
    void Open(PixelSurface* surface, const Rect* area, int32_t count);
    void SetChoice(int32_t i, const char* text);
    void Draw(PixelSurface* surface, int32_t hoverId);
    void DrawHover(PixelSurface* surface, int32_t hoverId);
    void RegisterZones();
    void Close();

    // The first row and the step between rows for a count of 1 to 6 choices.
    static void RowsFor(int32_t count, int32_t* first, int32_t* step);

    PixelSurface* screenCopy = nullptr;
    TextLayout textLayout;
    PixelSurface* textSurface = nullptr;
    PixelSurface* colourSurface = nullptr;
    Surface* platePicture = nullptr;
    TextStyle normalStyle = {};
    TextStyle hoverStyle = {};
    Choice choices[kMaxChoices] = {};
    int32_t count = 0;
    Rect area = {0, 0, 0, 0};
    int32_t open = 0;
    int32_t lastHover = kNoHover;

private:
    void DrawChoices(PixelSurface* surface, int32_t hoverId, bool highlight);
    void DrawText(PixelSurface* surface, const Choice& choice, const TextStyle& style);
    void DrawPlate(PixelSurface* surface, const Choice& choice, int32_t plateRow);
};
