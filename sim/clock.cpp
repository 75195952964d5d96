// The steady clock in milliseconds.
#include "sim/clock.h"

#include <chrono>

namespace sola::sim {

Ms now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace sola::sim
