#pragma once
// The run's trace: one JSON object per line for everything a black-box test
// may want to see (logs, text changes, stored settings, flushes, scenes,
// boards and panels, sounds, analytics, the quit). The format is documented
// in docs/automation.md. Lines are byte-identical for the same headless run:
// member order is fixed and `t` is rounded to microseconds.
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Hook.h"
#include "platform/Log.h"

namespace gk {

class GameObject;
class Scene;
class Text;

using TraceEvent = nlohmann::ordered_json;

// Names from the scene root down to g, joined by "/".
std::string ObjectPath(const GameObject& g);
// Whether `path` ends with the whole names of `suffix` ("a/b/c" ends with
// "b/c" and "c", not with "/c" or "bc").
bool PathEndsWith(std::string_view path, std::string_view suffix);
// Boards and panels are whatever the game names so; their opening and closing
// is traced.
bool IsPanelName(std::string_view name);

class Trace {
 public:
  Trace() = default;
  ~Trace() { Stop(); }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Writes lines to path (truncated). Optional: without a file events still
  // reach onEvent. False with a message naming the file.
  bool Open(const std::string& path, std::string& error);
  // Installs the engine hooks. Times and frames count from the given origin
  // (the engine clock before the first frame). Other watchers of the same
  // hooks are not disturbed.
  void Start(double originTime, long originFrame);
  // Removes the hooks and closes the file.
  void Stop();
  bool started() const { return _started; }

  // Traces one event: {"t", "f", "ev", members...}.
  void Emit(std::string_view ev, const TraceEvent& members = TraceEvent::object());
  // Writes buffered lines out (the loop calls it once a frame).
  void FlushFile();

  // Every event as it is traced, after it was written.
  Hook<const TraceEvent&> onEvent;

  // The line for an event, without the newline.
  static std::string Line(const TraceEvent& event);
  // Seconds rounded to whole microseconds, so float noise below that never
  // shows in a trace.
  static double RoundMicros(double seconds);

 private:
  void OnLog(LogLevel level, const std::string& text);
  void OnText(const Text& text, const std::string& value);
  void OnStore(const std::string& key, const char* type, const std::string& valueText);
  void OnScene(const Scene& scene);
  void OnActive(GameObject& g, bool active);
  void OnSound(const std::string& id);
  void OnReport(const nlohmann::json& report);
  void OnSpeed(float speed);

  std::ofstream _file;
  std::string _path;
  bool _started = false;
  double _originTime = 0;
  long _originFrame = 0;

  std::vector<Subscription> _hooks;
};

}  // namespace gk
