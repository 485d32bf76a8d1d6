#pragma once
// A debug run's self-check (--self-check): after every frame the game checks
// invariants no input may break, and logs an error line naming the one that
// broke. The monkey runs with it, so a fault that corrupts state without a
// crash still fails the run.
#include <set>
#include <string>
#include <vector>

namespace gk {

struct InvariantFault {
  std::string invariant;  // "grid occupancy", "fortress health", "enemy health"
  std::string detail;
};

// Every broken invariant of the running scene.
std::vector<InvariantFault> CheckInvariants();

class SelfCheck {
 public:
  // Checks and logs each invariant once when it breaks ("self-check:
  // <invariant>: <detail>"), so a fault that lasts does not flood the log; it
  // logs again if it breaks again after holding. Returns the faults.
  std::vector<InvariantFault> Run();

 private:
  std::set<std::string> _reported;  // broken at the last check
};

}  // namespace gk
