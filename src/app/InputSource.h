#pragma once
// Whatever plays the game instead of (or before) the person at the window: an
// input script, the autoplay bot, a recording being replayed. The frame loop
// asks it for input at the start of every frame and shows it every traced
// event; it acts only through Input, as a player would.
#include <optional>
#include <string>

#include "app/Trace.h"

namespace gk {

class InputSource {
 public:
  enum class State { Running, Finished, Failed };
  virtual ~InputSource() = default;

  // Called at the start of every frame, before the engine steps it, with the
  // real seconds since the first frame: feeds Input for the coming frame.
  virtual State Advance(double now) = 0;
  // Every traced event, as it happens.
  virtual void Observe(const TraceEvent& /*event*/) {}
  virtual State state() const = 0;
  // The fault once failed, for the log and stderr.
  virtual const std::string& error() const = 0;
  // The next frame's real delta when the source dictates it (a replay);
  // empty leaves it to the clock.
  virtual std::optional<float> NextFrameDelta() { return std::nullopt; }
  // Input fed while the engine polls the devices (a replay puts back what a
  // window delivered there); most sources feed everything in Advance.
  virtual void Poll() {}
  // Whether the run ends with the source even in a window (a replay), rather
  // than the player taking over.
  virtual bool EndsRun() const { return false; }
  // Once finished: the signal that stopped the run it plays back (a replay of
  // a run stopped by Ctrl-C or a kill ends as that run did), or 0.
  virtual int EndSignal() const { return 0; }
};

}  // namespace gk
