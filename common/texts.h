// The text catalogue: every fixed text with Japanese in it, written once in
// UTF-8 (texts.def) and converted to Shift-JIS once, so that nothing
// converts on the air or in files.
#pragma once

#include <string>

namespace sola {

enum class T {
#define SOLA_TEXT(name, text) name,
#include "common/texts.def"
#undef SOLA_TEXT
    COUNT_
};

// Converts the whole catalogue; start-up calls it once. TEXT calls it on
// first use too, so that tests need not.
void LOADTEXTS();

// The Shift-JIS bytes of a catalogue text.
const std::string& TEXT(T id);

}  // namespace sola
