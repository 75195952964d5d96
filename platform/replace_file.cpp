// Whole-file replacement through a scratch file and rename(2), which POSIX
// makes atomic within one file system.
#include "platform/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace sola::platform {

namespace {

// write may take only part of the bytes, so the loop drops what was taken and offers the rest. A
// signal that interrupts it before anything was written only causes another try.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The directory part of a host path, for syncing the rename itself.
std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

bool replace_file(std::string_view path, std::string_view bytes) {
    const std::string target = find_path(path);
    // The scratch file sits beside the target so that the rename stays within one file system.
    // O_TRUNC below empties one left by an earlier run that was cut off.
    const std::string scratch = target + ".new";
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (!write_all(fd, bytes) || ::fsync(fd) != 0) {
        // Saved first, since close and unlink may overwrite the errno the caller is to see.
        const int err = errno;
        ::close(fd);
        ::unlink(scratch.c_str());
        errno = err;
        return false;
    }
    if (::close(fd) != 0 || ::rename(scratch.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(scratch.c_str());
        errno = err;
        return false;
    }
    // Syncing the directory makes the rename itself last through a crash. The new contents are
    // already in place, so a failure here does not change the result.
    const int dfd = ::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool link_file(std::string_view from, std::string_view to) {
    // link also fails when the second name already exists; the copy below then replaces that
    // file's contents.
    if (::link(find_path(from).c_str(), find_path(to).c_str()) == 0) return true;
    std::FILE* in = open_file(from, "rb");
    if (!in) return false;
    std::string bytes;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
    // fread returns 0 at the end and on an error alike; without this check a partly read file
    // would be stored as a whole copy.
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok && replace_file(to, bytes);
}

bool remove_file(std::string_view path) {
    if (!file_exists(path)) return true;
    return ::unlink(find_path(path).c_str()) == 0;
}

}  // namespace sola::platform
