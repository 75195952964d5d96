// Path mapping and case-insensitive lookup. A lookup first tries the name as
// spelled, so the common case costs one stat; only a miss reads the
// directory.
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>

namespace sola::platform {

// Turns DOS or Linux spellings into host paths and runs the file calls on them. host_path works on
// the text alone; find_path takes its result and corrects the case against the disk, and the later
// calls that take a path go through find_path. An empty result stands for the working directory,
// so the lookups, chdir and statvfs get "." in its place.
std::string host_path(std::string_view path) {
    std::string out;
    std::size_t i = 0;
    bool dos_root = false;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        i = 2;
        dos_root = true;
    } else if (!path.empty() && path[0] == '\\') {
        dos_root = true;
    }
    // Every leading separator goes, since one left over would make the path absolute: A:\\DAT with
    // two backslashes still gives DAT, and A: alone gives an empty string.
    if (dos_root)
        while (i < path.size() && (path[i] == '\\' || path[i] == '/')) ++i;
    out.reserve(path.size() - i);
    for (; i < path.size(); ++i) out.push_back(path[i] == '\\' ? '/' : path[i]);
    return out;
}

namespace {

bool exists_exact(const std::string& p) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link whose target is gone still counts as an
    // existing name.
    return ::lstat(p.empty() ? "." : p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to ASCII case.
bool match_in_dir(const std::string& dir, const std::string& name, std::string& found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        // If several entries differ only in case, the first one readdir returns wins; found is
        // left alone when none matches.
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

}  // namespace

std::string find_path(std::string_view path) {
    const std::string mapped = host_path(path);
    if (mapped.empty() || exists_exact(mapped)) return mapped;

    std::string out;
    std::size_t pos = 0;
    if (mapped[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool resolving = true;
    // The bound is inclusive so that a trailing slash ends in one empty last component: for dat/
    // the second round starts at pos 4, adds nothing and leaves the slash in place.
    while (pos <= mapped.size()) {
        std::size_t slash = mapped.find('/', pos);
        const bool last = slash == std::string::npos;
        if (last) slash = mapped.size();
        std::string comp = mapped.substr(pos, slash - pos);
        if (!comp.empty() && resolving && comp != "." && comp != "..") {
            // out is empty, or ends in '/', whenever a component is looked up, so it serves as the
            // directory as it stands. With bbs/Dat on disk, BBS/DAT/new.txt grows as bbs/,
            // bbs/Dat/, bbs/Dat/new.txt.
            const std::string dir = out;
            std::string candidate = dir + comp;
            if (!exists_exact(candidate)) {
                std::string found;
                if (match_in_dir(dir, comp, found))
                    comp = found;
                else
                    resolving = false;
            }
        }
        out += comp;
        if (!last) out += '/';
        pos = slash + 1;
        if (last) break;
    }
    return out;
}

std::FILE* open_file(std::string_view path, const char* mode) {
    return std::fopen(find_path(path).c_str(), mode);
}

bool file_exists(std::string_view path) {
    return exists_exact(find_path(path));
}

bool is_directory(std::string_view path) {
    const std::string p = find_path(path);
    struct stat st {};
    // stat follows links here, so a link to a directory counts as one.
    return ::stat(p.empty() ? "." : p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// umask can only be read by setting it, hence the inner call with 0 and the outer one that puts
// the old bits back with the new. 022 becomes 027; bits already set stay set.
void keep_files_private() {
    // The group keeps reading (a sysop's group, a backup); others lose all.
    ::umask(::umask(0) | S_IRWXO | S_IWGRP);
}

bool make_directory(std::string_view path) {
    const std::string p = find_path(path);
    // Only the last component is made. A directory already there under another case is found by
    // find_path, so mkdir fails with EEXIST instead of making a twin.
    return ::mkdir(p.c_str(), 0777) == 0;
}

bool change_directory(std::string_view path) {
    const std::string p = find_path(path);
    return ::chdir(p.empty() ? "." : p.c_str()) == 0;
}

std::string current_directory() {
    std::string buf(256, '\0');
    // ERANGE means the buffer is too short, so it doubles (256, 512, ...) until the path fits; any
    // other error gives ".".
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        buf.resize(buf.size() * 2);
    }
    buf.resize(buf.find('\0'));
    return buf;
}

bool shorten_file(std::string_view path, std::int64_t size) {
    // size must not exceed the present length, as truncate would then lengthen the file with zero
    // bytes.
    return ::truncate(find_path(path).c_str(), static_cast<off_t>(size)) == 0;
}

std::int64_t free_bytes(std::string_view path) {
    const std::string p = find_path(path);
    struct statvfs sv {};
    if (::statvfs(p.empty() ? "." : p.c_str(), &sv) != 0) return -1;
    // f_bavail counts units of f_frsize; both are widened first, as 1,000,000 units of 4096 bytes
    // already pass the 32-bit signed range.
    return static_cast<std::int64_t>(sv.f_bavail) * static_cast<std::int64_t>(sv.f_frsize);
}

}  // namespace sola::platform
