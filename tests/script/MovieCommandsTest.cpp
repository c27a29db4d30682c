// The movie commands run by the interpreter: a cut movie notifies the movie state whether or
// not it started, and a movie that cannot start costs no wait; a looping one is recorded and
// notifies nothing; rate, pause and release reach the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "platform/Clock.h"
#include "support/ScenarioRunner.h"
#include "support/TempFolder.h"

namespace {

constexpr int kCutMovieState = 9;

void PlaceDemoMovie(const ScenarioRunner& run) {
    std::filesystem::create_directories(run.Folder().Path() + "/movie");
    WriteWholeFile(run.Folder().File("movie/opening.mpg"), ReadWholeFile(VELMO_SOURCE_DIR "/demo/movie/opening.mpg"));
}

bool Notified(const ScenarioRunner& run, int code) {
    for (int notice : run.Notices()) {
        if (notice == code) return true;
    }
    return false;
}

}  // namespace

TEST(MovieCommands, ACutMovieNotifiesTheMovieStateAndAMissingOneCostsNoWait) {
    struct Case {
        const char* file;
        int playing;
    };
    for (const Case& c : {Case{"opening.mpg", 1}, Case{"missing.mpg", 0}}) {
        SCOPED_TRACE(c.file);
        ScenarioRunner run("PlayCutMovie 0 100 100 400 300 " + std::string(c.file) + "\r\nKeyWait\r\n");
        PlaceDemoMovie(run);
        const uint32_t before = platform::GetTime();
        run.Start();
        EXPECT_LT(platform::GetTime() - before, 500u);
        EXPECT_TRUE(Notified(run, kCutMovieState));
        EXPECT_EQ(g_app.moviePlayer.IsSlotPlaying(0), c.playing);
        g_app.ShutdownMovies();
    }
}

TEST(MovieCommands, ALoopingMovieIsRecordedWithoutANoticeAndReleaseForgetsIt) {
    ScenarioRunner run(
        "PlayCutMovieLoop 2 10 20 300 200 opening.mpg\r\nPlayMovieRateSet 2 20\r\nKeyWait\r\n"
        "ReleaseMovie\r\nKeyWait\r\n");
    PlaceDemoMovie(run);
    run.Start();
    EXPECT_FALSE(Notified(run, kCutMovieState));
    EXPECT_EQ(g_app.moviePlayer.IsSlotPlaying(2), 1);
    EXPECT_EQ(g_app.moviePlayer.slots[2].looping, 1);
    EXPECT_STREQ(g_scenarioState.cutMovieName, "opening.mpg");
    EXPECT_EQ(g_scenarioState.cutMovieRect[1], 20);
    EXPECT_EQ(g_scenarioState.cutMovieRect[3], 200);
    run.Click();
    EXPECT_EQ(g_app.moviePlayer.IsPlaying(), 0);
    EXPECT_STREQ(g_scenarioState.cutMovieName, "");
}

TEST(MovieCommands, ALoadFromSlotsNinetyToNinetyNineRestartsTheRecordedLoopingMovie) {
    // Saved at the line after the movie: the load shows that line again without running the
    // movie's command.
    ScenarioRunner run("\"before\"\r\nPlayCutMovieLoop 0 10 20 300 200 opening.mpg\r\n\"line\"\r\n");
    PlaceDemoMovie(run);
    run.Start();
    run.Click();
    ASSERT_STREQ(g_scenarioState.cutMovieName, "opening.mpg");
    ASSERT_EQ(g_saveSlots.SaveToSlot(95), 1);
    ASSERT_EQ(g_saveSlots.SaveToSlot(15), 1);
    struct Case {
        int32_t slot;
        int playing;
    };
    for (const Case& c : {Case{95, 1}, Case{15, 0}}) {
        SCOPED_TRACE(c.slot);
        g_app.ShutdownMovies();
        EXPECT_GE(g_saveSlots.RestoreGame(c.slot), 0);
        EXPECT_EQ(g_app.moviePlayer.IsSlotPlaying(0), c.playing);
        EXPECT_STREQ(g_scenarioState.cutMovieName, "opening.mpg");
    }
    g_app.ShutdownMovies();
}
