// The console task (task 0): the sysop's keyboard and the console session.
#pragma once

namespace sola {

void CONSOLETASK();

}  // namespace sola
