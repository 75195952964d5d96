// A file that holds a secret is read only while no one but its owner may
// read or change it: one open to the group or to others could have been
// read, or written, by another account of the host.
#pragma once

#include <string>
#include <string_view>

namespace sola::platform {

enum class OWNERONLY { READ, MISSING, OPEN_TO_OTHERS, UNREADABLE };

// Reads the whole of path (found through find_path) into text when its
// mode grants nothing to group or others; mode is its permission bits.
OWNERONLY read_owner_only(std::string_view path, std::string& text, unsigned& mode);

}  // namespace sola::platform
