#include "platform/Movie.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/FfmpegLibrary.h"
#include "platform/Files.h"
#include "platform/MovieStream.h"
#include "platform/WindowOverlay.h"

namespace platform {

namespace {

std::atomic<AudioDevice*> g_audioDevice{nullptr};

// Decoded pictures waiting for their time. One is on show, the others are decoded ahead.
constexpr int kFrameSlots = 4;
// Video packets read ahead of their decoding, so that the sound, read from the same file,
// never waits for a picture to be due.
constexpr int kPacketSlots = 96;
// Microseconds the main loop may sleep while a movie runs and its next picture is not decoded.
constexpr int64_t kLongestPictureWait = 10000;
// Microseconds of sound decoded ahead of the clock when decoding on the caller's thread.
constexpr int64_t kSoundLead = 300000;
// Microseconds a picture's time may lie past the one expected after the picture before.
constexpr int64_t kLargestTimeJump = 2000000;

enum class SlotState { kFree, kReady, kShown };

struct FrameSlot {
    std::vector<uint32_t> pixels;
    int64_t time = 0;  // microseconds from the start of the stream
    SlotState state = SlotState::kFree;
};

enum class RunState { kStopped, kPaused, kRunning };

}  // namespace

struct MovieGraphRecord : WindowOverlay {
    ~MovieGraphRecord() override = default;
    const uint32_t* TakeNewPicture(int* pitch) override;

    // ---- Owned by the decoding side (the worker, or the caller under the manual clock) ----
    MovieStream stream;
    std::vector<AVPacket*> packets;  // ring of video packets read ahead
    int packetHead = 0;
    int packetCount = 0;
    AVPacket* pendingAudio = nullptr;  // read while the sound buffer was full
    bool pendingAudioHeld = false;
    bool videoFramePending = false;  // stream.frame holds a decoded picture without a slot
    bool videoDrained = false;       // the video decoder gave its last picture
    SwsContext* scaler = nullptr;
    int64_t lastVideoTime = -1;

    // ---- Shared, under `lock` ----
    std::mutex lock;
    std::condition_variable wake;
    std::thread worker;
    bool workerStarted = false;
    bool quit = false;
    bool seekRequested = false;
    FrameSlot slots[kFrameSlots];
    int pictureWidth = 0;
    int pictureHeight = 0;
    int shownSlot = -1;
    bool pictureChanged = false;
    bool decodeFinished = false;  // every packet read and every decoder drained
    int64_t videoEnd = 0;         // microseconds: the end of the last picture
    bool completeSent = false;
    RunState runState = RunState::kStopped;
    double rate = 1.0;
    int64_t clockBase = 0;  // microseconds of stream time at clockTick
    uint32_t clockTick = 0;
    int32_t volume = 0;

    // ---- Main thread ----
    bool rendered = false;
    WindowHandle owner = nullptr;
    int windowX = 0, windowY = 0;
    bool visible = false;
    bool attached = false;

    // Stream time now, in microseconds.
    int64_t ClockLocked() const {
        if (stream.SoundIsClock()) return stream.SoundClock();
        if (runState != RunState::kRunning) return clockBase;
        uint32_t elapsed = GetTime() - clockTick;
        return clockBase + static_cast<int64_t>(static_cast<double>(elapsed) * 1000.0 * rate);
    }
    int64_t ClockForSound() {
        std::lock_guard<std::mutex> hold(lock);
        return ClockLocked();
    }
    void FreezeClockLocked() {
        clockBase = ClockLocked();
        clockTick = GetTime();
    }
};

namespace {

bool Inline() { return IsManualClock(); }

// ---- Decoding ----

// The read-ahead ring, made at the first file the graph opens (FFmpeg is loaded by then).
bool AllocatePackets(MovieGraphRecord* g) {
    if (g->pendingAudio != nullptr) return true;
    for (AVPacket*& packet : g->packets) {
        if (packet == nullptr) packet = g_ffmpeg->av_packet_alloc();
        if (packet == nullptr) return false;
    }
    g->pendingAudio = g_ffmpeg->av_packet_alloc();
    return g->pendingAudio != nullptr;
}

void ClearPackets(MovieGraphRecord* g) {
    for (int i = 0; i < g->packetCount; ++i) g_ffmpeg->av_packet_unref(g->packets[(g->packetHead + i) % kPacketSlots]);
    g->packetHead = 0;
    g->packetCount = 0;
    if (g->pendingAudioHeld) g_ffmpeg->av_packet_unref(g->pendingAudio);
    g->pendingAudioHeld = false;
    g->videoFramePending = false;
    g->videoDrained = false;
}

int64_t FrameTime(MovieGraphRecord* g, const AVFrame* frame) {
    const MovieStream& s = g->stream;
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        return g->lastVideoTime < 0 ? 0 : g->lastVideoTime + s.frameDuration;
    }
    AVStream* video = s.format->streams[s.videoIndex];
    int64_t start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    int64_t time = g_ffmpeg->av_rescale_q(pts - start, video->time_base, AVRational{1, 1000000});
    // A damaged time stamp must not hold the picture (and the end of the movie) for ever.
    int64_t expected = g->lastVideoTime < 0 ? 0 : g->lastVideoTime + s.frameDuration;
    if (time < 0 || time > expected + kLargestTimeJump) return expected;
    return time;
}

// On the main thread: frees the pictures whose time has passed but for the newest of them,
// which goes on show. Returns true when the picture on show changed.
bool PickShownLocked(MovieGraphRecord* g, int64_t now) {
    int best = -1;
    for (int i = 0; i < kFrameSlots; ++i) {
        const FrameSlot& slot = g->slots[i];
        if (slot.state == SlotState::kReady && slot.time <= now && (best < 0 || slot.time > g->slots[best].time)) best = i;
    }
    if (best < 0) return false;
    for (int i = 0; i < kFrameSlots; ++i) {
        FrameSlot& slot = g->slots[i];
        if (i == best) continue;
        if (slot.state == SlotState::kShown || (slot.state == SlotState::kReady && slot.time <= now)) {
            slot.state = SlotState::kFree;
        }
    }
    g->slots[best].state = SlotState::kShown;
    g->shownSlot = best;
    g->pictureChanged = true;
    return true;
}

// On the decoding thread: of the pictures whose time has passed only the newest is kept. The
// picture on show is the main thread's (it may be uploading it) and is left alone.
void DropLateLocked(MovieGraphRecord* g, int64_t now) {
    int newest = -1;
    for (int i = 0; i < kFrameSlots; ++i) {
        const FrameSlot& slot = g->slots[i];
        if (slot.state == SlotState::kReady && slot.time <= now && (newest < 0 || slot.time > g->slots[newest].time)) newest = i;
    }
    for (int i = 0; i < kFrameSlots; ++i) {
        FrameSlot& slot = g->slots[i];
        if (i != newest && slot.state == SlotState::kReady && slot.time <= now) slot.state = SlotState::kFree;
    }
}

int FreeSlotLocked(MovieGraphRecord* g) {
    for (int i = 0; i < kFrameSlots; ++i) {
        if (g->slots[i].state == SlotState::kFree) return i;
    }
    // Nobody is looking (the window is hidden): late pictures make room by themselves.
    if (Inline()) {
        PickShownLocked(g, g->ClockLocked());
    } else {
        DropLateLocked(g, g->ClockLocked());
    }
    for (int i = 0; i < kFrameSlots; ++i) {
        if (g->slots[i].state == SlotState::kFree) return i;
    }
    return -1;
}

// Scales the decoded picture into a free slot. False when no slot is free.
bool PlacePicture(MovieGraphRecord* g) {
    AVFrame* frame = g->stream.frame;
    int64_t time = FrameTime(g, frame);
    int width, height, index;
    {
        std::lock_guard<std::mutex> hold(g->lock);
        width = g->pictureWidth;
        height = g->pictureHeight;
        index = width > 0 ? FreeSlotLocked(g) : -2;
    }
    if (index == -1) return false;
    g->lastVideoTime = time;
    int64_t end = time + g->stream.frameDuration;
    if (index >= 0) {
        g->scaler = g_ffmpeg->sws_getCachedContext(g->scaler, frame->width, frame->height,
                                                   static_cast<AVPixelFormat>(frame->format), width, height,
                                                   AV_PIX_FMT_0RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        FrameSlot& slot = g->slots[index];
        if (g->scaler != nullptr) {
            uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(slot.pixels.data()), nullptr, nullptr, nullptr};
            int strides[4] = {width * 4, 0, 0, 0};
            // The scaler's pixels go to the window as they are: the byte it fills with 0xFF is
            // the opaque alpha of the overlay's texture.
            g_ffmpeg->sws_scale(g->scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        }
    }
    g_ffmpeg->av_frame_unref(frame);
    g->videoFramePending = false;
    std::lock_guard<std::mutex> hold(g->lock);
    if (index >= 0) {
        g->slots[index].time = time;
        g->slots[index].state = SlotState::kReady;
    }
    g->videoEnd = std::max(g->videoEnd, end);
    return true;
}

// One piece of decoding work; false when nothing could be done now. A picture waiting for a
// free slot does not stop the reading: the sound behind it in the file must go on.
bool DecodeStep(MovieGraphRecord* g) {
    MovieStream& s = g->stream;
    // With the read-ahead full and still no sound (a sound stream that starts late or does not
    // decode), the sound starts without it: its clock must run for the pictures to go on.
    bool progressed = s.FeedSound(g->ClockForSound(), g->packetCount >= kPacketSlots);
    bool soundBlocked = false;
    if (g->pendingAudioHeld) {
        if (s.DecodeSound(g->pendingAudio)) {
            g_ffmpeg->av_packet_unref(g->pendingAudio);
            g->pendingAudioHeld = false;
            progressed = true;
        } else {
            soundBlocked = true;
        }
    }
    if (s.videoDecoder != nullptr) {
        if (g->videoFramePending) {
            if (PlacePicture(g)) return true;
        } else {
            int received = g->videoDrained ? AVERROR_EOF : g_ffmpeg->avcodec_receive_frame(s.videoDecoder, s.frame);
            if (received == AVERROR_EOF || (s.videoFlushed && received != 0)) g->videoDrained = true;
            if (received == 0) {
                g->videoFramePending = true;
                PlacePicture(g);
                return true;
            }
            if (received != AVERROR_EOF && g->packetCount > 0) {
                // EAGAIN wants the next packet; a broken picture is dropped and the next one tried.
                AVPacket* packet = g->packets[g->packetHead];
                g_ffmpeg->avcodec_send_packet(s.videoDecoder, packet);
                g_ffmpeg->av_packet_unref(packet);
                g->packetHead = (g->packetHead + 1) % kPacketSlots;
                --g->packetCount;
                return true;
            }
        }
    }
    if (s.endOfFile) {
        if (s.videoDecoder != nullptr && g->packetCount == 0 && !s.videoFlushed) {
            g_ffmpeg->avcodec_send_packet(s.videoDecoder, nullptr);
            s.videoFlushed = true;
            return true;
        }
        bool videoDone = s.videoDecoder == nullptr || g->videoDrained;
        if (videoDone && !soundBlocked && s.DrainSound()) {
            std::lock_guard<std::mutex> hold(g->lock);
            if (!g->decodeFinished) {
                g->decodeFinished = true;
                progressed = true;
            }
        }
        return progressed;
    }
    if (soundBlocked || g->packetCount >= kPacketSlots) return progressed;
    AVPacket* packet = s.packet;
    if (g_ffmpeg->av_read_frame(s.format, packet) < 0) {
        s.endOfFile = true;
        return true;
    }
    if (packet->stream_index == s.videoIndex && s.videoDecoder != nullptr) {
        g_ffmpeg->av_packet_move_ref(g->packets[(g->packetHead + g->packetCount) % kPacketSlots], packet);
        ++g->packetCount;
    } else if (packet->stream_index == s.soundIndex && s.soundDecoder != nullptr) {
        if (!s.DecodeSound(packet)) {
            g_ffmpeg->av_packet_move_ref(g->pendingAudio, packet);
            g->pendingAudioHeld = true;
        }
    }
    g_ffmpeg->av_packet_unref(packet);
    return true;
}

void RestartStream(MovieGraphRecord* g) {
    ClearPackets(g);
    g->stream.Rewind();
    g->lastVideoTime = -1;
    std::lock_guard<std::mutex> hold(g->lock);
    for (FrameSlot& slot : g->slots) {
        if (slot.state == SlotState::kReady) slot.state = SlotState::kFree;
    }
    g->decodeFinished = false;
    g->completeSent = false;
    g->videoEnd = 0;
    g->clockBase = 0;
    g->clockTick = GetTime();
}

void WorkerLoop(MovieGraphRecord* g) {
    std::unique_lock<std::mutex> hold(g->lock);
    while (!g->quit) {
        if (g->seekRequested) {
            g->seekRequested = false;
            hold.unlock();
            RestartStream(g);
            hold.lock();
            continue;
        }
        bool idle = g->runState == RunState::kStopped && g->decodeFinished;
        hold.unlock();
        bool progressed = !idle && DecodeStep(g);
        hold.lock();
        if (!progressed && !g->quit && !g->seekRequested) g->wake.wait_for(hold, std::chrono::milliseconds(4));
    }
}

// Under the manual clock: decode until the picture due now and the next one are there.
void CatchUp(MovieGraphRecord* g) {
    if (!Inline() || !g->rendered) return;
    g->stream.FeedSound(g->ClockForSound());
    for (int guard = 0; guard < 100000; ++guard) {
        {
            std::lock_guard<std::mutex> hold(g->lock);
            int64_t now = g->ClockLocked();
            PickShownLocked(g, now);
            if (g->decodeFinished) return;
            bool ahead = g->pictureWidth == 0 || g->stream.videoDecoder == nullptr;
            for (const FrameSlot& slot : g->slots) ahead = ahead || (slot.state == SlotState::kReady && slot.time > now);
            bool soundAhead = g->stream.soundDecoder == nullptr || g->stream.SoundAheadOf(now + kSoundLead);
            if (ahead && soundAhead) return;
        }
        if (!DecodeStep(g)) return;
    }
}

// The main loop may sleep while nothing changes: it is woken for the next picture or the end.
void NoteNextPicture(MovieGraphRecord* g, int64_t now, int64_t end) {
    int64_t next = g->decodeFinished ? end : now + kLongestPictureWait;
    for (const FrameSlot& slot : g->slots) {
        if (slot.state == SlotState::kReady && slot.time > now) next = std::min(next, slot.time);
    }
    // Rounded up: woken a little early, the loop would find the picture not yet due and show
    // it a pass later.
    int64_t wait = static_cast<int64_t>(std::ceil(static_cast<double>(next - now) / 1000.0 / g->rate));
    NoteDeadline(GetTime() + static_cast<uint32_t>(std::clamp<int64_t>(wait, 1, kLongestPictureWait / 1000)));
}

void StopWorker(MovieGraphRecord* g) {
    if (!g->workerStarted) return;
    {
        std::lock_guard<std::mutex> hold(g->lock);
        g->quit = true;
    }
    g->wake.notify_all();
    g->worker.join();
    g->workerStarted = false;
    g->quit = false;
}

void CloseFile(MovieGraphRecord* g) {
    StopWorker(g);
    if (g->attached) DetachOverlay(g->owner, g);
    g->attached = false;
    ClearPackets(g);
    g->stream.Close();
    if (g->scaler != nullptr) g_ffmpeg->sws_freeContext(g->scaler);
    g->scaler = nullptr;
    g->rendered = false;
    std::lock_guard<std::mutex> hold(g->lock);
    // A closed movie gives its pictures' memory back (four frames of the movie's size); the
    // next one gets its size from its own window.
    for (FrameSlot& slot : g->slots) {
        slot.state = SlotState::kFree;
        std::vector<uint32_t>().swap(slot.pixels);
    }
    g->pictureWidth = 0;
    g->pictureHeight = 0;
    g->shownSlot = -1;
    g->pictureChanged = false;
    g->decodeFinished = false;
    g->completeSent = false;
    g->videoEnd = 0;
    g->runState = RunState::kStopped;
    g->clockBase = 0;
    g->rate = 1.0;
    g->seekRequested = false;
}

void UpdateAttachment(MovieGraphRecord* g) {
    bool want = g->visible && g->rendered && g->pictureWidth > 0 && IsWindowAlive(g->owner);
    if (want) {
        g->attached = AttachOverlay(g->owner, g, g->windowX, g->windowY, g->pictureWidth, g->pictureHeight);
        std::lock_guard<std::mutex> hold(g->lock);
        if (g->shownSlot >= 0) g->pictureChanged = true;
    } else if (g->attached) {
        DetachOverlay(g->owner, g);
        g->attached = false;
    }
}

}  // namespace

const uint32_t* MovieGraphRecord::TakeNewPicture(int* pitch) {
    CatchUp(this);
    std::lock_guard<std::mutex> hold(lock);
    PickShownLocked(this, ClockLocked());
    if (!pictureChanged || shownSlot < 0) return nullptr;
    pictureChanged = false;
    *pitch = pictureWidth;
    return slots[shownSlot].pixels.data();
}

MovieGraph CreateMovieGraph() {
    auto* graph = new (std::nothrow) MovieGraphRecord();
    if (graph == nullptr) return nullptr;
    graph->packets.resize(kPacketSlots, nullptr);
    return graph;
}

void ReleaseMovieGraph(MovieGraph graph) {
    if (graph == nullptr) return;
    CloseFile(graph);
    // Packets exist only once a file was opened, and so FFmpeg loaded.
    if (g_ffmpeg != nullptr) {
        for (AVPacket*& packet : graph->packets) g_ffmpeg->av_packet_free(&packet);
        g_ffmpeg->av_packet_free(&graph->pendingAudio);
    }
    delete graph;
}

int32_t RenderMovieFile(MovieGraph graph, const char* name) {
    if (graph == nullptr || name == nullptr) return kMovieInvalidArgument;
    CloseFile(graph);
    std::string path = NativePath(name);
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr) return kMovieFileNotFound;
    int32_t result = graph->stream.OpenFile(file, g_audioDevice.load());
    if (result == kMovieOk && !AllocatePackets(graph)) result = kMovieFailed;
    if (result != kMovieOk) {
        graph->stream.Close();
        return result;
    }
    graph->rendered = true;
    graph->volume = 0;
    return kMovieOk;
}

int32_t SetMovieWindow(MovieGraph graph, WindowHandle owner, int x, int y, int width, int height) {
    if (graph == nullptr) return kMovieFailed;
    if (!graph->rendered) return kMovieNotRendered;
    int clientW = 800, clientH = 600;
    if (IsWindowAlive(owner)) {
        PaintRect client;
        BeginPaint(owner, &client);
        EndPaint(owner);
        clientW = client.right;
        clientH = client.bottom;
    }
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(x) + width, clientW));
    int bottom = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(y) + height, clientH));
    int w = std::max(right - left, 0), h = std::max(bottom - top, 0);
    if (graph->attached && graph->owner != owner) {
        DetachOverlay(graph->owner, graph);
        graph->attached = false;
    }
    graph->owner = owner;
    graph->windowX = left;
    graph->windowY = top;
    {
        std::lock_guard<std::mutex> hold(graph->lock);
        bool started = graph->workerStarted || graph->shownSlot >= 0 || graph->videoEnd > 0;
        if (!started) {
            graph->pictureWidth = w;
            graph->pictureHeight = h;
            for (FrameSlot& slot : graph->slots) {
                slot.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
                slot.state = SlotState::kFree;
            }
        }
    }
    UpdateAttachment(graph);
    return kMovieOk;
}

void ShowMovieWindow(MovieGraph graph, bool visible) {
    if (graph == nullptr) return;
    graph->visible = visible;
    UpdateAttachment(graph);
}

int32_t RunMovie(MovieGraph graph) {
    if (graph == nullptr) return kMovieFailed;
    if (!graph->rendered) return kMovieNotRendered;
    {
        std::lock_guard<std::mutex> hold(graph->lock);
        if (graph->runState != RunState::kRunning) {
            graph->clockTick = GetTime();
            graph->runState = RunState::kRunning;
        }
    }
    graph->stream.SetSoundRunning(true, graph->rate);
    if (!Inline() && !graph->workerStarted) {
        graph->workerStarted = true;
        graph->worker = std::thread(WorkerLoop, graph);
    }
    graph->wake.notify_all();
    // Under the manual clock the sound starts with its first sound decoded, now.
    CatchUp(graph);
    return kMovieOk;
}

namespace {
int32_t Halt(MovieGraph graph, RunState state) {
    if (graph == nullptr) return kMovieFailed;
    if (!graph->rendered) return kMovieNotRendered;
    CatchUp(graph);
    {
        std::lock_guard<std::mutex> hold(graph->lock);
        if (graph->runState == RunState::kRunning) graph->FreezeClockLocked();
        graph->runState = state;
    }
    graph->stream.SetSoundRunning(false, graph->rate);
    graph->wake.notify_all();
    return kMovieOk;
}
}  // namespace

int32_t PauseMovie(MovieGraph graph) { return Halt(graph, RunState::kPaused); }

int32_t StopMovie(MovieGraph graph) { return Halt(graph, RunState::kStopped); }

bool GetMovieEvent(MovieGraph graph, int32_t* event) {
    if (graph == nullptr || !graph->rendered) return false;
    CatchUp(graph);
    std::lock_guard<std::mutex> hold(graph->lock);
    int64_t now = graph->ClockLocked();
    // Pictures nobody looked at (a hidden or empty window) pass with their time too.
    PickShownLocked(graph, now);
    int64_t end = std::max(graph->videoEnd, graph->stream.SoundEnd());
    if (graph->runState == RunState::kRunning && !graph->completeSent) NoteNextPicture(graph, now, end);
    if (!graph->decodeFinished || graph->completeSent) return false;
    for (const FrameSlot& slot : graph->slots) {
        if (slot.state == SlotState::kReady) return false;
    }
    if (now < end) return false;
    graph->completeSent = true;
    if (event != nullptr) *event = kMovieEventComplete;
    return true;
}

int32_t SetMoviePosition(MovieGraph graph, int64_t position) {
    if (graph == nullptr) return kMovieFailed;
    if (!graph->rendered) return kMovieNotRendered;
    if (position != 0) return kMovieInvalidArgument;
    if (graph->workerStarted) {
        // The worker owns the decoders: it rewinds them, and the clock starts over meanwhile.
        std::lock_guard<std::mutex> hold(graph->lock);
        graph->seekRequested = true;
        graph->decodeFinished = false;
        graph->completeSent = false;
        graph->clockBase = 0;
        graph->clockTick = GetTime();
    } else {
        RestartStream(graph);
    }
    graph->wake.notify_all();
    return kMovieOk;
}

int64_t GetMovieDuration(MovieGraph graph) {
    if (graph == nullptr || !graph->rendered) return 0;
    return graph->stream.Duration();
}

int32_t SetMovieRate(MovieGraph graph, double rate) {
    if (graph == nullptr) return kMovieFailed;
    if (!graph->rendered) return kMovieNotRendered;
    if (!(rate > 0.0) || rate > 16.0) return kMovieInvalidArgument;
    {
        std::lock_guard<std::mutex> hold(graph->lock);
        graph->FreezeClockLocked();
        graph->rate = rate;
    }
    graph->stream.SetSoundRate(rate);
    return kMovieOk;
}

int32_t SetMovieVolume(MovieGraph graph, int32_t attenuation) {
    if (graph == nullptr) return kMovieFailed;
    if (attenuation < -10000 || attenuation > 0) return kMovieInvalidArgument;
    graph->volume = attenuation;
    graph->stream.SetSoundVolume(attenuation);
    return kMovieOk;
}

void SetMovieAudioDevice(AudioDevice* device) { g_audioDevice.store(device); }

int32_t ProbeMovieData(const uint8_t* data, size_t size, int32_t maxFrames, int width, int height) {
    if (width < 1 || height < 1 || width > 4096 || height > 4096) return kMovieInvalidArgument;
    MovieGraph graph = CreateMovieGraph();
    if (graph == nullptr) return kMovieFailed;
    int32_t result = graph->stream.OpenMemory(data, size, nullptr);
    if (result == kMovieOk && !AllocatePackets(graph)) result = kMovieFailed;
    if (result == kMovieOk) {
        graph->rendered = true;
        // Nothing waits for its time here: the clock stands far past every picture and sound.
        graph->clockBase = 1000000000000;
        graph->pictureWidth = width;
        graph->pictureHeight = height;
        for (FrameSlot& slot : graph->slots) slot.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        // Every step reads, decodes or ends something, so a damaged file runs out of steps.
        int32_t pictures = 0;
        for (int64_t steps = 0; pictures < maxFrames && steps < 1000000; ++steps) {
            if (!DecodeStep(graph)) break;
            std::lock_guard<std::mutex> hold(graph->lock);
            for (FrameSlot& slot : graph->slots) {
                if (slot.state == SlotState::kReady) {
                    slot.state = SlotState::kFree;
                    ++pictures;
                }
            }
            if (graph->decodeFinished) break;
        }
        result = pictures;
    }
    ReleaseMovieGraph(graph);
    return result;
}

}  // namespace platform
