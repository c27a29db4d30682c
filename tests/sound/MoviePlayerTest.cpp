// The movie player and the Application's movie methods on the demo movie (about 3 s), decoded on
// the test's thread under the manual clock: slots and their playing state, looping, rate, pause,
// the volume from the music level, the recorded looping movie, the data disc, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "platform/Clock.h"
#include "platform/Drives.h"
#include "platform/Movie.h"
#include "sound/MoviePlayer.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"

namespace {

const int32_t kArea[4] = {100, 100, 400, 300};
// This is a nominal length, so the tests check at least 200 ms before an expected end and again
// 300 ms or more after it, and none depends on the exact last frame.
constexpr uint32_t kMovieLength = 3000;  // the demo movie, in ms

std::vector<unsigned char> DemoMovie() { return ReadWholeFile(VELMO_SOURCE_DIR "/demo/movie/opening.mpg"); }

// The path is taken by value, so the caller's string keeps its forward slashes and only the
// program folder gets the backslashed form.
std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// An application whose program folder holds movie/opening.mpg, on the manual clock.
class Movies : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UseManualClock(5000);
        std::filesystem::create_directories(game.Path() + "/movie");
        WriteWholeFile(game.File("movie/opening.mpg"), DemoMovie());
        app.programFolder.Assign((Backslashed(game.Path()) + "\\").c_str());
        app.discLabel.Assign(Application::kDiscLabel);
        // Both globals outlive the fixture, so they are copied before the lines below change them,
        // and TearDown puts the copies back.
        savedSettings = g_systemSettings.data;
        savedState = g_scenarioState;
        // With this flag set, PlayLoopMovie returns 0 yet starts nothing, so the looping tests
        // need it cleared.
        g_systemSettings.data.globalFlags[10] = 0;
        g_systemSettings.data.volumes.musicLevel = 80;
        g_scenarioState.cutMovieName[0] = 0;
        // Initialisation comes last, once the clock, folder, disc label and settings are in place.
        app.InitMovies();
    }
    void TearDown() override {
        app.ShutdownMovies();
        platform::SetDiscForTests(std::string(), std::string());
        g_systemSettings.data = savedSettings;
        g_scenarioState = savedState;
        platform::UseRealClock();
    }
    // Advances the clock in 20 ms passes, polling as the game screen does.
    void PlayFor(uint32_t ms) {
        // Small steps give the player a poll near each end or restart, and the clock moves first
        // so that each poll sees the new time. A length that is not a multiple of 20 is rounded
        // up: 1510 would run 76 passes, or 1520 ms.
        for (uint32_t t = 0; t < ms; t += 20) {
            platform::AdvanceManualClock(20);
            app.PollMovie();
        }
    }
    MoviePlayer& player() { return app.moviePlayer; }

    TempFolder game;
    Application app;
    SystemData savedSettings;
    ScenarioState savedState;
};

TEST(MovieVolume, FollowsTheMusicLevelAlone) {
    struct Case {
        int level;
        int32_t attenuation;
    };
    // Above zero the attenuation is (level - 100) * 50, so level 50 gives -2500 and level 1 gives
    // -4950. Level 0 breaks the line: it gives -9999, not -5000.
    const Case cases[] = {{100, 0}, {50, -2500}, {1, -4950}, {0, -9999}};
    for (const Case& c : cases) EXPECT_EQ(MovieAttenuation(c.level), c.attenuation) << c.level;

    MoviePlayer player;
    // Values above zero or below -10000 are refused with 0. The accepted -500 returns 1 although
    // this player has started no movie.
    EXPECT_EQ(player.SetVolume(100, -1), 0);
    EXPECT_EQ(player.SetVolume(-10001, -1), 0);
    EXPECT_EQ(player.SetVolume(-500, -1), 1);
}

TEST_F(Movies, AMovieOncePlaysToItsEndAndStops) {
    ASSERT_EQ(app.PlayMovie("opening.mpg", kArea, 0), 0);
    EXPECT_EQ(app.PollMovie(), 1);
    // A poll with nothing pending changes nothing.
    EXPECT_EQ(app.PollMovie(), 1);
    PlayFor(kMovieLength - 300);
    EXPECT_EQ(player().IsPlaying(), 1);
    PlayFor(600);
    EXPECT_EQ(player().IsPlaying(), 0);
    // The duration is held in the platform's movie units, not milliseconds, and can still be read
    // after the movie has ended.
    EXPECT_GT(player().duration, 2 * platform::kMovieUnitsPerSecond);
}

TEST_F(Movies, SlotsOutsideZeroToNineAreIgnored) {
    // 10 is the first slot past the end, and 65535 is what -1 becomes when cut to 16 bits.
    for (int32_t slot : {-1, 10, 65535}) {
        EXPECT_NE(app.PlayMovie("opening.mpg", kArea, slot), 0) << slot;
        app.SetMovieRate(slot, 20);
        app.ToggleMoviePause(slot);
        player().Stop(slot);
        EXPECT_EQ(player().IsSlotPlaying(slot), 0);
    }
    EXPECT_EQ(player().IsPlaying(), 0);
}

TEST_F(Movies, TheEndOfOneSlotLeavesAnotherPlaying) {
    ASSERT_EQ(app.PlayMovie("opening.mpg", kArea, 0), 0);
    PlayFor(1500);
    ASSERT_EQ(app.PlayMovie("opening.mpg", kArea, 3), 0);
    PlayFor(1800);  // slot 0 is past its end, slot 3 halfway
    EXPECT_EQ(player().IsSlotPlaying(0), 0);
    EXPECT_EQ(player().IsSlotPlaying(3), 1);
    // PollMovie answers for all slots together: it stays 1 while slot 3 runs and becomes 0 only
    // after that one ends too.
    EXPECT_EQ(app.PollMovie(), 1);
    PlayFor(1800);
    EXPECT_EQ(app.PollMovie(), 0);
}

TEST_F(Movies, LoopingMoviesStartAgainInARectangleAndOverTheWholeWindowUntilStopped) {
    // The cast gives both list entries the same pointer type; a bare nullptr would keep the list's
    // type from being deduced.
    for (const int32_t* area : {kArea, static_cast<const int32_t*>(nullptr)}) {
        SCOPED_TRACE(area != nullptr ? "rectangle" : "whole window");
        ASSERT_EQ(app.PlayLoopMovie("opening.mpg", area, 0), 0);
        // At 6500 ms the movie has passed its end twice, so one restart alone would not be enough.
        PlayFor(2 * kMovieLength + 500);
        EXPECT_EQ(player().IsSlotPlaying(0), 1);
        // A movie started once afterwards in another slot does not loop.
        ASSERT_EQ(app.PlayMovie("opening.mpg", kArea, 1), 0);
        PlayFor(kMovieLength + 300);
        EXPECT_EQ(player().IsSlotPlaying(1), 0);
        EXPECT_EQ(player().IsSlotPlaying(0), 1);
        // Slot -1 stands for every slot. Stopping also clears the looping mark, not just the
        // playing state.
        app.StopMovies(-1);
        EXPECT_EQ(player().IsPlaying(), 0);
        EXPECT_EQ(player().slots[0].looping, 0);
    }
}

TEST_F(Movies, GlobalFlagTenKeepsALoopingMovieFromPlayingButItIsStillRecorded) {
    struct Case {
        const int32_t* area;
        int32_t flag;
        int playing;
        int32_t rect[4];
    };
    const Case cases[] = {
        {kArea, 1, 0, {100, 100, 400, 300}},
        {nullptr, 1, 0, {0, 0, 800, 600}},
        {kArea, 0, 1, {100, 100, 400, 300}},
    };
    for (const Case& c : cases) {
        g_systemSettings.data.globalFlags[10] = c.flag;
        // Clearing the name makes each case prove that its own call wrote the record, rather than
        // finding the previous one's.
        g_scenarioState.cutMovieName[0] = 0;
        EXPECT_EQ(app.PlayLoopMovie("opening.mpg", c.area, 0), 0);
        EXPECT_EQ(player().IsPlaying(), c.playing);
        EXPECT_STREQ(g_scenarioState.cutMovieName, "opening.mpg");
        EXPECT_EQ(std::vector<int32_t>(g_scenarioState.cutMovieRect, g_scenarioState.cutMovieRect + 4),
                  std::vector<int32_t>(c.rect, c.rect + 4));
        app.StopMovies(-1);
    }
    // A load restarts the recorded movie from the record itself.
    EXPECT_EQ(app.PlayLoopMovie(g_scenarioState.cutMovieName, g_scenarioState.cutMovieRect, 0), 0);
    EXPECT_EQ(player().IsSlotPlaying(0), 1);
    EXPECT_STREQ(g_scenarioState.cutMovieName, "opening.mpg");
    EXPECT_EQ(g_scenarioState.cutMovieRect[2], 400);
    // StopMovies left the record intact above, while ReleaseMovie empties the name.
    app.ReleaseMovie(-1);
    EXPECT_STREQ(g_scenarioState.cutMovieName, "");
}

TEST_F(Movies, TheRateIsInTenthsAndRatesOfZeroOrBelowAreIgnored) {
    struct Case {
        int32_t tenths;
        uint32_t stillPlayingAt;
        uint32_t endedBy;
    };
    const Case cases[] = {
        {20, 1300, 1800},  // twice as fast
        {15, 1800, 2300},  // one and a half, not one
        {0, 2700, 3400},
        {-5, 2700, 3400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tenths);
        // The same slot is reused for each case, so a new start must return to normal speed: the 0
        // case would end too early if the 15 before it carried over.
        ASSERT_EQ(app.PlayMovie("opening.mpg", kArea, 2), 0);
        // At 20 tenths the 3000 ms movie ends near 1500 ms, and at 15 near 2000 ms. Dividing 15 by
        // 10 as integers would give rate 1 and an end near 3000 ms, past the 2300 limit.
        app.SetMovieRate(2, c.tenths);
        PlayFor(c.stillPlayingAt);
        EXPECT_EQ(player().IsSlotPlaying(2), 1);
        PlayFor(c.endedBy - c.stillPlayingAt);
        EXPECT_EQ(player().IsSlotPlaying(2), 0);
    }
}

TEST_F(Movies, ThePauseToggleHoldsSlotZeroAndThenRunsItAgain) {
    ASSERT_EQ(app.PlayMovie("opening.mpg", kArea, 0), 0);
    PlayFor(1000);
    app.ToggleMoviePause(7);  // the slot given does not matter: slot 0 is paused
    // Only 2000 ms of the movie remain, so it can still be playing after 5000 ms only if paused
    // time does not count.
    PlayFor(5000);
    EXPECT_EQ(player().IsSlotPlaying(0), 1);
    app.ToggleMoviePause(0);
    PlayFor(kMovieLength - 1000 + 400);
    EXPECT_EQ(player().IsSlotPlaying(0), 0);
}

TEST_F(Movies, AFullWindowStartWhileSlotZeroPlaysStopsItAndFails) {
    ASSERT_EQ(app.PlayMovie("opening.mpg", nullptr, 0), 0);
    // The failed start has a side effect: the movie already in slot 0 is stopped as well, leaving
    // nothing playing.
    EXPECT_NE(player().PlayFull(game.File("movie/opening.mpg").c_str(), 0), 0);
    EXPECT_EQ(player().IsPlaying(), 0);
}

TEST_F(Movies, AMovieMissingBesideTheProgramIsPlayedFromTheDataDisc) {
    EXPECT_NE(app.PlayMovie("disc.mpg", kArea, 0), 0);
    TempFolder disc;
    // On the disc, movies lie under setup/movie, while beside the program they lie directly under
    // movie.
    std::filesystem::create_directories(disc.Path() + "/setup/movie");
    WriteWholeFile(disc.File("setup/movie/disc.mpg"), DemoMovie());
    platform::SetDiscForTests(disc.Path(), Application::kDiscLabel);
    EXPECT_EQ(app.PlayMovie("disc.mpg", kArea, 0), 0);
    EXPECT_EQ(player().IsPlaying(), 1);
}

TEST_F(Movies, FinishingBlacksTheScreenOnlyAfterALoopingMovie) {
    TestDisplay display;
    PixelSurface* back = display.Surface(800, 600);
    app.backSurface = back;
    for (bool looping : {false, true}) {
        // White is refilled on each pass so that a black pixel can only come from FinishMovie.
        back->Fill(0x00FFFFFF, nullptr);
        if (looping) {
            app.PlayLoopMovie("opening.mpg", kArea, 1);
        } else {
            app.PlayMovie("opening.mpg", kArea, 1);
        }
        app.FinishMovie();
        EXPECT_EQ(player().IsPlaying(), 0);
        EXPECT_EQ(player().initialised, 0);
        EXPECT_EQ(display.Pixel(back, 400, 300) & 0x00FFFFFFu, looping ? 0u : 0x00FFFFFFu) << looping;
        // FinishMovie leaves the player uninitialised, so it is set up again for the next pass and
        // for TearDown.
        app.InitMovies();
    }
    // The display is local to this test and is gone before TearDown runs, so the application must
    // not keep a pointer to its surface.
    app.backSurface = nullptr;
}

// Damaged movie files: the start fails, or the movie plays and its end still comes.
TEST_F(Movies, DamagedFilesFailToStartOrEndByThemselves) {
    const std::vector<unsigned char> movie = DemoMovie();
    ASSERT_GT(movie.size(), 20000u);
    EXPECT_NEAR(platform::ProbeMovieData(movie.data(), movie.size(), 200), 75, 2);  // 3 s at 25 fps
    std::vector<unsigned char> garbage(5000);
    // The bytes look random but are the same on each run, so a failure can be repeated. For i = 1,
    // 7919 >> 3 is 989, whose low byte is 221.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 7919 >> 3);
    std::vector<unsigned char> holed = movie;
    std::fill(holed.begin() + 20000, holed.begin() + 60000, 0);
    std::vector<unsigned char> scrambled = movie;
    // The first 2048 bytes stay intact, so the damage falls on the data after the start of the
    // file.
    for (size_t i = 2048; i < scrambled.size(); i += 97) scrambled[i] ^= 0x5A;
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"garbage", garbage},
        {"header only", std::vector<unsigned char>(movie.begin(), movie.begin() + 2048)},
        {"first half", std::vector<unsigned char>(movie.begin(), movie.begin() + movie.size() / 2)},
        {"zeroed middle", holed},
        {"flipped bytes", scrambled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The intact movie gives about 75, so the bound of 100 catches damage that makes the
        // decoder produce extra frames. The empty case passes size 0, possibly with a null
        // pointer.
        EXPECT_LE(platform::ProbeMovieData(c.bytes.data(), c.bytes.size(), 200), 100);
        WriteWholeFile(game.File("movie/damaged.mpg"), c.bytes);
        // Either outcome is accepted, but a movie that starts has to end by itself within 5000 ms,
        // as nothing here stops it.
        if (app.PlayMovie("damaged.mpg", kArea, 0) == 0) {
            PlayFor(kMovieLength + 2000);
        }
        EXPECT_EQ(player().IsPlaying(), 0);
    }
}

}  // namespace
