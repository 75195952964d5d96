// A text-file line reader for every file a sysop may have edited on DOS or
// on Linux: CR LF, LF and a lone CR all end a line. The line ends are not
// part of the lines; a last line without an end is still a line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sola::platform {

class TextLines {
  public:
    // Opens path through find_path (case-insensitive); is_open() tells.
    explicit TextLines(std::string_view path);
    // Reads an open stream from its present position; takes ownership.
    explicit TextLines(std::FILE* file);
    ~TextLines();
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    bool is_open() const { return file_ != nullptr; }
    // The next line into line; false at end of file (line is then empty).
    bool next(std::string& line);
    void close();

  private:
    std::FILE* file_ = nullptr;
};

// The same rule on text held in memory.
std::vector<std::string> split_lines(std::string_view text);

}  // namespace sola::platform
