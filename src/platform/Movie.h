// Movie graphs (stands in for a DirectShow filter graph with its media control, media events,
// video window, basic audio and media seeking). A graph renders one file: its container is
// opened and its decoders made; running it decodes on a worker thread, shows the pictures over
// the owner window's client area in the video rectangle, and plays the sound through the sound
// device. The pictures are composed at presentation, over what the game presented, as a child
// window covers its parent: the game's own pixels are never changed by a movie.
//
// Clock: the picture follows the sound's play position; without sound (no device, no sound
// stream, or the manual clock) it follows the program clock. Under the manual clock nothing
// runs on another thread: the graph decodes on the caller's thread, when a picture or an event
// is asked for, exactly up to the clock, so that tests see the same frames every run.
//
// Threads: call these from the main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/Window.h"

namespace platform {

class AudioDevice;

struct MovieGraphRecord;
using MovieGraph = MovieGraphRecord*;

// Results: 0 for success, else one of these failure codes (the system's own numbers).
constexpr int32_t kMovieOk = 0;
constexpr int32_t kMovieFailed = static_cast<int32_t>(0x80004005u);        // general failure
constexpr int32_t kMovieFileNotFound = static_cast<int32_t>(0x80070002u);  // no such file
constexpr int32_t kMovieUnsupported = static_cast<int32_t>(0x80040265u);   // no stream we can play
constexpr int32_t kMovieInvalidArgument = static_cast<int32_t>(0x80070057u);
constexpr int32_t kMovieNotRendered = static_cast<int32_t>(0x80040209u);   // no file rendered yet

// Media times are in units of 100 ns.
constexpr int64_t kMovieUnitsPerSecond = 10000000;

// Event codes.
constexpr int32_t kMovieEventComplete = 1;  // the end of the stream was shown and heard

// An empty graph (CoCreateInstance of the filter graph). Null only when memory runs out.
MovieGraph CreateMovieGraph();
// Stops the graph and frees everything it holds; the picture leaves the window.
void ReleaseMovieGraph(MovieGraph graph);

// Stands in for RenderFile: opens the Windows-style file name (code page 932), finds its video
// and sound streams and makes their decoders. A file rendered before is released first, so a
// graph never holds two sets of decoders. The graph is then stopped at position 0.
// kMovieFileNotFound, kMovieUnsupported (not a container we read, or neither stream decodes).
int32_t RenderMovieFile(MovieGraph graph, const char* name);

// The video window: the rectangle (x, y, width, height, client pixels of `owner`) the picture is
// scaled into, clipped to the client area. Set before the graph first runs; a later call with
// another size only moves the picture. A rectangle that clips to nothing shows nothing, and the
// movie still plays. The picture is shown only while the window is visible.
int32_t SetMovieWindow(MovieGraph graph, WindowHandle owner, int x, int y, int width, int height);
void ShowMovieWindow(MovieGraph graph, bool visible);

// Media control. Run starts or resumes; Pause holds the picture and the sound where they are;
// Stop halts them too (the position stays; a movie run again goes on from there).
int32_t RunMovie(MovieGraph graph);
int32_t PauseMovie(MovieGraph graph);
int32_t StopMovie(MovieGraph graph);

// Stands in for GetEvent with a timeout of 0: true and the event code when one is pending.
// The completion event comes once per pass through the stream.
bool GetMovieEvent(MovieGraph graph, int32_t* event);

// Media seeking: moves to `position` (only 0, the start, is supported); the stream plays on
// from there and its completion event can come again.
int32_t SetMoviePosition(MovieGraph graph, int64_t position);
// The stream's length, 0 when unknown.
int64_t GetMovieDuration(MovieGraph graph);
// Playback rate (1.0 normal); rates of 0 or below are refused with kMovieInvalidArgument.
int32_t SetMovieRate(MovieGraph graph, double rate);

// Basic audio: attenuation in hundredths of a decibel, -10,000 (silent) … 0. Outside that range
// kMovieInvalidArgument and nothing changes.
int32_t SetMovieVolume(MovieGraph graph, int32_t attenuation);

// The device that movies' sound plays through (null: movies are silent). Graphs rendered
// afterwards use it.
void SetMovieAudioDevice(AudioDevice* device);

// Opens `size` bytes as a movie file and decodes up to `maxFrames` pictures, each converted and
// scaled to width × height as a movie window would show it, and the sound along them. Returns
// the number of pictures decoded, or a failure code. For the fuzz target, tests of damaged
// files and the decoding benchmark.
int32_t ProbeMovieData(const uint8_t* data, size_t size, int32_t maxFrames, int width = 64, int height = 48);

}  // namespace platform
