// Message file names and the file tests. Paths are built the DOS way
// (PATH_MSG + "MSG3\" + "123"); the host layer maps them and finds names
// without regard to case.
#include "server/messages/message_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/files.h"

namespace sola {

std::string MSGDIRPATH(std::string_view number) {
    const char last = number.empty() ? '0' : number.back();
    const int digit = last >= '0' && last <= '9' ? last - '0' : 0;
    return PATH_MSG + std::string_view(SETMSGDIR[static_cast<std::size_t>(digit)]);
}

std::string MSGFILEPATH(std::string_view number) {
    const std::string base = MSGDIRPATH(number) + std::string(number);
    if (!FILEEXIST(base)) return base;
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string name = base + '.' + c;
        if (!FILEEXIST(name)) return name;
    }
    return {};
}

bool FILEEXIST(std::string_view path) {
    if (path.empty()) return false;
    // DOS could not open a directory as a file; fopen on Linux can.
    if (platform::is_directory(path)) return false;
    std::FILE* f = platform::open_file(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

ShortStr<5> SIZETEXT(std::int64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5lld",
                  static_cast<long long>(std::clamp<std::int64_t>(bytes, 0, MAXSIZETEXT)));
    return std::string_view(buf);
}

ShortStr<5> FILESIZETEXT(std::string_view path) {
    long size = 0;
    if (std::FILE* f = platform::open_file(path, "rb")) {
        if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
        std::fclose(f);
    }
    return SIZETEXT(size);
}

}  // namespace sola
