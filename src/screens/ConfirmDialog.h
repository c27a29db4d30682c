// The one yes/no dialog of every screen: the darkened picture, a framed box with a message
// strip, and the yes and no buttons on two hot zones. Each screen keeps its own copy of the
// picture "p_MsgBox20" and its own state; these are the drawing steps they share.
#pragma once
#include <cstdint>

class PixelSurface;

// A hot zone's place: x, y, width, height.
struct ZoneBox {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

class ConfirmDialog {
public:
    // Message strips of the picture, by their top row.
    static constexpr int32_t kStripTitle = 260;
    static constexpr int32_t kStripMemory = 290;
    static constexpr int32_t kStripQuit = 320;
    static constexpr int32_t kBoxX = 280;
    static constexpr int32_t kBoxY = 235;
    static constexpr ZoneBox kYesZone = {304, 307, 90, 36};
    static constexpr ZoneBox kNoZone = {406, 307, 90, 36};

    static const char* PictureName() { return "p_MsgBox20"; }
    // Darkens the whole surface, draws the box through its mask and the strip, and keeps the
    // composed box in the picture's work area.
    static void Compose(PixelSurface* surface, PixelSurface* picture, int32_t stripY);
    // The composed box again with the normal buttons, one of them highlighted when asked.
    static void DrawButtons(PixelSurface* surface, PixelSurface* picture, bool yesHighlighted, bool noHighlighted);
    // Disables every hot zone and registers the two buttons.
    static void RegisterZones(int yesId, int noId);

    // The cursors of a screen that shows the dialog.
    struct Cursors {
        int32_t* hoverId;
        int32_t* keyCursor;
        int32_t* previousHover;
    };
    // Moves the keyboard cursor of a menu of `count` items one step (delta −1 or +1), wrapping
    // at both ends; the hover follows it and the previous hover keeps where it was.
    static void StepMenuCursor(const Cursors& cursors, int32_t delta, int32_t count);
    enum MenuAnswer { kNoAnswer, kAnswerHovered, kAnswerNo };
    // One step of the title and trial menus' dialog input: mouse hover, the arrow keys
    // alternating the buttons, Page Up/Down and the wheel redrawing, F and W (and `alsoFullScreen`,
    // 0 for none) as the display keys. kAnswerHovered asks to act on the hovered button, kAnswerNo
    // on the no button; `changed` says whether the buttons need drawing again.
    static MenuAnswer HandleMenuInput(const Cursors& cursors, int32_t yesId, int32_t noId, int32_t alsoFullScreen,
                                      bool* changed);
};
