// The driver itself: a scheduled step whose time never comes is a failure, not a silent skip.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "support/GameDriver.h"

TEST(GameDriver, StepsLeftWhenTheProgramEndsEarlyFailTheTestAndNameTheirTimes) {
    int ran = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            GameDriver driver;
            ASSERT_EQ(driver.Start(""), 1);
            driver.At(1200, [&ran] { ++ran; });
            driver.Close(1500);  // the game quits before the checks below
            driver.At(3000, [&ran] { ++ran; });
            driver.Snapshot(3500, driver.Folder() + "/never.png");
            driver.RunUntil(5000);
            EXPECT_TRUE(driver.Ended());
        },
        "2 scheduled step(s) never ran, at 3000, 3500 ms (the program ended at 15");
    EXPECT_EQ(ran, 1);
}

TEST(GameDriver, StepsPastWhereTheTestStoppedTheLoopFailTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            GameDriver driver;
            ASSERT_EQ(driver.Start(""), 1);
            driver.Key(4000, platform::VK_SPACE);
            driver.RunUntil(2000);
            EXPECT_FALSE(driver.Ended());
        },
        "1 scheduled step(s) never ran, at 4000 ms (the driver stopped at 2000 ms)");
}

// The release of an input the program ended on, and steps dropped on purpose, are no fault.
TEST(GameDriver, ALeftOverReleaseOrADroppedStepIsNoFailure) {
    int ran = 0;
    {
        GameDriver driver;
        ASSERT_EQ(driver.Start(""), 1);
        driver.Key(1450, platform::VK_SPACE);  // its release at 1500 comes after the end
        driver.Close(1470);
        driver.At(2000, [&ran] { ++ran; });
        driver.At(2500, [&ran] { ++ran; });
        driver.RunUntil(3000);
        EXPECT_TRUE(driver.Ended());
        driver.DropStepsFrom(2000);
    }
    EXPECT_EQ(ran, 0);
}
