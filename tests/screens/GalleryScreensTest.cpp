// The gallery's page count and its search for seen pictures, and the scene memory's cursor
// moves: the tables behind both screens' keys.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "platform/Keys.h"
#include "screens/CgScreen.h"
#include "screens/MemoryScreen.h"
#include "script/DefineFile.h"

namespace {

// Clears the whole flag array before setting the listed ones, so each case starts from exactly its
// own pictures. Indexes are not checked here and must lie inside cgSeen. The earlier flags are not
// kept; an empty list is how a test leaves the array clean.
void SeeOnly(std::initializer_list<int> seen) {
    std::memset(g_systemSettings.data.cgSeen, 0, sizeof g_systemSettings.data.cgSeen);
    for (int cg : seen) g_systemSettings.data.cgSeen[cg] = 1;
}

}  // namespace

// A page has 12 cells, so 12 pictures fill one page and the 13th opens a second. An empty list
// still has one page. The count stops at 19: 600 pictures would need 50 pages, but the cursor
// codes leave room for tabs 12 to 30 only, since 31 is the back button.
TEST(CgGallery, PagesHoldTwelvePicturesAndNoEmptyPageFollows) {
    const int saved = g_defineFile.cgNameCount;
    struct Case {
        int count;
        int pages;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{12, 1}, Case{13, 2}, Case{24, 2}, Case{25, 3}, Case{600, 19}}) {
        g_defineFile.cgNameCount = c.count;
        EXPECT_EQ(CgScreen::PageCount(), c.pages) << c.count;
    }
    // The count lives in a global that other tests read too. The EXPECT checks above do not leave
    // the test when they fail, so this line is reached either way.
    g_defineFile.cgNameCount = saved;
}

// The two directions differ when only the current picture is seen: next comes all the way round to
// it and gives 5, while previous gives -1. With 14 names, a flag at 20 or 599 lies past the list
// and counts as unseen, so {5, 20, 599} behaves just like {5}.
TEST(CgGallery, NextAndPreviousFindSeenPicturesOnlyAndWrap) {
    const int saved = g_defineFile.cgNameCount;
    g_defineFile.cgNameCount = 14;
    struct Case {
        std::initializer_list<int> seen;
        int current;
        int next;
        int previous;
    };
    const Case cases[] = {
        {{}, 0, -1, -1},          // nothing seen: nothing to step to
        {{5}, 5, 5, -1},          // the only one again; nothing before or after it
        {{5, 6}, 5, 6, 6},        // previous wraps to the highest above
        {{5, 6}, 6, 5, 5},        // next wraps to the first
        {{0, 13}, 13, 0, 0},
        {{5, 20, 599}, 5, 5, -1}, // seen flags past the CG list name no picture
    };
    for (const Case& c : cases) {
        SeeOnly(c.seen);
        EXPECT_EQ(CgScreen::NextSeenCg(c.current), c.next) << "from " << c.current;
        EXPECT_EQ(CgScreen::PreviousSeenCg(c.current), c.previous) << "from " << c.current;
    }
    SeeOnly({});
    g_defineFile.cgNameCount = saved;
}

// Cursor codes: 0 to 11 are the cells in rows of four, 12 upward the page tabs, 31 the back button
// and -1 no selection. The page matters because it limits the cells: Left from cell 0 wraps to 11
// on the full page 0 but to 1 on page 1, and Down from cell 1 of page 1 goes to the back button
// because there is no cell 5.
TEST(CgGallery, ArrowKeysStayOnCellsTabsOfPagesThatExistAndTheBackButton) {
    const int saved = g_defineFile.cgNameCount;
    g_defineFile.cgNameCount = 14;  // two pages: tabs 12 and 13; page 1 holds cells 0 and 1
    using platform::VK_DOWN;
    using platform::VK_LEFT;
    using platform::VK_RIGHT;
    using platform::VK_UP;
    struct Case {
        int page;
        int cursor;
        int key;
        int expected;
    };
    const Case cases[] = {
        {0, 0, VK_LEFT, 11}, {1, 0, VK_LEFT, 1},    {0, -1, VK_LEFT, 31}, {0, -1, VK_DOWN, 0},
        {0, 5, VK_UP, 1},    {0, 2, VK_UP, 13},     {0, 12, VK_UP, 31},   {0, 31, VK_UP, 11},   {1, 31, VK_UP, 1},
        {0, 11, VK_RIGHT, 0}, {1, 1, VK_RIGHT, 0},  {0, 12, VK_RIGHT, 13}, {0, 13, VK_RIGHT, 12},
        {0, 8, VK_DOWN, 31}, {1, 1, VK_DOWN, 31},   {0, 3, VK_DOWN, 7},   {0, 12, VK_DOWN, 13},
        {0, 31, VK_DOWN, 12}, {0, 31, VK_LEFT, 13}, {0, 12, VK_LEFT, 13}, {0, 13, VK_LEFT, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CgScreen::MoveCursor(c.cursor, c.key, c.page), c.expected)
            << "page " << c.page << " cursor " << c.cursor << " key " << c.key;
    }
    // Starts from every code, including tabs 14 to 30 whose pages do not exist here, as a cursor
    // could be left there. No key may answer with such a tab or with -1.
    for (int page = 0; page < 2; ++page) {
        for (int cursor = -1; cursor <= 31; ++cursor) {
            for (int key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
                const int next = CgScreen::MoveCursor(cursor, key, page);
                EXPECT_TRUE((next >= 0 && next <= 13) || next == 31) << page << " " << cursor << " " << key;
            }
        }
    }
    g_defineFile.cgNameCount = saved;
}

// Zones 0 to 7 are the scenes in rows of four, 8 to 12 the page tabs and 13 the back button.
// Twelve scenes leave 12 - 8 = 4 on page 1, so Left from 0 wraps to 3 there, and Down from 1 skips
// the absent 5 and lands on 13. On an empty page Left stays at 0. Tabs 8 and 11 wrap into each
// other sideways.
TEST(SceneMemory, ArrowKeysLeadToZonesThatExist) {
    const int saved = g_defineFile.memoryTextCount;
    g_defineFile.memoryTextCount = 12;  // page 0 full, page 1 scenes 8 to 11, pages 2 to 4 empty
    using platform::VK_DOWN;
    using platform::VK_LEFT;
    using platform::VK_RIGHT;
    using platform::VK_UP;
    struct Case {
        int page;
        int cursor;
        int key;
        int expected;
    };
    const Case cases[] = {
        {0, 0, VK_LEFT, 7},    {1, 0, VK_LEFT, 3},    {3, 0, VK_LEFT, 0},   // the last scene of the page
        {0, -1, VK_LEFT, 0},   {0, -1, VK_UP, 0},     {0, -1, VK_RIGHT, 0}, {0, -1, VK_DOWN, 0},
        {0, 1, VK_DOWN, 5},    {1, 1, VK_DOWN, 13},   {1, 3, VK_RIGHT, 0},  {0, 3, VK_RIGHT, 4},
        {0, 5, VK_UP, 1},      {0, 2, VK_UP, 8},      {0, 7, VK_DOWN, 13},  {0, 7, VK_RIGHT, 0},
        {0, 8, VK_LEFT, 11},   {0, 11, VK_RIGHT, 8},  {0, 9, VK_UP, 13},    {0, 10, VK_DOWN, 0},
        {0, 12, VK_DOWN, 0},   {0, 12, VK_UP, 8},     {0, 12, VK_LEFT, 11},
        {0, 13, VK_UP, 7},     {1, 13, VK_UP, 3},     {0, 13, VK_DOWN, 8},  {0, 13, VK_LEFT, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemoryScreen::MoveCursor(c.cursor, c.key, c.page), c.expected)
            << "page " << c.page << " cursor " << c.cursor << " key " << c.key;
    }
    // Whatever the key and the place, the result is one of the screen's fourteen zones.
    for (int page = 0; page < 5; ++page) {
        for (int cursor = -1; cursor <= 13; ++cursor) {
            for (int key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
                const int next = MemoryScreen::MoveCursor(cursor, key, page);
                EXPECT_TRUE(next >= 0 && next <= 13) << page << " " << cursor << " " << key;
            }
        }
    }
    g_defineFile.memoryTextCount = saved;
}
