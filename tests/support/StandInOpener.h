// A stand-in for the desktop's web opener: an "xdg-open" script in a folder of its own that is
// put first on PATH; it writes its argument count and arguments, one a line, to a file.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

class StandInOpener {
public:
    // `extra` runs in the script after it has written its arguments.
    explicit StandInOpener(const std::string& folder, const std::string& extra = std::string())
        : folder_(folder), record_(folder + "/opened.txt") {
        mkdir(folder_.c_str(), 0755);
        const std::string script = folder_ + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
                              << record_ << ".part\"\nmv \"" << record_ << ".part\" \"" << record_ << "\"\n" << extra << "\n";
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        setenv("PATH", (folder_ + ":" + savedPath_).c_str(), 1);
        const char* display = std::getenv("DISPLAY");
        hadDisplay_ = display != nullptr;
        if (hadDisplay_) savedDisplay_ = display;
        setenv("DISPLAY", ":99", 1);  // a desktop session as far as the opener's caller can tell
    }
    ~StandInOpener() {
        setenv("PATH", savedPath_.c_str(), 1);
        if (hadDisplay_) {
            setenv("DISPLAY", savedDisplay_.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // What the opener recorded, waiting up to five seconds of real time for the child process;
    // empty when it never ran.
    std::string Recorded(int waitMs = 5000) const {
        for (int waited = 0; waited <= waitMs; waited += 20) {
            std::ifstream in(record_);
            if (in) return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::string();
    }

private:
    std::string folder_;
    std::string record_;
    std::string savedPath_;
    std::string savedDisplay_;
    bool hadDisplay_ = false;
};
