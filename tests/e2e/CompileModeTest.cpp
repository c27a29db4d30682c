// The compile-only launch modes from a shell, and play starts that find nothing to play: what
// the exit status and standard error tell an author.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/ProgramEntry.h"
#include "platform/Window.h"
#include "support/GameDriver.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Runs the start-up in `folder` as the current folder (where compile.log goes) and returns
// what it wrote on standard error.
std::string StartIn(GameDriver& driver, const char* mode, int* started) {
    char previous[4096];
    const char* back = getcwd(previous, sizeof(previous));
    EXPECT_EQ(chdir(driver.Folder().c_str()), 0);
    testing::internal::CaptureStderr();
    *started = driver.Start(mode);
    std::string err = testing::internal::GetCapturedStderr();
    if (back != nullptr) {
        EXPECT_EQ(chdir(back), 0);
    }
    return err;
}

}  // namespace

TEST(CompileMode, CompilesWithoutWindowOrLockAndTellsTheOutcome) {
    struct Case {
        const char* mode;
        const char* scenario;  // null: no scenario source
        const char* define;    // null: no define source
        int status;
        bool mentionsLog;
    };
    const Case cases[] = {
        {"2", "$ start\r\nナレーション\r\nGoto start\r\n", nullptr, 0, false},
        {"2", "$ start\r\nGoto nowhere\r\n", nullptr, 1, true},  // unresolved label
        {"2", nullptr, nullptr, 1, false},                       // nothing to compile
        {"4", nullptr, "FlagCGNameSet ev01\r\n", 0, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> trace;
        g_entryTrace = &trace;
        GameDriver driver;
        std::remove((driver.Folder() + "/velmo_sce.dat").c_str());
        mkdir((driver.Folder() + "/cg").c_str(), 0755);
        if (c.scenario) WriteFile(driver.Folder() + "/velmo_sce.txt", c.scenario);
        if (c.define) WriteFile(driver.Folder() + "/velmo_define.txt", c.define);
        int started = -1;
        std::string err = StartIn(driver, c.mode, &started);
        g_entryTrace = nullptr;
        SCOPED_TRACE(std::string(c.mode) + " " + (c.scenario ? c.scenario : "-"));
        EXPECT_EQ(started, 0);
        EXPECT_EQ(g_exitStatus, c.status);
        // Compiling needs no window and does not ask for the single-copy lock.
        EXPECT_EQ(g_app.mainWindow, nullptr);
        EXPECT_EQ(std::find(trace.begin(), trace.end(), "SingleInstance"), trace.end());
        EXPECT_EQ(err.find("compile.log") != std::string::npos, c.mentionsLog) << err;
        if (c.status == 0 && c.scenario) {
            EXPECT_TRUE(Exists(driver.Folder() + "/velmo_sce.dat"));
        }
        if (c.status == 0) {
            EXPECT_EQ(err, "");
        }
        driver.Shutdown();
    }
}

TEST(CompileMode, PlayingWithoutACompiledScenarioSaysWhatIsMissing) {
    for (const char* damage : {"", "\x01\x02\x03"}) {
        GameDriver driver;
        std::remove((driver.Folder() + "/velmo_sce.dat").c_str());
        if (*damage) WriteFile(driver.Folder() + "/velmo_sce.dat", damage);
        int started = -1;
        std::string err = StartIn(driver, "", &started);
        EXPECT_EQ(started, 0);
        EXPECT_EQ(g_exitStatus, 1);
        EXPECT_NE(err.find("velmo_sce.dat"), std::string::npos) << err;
        EXPECT_NE(err.find("velmo 3"), std::string::npos) << err;
        driver.Shutdown();
        g_app.Release();  // a refused start leaves the window to the process's end
        platform::ShutdownVideo();
    }
}

TEST(CompileMode, APlayableStartEndsWithStatusZero) {
    GameDriver driver;
    int started = -1;
    std::string err = StartIn(driver, "", &started);
    ASSERT_EQ(started, 1);
    EXPECT_EQ(g_exitStatus, 0);
    driver.Close(GameDriver::Now() + 50);
    driver.Run();
    driver.Shutdown();
    platform::ShutdownVideo();
}

TEST(CompileMode, CompileAndPlaySaysWhenASourceCannotBeRead) {
    // The compiled files are there; their sources are a folder, or empty.
    struct Case {
        const char* source;
        bool folder;
    };
    const Case cases[] = {{"velmo_sce.txt", true}, {"velmo_sce.txt", false}, {"velmo_define.txt", true},
                          {"velmo_define.txt", false}};
    for (const Case& c : cases) {
        GameDriver driver;
        const std::string path = driver.Folder() + "/" + c.source;
        if (c.folder) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        } else {
            WriteFile(path, "");
        }
        int started = -1;
        std::string err = StartIn(driver, "3", &started);
        SCOPED_TRACE(std::string(c.source) + (c.folder ? " folder" : " empty"));
        EXPECT_EQ(started, 1);
        EXPECT_NE(err.find(std::string(c.source) + " cannot be read or is empty"), std::string::npos) << err;
        driver.Close(GameDriver::Now() + 50);
        driver.Run();
        driver.Shutdown();
        platform::ShutdownVideo();
    }
    // Without sources mode 3 plays the compiled files and says nothing of them.
    GameDriver driver;
    int started = -1;
    std::string err = StartIn(driver, "3", &started);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(err.find("cannot be read"), std::string::npos) << err;
    driver.Close(GameDriver::Now() + 50);
    driver.Run();
    driver.Shutdown();
}

TEST(CompileMode, ASourceInAnotherEncodingFailsWithItsLineInTheLog) {
    // The same lines in code page 932 (plain literals here) and as a Linux editor saves them.
    const std::string scenario = "$ start\r\nミナ「こんにちは」\r\nGoto start\r\n";
    const std::string scenarioUtf8 = u8"$ start\r\nミナ「こんにちは」\r\nGoto start\r\n";
    const std::string define = "FlagCGNameSet ev01\r\nMemoryText 0 \"丘の上\" \"出会い\"\r\n";
    const std::string defineUtf8 = u8"FlagCGNameSet ev01\r\nMemoryText 0 \"丘の上\" \"出会い\"\r\n";
    struct Case {
        const char* what;
        const char* mode;
        const std::string* scenario;  // null: no scenario source
        const std::string* define;    // null: no define source
        int status;
        const char* logLine;  // the suffix the encoding line ends in; null: no compile.log
        bool scenarioWritten;
    };
    const Case cases[] = {
        {"scenario UTF-8", "2", &scenarioUtf8, nullptr, 1, "(Line:2)", false},
        {"scenario code page 932", "2", &scenario, nullptr, 0, nullptr, true},
        {"define UTF-8", "4", nullptr, &defineUtf8, 1, "(Line:2)", false},
        {"define code page 932", "4", nullptr, &define, 0, nullptr, false},
        {"define UTF-8 beside a good scenario", "2", &scenario, &defineUtf8, 1, "(Line:2)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDriver driver;
        const std::string folder = driver.Folder();
        for (const char* old : {"velmo_sce.dat", "velmo_define.dat", "compile.log"}) std::remove((folder + "/" + old).c_str());
        mkdir((folder + "/cg").c_str(), 0755);
        if (c.scenario) WriteFile(folder + "/velmo_sce.txt", *c.scenario);
        if (c.define) WriteFile(folder + "/velmo_define.txt", *c.define);
        int started = -1;
        std::string err = StartIn(driver, c.mode, &started);
        EXPECT_EQ(started, 0);
        EXPECT_EQ(g_exitStatus, c.status);
        std::ifstream in(folder + "/compile.log", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.logLine) {
            EXPECT_NE(log.find(std::string("UTF-8で保存されています。Shift-JIS（コードページ932）で保存し直してください。"
                                           "コンパイル処理はここで終了します。") + c.logLine + "\r\n"),
                      std::string::npos)
                << log;
            EXPECT_NE(err.find("compile.log"), std::string::npos) << err;
        } else {
            EXPECT_EQ(log, "");
        }
        EXPECT_EQ(Exists(folder + "/velmo_sce.dat"), c.scenarioWritten);
        EXPECT_EQ(Exists(folder + "/velmo_define.dat"), c.define == &define);
        driver.Shutdown();
    }
}
