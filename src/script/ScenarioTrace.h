// A headless run of the loaded scenario for the developer tool and the tests: it stands in for
// the game screen (taking notices, reporting a state), runs to each wait, answers choices and
// clicks, and describes the state after every run in one line.
#pragma once
#include <string>
#include <vector>

#include "app/ScenarioState.h"
#include "app/SystemSettings.h"

class Screen;

class ScenarioTrace {
public:
    // Puts itself in the game screen's place and makes that screen current.
    ScenarioTrace();
    ~ScenarioTrace();
    ScenarioTrace(const ScenarioTrace&) = delete;
    ScenarioTrace& operator=(const ScenarioTrace&) = delete;

    // From the first command (a new game) to the first wait.
    std::string Start();
    // The player clicks (or a sleep ends): the story runs on to the next wait.
    std::string Click();
    // The player picks choice n (1 for the first).
    std::string Choose(int n);
    // Start, then one run per word: "c" a click, a digit a choice, "t" and a number the clock
    // moved on by that many ms before a click. One line per run. A choice answer where the
    // story does not stop at a choice ends the play with a line saying so (Refused()).
    std::vector<std::string> Play(const std::string& answers);
    bool Refused() const { return refused_; }
    // pos= names the command that stopped (as the disassembly numbers it) instead of the
    // offset where the story goes on.
    void ReportStopOffsets() { stopOffsets_ = true; }

    // Notify codes the current screen has received since the last run began.
    const std::vector<int>& Notices() const { return notices_; }
    // The state the stand-in screen reports (6 is skipping).
    void SetScreenState(int state);

    // The line for the state now: position, stop reason, the message line or the choices,
    // notices, flags changed since the run began, string flags changed, gosub depth.
    std::string Describe() const;

private:
    void BeginRun();

    std::vector<int> notices_;
    bool refused_ = false;
    bool stopOffsets_ = false;
    Screen* screen_ = nullptr;
    Screen* savedScreen_ = nullptr;
    int savedCurrent_ = 0;
    ScenarioState* before_ = nullptr;
    SystemData* beforeSystem_ = nullptr;
};
