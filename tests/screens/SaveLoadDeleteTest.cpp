// Deleting every slot (the save/load screen's and the settings screen's question): the file is
// written empty and the thumbnails go; when the file cannot be written nothing is lost.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "platform/MessageBox.h"
#include "screens/SaveLoadScreen.h"
#include "support/TempFolder.h"

namespace {

int g_boxes = 0;

// Each test starts with slot 3 saved to a file in a temporary folder and a dummy thumbnail beside
// it, so both have something to lose.
class DeleteAllSlots : public ::testing::Test {
protected:
    void SetUp() override {
        std::string windows = folder.Path() + "/";
        for (char& c : windows) {
            if (c == '/') c = '\\';
        }
        g_app.programFolder.Assign(windows.c_str());
        mkdir(folder.File("cg").c_str(), 0755);
        g_boxes = 0;
        // The hook stands in for the real box, so no dialog waits for a click; it counts the calls
        // and answers 1.
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) {
            ++g_boxes;
            return 1;
        });
        g_saveSlots.ResetState();
        ASSERT_EQ(g_saveSlots.SaveToSlot(3), 1);
        WriteWholeFile(Thumbnail(), {1, 2, 3});
    }
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        // g_saveSlots outlives the test, so its slots are emptied for the next one.
        for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
        g_app.programFolder.Assign("");
    }
    std::string Thumbnail() const { return folder.File("cg/p_SaveThumb03.mrp"); }

    TempFolder folder;
};

}  // namespace

TEST_F(DeleteAllSlots, WritesTheEmptySlotsAndRemovesTheThumbnails) {
    EXPECT_EQ(SaveLoadScreen::DeleteAllSlots(), 1);
    EXPECT_EQ(g_saveSlots.slots[3].used, 0);
    EXPECT_NE(access(Thumbnail().c_str(), F_OK), 0);
    // Marks the slot used in memory again, so that the 0 after ReadFile can only come from the
    // file.
    g_saveSlots.slots[3].used = 1;
    ASSERT_EQ(g_saveSlots.ReadFile(), 1);
    EXPECT_EQ(g_saveSlots.slots[3].used, 0);
    EXPECT_EQ(g_boxes, 0);
}

TEST_F(DeleteAllSlots, AFailedWriteKeepsTheSlotsAndTheThumbnailsAndTellsThePlayer) {
    // A folder under the temporary file's name keeps that file from being created, which makes the
    // write fail.
    ASSERT_EQ(mkdir(folder.File("velmo_save.sav.tmp").c_str(), 0755), 0);
    EXPECT_EQ(SaveLoadScreen::DeleteAllSlots(), 0);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_saveSlots.slots[3].used, 1);
    EXPECT_EQ(access(Thumbnail().c_str(), F_OK), 0);
}
