// Replacing a file as one step: the new contents go to a scratch file in
// the same directory, are flushed to the disk, and the scratch file is then
// renamed over the old name. A crash at any moment leaves either the old
// file or the new one, never a short or empty one.
#pragma once

#include <string>
#include <string_view>

namespace sola::platform {

// Writes bytes as the whole of path (found without regard to case, created
// as spelled when missing). False, with errno set and the old file
// untouched, when any step fails.
bool replace_file(std::string_view path, std::string_view bytes);

// Gives the file from a second name to (a hard link, or a copy where links
// are not possible); false on failure.
bool link_file(std::string_view from, std::string_view to);

// Deletes path when it exists; false only when it exists and stays.
bool remove_file(std::string_view path);

}  // namespace sola::platform
