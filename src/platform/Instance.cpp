#include "platform/Instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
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
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // The descriptor stays open on purpose: the lock dies with the process.
    return true;
}

}  // namespace platform
