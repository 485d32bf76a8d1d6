#pragma once
// The program's frame loop, shared by the window and headless runs. Headless
// runs step a fixed delta on both clocks, so a seed always gives the same run.
#include <string>

#include "app/CommandLine.h"
#include "platform/Backend.h"

namespace gk {

class AppLoop {
 public:
  AppLoop(const AppOptions& opts, Backend& backend) : _opts(opts), _backend(backend) {}
  // Opens script and trace files; false with a message on failure.
  bool Prepare(std::string& error);
  // Runs until quit, the frame/second limit, or the end of a script. Returns the exit code.
  int Run();

 private:
  void PollInput();
  bool LimitReached() const;
  const AppOptions& _opts;
  Backend& _backend;
  bool _screenshotDone = false;
  long _frames = 0;
  int _exitCode = 0;
};

// The scene the program opens without --scene.
std::string DefaultSceneName();

}  // namespace gk
