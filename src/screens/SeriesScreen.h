// The series page: four other products of the publisher as picture panels, a product page of
// up to three pictures for each, and a button that opens the publisher's web page.
#pragma once
#include <cstdint>

#include "app/Screen.h"

class PixelSurface;

class SeriesScreen : public Screen {
public:
    static constexpr int32_t kPanelCount = 4;
    static constexpr int32_t kReturnZone = 0;
    static constexpr int32_t kSubPage1Zone = 5;
    static constexpr int32_t kSubPage2Zone = 6;
    static constexpr int32_t kWebZone = 7;
    // The define file's system message that holds the web address.
    static constexpr int32_t kWebAddressMessage = 9;
    enum State : int32_t { kStateEnter = 0, kStateBackToList = 1, kStateList = 2, kStateFirstPage = 3, kStateLastPage = 6 };

    SeriesScreen() = default;
    SeriesScreen(const SeriesScreen&) = delete;
    SeriesScreen& operator=(const SeriesScreen&) = delete;
    ~SeriesScreen() override;

    void Reset() override { state = kStateEnter; }
    void ReleaseImages() override;
    int Run() override;
    void HandleInput();
    // Acts on the hover zone.
    void Activate();
    void DrawPage(PixelSurface* surface, int32_t hover);
    void RegisterZones();
    bool OnProductPage() const { return state >= kStateFirstPage && state <= kStateLastPage; }
    // The address the web button opens (empty when the game data names none).
    static const char* WebAddress();

    int32_t hoverId = -1;
    int32_t lastZone = -1;
    int32_t previousHover = -1;
    int32_t state = kStateEnter;
    PixelSurface* listPicture = nullptr;
    PixelSurface* workSurface = nullptr;
    PixelSurface* captionStrips = nullptr;
    PixelSurface* pagePicture = nullptr;
    int32_t subPage = 0;

private:
    // Copies the 800×600 picture at row `top` of `source` to the work surface and cross-fades
    // to it.
    void ShowPicture(PixelSurface* source, int32_t top);
    void ShowList();
    void StopSounds();
    // The zone under the mouse becomes the hover: the zones changed under a still mouse.
    void RefreshHover();
};
