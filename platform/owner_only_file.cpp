// The mode is taken from the descriptor that is read, so the file tested
// is the file read even if the name is changed in between.
#include "platform/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace sola::platform {

OWNERONLY read_owner_only(std::string_view path, std::string& text, unsigned& mode) {
    text.clear();
    mode = 0;
    const std::string host = find_path(path);
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? OWNERONLY::MISSING : OWNERONLY::UNREADABLE;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OWNERONLY::UNREADABLE;
    }
    mode = static_cast<unsigned>(st.st_mode) & 07777U;
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        return OWNERONLY::OPEN_TO_OTHERS;
    }
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    const bool ok = n == 0;
    ::close(fd);
    return ok ? OWNERONLY::READ : OWNERONLY::UNREADABLE;
}

}  // namespace sola::platform
