// Message-number strings counted up and down, and the decimal reading that
// every number typed in a file or on the command line goes through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sola {

// A whole decimal integer: leading blanks, an optional sign, digits, and
// nothing after them. False (value 0) for anything else or a value outside
// [lo, hi].
bool parse_decimal(std::string_view text, std::int32_t& value, std::int32_t lo = INT32_MIN,
                   std::int32_t hi = INT32_MAX);

// One or more digits and nothing else.
bool ALLDIGITS(std::string_view text);

// The number plus one, without leading zeros, cut to 5 characters (an
// invalid argument counts as 0, so "" gives "1").
std::string INCNUMBER(std::string_view number);
// The number minus one when above 0, else the number itself; same form.
std::string DECNUMBER(std::string_view number);

}  // namespace sola
