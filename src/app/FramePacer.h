#pragma once
// Keeps a window's loop from spinning where the display does not hold it to
// its refresh (no vsync under Xvfb and some drivers): each frame waits for
// its slot at the display's rate, sleeping most of the wait and spinning only
// the last stretch, so frames stay even without burning a core. Where vsync
// works the present has already waited and the pacer finds its slot passed.
#include <chrono>

namespace gk {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // Used when the display does not say its rate.
  static constexpr int kDefaultHz = 60;
  // A hidden or minimised window wakes this often.
  static constexpr int kHiddenHz = 4;
  // Sleeps wake late by up to about this much: the rest is spun.
  static constexpr std::chrono::microseconds kSpin{1500};

  // Frames per second; <= 0 takes kDefaultHz.
  void SetRate(int hz);
  int rate() const { return _hz; }
  // Blocks until the next frame's slot. A loop that fell behind by more than
  // a frame starts counting afresh instead of rushing to catch up.
  void Wait();

 private:
  int _hz = kDefaultHz;
  Clock::duration _period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / kDefaultHz;
  Clock::time_point _next{};
};

}  // namespace gk
