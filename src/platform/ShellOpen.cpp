#include "platform/ShellOpen.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace platform {

namespace {

constexpr const char* kOpener = "xdg-open";

bool HasPrefix(const char* text, const char* prefix) { return strncasecmp(text, prefix, std::strlen(prefix)) == 0; }

bool HasDesktop() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int IsWebAddress(const char* address) {
    if (address == nullptr) return 0;
    size_t scheme = 0;
    if (HasPrefix(address, "https://")) {
        scheme = 8;
    } else if (HasPrefix(address, "http://")) {
        scheme = 7;
    } else {
        return 0;
    }
    if (address[scheme] == '\0') return 0;  // no host
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p != 0; ++p) {
        if (*p < 0x20 || *p == 0x7F) return 0;
    }
    return 1;
}

int OpenWebAddress(const char* address) {
    // Without a desktop the opener falls back to a text browser on the terminal.
    if (IsWebAddress(address) == 0 || !HasDesktop()) return 0;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return 0;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return 0;
    }
    // The browser gets none of the game's files, no keyboard input and its own session; the
    // signals the game blocks or ignores are the defaults again.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    std::string opener(kOpener);
    std::string copy(address);
    char* argv[] = {opener.data(), copy.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, kOpener, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return 0;
    // Reaped on a thread of its own, so that the game never waits for the browser.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 1;
}

}  // namespace platform
