// Placeholder hooks until the status screen is drawn.
#include "server/core/status_screen.h"

namespace sola {

void DRAWFRAME() {}
void DISPSCREEN() {}
void SHOWFREEMEMORY() {}

}  // namespace sola
