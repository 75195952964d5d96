// The help and information texts kept by the sysop in PATH_HLP: SOLA.HLP,
// divided into one section per command letter ("@_R") and a general one
// ("@_@") with an optional preamble before the first marker, and SOLA.INF,
// a free text about the BBS.
#pragma once

#include <string_view>

namespace sola {

// The H command: topic is the text after "H " (empty for H alone). The
// general section for no topic; else a blank line, the preamble and the
// letter's section.
void HELP(std::string_view topic);

// The I command without a letter: SOLA.INF line by line.
void INFORMATION();

}  // namespace sola
