// Pictures written into the cg folder of a test game.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "support/TestDisplay.h"

// A picture of one colour (a Windows colour value).
inline void WritePicture(const std::string& folder, const std::string& name, int width, int height,
                         uint32_t colour) {
    TestDisplay display;
    PixelSurface* picture = display.Surface(width, height);
    picture->Fill(colour, nullptr);
    PngCodec codec;
    codec.SaveContainer((folder + "/cg/" + name + ".mrp").c_str(), picture);
}

using Painter = std::function<void(PixelSurface*)>;

// A picture that starts black and is drawn by `paint`.
inline void WritePicture(const std::string& folder, const std::string& name, int width, int height,
                         const Painter& paint) {
    TestDisplay display;
    PixelSurface* picture = display.Surface(width, height);
    picture->Fill(0, nullptr);
    paint(picture);
    PngCodec codec;
    codec.SaveContainer((folder + "/cg/" + name + ".mrp").c_str(), picture);
}
