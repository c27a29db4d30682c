// Plays a compiled scenario without a window: writes it into a fresh program folder as
// velmo_sce.dat, loads it into g_script, runs it to each wait on the manual clock, answers
// choices and clicks from a script and describes the state after every run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ScenarioState.h"
#include "app/SystemSettings.h"
#include "support/TempFolder.h"

class Screen;

class ScenarioRunner {
public:
    explicit ScenarioRunner(const std::vector<uint8_t>& image);
    // A scenario source text, compiled into the folder first (as launch mode 3 does).
    explicit ScenarioRunner(const std::string& source);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // From the first command (a new game) to the first wait.
    std::string Start();
    // The player clicks (or a sleep ends): the story runs on to the next wait.
    std::string Click();
    // The player picks choice n (1 for the first).
    std::string Choose(int n);
    // Start, then one run per word: "c" a click, a digit a choice, "t" and a number the clock
    // moved on by that many ms before a click. One described line per run.
    std::vector<std::string> Play(const std::string& answers);

    // Notify codes the current screen has received since the last run began.
    const std::vector<int>& Notices() const { return notices_; }
    // The state the current screen reports (6 is skipping).
    void SetScreenState(int state);
    const TempFolder& Folder() const { return folder_; }
    // 1 when Script::Load accepted the scenario.
    bool Loaded() const { return loaded_; }
    std::string SettingsPath() const { return folder_.File("velmo_system.dat"); }

private:
    void Prepare();
    void LoadScenario(int mode);
    std::string Describe();

    TempFolder folder_;
    std::string oldFolder_;
    bool loaded_ = false;
    std::vector<int> notices_;
    Screen* screen_ = nullptr;
    Screen* savedScreen_ = nullptr;
    int32_t savedCurrent_ = 0;
    ScenarioState before_{};
    SystemData beforeSystem_{};
};
