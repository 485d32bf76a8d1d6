/*
 * Turns engine activity into a stream of JSON events. Start subscribes to the engine's hooks, each
 * handler packs its arguments into a small object, and Emit stamps it with time and frame before
 * writing it to the file and passing it to onEvent. The file is optional and is opened separately,
 * so Open should come before Start if the first events are to be in it. Stop ends the
 * subscriptions and closes the file. The path helpers name scene objects by their place in the
 * hierarchy.
 */
#include "app/Trace.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/Script.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameClock.h"
#include "platform/Settings.h"
#include "platform/ui/Text.h"

namespace gk {

namespace {

bool EndsWith(std::string_view s, std::string_view end) {
  // The size test guards the unsigned subtraction, which would wrap around for a string shorter
  // than the ending.
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

std::string ObjectPath(const GameObject& g) {
  std::string path = g.name;
  for (const GameObject* p = g.parentObject(); p; p = p->parentObject()) path = p->name + "/" + path;
  return path;
}

bool PathEndsWith(std::string_view path, std::string_view suffix) {
  if (suffix.empty()) return false;
  const auto whole = SplitObjectPath(path);
  const auto tail = SplitObjectPath(suffix);
  if (tail.size() > whole.size()) return false;
  // Lines the suffix up with the end of the path: "b/c" against "a/b/c" gives offset 1, so "b"
  // meets "b" and "c" meets "c". The size test above keeps this from wrapping.
  const size_t offset = whole.size() - tail.size();
  for (size_t i = 0; i < tail.size(); ++i)
    if (tail[i].empty() || whole[offset + i] != tail[i]) return false;
  return true;
}

// The match is case-sensitive and at the end of the name: "PausePanel" counts, "Panel2" does not.
bool IsPanelName(std::string_view name) { return EndsWith(name, "Board") || EndsWith(name, "Panel"); }

bool Trace::Open(const std::string& path, std::string& error) {
  // Binary mode keeps each line ending a single '\n' on platforms that would translate it, so the
  // bytes do not depend on the system.
  _file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!_file) {
    error = "cannot write the trace file " + path;
    return false;
  }
  _path = path;
  return true;
}

void Trace::Start(double originTime, long originFrame) {
  // A second call while running is ignored, origin included; otherwise every event would be traced
  // twice.
  if (_started) return;
  _started = true;
  _originTime = originTime;
  _originFrame = originFrame;

  // The callbacks capture this, so the subscriptions must not outlive the object. They are kept in
  // _hooks, which Stop clears, and the destructor calls Stop.
  _hooks.push_back(Log::onLine.Add([this](LogLevel level, const std::string& text) { OnLog(level, text); }));
  _hooks.push_back(
      Text::onTextChanged.Add([this](const Text& t, const std::string& value) { OnText(t, value); }));
  _hooks.push_back(Settings::onWrite.Add([this](const std::string& key, const char* type,
                                                const std::string& value) { OnStore(key, type, value); }));
  _hooks.push_back(Settings::onFlush.Add([this] { Emit("flush"); }));
  _hooks.push_back(SceneManager::onSceneLoaded.Add([this](const Scene& s) { OnScene(s); }));
  _hooks.push_back(
      GameObject::onActiveChanged.Add([this](GameObject& g, bool active) { OnActive(g, active); }));
  _hooks.push_back(AudioSystem::onPlay.Add([this](const std::string& id) { OnSound(id); }));
  _hooks.push_back(Analytics::onReport.Add([this](const nlohmann::json& report) { OnReport(report); }));
  _hooks.push_back(GameClock::onHoldChanged.Add([this](bool frozen, const std::string& reason) {
    TraceEvent m;
    m["held"] = frozen;
    m["reason"] = reason;
    Emit("pause", m);
  }));
  _hooks.push_back(GameClock::onSpeedChanged.Add([this](float speed) { OnSpeed(speed); }));
  // A speed set before the first frame (the stored one) shows too.
  if (GameClock::speed() != 1) OnSpeed(GameClock::speed());
}

void Trace::OnSpeed(float speed) {
  TraceEvent m;
  m["factor"] = speed;
  Emit("speed", m);
}

// onEvent keeps its subscribers, and a direct Emit after this still reaches them, though nothing
// is written. Clearing _started lets Start run again with a new origin.
void Trace::Stop() {
  _started = false;
  _hooks.clear();
  if (_file.is_open()) _file.close();
}

double Trace::RoundMicros(double seconds) {
  // 0.0166667 s becomes 16666.7, rounds to 16667 and comes back as 0.016667. A tiny negative such
  // as -0.0000002 rounds to negative zero, which the next line replaces.
  double r = std::round(seconds * 1e6) / 1e6;
  return r == 0 ? 0.0 : r;  // never "-0.0"
}

// An indent of -1 gives the compact form, and line breaks inside strings are escaped, so an event
// cannot spread over several lines.
std::string Trace::Line(const TraceEvent& event) {
  // A label may hold broken UTF-8; the trace must still be one valid line.
  return event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Trace::Emit(std::string_view ev, const TraceEvent& members) {
  TraceEvent e = TraceEvent::object();
  // Time and frame are relative to the origin given to Start: with origin 2.0 s and frame 10, an
  // event at 2.5 s in frame 40 gets t 0.5 and f 30.
  e["t"] = RoundMicros(Time::unscaledTime - _originTime);
  e["f"] = Time::frameCount - _originFrame;
  e["ev"] = std::string(ev);
  // Members follow the three fixed keys in the order they were added. One called "t", "f" or "ev"
  // would replace the stamped value, so handlers need other names.
  for (const auto& [key, value] : members.items()) e[key] = value;
  if (_file.is_open()) _file << Line(e) << '\n';
  if (onEvent) onEvent(e);
}

void Trace::FlushFile() {
  if (_file.is_open()) _file.flush();
}

void Trace::OnLog(LogLevel level, const std::string& text) {
  TraceEvent m;
  m["level"] = LogLevelName(level);
  m["text"] = text;
  Emit("log", m);
}

void Trace::OnText(const Text& text, const std::string& value) {
  const GameObject* g = text.gameObject();
  // Templates are never shown; their labels are set while they are built.
  if (!g || g->isTemplate()) return;
  TraceEvent m;
  m["path"] = ObjectPath(*g);
  m["text"] = value;
  Emit("text", m);
}

// The value arrives as text and is turned back into its own JSON type: an int "42" is traced as
// 42, a string "42" keeps its quotes. Text that is not a number gives 0 for the numeric types.
void Trace::OnStore(const std::string& key, const char* type, const std::string& valueText) {
  TraceEvent m;
  m["key"] = key;
  m["type"] = type;
  // The view makes the comparisons below look at characters; == on the raw pointers would compare
  // addresses.
  const std::string_view t = type;
  if (t == "int")
    m["value"] = std::strtoll(valueText.c_str(), nullptr, 10);
  else if (t == "float")
    m["value"] = std::strtod(valueText.c_str(), nullptr);
  else if (t == "string")
    m["value"] = valueText;
  else
    m["value"] = nullptr;  // a deleted key
  Emit("store", m);
}

void Trace::OnScene(const Scene& scene) {
  TraceEvent m;
  m["name"] = scene.name;
  m["index"] = scene.buildIndex;
  Emit("scene", m);
}

void Trace::OnActive(GameObject& g, bool active) {
  // The name is tested on the object itself, so a panel whose parent is toggled is not traced by
  // the parent's event.
  if (g.isTemplate() || !IsPanelName(g.name)) return;
  TraceEvent m;
  m["path"] = ObjectPath(g);
  m["shown"] = active;
  Emit("panel", m);
}

void Trace::OnSound(const std::string& id) {
  TraceEvent m;
  m["id"] = id;
  Emit("sound", m);
}

void Trace::OnReport(const nlohmann::json& report) {
  TraceEvent m;
  // The report's own keys come sorted, so the line is stable.
  m["report"] = TraceEvent::parse(report.dump());
  Emit("analytics", m);
}

}  // namespace gk
