// The CG gallery: the pictures of the define file's CG list as thumbnails, twelve to a page,
// with page tabs, a back button and a full-screen viewer that steps through the seen pictures.
#pragma once
#include <cstdint>

#include "app/Screen.h"
#include "engine/Rect.h"

class PixelSurface;
class Surface;

class CgScreen : public Screen {
public:
    static constexpr int32_t kCellsPerPage = 12;
    static constexpr int32_t kTabCount = 19;
    static constexpr int32_t kFirstTab = 12;
    static constexpr int32_t kBackZone = 31;
    enum State : int32_t {
        kStateLoad = 0,
        kStateSetup = 1,
        kStateBackFromViewer = 2,
        kStateOpenCg = 3,
        kStateViewer = 4,
        kStateList = 7,
    };

    CgScreen() = default;
    CgScreen(const CgScreen&) = delete;
    CgScreen& operator=(const CgScreen&) = delete;
    ~CgScreen() override;

    void Reset() override { state = kStateLoad; }
    void ReleaseImages() override;
    int Run() override;
    void HandleInput();
    void HandleViewer();
    void Activate();

    // The CG-name count, the pages that hold it (at least one), and whether entry n is seen.
    static int32_t CgCount();
    static int32_t PageCount();
    static bool Exists(int32_t cg);
    static bool Seen(int32_t cg);
    // The next seen CG after `current`, wrapping to the first; −1 when none is seen.
    static int32_t NextSeenCg(int32_t current);
    // The nearest seen CG below `current`, else the highest above it; −1 when none.
    static int32_t PreviousSeenCg(int32_t current);
    // The cursor after an arrow key from `cursor` on `page`.
    static int32_t MoveCursor(int32_t cursor, int32_t key, int32_t page);
    // Cell 11 lowered to the last picture of the page; −1 on an empty page.
    static int32_t LastCell(int32_t page);

    int32_t state = kStateLoad;
    int32_t shownZone = -1;
    int32_t cursor = -1;
    int32_t previousZone = -1;
    int32_t page = 0;
    int32_t currentCg = -1;
    PixelSurface* pageSurface = nullptr;
    PixelSurface* partsSurface = nullptr;
    Surface* thumbnailSurface = nullptr;
    Rect listRect = {70, 103, 730, 573};
    Rect screenRect = {0, 0, 800, 600};

private:
    void Enter();
    void SetZones();
    void LoadThumbnailPage();
    void DrawList(PixelSurface* target);
    void DrawPageTab(PixelSurface* target);
    void DrawHover(PixelSurface* target, int32_t zone);
    void ChangePage();
    void ShowCg();
    void ShowList(int32_t effect);
    void Redraw();
    void Leave();
};
