// The message index's figures that lower pieces read (the status screen, the
// beacon): the highest and lowest numbers of live messages.
#pragma once

#include <cstdint>

namespace sola {

inline std::int32_t MAXIMAMNUMBER = 0;
inline std::int32_t MINIMAMNUMBER = 0;

}  // namespace sola
