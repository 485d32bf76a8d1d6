/*
 * Paces a loop by moving one deadline, _next, on by a fixed period, so a slightly late wake does
 * not delay later slots.
 */
#include "app/FramePacer.h"

#include <thread>

namespace gk {

void FramePacer::SetRate(int hz) {
  if (hz <= 0) hz = kDefaultHz;
  if (hz == _hz) return;
  _hz = hz;
  _period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
  _next = {};  // a new rate starts from now
}

void FramePacer::Wait() {
  Clock::time_point now = Clock::now();
  // A zero _next means no slot is set yet.
  if (_next == Clock::time_point{} || now >= _next + _period) {
    _next = now + _period;
    return;
  }
  if (_next - now > kSpin) std::this_thread::sleep_for(_next - now - kSpin);
  while (Clock::now() < _next) std::this_thread::yield();
  _next += _period;
}

}  // namespace gk
