#include "platform/Instance.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

bool AcquireSingleInstance(const char* identity) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path = (runtime != nullptr && runtime[0] != 0) ? runtime : "/tmp";
    path += "/";
    // Keep the file name to safe characters whatever the identity holds.
    for (const char* p = identity; p != nullptr && *p != 0; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        path += (std::isalnum(c) || c == '.' || c == '-') ? static_cast<char>(c) : '_';
    }
    path += ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // cannot tell: do not refuse to run
    // A record lock belongs to this process alone: a forked child (such as a message-box
    // helper that outlives a killed game) does not hold it, as it would hold a flock.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &whole) != 0) {
        close(fd);
        std::fprintf(stderr, "velmo: another copy of the game is running (it holds %s); this one ends\n",
                     path.c_str());
        return false;
    }
    // The descriptor stays open on purpose: the lock dies with the process. Closing any other
    // descriptor of this file in the process would drop it, so nothing else opens the file.
    return true;
}

}  // namespace platform
