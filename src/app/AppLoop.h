#pragma once
// The program's frame loop, shared by the window and headless runs. Headless
// runs step a fixed delta on both clocks, so a seed always gives the same run.
#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/InputSource.h"
#include "app/Recording.h"
#include "app/SaveNotice.h"
#include "app/SelfCheck.h"
#include "app/Trace.h"
#include "platform/Backend.h"

namespace gk {

class AppLoop {
 public:
  AppLoop(const AppOptions& opts, Backend& backend) : _opts(opts), _backend(backend) {}
  ~AppLoop();
  AppLoop(const AppOptions&&, Backend&) = delete;  // keeps a reference to the options
  // Opens script and trace files and starts tracing; false with a message on
  // failure (the app exits with 5). Call after Engine::Init and before the
  // first scene loads, so the trace sees it.
  bool Prepare(std::string& error);
  // Before Prepare: who plays (the bot, a replay) when no script does, and
  // where the run is recorded.
  void UseSource(std::unique_ptr<InputSource> source) { _source = std::move(source); }
  void UseRecorder(std::unique_ptr<Recorder> recorder) { _recorder = std::move(recorder); }
  // Runs until quit, the frame/second limit, or (headless) the end of the
  // script. Returns the exit code: 5 when the script failed, 4 when the last
  // flush failed, 128 + the signal when SIGINT or SIGTERM stopped it.
  int Run();

  // The same loop driven from outside (a browser's animation frames): Begin
  // once, Tick once per frame while it returns true, then End for the exit
  // code. Run is exactly these three.
  void Begin();
  bool Tick(float dt);
  int End();
  // A window's frame delta from the wall clock between two frames, kept
  // sane: a stall (drag of the window, a tab in the background) must not
  // warp the game.
  static float ClampWallDelta(float seconds);

 private:
  void PollInput();
  bool LimitReached() const;
  // Whether a rule known now (a limit, a quit, the script's end) stops the
  // run after the frame about to step.
  bool EndsAfterThisFrame(float dt) const;
  void SaveShot();
  void Finish();
  const AppOptions& _opts;
  Backend& _backend;
  bool _screenshotDone = false;
  long _frames = 0;
  int _exitCode = 0;
  std::unique_ptr<Trace> _trace;         // also runs without a file when a script waits on events
  std::unique_ptr<InputSource> _source;  // a script (later the bot or a replay)
  Subscription _sourceWatch;
  double _originTime = 0;  // game clock (traces)
  double _originReal = 0;  // wall clock (scripts: they go on while the game is held)
  std::unique_ptr<Recorder> _recorder;
  float _frameDt = 0;
  std::string _failure;  // the input source's fault, when it failed
  std::function<void()> _savedRender;
  bool _begun = false;
  SaveNotice _saveNotice;
  SelfCheck _selfCheck;
};

// The scene the program opens without --scene.
std::string DefaultSceneName();

}  // namespace gk
