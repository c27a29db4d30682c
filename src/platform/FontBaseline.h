// A yardstick for the text benchmarks: renders text with FreeType straight from the face
// file, with no cache of any kind, as a program without one would.
#pragma once

namespace platform {

// Opens the face file, sets the pixel height, renders every character of the code page 932
// text to an 8-bit coverage bitmap and closes the face. Returns the number of characters
// rendered, -1 when the face cannot be opened.
int RenderTextUncached(const char* nativeFontFile, int pixelHeight, const char* text);

}  // namespace platform
