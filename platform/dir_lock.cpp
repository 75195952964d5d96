// flock(2) on the lock file. The descriptor is left open on purpose: the
// lock lasts as long as it, that is, as long as the process.
#include "platform/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace sola::platform {

bool lock_data_directory(std::string_view dir, std::string& error) {
    std::string path(dir);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '/';
    path = find_path(path + DIR_LOCK_NAME);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        error = err == EWOULDBLOCK
                    ? "another program is using the data directory (" + path + " is locked)"
                    : "cannot lock " + path + ": " + std::strerror(err);
        return false;
    }
    return true;  // fd stays open for the life of the process
}

}  // namespace sola::platform
