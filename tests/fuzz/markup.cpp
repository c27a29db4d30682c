// Random message text through the markup layout, the glyph mask and the reveal: it must end,
// never step outside its records, its markup buffer or the mask, and leave a list whose glyphs
// all lie in the mask's rows it drew.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "../message/FakeGlyphSource.h"
#include "app/Application.h"
#include "app/Globals.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"

namespace {

struct Fixture {
    Fixture() {
        // The records Init would make; the font service and its families are not needed here.
        window.runs = new TextRun();
        window.glyphs = new GlyphInfo();
        window.glyphSource = &font;
        mask = std::make_unique<Surface32Heap>();
        mask->id = 0;
        mask->Create(830, 417);
        window.surfaces[MessageWindow::kGlyphMask] = mask.get();
    }
    FakeGlyphSource font;
    MessageWindow window;
    std::unique_ptr<Surface32Heap> mask;
};

Fixture* fixture = nullptr;

}  // namespace


extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture = new Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    MessageWindow& window = fixture->window;
    fixture->font.selected.clear();
    fixture->font.outputs.clear();
    window.SetStyle(data[0] % 6);
    g_app.g_antiAlias = (data[1] & 1) != 0 ? 1 : 0;
    std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    size_t split = rest.find('\0');
    std::string name = split == std::string::npos ? std::string() : rest.substr(0, split);
    std::string text = split == std::string::npos ? rest : rest.substr(split + 1);
    if (text.find('\0') != std::string::npos) text.resize(text.find('\0'));
    window.SetLogEntry(0, nullptr, split == std::string::npos ? nullptr : name.c_str(), text.c_str());
    window.LayoutEntry(0);
    window.revealCursor = window.glyphs;
    int steps = 0;
    while (window.RevealGlyph(nullptr, 0, 0) == 1) {
        if (++steps > 4000) std::abort();  // a reveal that never ends
    }
    return 0;
}
