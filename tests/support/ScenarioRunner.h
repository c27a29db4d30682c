// Plays a compiled scenario in a fresh program folder: writes it there as velmo_sce.dat (or
// compiles a source text there), loads it with the script loader and runs it headless on the
// manual clock with ScenarioTrace.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/ScenarioTrace.h"
#include "support/TempFolder.h"

class ScenarioRunner {
public:
    explicit ScenarioRunner(const std::vector<uint8_t>& image);
    // A scenario source text, compiled into the folder first (as launch mode 3 does).
    explicit ScenarioRunner(const std::string& source);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    std::string Start() { return trace_->Start(); }
    std::string Click() { return trace_->Click(); }
    std::string Choose(int n) { return trace_->Choose(n); }
    std::vector<std::string> Play(const std::string& answers) { return trace_->Play(answers); }
    const std::vector<int>& Notices() const { return trace_->Notices(); }
    void SetScreenState(int state) { trace_->SetScreenState(state); }

    const TempFolder& Folder() const { return folder_; }
    std::string SettingsPath() const { return folder_.File("velmo_system.dat"); }
    // 1 when Script::Load accepted the scenario.
    bool Loaded() const { return loaded_; }

private:
    void Prepare();
    void LoadScenario(int mode);

    TempFolder folder_;
    std::string oldFolder_;
    bool loaded_ = false;
    std::unique_ptr<ScenarioTrace> trace_;
};
