// The player sees the demo's movie: in its rectangle over the game picture while the picture
// under it (the back surface) and around it stays as it was; the scenario goes on after its
// end or a click; a looping movie still plays after twice its length and is finished (but kept
// for saving) when the settings open; a missing movie goes straight on; a rectangle past the
// window is clipped; the passes under a whole-window movie do not compare the unchanged frame.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/PassScheduler.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "platform/WindowOverlay.h"
#include "screens/GameScreen.h"
#include "script/Script.h"
#include "support/GameDriver.h"
#include "support/TestDisplay.h"
#include "support/TestPictures.h"

namespace {

constexpr int kNewGameX = 100;
constexpr int kNewGameY = 212 + 15;
constexpr uint32_t kTitleUp = 8500;
// The click that leaves the first line comes at this time, so a check's offset from here is
// roughly the movie's age.
constexpr uint32_t kMovieStart = kTitleUp + 300;
constexpr uint32_t kBackground = 0x00C02020;  // Windows order: shown as 0x002020C0
constexpr uint32_t kBackgroundShown = 0x002020C0;
// The demo movie lasts about 3 seconds.
constexpr uint32_t kMovieLength = 3000;

// Right and bottom are exclusive: a movie at 100 100 sized 400 300 fills {100, 100, 500, 400}.
struct Area {
    int left, top, right, bottom;
};

// Reads what the window shows, a playing movie included, whereas Back reads the game's own surface
// without it; comparing the two tells shown from drawn.
std::vector<uint32_t> Shown() {
    std::vector<uint32_t> pixels(800 * 600, 0);
    EXPECT_TRUE(platform::ReadShownPixels(GameDriver::Window(), pixels.data(), 800));
    return pixels;
}

std::vector<uint32_t> Back() {
    PixelSurface* back = g_app.backSurface;
    std::vector<uint32_t> pixels(800 * 600, 0);
    auto* source = static_cast<const uint32_t*>(back->Lock());
    // Rows are copied one by one because the surface's pitch, counted in pixels, may exceed 800.
    for (int y = 0; y < 600; ++y) std::memcpy(&pixels[y * 800], source + static_cast<size_t>(y) * back->Pitch(), 800 * 4);
    back->Unlock();
    return pixels;
}

// Pixels of `a` and `b` that differ inside the area, or outside it.
int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Area& area, bool inside) {
    int count = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            bool in = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            // The flag picks which side of the area counts. Whole 32-bit values are compared, so
            // the top byte takes part too.
            if (in == inside && a[y * 800 + x] != b[y * 800 + x]) ++count;
        }
    }
    return count;
}

std::string Entry(int i) { return g_messageWindow.logText[i] != nullptr ? g_messageWindow.logText[i] : ""; }

GameScreen* Game() { return static_cast<GameScreen*>(g_app.GetScreen(kScreenGame)); }

class MoviePlay : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((driver.Folder() + "/cg").c_str(), 0755);
        mkdir((driver.Folder() + "/movie").c_str(), 0755);
        WritePicture(driver.Folder(), "plogo", 800, 600, 0x00A030A0);
        WritePicture(driver.Folder(), "pwarn", 800, 600, 0x0020C020);
        WritePicture(driver.Folder(), "p_menu", 800, 870, 0x00506050);
        WritePicture(driver.Folder(), "BGA", 800, 600, kBackground);
        std::ifstream in(VELMO_SOURCE_DIR "/demo/movie/opening.mpg", std::ios::binary);
        std::ofstream(driver.Folder() + "/movie/opening.mpg", std::ios::binary) << in.rdbuf();
        // Answers each message box with yes at once, so that none waits for a user. The hook is
        // global, which is why TearDown removes it.
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDYES; });
    }
    void TearDown() override { platform::SetMessageBoxHook(nullptr); }

    // `source` follows a first line that is shown whole; a click on it runs on into the
    // movie at kMovieStart. Without the line, `source` is the scenario's start.
    void Start(const std::string& source, bool lineFirst = true) {
        g_script.headerMode = 0;
        std::ofstream(driver.Folder() + "/velmo_sce.txt", std::ios::binary)
            << "$ start\r\n" << (lineFirst ? "CF BGA\r\nEF 0\r\n\"before\"\r\n" : "") << source;
        ASSERT_EQ(driver.Start("3"), 1);
        g_systemSettings.data.textSpeed = 1;
        driver.At(kTitleUp - 40, [] { platform::InjectMouseMove(GameDriver::Window(), kNewGameX, kNewGameY, false); });
        driver.Click(kTitleUp, kNewGameX, kNewGameY);
        if (lineFirst) driver.Click(kMovieStart, 400, 540);
    }

    GameDriver driver;
};

}  // namespace

// Two window pictures 800 ms apart prove motion, and the back surface is copied in the same
// callback as the second, so both show the same moment.
TEST_F(MoviePlay, ACutMovieShowsInItsRectangleOverAnUnchangedPictureAndTheGameGoesOnAfterItsEnd) {
    Start("PlayCutMovie 0 100 100 400 300 opening.mpg\r\nKeyWaitMovie\r\nReleaseMovie\r\n\"after\"\r\n");
    const Area rect = {100, 100, 500, 400};
    std::vector<uint32_t> first, second, backWhilePlaying;
    int stateWhilePlaying = 0;
    driver.At(kMovieStart + 600, [&] {
        first = Shown();
        stateWhilePlaying = Game()->gameState;
    });
    driver.At(kMovieStart + 1400, [&] {
        second = Shown();
        backWhilePlaying = Back();
    });
    std::string afterEnd;
    int playingAfterEnd = -1;
    // Four seconds after the start is about a second past the movie's end, so the wait must have
    // ended without a click.
    driver.At(kMovieStart + kMovieLength + 1000, [&] {
        afterEnd = Entry(0);
        playingAfterEnd = g_app.moviePlayer.IsPlaying();
    });
    driver.Run();

    EXPECT_EQ(stateWhilePlaying, 8);
    ASSERT_FALSE(first.empty());
    // The movie moves inside its rectangle and leaves everything around it alone.
    EXPECT_GT(Differences(first, second, rect, true), 1000);
    EXPECT_EQ(Differences(first, second, rect, false), 0);
    EXPECT_EQ(Differences(second, backWhilePlaying, rect, false), 0);
    // It is shown, not drawn: the back surface under it keeps the game's picture.
    EXPECT_GT(Differences(second, backWhilePlaying, rect, true), 1000);
    // The sample at (300, 250) is the middle of the movie's rectangle, where a movie drawn into
    // the back surface would have replaced the background.
    EXPECT_EQ(backWhilePlaying[250 * 800 + 300] & 0x00FFFFFFu, kBackgroundShown);
    EXPECT_EQ(afterEnd, "after");
    EXPECT_EQ(playingAfterEnd, 0);
}

TEST_F(MoviePlay, AMovieAtTheVeryStartOfANewGameIsWaitedForWithoutTheBar) {
    // The new game runs the scenario into the movie wait before the game screen's first step:
    // that step must not turn the wait into reading.
    Start("MV opening.mpg\r\n\"after\"\r\n", false);
    int state = 0, playing = 0;
    bool bar = true;
    driver.At(kTitleUp + 600, [&] {
        state = Game()->gameState;
        playing = g_app.moviePlayer.IsPlaying();
        bar = Game()->ShouldDrawBar();
    });
    std::string afterEnd;
    int playingAfterEnd = -1;
    driver.At(kTitleUp + kMovieLength + 1000, [&] {
        afterEnd = Entry(0);
        playingAfterEnd = g_app.moviePlayer.IsPlaying();
    });
    driver.Run();

    EXPECT_EQ(state, kGameKeyWaitMovie);
    EXPECT_EQ(playing, 1);
    EXPECT_FALSE(bar);
    // Left alone, the game goes on by itself at the movie's end.
    EXPECT_EQ(afterEnd, "after");
    EXPECT_EQ(playingAfterEnd, 0);
}

// The checks come 6.5 and 7.3 seconds after the start, beyond two lengths of 3 seconds, so a
// picture that still moves belongs to a later pass. The script has no KeyWaitMovie, so nothing in
// it waits for the movie.
TEST_F(MoviePlay, ALoopingMovieStillPlaysAfterTwiceItsLength) {
    Start("PlayCutMovieLoop 1 0 0 800 600 opening.mpg\r\n\"behind\"\r\n");
    const Area whole = {0, 0, 800, 600};
    std::vector<uint32_t> late, later;
    int playing = 0;
    std::string name;
    driver.At(kMovieStart + 2 * kMovieLength + 500, [&] { late = Shown(); });
    driver.At(kMovieStart + 2 * kMovieLength + 1300, [&] {
        later = Shown();
        playing = g_app.moviePlayer.IsSlotPlaying(1);
        name = g_scenarioState.cutMovieName;
    });
    driver.Run();

    EXPECT_EQ(playing, 1);
    EXPECT_EQ(name, "opening.mpg");
    ASSERT_FALSE(late.empty());
    EXPECT_GT(Differences(late, later, whole, true), 1000);
}

TEST_F(MoviePlay, PassesOverAWholeWindowMovieDoNotCompareTheUnchangedFrame) {
    Start("MV opening.mpg\r\n\"after\"\r\n");
    platform::PresentCounts first, second;
    uint64_t firstPasses = 0, secondPasses = 0;
    driver.At(kMovieStart + 500, [&] {
        first = platform::GetPresentCounts(GameDriver::Window());
        firstPasses = g_passScheduler.Passes();
    });
    driver.At(kMovieStart + 1500, [&] {
        second = platform::GetPresentCounts(GameDriver::Window());
        secondPasses = g_passScheduler.Passes();
    });
    driver.Run();

    // A second of the movie: its pictures are presented, the game's frame is not compared.
    EXPECT_GT(second.presents - first.presents, 20u);
    EXPECT_GT(secondPasses - firstPasses, 25u);
    EXPECT_EQ(second.comparedPixels - first.comparedPixels, 0u);
}

// With nothing playing, KeyWaitMovie must not hold the script: 100 ms after the click the line
// behind it already stands in the log.
TEST_F(MoviePlay, AMissingMovieGoesStraightOn) {
    Start("PlayCutMovie 0 100 100 400 300 missing.mpg\r\nKeyWaitMovie\r\nReleaseMovie\r\n\"after\"\r\n");
    std::string line;
    int state = 0;
    driver.At(kMovieStart + 100, [&] {
        line = Entry(0);
        state = Game()->gameState;
    });
    driver.Run();

    EXPECT_EQ(line, "after");
    EXPECT_EQ(state, 1);
}

// From (700, 500) the window leaves 100 by 100 pixels, 10000 in all, so more than half of them
// must differ from the back surface. Unclipped, the width of 65535 would reach x = 66235.
TEST_F(MoviePlay, ARectangleReachingPastTheWindowIsClippedToIt) {
    Start("PlayCutMovie 0 700 500 65535 65535 opening.mpg\r\nKeyWaitMovie\r\nReleaseMovie\r\n\"after\"\r\n");
    const Area clipped = {700, 500, 800, 600};
    std::vector<uint32_t> shown, back;
    driver.At(kMovieStart + 1000, [&] {
        shown = Shown();
        back = Back();
    });
    driver.Run();

    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(Differences(shown, back, clipped, false), 0);
    EXPECT_GT(Differences(shown, back, clipped, true), 5000);
}

// The click comes one second into about three, and the check 200 ms later, so the movie cannot
// have ended by itself. ReleaseMovie follows the wait, hence nothing may play any more.
TEST_F(MoviePlay, AClickEndsTheMovieWaitBeforeTheMovieEnds) {
    Start("PlayCutMovie 0 100 100 400 300 opening.mpg\r\nKeyWaitMovie\r\nReleaseMovie\r\n\"after\"\r\n");
    driver.Click(kMovieStart + 1000, 400, 300);
    std::string line;
    int playing = -1;
    driver.At(kMovieStart + 1200, [&] {
        line = Entry(0);
        playing = g_app.moviePlayer.IsPlaying();
    });
    driver.Run();

    EXPECT_EQ(line, "after");
    EXPECT_EQ(playing, 0);
}

// The two checks enclose the C key at +600: the movie plays at +500 and must be finished at +620,
// long before a pass of 3 seconds is over.
TEST_F(MoviePlay, OpeningTheSettingsFromTheGameFinishesALoopingMovie) {
    Start("PlayCutMovieLoop 1 0 0 800 600 opening.mpg\r\n\"behind\"\r\n");
    int playingBefore = 0, playingAfter = -1, screen = 0;
    std::string recorded;
    driver.At(kMovieStart + 500, [&] { playingBefore = g_app.moviePlayer.IsPlaying(); });
    driver.Key(kMovieStart + 600, 'C');
    driver.At(kMovieStart + 620, [&] {
        playingAfter = g_app.moviePlayer.IsPlaying();
        screen = g_app.currentScreen;
        recorded = g_scenarioState.cutMovieName;
    });
    driver.Run();

    EXPECT_EQ(playingBefore, 1);
    EXPECT_EQ(playingAfter, 0);
    EXPECT_EQ(screen, kScreenConfig);
    // Still recorded, so that a save made from there brings it back.
    EXPECT_EQ(recorded, "opening.mpg");
}
