#include "app/AppLoop.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "app/FramePacer.h"
#include "app/Script.h"
#include "app/Signals.h"
#include "app/Trace.h"
#include "data/SceneTable.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace gk {

namespace {
// Without a limit a headless run stops after this much game time.
constexpr double kDefaultHeadlessSeconds = 60;
}  // namespace

std::string DefaultSceneName() {
  std::string first(SceneName(kFirstScene));
  if (SceneManager::HasScene(first)) return first;
  auto names = SceneManager::SceneNames();
  return names.empty() ? std::string() : names.front();
}

AppLoop::~AppLoop() {
  if (_trace) _trace->Stop();
}

bool AppLoop::Prepare(std::string& error) {
  _originTime = Time::unscaledTime;
  _originReal = Time::realTime;
  if (!_opts.script.empty()) {
    std::vector<ScriptAction> actions;
    if (!LoadScript(_opts.script, actions, error)) return false;
    _source = std::make_unique<ScriptPlayer>(_opts.script, std::move(actions));
  }
  if (_opts.trace.empty() && !_source) return true;
  _trace = std::make_unique<Trace>();
  if (!_opts.trace.empty() && !_trace->Open(_opts.trace, error)) return false;
  if (_source) _sourceWatch = _trace->onEvent.Add([this](const TraceEvent& e) { _source->Observe(e); });
  _trace->Start(_originTime, Time::frameCount);
  return true;
}

void AppLoop::PollInput() {
  std::vector<InputEvent> events;
  _backend.PollEvents(events);
  const bool replaying = _source && _source->EndsRun();
  for (const InputEvent& e : events) {
    // A replay plays the recorded player; the one at the window may only close it.
    if (replaying) {
      if (e.type == InputEvent::Type::Quit) Engine::Quit();
      continue;
    }
    switch (e.type) {
      case InputEvent::Type::Quit:
        if (_recorder) _recorder->Note(RecordedInput::Kind::Quit);
        Engine::Quit();
        break;
      case InputEvent::Type::FocusLost:
        if (_recorder) _recorder->Note(RecordedInput::Kind::FocusLost);
        // A phone game may be killed once it is in the background.
        AudioSystem::SetFocusPaused(true);
        Input::focused = false;
        Settings::Flush();
        break;
      case InputEvent::Type::FocusGained:
        if (_recorder) _recorder->Note(RecordedInput::Kind::FocusGained);
        AudioSystem::SetFocusPaused(false);
        Input::focused = true;
        break;
      case InputEvent::Type::KeyDown:
        if (e.key == static_cast<int>(Key::F11)) _backend.ToggleFullscreen();
        Input::Feed(e, _backend.height());
        break;
      default:
        Input::Feed(e, _backend.height());
        break;
    }
  }
  if (_source) _source->Poll();
  // Written before the frame runs, so a crash in it still leaves it replayable.
  if (_recorder) _recorder->EndFrame(_frameDt);
}

bool AppLoop::LimitReached() const {
  if (_opts.frames && _frames >= *_opts.frames) return true;
  if (_opts.seconds && Time::realTime + 1e-9 >= *_opts.seconds) return true;
  if (_opts.headless && !_opts.frames && !_opts.seconds && !_source &&
      Time::realTime >= kDefaultHeadlessSeconds)
    return true;
  return false;
}

bool AppLoop::EndsAfterThisFrame(float dt) const {
  if (Engine::quitRequested()) return true;
  if (_opts.frames && _frames + 1 >= *_opts.frames) return true;
  const double next = Time::realTime + dt;
  if (_opts.seconds && next + 1e-9 >= *_opts.seconds) return true;
  if (_opts.headless && !_opts.frames && !_opts.seconds && !_source && next >= kDefaultHeadlessSeconds)
    return true;
  return _source && (_opts.headless || _source->EndsRun()) &&
         _source->state() == InputSource::State::Finished;
}

float AppLoop::ClampWallDelta(float seconds) {
  if (seconds > 0.1f) return 0.1f;
  if (seconds <= 0) return 1e-4f;
  return seconds;
}

void AppLoop::Begin() {
  Engine::pollInput = [this] { PollInput(); };
  _savedRender = Engine::render;
  _begun = true;
}

bool AppLoop::Tick(float dt) {
  if (Engine::quitRequested() || LimitReached() || StopSignal()) return false;
  if (_source)
    if (std::optional<float> recorded = _source->NextFrameDelta()) dt = *recorded;
  _frameDt = dt;
  // Scripted input goes in before the frame that sees it.
  if (_source && _source->Advance(Time::realTime - _originReal) == InputSource::State::Failed) {
    Log::Error(_source->error());
    _exitCode = 5;
    _failure = _source->error();
    return false;
  }
  // A replay is done once every recorded frame played.
  if (_source && _source->EndsRun() && _source->state() == InputSource::State::Finished) return false;
  // Without --screenshot-at the shot is of the run's last frame.
  const bool wantShot = !_opts.screenshot.empty() && !_screenshotDone;
  const bool shotDue = wantShot && (_opts.screenshotAt ? Time::realTime + dt + 1e-9 >= *_opts.screenshotAt
                                                       : EndsAfterThisFrame(dt));
  // Headless, nobody looks at frames: draw only the one a screenshot needs.
  // Layout runs in LateUpdate, so skipping the draw changes nothing else.
  if (_opts.headless) Engine::render = shotDue ? _savedRender : nullptr;
  Engine::Step(dt);
  if (_opts.selfCheck) _selfCheck.Run();
  AudioSystem::Update(dt);
  ++_frames;
  _saveNotice.Update();
  if (shotDue) SaveShot();
  if (_trace) _trace->FlushFile();
  // Headless, the script is the player: its end (after the frame that saw
  // its last input) is the end of the run. A window hands over to the mouse.
  if (_source && (_opts.headless || _source->EndsRun()) && _source->state() == InputSource::State::Finished)
    return false;
  return true;
}

int AppLoop::End() {
  if (!_begun) return _exitCode;
  _begun = false;
  Engine::pollInput = nullptr;
  Engine::render = _savedRender;
  int sig = StopSignal();
  if (!sig && _source) sig = _source->EndSignal();
  if (sig) {
    Log::Info("Stopped by signal " + std::to_string(sig) + ".");
    _exitCode = 128 + sig;
  }
  if (!_opts.screenshot.empty() && !_screenshotDone) {
    if (_opts.screenshotAt) {
      Log::Error("The run ended before the screenshot time; no screenshot written.");
      if (_exitCode == 0) _exitCode = 1;
    } else if (_frames == 0) {
      Log::Error("The run ended before its first frame; no screenshot written.");
      if (_exitCode == 0) _exitCode = 1;
    } else {
      // An end no rule foretold (a signal, a failed script, the game's own
      // quit): headless, the last frame was not drawn, so draw what it left.
      if (_opts.headless && Engine::render) Engine::render();
      SaveShot();
    }
  }
  Finish();
  return _exitCode;
}

int AppLoop::Run() {
  Begin();
  auto last = std::chrono::steady_clock::now();
  float dt = static_cast<float>(_opts.dt);
  FramePacer pacer;
  const int displayHz = _backend.refreshRate();
  // For the benchmark that compares the loop with and without it.
  const char* pacing = std::getenv("GRIDKEEP_PACING");
  const bool paced = !(pacing && std::string(pacing) == "off");
  do {
    if (!_opts.headless) {
      // Hidden or minimised: nothing to draw, and a few wakes a second do.
      const bool shown = _backend.visible();
      Engine::render = shown ? _savedRender : nullptr;
      pacer.SetRate(shown ? displayHz : FramePacer::kHiddenHz);
      if (paced) pacer.Wait();
      auto now = std::chrono::steady_clock::now();
      dt = ClampWallDelta(std::chrono::duration<float>(now - last).count());
      last = now;
    }
  } while (Tick(dt));
  return End();
}

void AppLoop::SaveShot() {
  _screenshotDone = true;
  if (!_backend.SaveScreenshot(_opts.screenshot)) {
    if (_exitCode == 0) _exitCode = 1;
  } else {
    Log::Info("Screenshot written to " + _opts.screenshot);
  }
}

void AppLoop::Finish() {
  if (_recorder) _recorder->Close(_exitCode, _failure, StopSignal());
  // A quit flushes; tracing it here keeps the flush before the quit line.
  if (!Settings::Flush()) {
    Log::Error(SaveNotice::TextFor(Settings::flushError()));
    _exitCode = 4;
  }
  if (!_trace) return;
  TraceEvent m;
  m["code"] = _exitCode;
  _trace->Emit("quit", m);
  _trace->Stop();
}

}  // namespace gk
