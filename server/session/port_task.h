// The radio port task (tasks 1 to 3): one procedure for all three ports,
// each finding its port in CN.
#pragma once

namespace sola {

void PORTTASK();

}  // namespace sola
