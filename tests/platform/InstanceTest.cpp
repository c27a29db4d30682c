// The single-copy lock across processes: refused while another copy lives, free once it ended,
// even when a child it forked (a message-box helper) lives on.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Instance.h"
#include "support/TempFolder.h"

namespace {

constexpr const char* kIdentity = "Velmoria  Ver.1.00";

// Whether a process of its own gets the lock now.
bool FreshProcessGetsTheLock() {
    pid_t pid = fork();
    if (pid == 0) _exit(platform::AcquireSingleInstance(kIdentity) ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(SingleInstance, AForkedChildDoesNotKeepTheLockOnceItsParentEnded) {
    TempFolder folder;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);

    int toTest[2], toCopy[2];
    ASSERT_EQ(pipe(toTest), 0);
    ASSERT_EQ(pipe(toCopy), 0);
    pid_t copy = fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        // The first copy: takes the lock, forks a helper that lives on, waits for the word.
        bool locked = platform::AcquireSingleInstance(kIdentity);
        pid_t helper = fork();
        if (helper == 0) {
            pause();
            _exit(0);
        }
        if (write(toTest[1], &helper, sizeof helper) != sizeof helper) _exit(2);
        char go = 0;
        if (read(toCopy[0], &go, 1) != 1) _exit(2);
        _exit(locked ? 0 : 1);
    }
    pid_t helper = 0;
    ASSERT_EQ(read(toTest[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(FreshProcessGetsTheLock());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("another copy of the game is running"), std::string::npos);

    // The first copy ends (as when it is killed); its helper is still there.
    ASSERT_EQ(write(toCopy[1], "x", 1), 1);
    int status = 0;
    waitpid(copy, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(kill(helper, 0), 0);
    EXPECT_TRUE(FreshProcessGetsTheLock());

    kill(helper, SIGKILL);
    waitpid(helper, &status, 0);
    for (int fd : {toTest[0], toTest[1], toCopy[0], toCopy[1]}) close(fd);
    if (saved != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}
