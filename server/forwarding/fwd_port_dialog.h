// The console's forwarding start: a small box that asks for the port (0
// for all three), opened by Ctrl-F and by the sysop's F command.
#pragma once

namespace sola {

void FWDPORTDIALOG();

}  // namespace sola
