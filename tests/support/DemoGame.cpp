#include "support/DemoGame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/MessageBox.h"
#include "support/GameDriver.h"

namespace fs = std::filesystem;

void LayOutDemo(const std::string& folder) {
    for (const auto& item : fs::directory_iterator(VELMO_SOURCE_DIR "/demo")) {
        if (item.path().filename() == "README.md") continue;
        fs::copy(item.path(), folder + "/" + item.path().filename().string(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    for (const char* sub : {"cg", "voice", "bgm", "movie"}) fs::create_directories(folder + "/" + sub);
}

int StartDemo(GameDriver& driver, std::vector<std::string>& boxes) {
    LayOutDemo(driver.Folder());
    boxes.clear();
    platform::SetMessageBoxHook([&boxes](const char* text, const char*, uint32_t) {
        boxes.push_back(text != nullptr ? text : "");
        return platform::IDOK;
    });
    char previous[4096];
    const char* back = getcwd(previous, sizeof(previous));
    if (chdir(driver.Folder().c_str()) != 0) {
        ADD_FAILURE() << "cannot enter the game folder " << driver.Folder();
        return 0;
    }
    const int started = driver.Start("3");
    if (back != nullptr) {
        EXPECT_EQ(chdir(back), 0);
    }
    return started;
}
