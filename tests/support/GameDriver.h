// Plays the real program in the test process: the real start-up, message loop and shut-down
// under SDL's dummy drivers, with the manual clock, fed a script of input at given times,
// writing the back surface to PNG where asked.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Window.h"

class GameDriver {
public:
    // The program plays from `gameFolder` (created when missing; a fresh temporary folder
    // when empty), as if the program file lay there.
    explicit GameDriver(std::string gameFolder = std::string());
    ~GameDriver();

    const std::string& Folder() const { return folder_; }

    // Script of input; times are milliseconds of the manual clock, which starts at 1000.
    void Click(uint32_t at, int x, int y);  // move there, press, release 50 ms later
    void MoveThenClick(uint32_t at, int x, int y);  // a pointer move 40 ms before the Click
    void RightClick(uint32_t at, int x, int y);
    void Key(uint32_t at, uint32_t virtualKey);  // press, release 50 ms later
    void AltKey(uint32_t at, uint32_t virtualKey);
    // A press or a release at once (inside an At step), through the driver's own key list.
    static void PressKey(uint32_t virtualKey, bool pressed);
    void Wheel(uint32_t at, int notches);
    void Drag(uint32_t at, int x0, int y0, int x1, int y1);  // left held over 100 ms
    void Close(uint32_t at);
    void Snapshot(uint32_t at, const std::string& pngPath);
    void At(uint32_t at, std::function<void()> action);
    // Steps that have not run when the driver ends fail the test, as their checks never ran.
    // A test that schedules past the program's end on purpose says so: the steps from `time`
    // on are dropped unrun and without complaint.
    void DropStepsFrom(uint32_t time);

    // ProgramStart with the command line; 1 when the loop is to run.
    int Start(const char* commandLine = "");
    // Runs the loop until the clock reaches `time` or the program ends.
    void RunUntil(uint32_t time);
    // Runs until the script is done (and `extra` ms more) or the program ends.
    void Run(uint32_t extra = 100);
    bool Ended() const { return ended_; }
    // The shut-down steps (once the loop ended, or at once).
    void Shutdown();

    static uint32_t Now();
    static platform::WindowHandle Window();

private:
    struct Step {
        uint32_t time;
        int order;
        std::function<void()> action;
        bool followUp;  // the release or later move of an input whose first step is reported
    };
    void Add(uint32_t at, std::function<void()> action, bool followUp = false);
    void ReportUnrunSteps();
    void FireDue();

    std::string folder_;
    std::vector<Step> steps_;
    int nextOrder_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool shutDown_ = false;
    uint32_t endedAt_ = 0;
};

// Writes a 32-bit 0x00RRGGBB pixel buffer as an RGB PNG. False on failure.
bool WritePixelsPng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch);
