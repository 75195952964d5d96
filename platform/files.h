// Files and paths on the host: paths written the DOS way (A:\BBS\DAT\) or
// the Linux way (dat/, /srv/bbs/dat/), file names matched without regard to
// case as DOS did, directories, cutting a file short, and the free space of
// a file system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace sola::platform {

// The DOS forms mapped to a host path, without touching the disk:
// backslashes become '/', and a drive prefix "X:" (or a leading backslash,
// the root of the DOS drive) is dropped so that the rest is relative to the
// working directory. A Linux path is returned as it is.
std::string host_path(std::string_view path);

// host_path, then every component that exists under another case is taken
// as it is spelled on disk; the first component that does not exist and
// everything after it stay as given, so a new file is created as spelled.
// An exact match is preferred to one that differs in case.
std::string find_path(std::string_view path);

// fopen on find_path(path).
std::FILE* open_file(std::string_view path, const char* mode);

bool file_exists(std::string_view path);
bool is_directory(std::string_view path);

// mkdir (mode 0777 less the umask) / chdir on find_path(path). On failure
// errno tells why.
bool make_directory(std::string_view path);
bool change_directory(std::string_view path);
std::string current_directory();

// Cuts path back to its first size bytes, to take back what a failed
// write appended; false, with errno set, when it could not.
bool shorten_file(std::string_view path, std::int64_t size);

// Private mail, the user records and the partners' files are nobody
// else's business: files and directories made from here on are not
// readable by other accounts (0640 and 0750 under the usual umask 022),
// whatever umask the program was started with. Each program that writes
// an installation calls it first.
void keep_files_private();

// Free bytes, for an unprivileged user, of the file system holding path
// (empty: the working directory); -1 when it cannot be told.
std::int64_t free_bytes(std::string_view path);

}  // namespace sola::platform
