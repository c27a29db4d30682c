// The player saves, quits and goes on later: a save from the game's bar, the file's layout and
// the thumbnail, a load from the title in a second run that shows the same line, flags and
// picture; a save while a choice waits that shows the choice again; the screen's pages, tabs,
// questions and the deletion of every slot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "effects/EnvironmentEffect.h"
#include "engine/MemoryFile.h"
#include "engine/PngCodec.h"
#include "engine/StreamScrambler.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "screens/GameScreen.h"
#include "screens/SaveLoadScreen.h"
#include "script/Script.h"
#include "script/SelectWindow.h"
#include "support/BackPixel.h"
#include "support/GameDriver.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"
#include "support/TestPictures.h"

namespace {

// The time on the driver's clock by which the title accepts clicks. The timed steps below are
// offsets from it, so a longer opening needs a change here alone.
constexpr uint32_t kTitleUp = 8500;
constexpr int kNewGameX = 100;
// A point 15 pixels inside the item, whose top is at 212. The load item lies 36 lower, so its
// click goes to 263.
constexpr int kNewGameY = 212 + 15;
constexpr int kLoadItemY = 212 + 36 + 15;
constexpr int kTextX = 400;
constexpr int kTextY = 540;
constexpr int kSaveButtonX = 198 + 10;
constexpr int kBarY = 460;
constexpr int kRowX = 700;
// A point inside a list row, counted from 0: row 0 gives 125 and row 4 gives 317. On the first
// page the row number is also the slot index.
int RowY(int row) { return 125 + 48 * row; }
constexpr int kYesX = 320;
constexpr int kNoX = 420;
constexpr int kDialogY = 320;

// The checks below rely on these commands: `AutoSave 3` fills slot 3, `CF BGA` gives the
// background and the thumbnail's colour, `FlagSet` gives local flag 7, and `Select` gives the
// choice that waits. Changing the order of the lines changes how many clicks the tests need.
const char kStory[] =
    "$ start\r\n"
    "AutoSave 3\r\n"
    "CF BGA\r\n"
    "EF 0\r\n"
    "FlagSet f7 321\r\n"
    "\"最初の行。\"\r\n"
    "ミナ「二つ目の行です。」\r\n"
    "Select\r\n"
    "case \"一つ目\"\r\n  \"一つ目の行。\"\r\n  break\r\n"
    "case \"二つ目\"\r\n  \"二つ目の行。\"\r\n  break\r\n"
    "endselect\r\n"
    "\"後の行。\"\r\n";

GameScreen* Game() { return static_cast<GameScreen*>(g_app.GetScreen(kScreenGame)); }
SaveLoadScreen* Slots() { return static_cast<SaveLoadScreen*>(g_app.GetScreen(kScreenSaveLoad)); }
// Entry 0 is the newest line of the log. A null entry reads as an empty string, so the checks can
// compare text directly.
std::string Entry(int i) { return g_messageWindow.logText[i] != nullptr ? g_messageWindow.logText[i] : ""; }

// Copies the pixels, so pictures from two separate runs can be compared after their surfaces are
// gone. Right and bottom are exclusive: the text box 0, 444, 800, 600 gives 800 × 156 = 124,800
// values. The area must lie within the surface, as nothing is clipped.
std::vector<uint32_t> Pixels(PixelSurface* surface, const Rect& area) {
    std::vector<uint32_t> out;
    if (surface == nullptr) return out;
    auto* pixels = static_cast<const uint32_t*>(surface->Lock());
    for (int y = area.top; y < area.bottom; ++y) {
        // Rows are stepped by the pitch, counted in pixels here, because a surface row may be
        // longer than its visible width.
        for (int x = area.left; x < area.right; ++x) out.push_back(pixels[static_cast<size_t>(y) * surface->Pitch() + x]);
    }
    surface->Unlock();
    return out;
}

// The slots of a save file, unwrapped; empty when it is no save file.
std::vector<unsigned char> Unwrapped(const std::string& path) {
    MemoryFile framed;
    // A failure gives an empty vector, which the callers notice when they assert the size before
    // indexing.
    if (framed.LoadFile(path.c_str(), 0) != kStatusOk) return {};
    MemoryFile plain;
    StreamScrambler scrambler;
    if (scrambler.UnscrambleStream(&framed, &plain) != kStatusOk || plain.GetData() == nullptr) return {};
    // Copied out because `plain` owns the bytes and goes away on return.
    return std::vector<unsigned char>(plain.GetData(), plain.GetData() + plain.GetLength());
}

// Reads four bytes with the lowest first: 78 01 00 00 gives 0x178, or 376. The top byte is widened
// as unsigned, so a value of 0x80 or more is not shifted into the sign bit of an int.
int32_t Int32At(const unsigned char* bytes) {
    return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

class SaveLoad : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((folder.Path() + "/cg").c_str(), 0755);
        WritePicture(folder.Path(), "plogo", 800, 600, 0x00A030A0);
        WritePicture(folder.Path(), "pwarn", 800, 600, 0x0020C020);
        WritePicture(folder.Path(), "p_menu", 800, 870, 0x00506050);
        WritePicture(folder.Path(), "p_MsgBox20", 500, 530, 0x00FFFFFF);
        WritePicture(folder.Path(), "p_save", 800, 1733, 0x00203040);
        WritePicture(folder.Path(), "p_load", 800, 1733, 0x00402030);
        WritePicture(folder.Path(), "BGA", 800, 600, 0x00C08000);
        std::ofstream(folder.File("velmo_sce.txt"), std::ios::binary) << kStory;
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDYES; });
        EmptySlotsInMemory();
    }
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        EmptySlotsInMemory();
    }
    // What a fresh process would hold before reading the file.
    static void EmptySlotsInMemory() {
        for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
        g_saveSlots.ResetState();
    }
    void StartIn(GameDriver& driver, const char* mode) {
        g_script.headerMode = 0;
        ASSERT_EQ(driver.Start(mode), 1);
        SystemData& data = g_systemSettings.data;
        data.textSpeed = 1;
        std::memset(data.readMarks, 0, sizeof data.readMarks);
    }
    static void ClickAt(GameDriver& driver, uint32_t at, int x, int y) {
        driver.MoveThenClick(at, x, y);
    }
    // Starts the game, begins a new one, reads a line and saves it in slot 1 from the save
    // screen; the save is written by kTitleUp + 1100.
    void SaveNewGameInSlotOne(GameDriver& driver) {
        StartIn(driver, "3");
        ClickAt(driver, kTitleUp, kNewGameX, kNewGameY);
        ClickAt(driver, kTitleUp + 300, kTextX, kTextY);
        driver.Key(kTitleUp + 400, 'S');
        ClickAt(driver, kTitleUp + 800, kRowX, RowY(0));
    }
    std::string SavePath() const { return folder.File("velmo_save.sav"); }

    TempFolder folder;
};

}  // namespace

TEST_F(SaveLoad, SavedInSlotOneAndLoadedFromTheTitleInALaterRunTheGameGoesOnWhereItWas) {
    std::vector<uint32_t> boxBefore;
    // The lowest 156 rows of the screen, where the message box with its text is drawn.
    const Rect textBox = {0, 444, 800, 600};
    {
        GameDriver driver(folder.Path());
        StartIn(driver, "3");
        // This click starts the game at the first line; the next one moves on to the second, which
        // is the line being saved.
        ClickAt(driver, kTitleUp, kNewGameX, kNewGameY);
        ClickAt(driver, kTitleUp + 300, kTextX, kTextY);
        driver.At(kTitleUp + 500, [&] {
            ASSERT_EQ(Entry(0), "「二つ目の行です。」");
            // Taken before the save screen covers the stage. It is the reference for the picture
            // after loading.
            boxBefore = Pixels(g_app.backSurface, textBox);
        });
        ClickAt(driver, kTitleUp + 600, kSaveButtonX, kBarY);
        driver.At(kTitleUp + 900, [] {
            ASSERT_EQ(g_app.currentScreen, kScreenSaveLoad);
            EXPECT_EQ(Slots()->saveLoadMode, 0);
            EXPECT_EQ(Slots()->returnScreen, kScreenGame);
        });
        ClickAt(driver, kTitleUp + 1000, kRowX, RowY(0));
        driver.At(kTitleUp + 1300, [] {
            // An empty slot is saved into without a question, and the screen stays on its list
            // afterwards.
            EXPECT_EQ(g_app.currentScreen, kScreenSaveLoad);
            EXPECT_EQ(Slots()->step, SaveLoadScreen::kStepList);
            EXPECT_EQ(g_saveSlots.slots[0].used, 1);
        });
        driver.Key(kTitleUp + 1400, platform::VK_ESCAPE);
        driver.At(kTitleUp + 1700, [] {
            EXPECT_EQ(g_app.currentScreen, kScreenGame);
            // The visit to the save screen has not moved the reading position.
            EXPECT_EQ(Entry(0), "「二つ目の行です。」");
        });
        driver.Close(kTitleUp + 1800);
        driver.Run();
        driver.Shutdown();
    }
    // Guards the comparison at the end: if the callback had not run, two empty vectors would count
    // as equal.
    ASSERT_FALSE(boxBefore.empty());

    // The file: 20 + 100 × 31,360 bytes; slot 0 with its mark, today's date, the line as comment
    // and a resume position inside the code; the AutoSave of the scenario in slot 3.
    EXPECT_EQ(ReadWholeFile(SavePath()).size(), 3136020u);
    const std::vector<unsigned char> slots = Unwrapped(SavePath());
    ASSERT_EQ(slots.size(), 3136000u);
    const unsigned char* slot0 = slots.data();
    // Offset 0x1F within a slot holds its used mark. Slot n starts at n × 31,360, so slot 3's mark
    // is at 94,080 + 31 = 94,111.
    EXPECT_EQ(slot0[0x1F], 1);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The year is stored in two bytes, lowest first: 2026 is 0x07EA and is stored as EA 07.
    // `tm_year` counts from 1900 and `tm_mon` from 0, hence the additions.
    EXPECT_EQ(slot0[0x22] | slot0[0x23] << 8, local.tm_year + 1900);
    EXPECT_EQ(slot0[0x24], local.tm_mon + 1);
    EXPECT_EQ(slot0[0x25], local.tm_mday);
    // The slot's comment keeps the speaker's name in front of the line, while the log entry
    // checked above holds the speech alone.
    EXPECT_STREQ(reinterpret_cast<const char*>(slot0 + 0x11A), "ミナ「二つ目の行です。」");
    const int32_t resume = Int32At(slot0 + 0x378);
    // Checked as a range, since the exact offset depends on how the scenario is compiled. The
    // upper limit is the size of the compiled file that the first run left behind.
    EXPECT_GE(resume, 12);
    EXPECT_LT(resume, static_cast<int32_t>(ReadWholeFile(folder.File("velmo_sce.dat")).size()));
    EXPECT_EQ(slots[3 * 31360 + 0x1F], 1);
    // Slot 1 stays unused, so neither the click on row 0 nor the automatic save touched a
    // neighbour.
    EXPECT_EQ(slots[1 * 31360 + 0x1F], 0);
    // The thumbnail: a 640×480 picture container.
    {
        // A display of its own, because the game's display went away with `Shutdown`.
        TestDisplay display;
        PixelSurface* thumbnail = display.Surface();
        PngCodec codec;
        ASSERT_EQ(codec.LoadFile(thumbnail, folder.File("cg/p_SaveThumb00.mrp").c_str()), kStatusOk);
        EXPECT_EQ(thumbnail->Width(), 640);
        EXPECT_EQ(thumbnail->Height(), 480);
        // The background's colour, as the stage shows it.
        EXPECT_EQ(display.Pixel(thumbnail, 320, 240), 0x000080C0u);
    }

    // Started again (in a copy of the game folder: the first run's instance lock stays taken
    // in this process).
    EmptySlotsInMemory();
    TempFolder again;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        // Skipped so that nothing kept in there passes into the second game folder.
        if (entry.path().filename() == ".runtime") continue;
        // The iterator lists the top level only, so the copy has to be recursive to bring the
        // thumbnails in `cg` along.
        std::filesystem::copy(entry.path(), again.Path() + "/" + entry.path().filename().string(),
                              std::filesystem::copy_options::recursive);
    }
    GameDriver driver(again.Path());
    StartIn(driver, "");
    // Checked before the click on the title, so reading the save file at start-up is what filled
    // the slot.
    driver.At(kTitleUp - 100, [] { EXPECT_EQ(g_saveSlots.slots[0].used, 1); });
    ClickAt(driver, kTitleUp, kNewGameX, kLoadItemY);
    driver.At(kTitleUp + 300, [] {
        ASSERT_EQ(g_app.currentScreen, kScreenSaveLoad);
        EXPECT_EQ(Slots()->saveLoadMode, 1);
        EXPECT_EQ(Slots()->returnScreen, kScreenTitle);
        // Opened from the title: no way into save mode.
        EXPECT_EQ(g_input.zones[SaveLoadScreen::kZoneToSave].enabled, 0);
        EXPECT_EQ(g_input.zones[SaveLoadScreen::kZoneToLoad].enabled, 0);
    });
    ClickAt(driver, kTitleUp + 400, kRowX, RowY(0));
    std::vector<uint32_t> boxAfter;
    driver.At(kTitleUp + 800, [&] {
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(Game()->gameState, kGameReading);
        EXPECT_EQ(Entry(0), "「二つ目の行です。」");
        // The log starts again with the restored line. The first line, which the earlier run had
        // shown before it, is not brought back.
        EXPECT_EQ(Entry(1), "");
        EXPECT_EQ(g_scenarioState.localFlags[7], 321);
        EXPECT_STREQ(g_script.backgroundName, "BGA");
        // The same area as before the save, taken while the restored line is showing.
        boxAfter = Pixels(g_app.backSurface, textBox);
    });
    // Reading goes on from there.
    ClickAt(driver, kTitleUp + 900, kTextX, kTextY);
    driver.At(kTitleUp + 1100, [] { EXPECT_EQ(g_selectWindow.open, 1); });
    driver.RunUntil(kTitleUp + 1200);
    driver.Shutdown();
    // Pixel for pixel, so a change in the text, its position or the box around it fails.
    EXPECT_EQ(boxAfter, boxBefore);
}

TEST_F(SaveLoad, AGameSavedWhileAChoiceWaitsShowsTheChoiceAgainAfterALoadFromTheGame) {
    GameDriver driver(folder.Path());
    StartIn(driver, "3");
    ClickAt(driver, kTitleUp, kNewGameX, kNewGameY);
    ClickAt(driver, kTitleUp + 300, kTextX, kTextY);
    // The third click leaves the second line and reaches `Select`, which opens the choice.
    ClickAt(driver, kTitleUp + 400, kTextX, kTextY);
    driver.At(kTitleUp + 500, [] { ASSERT_EQ(g_selectWindow.open, 1); });
    driver.Key(kTitleUp + 600, 'S');
    driver.At(kTitleUp + 900, [] {
        ASSERT_EQ(g_app.currentScreen, kScreenSaveLoad);
        EXPECT_EQ(Slots()->saveLoadMode, 0);
    });
    ClickAt(driver, kTitleUp + 1000, kRowX, RowY(1));
    // A right click leaves the save screen, as Escape does in the test before.
    driver.RightClick(kTitleUp + 1300, kRowX, RowY(1));
    // The first choice taken: its line is shown and the window is gone.
    driver.Key(kTitleUp + 1700, platform::VK_DOWN);
    // One Down and Return take the first choice, so no choice is focused when the window opens.
    // Below, two Downs take the second.
    driver.Key(kTitleUp + 1760, platform::VK_RETURN);
    driver.At(kTitleUp + 1900, [] {
        ASSERT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(g_selectWindow.open, 0);
        // The game has moved past the choice, so finding it open again later must come from the
        // loaded slot.
        EXPECT_EQ(Entry(0), "一つ目の行。");
    });
    driver.Key(kTitleUp + 2000, 'L');
    driver.At(kTitleUp + 2300, [] {
        ASSERT_EQ(g_app.currentScreen, kScreenSaveLoad);
        EXPECT_EQ(Slots()->saveLoadMode, 1);
        EXPECT_EQ(g_input.zones[SaveLoadScreen::kZoneToSave].enabled, 1);
    });
    // Opened from the game, the mode button goes to save mode and back.
    ClickAt(driver, kTitleUp + 2340, 560, 25);
    driver.At(kTitleUp + 2480, [] { EXPECT_EQ(Slots()->saveLoadMode, 0); });
    ClickAt(driver, kTitleUp + 2540, 560, 25);
    driver.At(kTitleUp + 2680, [] { EXPECT_EQ(Slots()->saveLoadMode, 1); });
    ClickAt(driver, kTitleUp + 2740, kRowX, RowY(1));
    driver.At(kTitleUp + 3000, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(g_selectWindow.open, 1);
        // The window has to take input again as well as be drawn, so its zone is checked beside
        // the open flag.
        EXPECT_EQ(g_input.zones[12].enabled, 1);
        // The choice is logged as one entry, with its numbered cases in the order of the script.
        EXPECT_EQ(Entry(0), "選択肢@n1. 一つ目@n2. 二つ目@n");
    });
    // The choice works as before the save.
    driver.Key(kTitleUp + 3100, platform::VK_DOWN);
    driver.Key(kTitleUp + 3160, platform::VK_DOWN);
    driver.Key(kTitleUp + 3220, platform::VK_RETURN);
    driver.At(kTitleUp + 3400, [] {
        EXPECT_EQ(g_selectWindow.open, 0);
        EXPECT_EQ(Entry(0), "二つ目の行。");
    });
    driver.RunUntil(kTitleUp + 3500);
    driver.Shutdown();
}

TEST_F(SaveLoad, PagesWrapTabsTakeTheirPicturesPlaceAndAnEmptySlotLoadsNothing) {
    GameDriver driver(folder.Path());
    StartIn(driver, "3");
    ClickAt(driver, kTitleUp, kNewGameX, kLoadItemY);
    uint32_t at = kTitleUp + 300;
    auto expectPage = [&](uint32_t when, int page) {
        // The page is captured by value because the callback runs later, when this call's argument
        // no longer exists.
        driver.At(when, [page] {
            EXPECT_EQ(Slots()->page, page);
            // Changing the page must also leave no row selected.
            EXPECT_EQ(Slots()->selectedRow, -1);
        });
    };
    struct Step {
        int kind;  // 0 key, 1 wheel notches
        int value;
        int page;
    };
    // The screen opens on page 0 of 0 to 9. Page up wraps to 9, and two page downs give 0 and 1. A
    // wheel notch back gives 2, and three forward give 1, 0 and again 9.
    const Step steps[] = {
        {0, platform::VK_PRIOR, 9}, {0, platform::VK_NEXT, 0}, {0, platform::VK_NEXT, 1},
        {1, -1, 2},                 {1, 1, 1},                 {1, 1, 0},
        {1, 1, 9},
    };
    for (const Step& s : steps) {
        if (s.kind == 0) {
            driver.Key(at, static_cast<uint32_t>(s.value));
        } else {
            driver.Wheel(at, s.value);
        }
        // Looks 80 after the input and 20 before the next one, so each step is judged by itself.
        expectPage(at + 80, s.page);
        at += 100;
    }
    // Tab k's zone is where its picture is drawn: 223 + 56 k, for the seventh tab too.
    for (int k : {6, 0, 9}) {
        // Four pixels inside the tab's left edge: tab 6 is clicked at 563, tab 0 at 227 and tab 9
        // at 731.
        ClickAt(driver, at, 223 + 56 * k + 4, 70);
        expectPage(at + 80, k);
        at += 100;
    }
    // The mode button is not there when the title opened the screen.
    ClickAt(driver, at, 560, 25);
    driver.At(at + 80, [] { EXPECT_EQ(Slots()->saveLoadMode, 1); });
    at += 100;
    // Arrows reach 31 all the same, and activating it changes nothing.
    for (uint32_t key : {platform::VK_DOWN, platform::VK_DOWN, platform::VK_DOWN, platform::VK_DOWN, platform::VK_DOWN, platform::VK_DOWN,
                         platform::VK_DOWN, platform::VK_DOWN, platform::VK_DOWN, platform::VK_DOWN, platform::VK_DOWN,
                         platform::VK_LEFT}) {
        driver.Key(at, key);
        at += 60;
    }
    // The focus can land on the mode button's zone although that zone is disabled here, so Return
    // has to be tested there too.
    driver.At(at, [] { EXPECT_EQ(Slots()->focusId, SaveLoadScreen::kZoneToSave); });
    driver.Key(at + 20, platform::VK_RETURN);
    driver.At(at + 100, [] {
        EXPECT_EQ(Slots()->saveLoadMode, 1);
        EXPECT_EQ(g_app.currentScreen, kScreenSaveLoad);
    });
    at += 200;
    // An empty slot in load mode: nothing is written, the list stays.
    ClickAt(driver, at, kRowX, RowY(4));
    driver.At(at + 200, [this] {
        EXPECT_EQ(g_app.currentScreen, kScreenSaveLoad);
        EXPECT_EQ(Slots()->step, SaveLoadScreen::kStepList);
        // `access` returns 0 for a file that exists, so anything else means that no save file was
        // created.
        EXPECT_NE(access(SavePath().c_str(), F_OK), 0);
        EXPECT_NE(access(folder.File("cg/p_SaveThumb94.mrp").c_str(), F_OK), 0);
    });
    at += 300;
    // Back to the title.
    driver.RightClick(at, kRowX, RowY(4));
    driver.At(at + 300, [] { EXPECT_EQ(g_app.currentScreen, kScreenTitle); });
    driver.RunUntil(at + 400);
    driver.Shutdown();
}

TEST_F(SaveLoad, TheOverwriteQuestionKeepsItsSlotAndDeleteAllEmptiesSlotsAndThumbnails) {
    GameDriver driver(folder.Path());
    StartIn(driver, "3");
    ClickAt(driver, kTitleUp, kNewGameX, kNewGameY);
    driver.Key(kTitleUp + 300, 'S');
    ClickAt(driver, kTitleUp + 700, kRowX, RowY(2));
    driver.At(kTitleUp + 900, [this] {
        EXPECT_EQ(g_saveSlots.slots[2].used, 1);
        EXPECT_EQ(access(folder.File("cg/p_SaveThumb02.mrp").c_str(), F_OK), 0);
        // Changed after the first save, to tell the two saves apart: the slot keeps 0 for this
        // flag until it is overwritten, and then holds 55.
        g_scenarioState.localFlags[9] = 55;
    });
    // A used slot asks first; no leaves it as it was.
    ClickAt(driver, kTitleUp + 1000, kRowX, RowY(2));
    driver.At(kTitleUp + 1200, [] {
        EXPECT_EQ(Slots()->step, SaveLoadScreen::kStepOverwrite);
        // While the question is up, the rows take no clicks and the answers do.
        EXPECT_EQ(g_input.zones[0].enabled, 0);
        EXPECT_EQ(g_input.zones[SaveLoadScreen::kZoneYes].enabled, 1);
    });
    ClickAt(driver, kTitleUp + 1300, kNoX, kDialogY);
    driver.At(kTitleUp + 1500, [] {
        EXPECT_EQ(Slots()->step, SaveLoadScreen::kStepList);
        EXPECT_EQ(g_saveSlots.slots[2].localFlags[9], 0);
    });
    // Page keys and the wheel do nothing while asked; yes saves into the slot asked about.
    ClickAt(driver, kTitleUp + 1600, kRowX, RowY(2));
    // If this key turned the page, row 2 would mean slot 12, and the answer could save there. The
    // checks for page 0 and for slot 12 staying unused cover both signs of that.
    driver.Key(kTitleUp + 1800, platform::VK_NEXT);
    driver.Wheel(kTitleUp + 1900, -1);
    driver.At(kTitleUp + 1980, [] { EXPECT_EQ(Slots()->page, 0); });
    ClickAt(driver, kTitleUp + 2100, kYesX, kDialogY);
    driver.At(kTitleUp + 2300, [] {
        EXPECT_EQ(Slots()->step, SaveLoadScreen::kStepList);
        // The new value shows that the answer saved the running game into the slot asked about.
        EXPECT_EQ(g_saveSlots.slots[2].localFlags[9], 55);
        EXPECT_EQ(g_saveSlots.slots[12].used, 0);
    });
    // Delete all, after its own question.
    ClickAt(driver, kTitleUp + 2400, 425, 25);
    driver.At(kTitleUp + 2600, [] { EXPECT_EQ(Slots()->step, SaveLoadScreen::kStepDeleteAll); });
    ClickAt(driver, kTitleUp + 2700, kYesX, kDialogY);
    driver.At(kTitleUp + 2900, [this] {
        EXPECT_EQ(Slots()->step, SaveLoadScreen::kStepList);
        // Slot 3 is among them: the scenario's automatic save had filled it.
        for (int n = 0; n < SaveSlots::kSlotCount; ++n) EXPECT_EQ(g_saveSlots.slots[n].used, 0) << n;
        // The file is read back as well, because empty slots in memory alone would return at the
        // next start.
        const std::vector<unsigned char> slots = Unwrapped(SavePath());
        ASSERT_EQ(slots.size(), 3136000u);
        EXPECT_EQ(slots[2 * 31360 + 0x1F], 0);
        EXPECT_EQ(slots[3 * 31360 + 0x1F], 0);
        EXPECT_NE(access(folder.File("cg/p_SaveThumb02.mrp").c_str(), F_OK), 0);
        EXPECT_EQ(SaveLoadScreen::FormatSlotDate(2), "@s012----/--/-- --:--");
    });
    driver.RunUntil(kTitleUp + 3000);
    driver.Shutdown();
}

TEST(SaveLoadText, DatesAndTheCommentPreviewNeverSplitACharacter) {
    // An unused slot shows dashes in place of its date. This relies on slot 0 being empty when the
    // test starts.
    EXPECT_EQ(SaveLoadScreen::FormatSlotDate(0), "@s012----/--/-- --:--");
    g_saveSlots.slots[37].used = 1;
    // Values below ten, so the padding shows: 3, 9, 7 and 5 become 03/09 and 07:05.
    g_saveSlots.slots[37].saveTime = {2026, 3, 9, 7, 5};
    EXPECT_EQ(SaveLoadScreen::FormatSlotDate(37), "@s0122026/03/09 07:05");
    // The slots are shared by the whole process, so the entry made here is removed again.
    g_saveSlots.ClearSlot(37);
    EXPECT_EQ(SaveLoadScreen::FormatSlotDate(37), "@s012----/--/-- --:--");

    struct Case {
        std::string text;
        size_t kept;
    };
    const std::string wide = "あ";  // two bytes in the game's code page
    // The byte counts below hold only if the source text is compiled in that code page, so this is
    // settled first.
    ASSERT_EQ(wide.size(), 2u);
    // One single byte in front makes the two-byte characters end at odd offsets: 59 of them end at
    // 1 + 118 = 119. Without it, 60 characters fill the 120 bytes exactly.
    std::string oddStart = "a";
    for (int i = 0; i < 70; ++i) oddStart += wide;
    std::string even;
    for (int i = 0; i < 70; ++i) even += wide;
    const Case cases[] = {
        {std::string(130, 'x'), 120},
        {std::string(120, 'x'), 120},
        {even, 120},
        {oddStart, 119},  // the 60th character would end at byte 121
        {"短い", 4},
        {"", 0},
    };
    for (const Case& c : cases) {
        // The limit counts bytes, not characters. A character that would cross it is dropped
        // whole.
        EXPECT_EQ(SaveLoadScreen::CutWhole(c.text.c_str(), 120).size(), c.kept) << c.text;
    }
    // The name takes 13 characters and its terminator, 14 bytes of the 16.
    char name[16];
    SaveLoadScreen::ThumbnailName(37, name);
    EXPECT_STREQ(name, "p_SaveThumb37");
}

TEST_F(SaveLoad, TheTrialMenuOpensTheLoadScreenAndItsLoadGoesOnInTheGame) {
    GameDriver driver(folder.Path());
    SaveNewGameInSlotOne(driver);
    driver.At(kTitleUp + 1100, [] {
        ASSERT_EQ(g_saveSlots.slots[0].used, 1);
        // No path of the game enters the trial menu; it is put there as a start menu would be.
        g_app.SetScreen(kScreenTrialMenu);
        g_app.ResetCurrentScreen();
    });
    driver.Key(kTitleUp + 1500, 'L');
    driver.At(kTitleUp + 1800, [] {
        ASSERT_EQ(g_app.currentScreen, kScreenSaveLoad);
        EXPECT_EQ(Slots()->returnScreen, kScreenTrialMenu);
        EXPECT_EQ(Slots()->saveLoadMode, 1);
        EXPECT_EQ(g_input.zones[SaveLoadScreen::kZoneToSave].enabled, 0);
    });
    ClickAt(driver, kTitleUp + 1900, kRowX, RowY(0));
    driver.At(kTitleUp + 2200, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(Game()->gameState, kGameReading);
        EXPECT_EQ(Entry(0), "「二つ目の行です。」");
    });
    driver.RunUntil(kTitleUp + 2300);
    driver.Shutdown();
}

TEST_F(SaveLoad, TheWeatherOfTheSavedGameComesBackAndTheRunningOneStops) {
    // Replaces the fixture's scenario before the driver starts. `EFE 3` begins the weather with
    // kind 3 and `EFES` ends it, which gives a line before, during and after it.
    std::ofstream(folder.File("velmo_sce.txt"), std::ios::binary)
        << "$ start\r\nCF BGA\r\nEF 0\r\n\"雪の前。\"\r\nEFE 3\r\n\"雪の中。\"\r\nEFES\r\n\"雪の後。\"\r\n";
    GameDriver driver(folder.Path());
    StartIn(driver, "3");
    ClickAt(driver, kTitleUp, kNewGameX, kNewGameY);
    // Slot 2 without weather, slot 1 in the snow.
    driver.Key(kTitleUp + 300, 'S');
    // The saves are made in reading order: index 1 before the snow, then index 0 during it.
    ClickAt(driver, kTitleUp + 700, kRowX, RowY(1));
    driver.Key(kTitleUp + 1000, platform::VK_ESCAPE);
    ClickAt(driver, kTitleUp + 1400, kTextX, kTextY);
    driver.At(kTitleUp + 1600, [] {
        EXPECT_EQ(Entry(0), "雪の中。");
        EXPECT_EQ(g_environmentEffect.kind, 3);
    });
    driver.Key(kTitleUp + 1700, 'S');
    ClickAt(driver, kTitleUp + 2100, kRowX, RowY(0));
    driver.Key(kTitleUp + 2400, platform::VK_ESCAPE);
    ClickAt(driver, kTitleUp + 2800, kTextX, kTextY);
    driver.At(kTitleUp + 3000, [] {
        EXPECT_EQ(Entry(0), "雪の後。");
        // The weather is off before the first load, so finding kind 3 afterwards means that the
        // load started it.
        EXPECT_EQ(g_environmentEffect.kind, 0);
    });
    driver.Key(kTitleUp + 3100, 'L');
    ClickAt(driver, kTitleUp + 3500, kRowX, RowY(0));
    driver.At(kTitleUp + 3800, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(Entry(0), "雪の中。");
        EXPECT_EQ(g_environmentEffect.kind, 3);
    });
    driver.Key(kTitleUp + 3900, 'L');
    // Loaded while it snows, so this load has to stop the running effect; the slot itself was
    // saved without one.
    ClickAt(driver, kTitleUp + 4300, kRowX, RowY(1));
    driver.At(kTitleUp + 4600, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(Entry(0), "雪の前。");
        EXPECT_EQ(g_environmentEffect.kind, 0);
    });
    driver.RunUntil(kTitleUp + 4700);
    driver.Shutdown();
}

TEST_F(SaveLoad, ASavePictureThatIsMissingEmptyOrCutShowsTheEmptyFrameWithoutABoxAndTheSlotLoads) {
    static int boxes = 0;
    boxes = 0;
    int boxesBefore = 0;
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) {
        ++boxes;
        return platform::IDYES;
    });
    const std::string picture = folder.File("cg/p_SaveThumb00.mrp");
    // The middle of the save picture's place on the screen: the stage's colour when shown.
    auto shown = [] { return BackPixel(15 + 320, 105 + 240); };
    GameDriver driver(folder.Path());
    SaveNewGameInSlotOne(driver);
    std::vector<unsigned char> whole;
    driver.At(kTitleUp + 1100, [&] {
        ASSERT_EQ(g_saveSlots.slots[0].used, 1);
        whole = ReadWholeFile(picture);
        ASSERT_GT(whole.size(), 100u);
        // The test's game lacks some system pictures; only boxes from here on count.
        boxesBefore = boxes;
    });
    struct Case {
        const char* what;
        bool remove;
        size_t keep;
    };
    const Case cases[] = {{"whole", false, 0}, {"empty", false, 1}, {"cut", false, 2}, {"missing", true, 0}};
    uint32_t at = kTitleUp + 1200;
    for (const Case& c : cases) {
        driver.At(at, [&whole, &picture, c] {
            if (c.remove) {
                std::remove(picture.c_str());
            } else if (c.keep == 1) {
                WriteWholeFile(picture, {});
            } else if (c.keep == 2) {
                WriteWholeFile(picture, std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2));
            }
        });
        // Off the row and onto it again: the info panel is drawn anew.
        driver.At(at + 20, [] { platform::InjectMouseMove(GameDriver::Window(), 400, 580, false); });
        driver.At(at + 60, [] { platform::InjectMouseMove(GameDriver::Window(), kRowX, RowY(0), false); });
        driver.At(at + 150, [&, c] {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(Slots()->hoverId, 0);
            EXPECT_EQ(boxes, boxesBefore);
            if (std::string(c.what) == "whole") {
                EXPECT_EQ(shown(), 0x000080C0u);
            } else {
                EXPECT_EQ(shown(), BackPixel(5, 300));  // the save parts' own empty frame
            }
        });
        at += 200;
    }
    // The slot still loads, from the load list.
    ClickAt(driver, at, 540 + 60, 15 + 15);
    ClickAt(driver, at + 300, kRowX, RowY(0));
    driver.At(at + 700, [&] {
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(Entry(0), "「二つ目の行です。」");
        EXPECT_EQ(boxes, boxesBefore);
    });
    driver.RunUntil(at + 800);
    driver.Shutdown();
}

TEST_F(SaveLoad, ACutSaveFileIsListedKeptAsItWasAndItsGamesStayBesideTheNewOnes) {
    // Two games saved by an earlier run, then the file cut by one byte.
    const std::string windows = [&] {
        std::string w = folder.Path() + "/";
        for (char& c : w) c = c == '/' ? '\\' : c;
        return w;
    }();
    g_app.programFolder.Assign(windows.c_str());
    for (int n : {0, 2}) {
        g_scenarioState.localFlags[9] = 900 + n;
        ASSERT_EQ(g_saveSlots.SaveToSlot(n), 1);
    }
    EmptySlotsInMemory();
    std::vector<unsigned char> cut = ReadWholeFile(SavePath());
    cut.pop_back();
    WriteWholeFile(SavePath(), cut);

    static std::vector<std::string> boxes;
    boxes.clear();
    platform::SetMessageBoxHook([](const char* text, const char*, uint32_t) {
        // The test's game lacks some system pictures: only the boxes about the save file count.
        if (std::strstr(text, "velmo_save") != nullptr) boxes.emplace_back(text);
        return platform::IDYES;
    });
    testing::internal::CaptureStderr();
    GameDriver driver(folder.Path());
    StartIn(driver, "3");
    driver.At(kTitleUp - 100, [] {
        EXPECT_EQ(g_saveSlots.slots[0].used, 1);
        EXPECT_EQ(g_saveSlots.slots[2].used, 1);
        EXPECT_EQ(g_saveSlots.slots[2].localFlags[9], 902);
    });
    ClickAt(driver, kTitleUp, kNewGameX, kLoadItemY);
    driver.At(kTitleUp + 300, [] {
        ASSERT_EQ(g_app.currentScreen, kScreenSaveLoad);
        EXPECT_NE(SaveLoadScreen::FormatSlotDate(2), "@s012----/--/-- --:--");
    });
    driver.Key(kTitleUp + 400, platform::VK_ESCAPE);
    // A new game: its AutoSave into slot 4 is the run's first write, then a save into slot 6.
    ClickAt(driver, kTitleUp + 900, kNewGameX, kNewGameY);
    ClickAt(driver, kTitleUp + 1200, kTextX, kTextY);
    ClickAt(driver, kTitleUp + 1500, kSaveButtonX, kBarY);
    ClickAt(driver, kTitleUp + 1900, kRowX, RowY(5));
    driver.At(kTitleUp + 2200, [] { EXPECT_EQ(g_saveSlots.slots[5].used, 1); });
    driver.RunUntil(kTitleUp + 2300);
    driver.Shutdown();
    const std::string said = testing::internal::GetCapturedStderr();

    // Told once, naming the file and the name it is kept under.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("velmo_save.sav"), std::string::npos);
    EXPECT_NE(boxes[0].find("velmo_save.sav.damaged-1"), std::string::npos);
    EXPECT_NE(said.find(SavePath() + " cannot be used"), std::string::npos) << said;
    EXPECT_EQ(ReadWholeFile(SavePath() + ".damaged-1"), cut);
    const std::vector<unsigned char> slots = Unwrapped(SavePath());
    ASSERT_EQ(slots.size(), 3136000u);
    for (int n : {0, 2, 3, 5}) EXPECT_EQ(slots[n * 31360 + 0x1F], 1) << n;
    EXPECT_EQ(Int32At(slots.data() + 2 * 31360 + 0x31B8 + 9 * 4), 902);
}
