/*
 * Turns JSON lines into player actions and plays them against the live scene as pointer and key
 * input. LoadScript passes each line to ParseScriptLine, which checks names, ranges and members,
 * so playback can rely on them. ScriptPlayer::Advance then takes the actions in order: Begin
 * starts the current one once it is due, Continue carries it on in later frames, and Complete
 * moves to the next. Observe receives traced events between those calls and shares _seen,
 * _matchedSeq and _next with them, which is how a wait finds its event. Object paths are looked up
 * only when an action begins, so a target may appear long after loading.
 */
#include "app/Script.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/Controls.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/ui/Canvas.h"

namespace gk {

namespace {

using Json = nlohmann::ordered_json;
using Kind = ScriptAction::Kind;

// In the order of the Key enum, from Key::Space.
constexpr std::array<const char*, static_cast<size_t>(Key::Count) - 1> kKeyNames = {
    "Space",   "Escape",    "Return",     "Backspace",   "Tab",
    "Delete",  "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt",  "Left",       "Right",       "Up",
    "Down",    "F1",        "F2",         "F3",          "F4",
    "F5",      "F6",        "F7",         "F8",          "F9",
    "F10",     "F11",       "F12",        "A",           "B",
    "C",       "D",         "E",          "F",           "G",
    "H",       "I",         "J",          "K",           "L",
    "M",       "N",         "O",          "P",           "Q",
    "R",       "S",         "T",          "U",           "V",
    "W",       "X",         "Y",          "Z",           "Num0",
    "Num1",    "Num2",      "Num3",       "Num4",        "Num5",
    "Num6",    "Num7",      "Num8",       "Num9"};
// This ties the last key to the table's size but cannot see the order of the names, so a new key
// must be inserted at the same place in both.
static_assert(static_cast<int>(Key::Num9) == static_cast<int>(kKeyNames.size()),
              "key names must follow the Key enum");

// One row per action: the parser uses it to turn the verb into a kind and to reject members that
// the action does not take.
struct ActionSpec {
  const char* name;
  Kind kind;
  std::set<std::string> members;  // besides do, t and dt
};

// A new action needs a row here, a larger array size, a case in ParseScriptLine and in Begin, and
// one in Continue if it lasts more than a frame. The verb lists in the parser's messages are
// written out by hand.
const std::array<ActionSpec, 9>& Specs() {
  static const std::array<ActionSpec, 9> specs = {{
      {"press", Kind::Press, {"x", "y"}},
      {"move", Kind::Move, {"x", "y"}},
      {"release", Kind::Release, {"x", "y"}},
      {"click", Kind::Click, {"path"}},
      {"drag", Kind::Drag, {"from", "to"}},
      {"control", Kind::Control, {"pick", "onto"}},
      {"key", Kind::Key, {"key"}},
      {"wait", Kind::Wait, {"for", "timeout"}},
      {"quit", Kind::Quit, {}},
  }};
  return specs;
}

const char* KindName(Kind k) {
  for (const ActionSpec& s : Specs())
    if (s.kind == k) return s.name;
  return "?";
}

// Beyond these a headless run would never end, or a point would not fit a float.
constexpr double kMaxSeconds = 86400;
constexpr double kMaxCoordinate = 100000;
// A line is one small object; the file is read whole before the first frame.
constexpr JsonLimits kLineLimits{size_t{64} << 10, 16};
// 16 << 20 is 16,777,216 bytes.
constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t{16} << 20;

// The type test comes first because get<double>() throws on a value that is not a number.
bool IsFiniteNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// A path is names joined by "/", none of them empty.
bool ValidPath(const std::string& path) {
  if (path.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    // A part that ends where it starts is empty. In "a//b" the second search starts at 2 and finds
    // the slash at 2; in "a/" it starts at 2, which is the size. Both are refused.
    if ((slash == std::string::npos ? path.size() : slash) == start) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// Writes out only on success. The contains() test must stay ahead of j[member], since reading an
// absent key of a const object is undefined.
bool ReadPath(const Json& j, const char* member, std::string& out, std::string& error) {
  if (!j.contains(member)) {
    error = std::string("missing \"") + member + "\"";
    return false;
  }
  const Json& v = j[member];
  if (!v.is_string() || !ValidPath(v.get<std::string>())) {
    error = std::string("\"") + member + "\" must be object names joined by \"/\"";
    return false;
  }
  out = v.get<std::string>();
  return true;
}

// Both bounds are inclusive. out is already overwritten when the range test fails, so callers must
// drop it on false.
bool ReadNumber(const Json& j, const char* member, double min, double max, double& out, std::string& error) {
  if (!j.contains(member)) {
    error = std::string("missing \"") + member + "\"";
    return false;
  }
  if (!IsFiniteNumber(j[member])) {
    error = std::string("\"") + member + "\" must be a number";
    return false;
  }
  out = j[member].get<double>();
  if (out < min || out > max) {
    error = fmt::format("\"{}\" must be from {} to {}", member, min, max);
    return false;
  }
  return true;
}

// Returns a view into the caller's text. It also removes the carriage return that a CRLF file
// leaves on each line, as LoadScript reads in binary mode.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Compares from the last part upwards, one parent per part. With parts "WinBoard" and "Close", an
// object Close directly under WinBoard matches whatever lies above WinBoard; running out of
// parents before the parts gives false.
bool NameMatches(const GameObject* g, const std::vector<std::string_view>& parts) {
  for (size_t i = parts.size(); i-- > 0; g = g->parentObject())
    if (!g || g->name != parts[i]) return false;
  return true;
}

// Depth first, parent before children. An inactive object ends the search of its whole subtree, so
// activeSelf is enough: every ancestor has already passed the same test.
GameObject* FindIn(GameObject* g, const std::vector<std::string_view>& parts) {
  if (!g->activeSelf() || g->isDestroyed()) return nullptr;
  if (NameMatches(g, parts)) return g;
  for (Transform* child : g->transform()->children())
    if (GameObject* found = FindIn(child->gameObject(), parts)) return found;
  return nullptr;
}

}  // namespace

Key KeyFromName(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i) {
    std::string_view k = kKeyNames[i];
    if (k.size() != name.size()) continue;
    bool same = true;
    for (size_t c = 0; c < k.size() && same; ++c)
      same =
          std::tolower(static_cast<unsigned char>(k[c])) == std::tolower(static_cast<unsigned char>(name[c]));
    // Key::None takes the value 0, hence the shift by one: "Space" at index 0 becomes 1.
    if (same) return static_cast<Key>(i + 1);
  }
  return Key::None;
}

// There are three results: true with an action, true with none for a blank line, and false with a
// fault. out is filled only at the very end, so a refused line never leaves a half-read action.
bool ParseScriptLine(std::string_view text, std::optional<ScriptAction>& out, std::string& error) {
  out.reset();
  text = Trim(text);
  if (text.empty()) return true;
  Json j;
  JsonFault fault;
  if (!CheckJsonText(text, kLineLimits, fault)) {
    error = fault.reason;
    return false;
  }
  if (!ParseJsonLimited(text, j, fault, kLineLimits)) {
    error = "not JSON: " + fault.reason;
    return false;
  }
  if (!j.is_object()) {
    error = "a line must be one JSON object";
    return false;
  }
  if (!j.contains("do") || !j["do"].is_string()) {
    error = "missing \"do\" (press, move, release, click, drag, control, key, wait or quit)";
    return false;
  }
  const std::string verb = j["do"].get<std::string>();
  const ActionSpec* spec = nullptr;
  for (const ActionSpec& s : Specs())
    if (verb == s.name) spec = &s;
  if (!spec) {
    error = "unknown action \"" + verb + "\" (press, move, release, click, drag, control, key, wait or quit)";
    return false;
  }
  // Strict on purpose of the format: a misspelt "timout" on a wait would otherwise go unnoticed
  // and leave the default of 10 seconds in force.
  for (const auto& [key, value] : j.items()) {
    if (key == "do" || key == "t" || key == "dt" || spec->members.count(key)) continue;
    error = "unknown member \"" + key + "\" for \"" + verb + "\"";
    return false;
  }

  ScriptAction a;
  a.kind = spec->kind;
  if (j.contains("t") && j.contains("dt")) {
    error = "give \"t\" or \"dt\", not both";
    return false;
  }
  // With neither member given, dt stays 0 and the action is due as soon as the previous one has
  // completed.
  for (const char* timing : {"t", "dt"}) {
    if (!j.contains(timing)) continue;
    double v = 0;
    if (!ReadNumber(j, timing, 0, kMaxSeconds, v, error)) return false;
    if (timing[0] == 't')
      a.t = v;
    else
      a.dt = v;
  }

  switch (a.kind) {
    case Kind::Press:
    case Kind::Move:
    case Kind::Release: {
      double x = 0, y = 0;
      if (!ReadNumber(j, "x", -kMaxCoordinate, kMaxCoordinate, x, error) ||
          !ReadNumber(j, "y", -kMaxCoordinate, kMaxCoordinate, y, error))
        return false;
      a.point = {static_cast<float>(x), static_cast<float>(y)};
      break;
    }
    case Kind::Click:
      if (!ReadPath(j, "path", a.path, error)) return false;
      break;
    case Kind::Drag:
      if (!ReadPath(j, "from", a.from, error) || !ReadPath(j, "to", a.to, error)) return false;
      break;
    case Kind::Control:
      if (!ReadNumber(j, "pick", 0, 1, a.pick, error)) return false;
      // The presence of "onto" is what makes this a drag; without it the control is tapped.
      if (j.contains("onto")) {
        double onto = 0;
        if (!ReadNumber(j, "onto", 0, 1, onto, error)) return false;
        a.onto = onto;
      }
      break;
    case Kind::Key:
      if (!j.contains("key") || !j["key"].is_string()) {
        error = "missing \"key\" (a key name such as \"Space\" or \"A\")";
        return false;
      }
      a.key = KeyFromName(j["key"].get<std::string>());
      if (a.key == Key::None) {
        error = "unknown key \"" + j["key"].get<std::string>() + "\"";
        return false;
      }
      break;
    case Kind::Wait:
      // An empty pattern is refused because Matches would accept every event for it.
      if (!j.contains("for") || !j["for"].is_object() || j["for"].empty()) {
        error =
            "\"for\" must be an object of trace members, such as {\"ev\": \"panel\", \"path\": \"WinBoard\"}";
        return false;
      }
      a.waitFor = j["for"];
      if (j.contains("timeout")) {
        if (!ReadNumber(j, "timeout", 0, kMaxSeconds, a.timeout, error)) return false;
        // ReadNumber's lower bound is inclusive and lets 0 through, so zero is refused separately.
        if (a.timeout <= 0) {
          error = "\"timeout\" must be more than 0 seconds";
          return false;
        }
      }
      break;
    case Kind::Quit:
      break;
  }
  out = std::move(a);
  return true;
}

// On a fault, out still holds the actions read before the bad line, so callers must go by the
// return value.
bool LoadScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the script";
    return false;
  }
  std::error_code ec;
  if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxScriptBytes) {
    error = fmt::format("{}: the script is {} bytes, more than the limit of {}", path, size, kMaxScriptBytes);
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines count too, so that the number in a fault is the line's real place in the file.
    ++number;
    std::optional<ScriptAction> a;
    std::string fault;
    if (!ParseScriptLine(line, a, fault)) {
      error = path + ":" + std::to_string(number) + ": " + fault;
      return false;
    }
    if (!a) continue;
    a->line = number;
    out.push_back(std::move(*a));
  }
  return true;
}

// The parts are views into path, which must outlive them. "a/b/c" gives three parts; an empty path
// gives one empty part.
std::vector<std::string_view> SplitObjectPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    parts.push_back(
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Roots are searched in scene order and the first match wins, so a path that fits several objects
// needs more parent names to pick a later one.
GameObject* FindObjectByPath(std::string_view path) {
  if (path.empty() || !Engine::initialized()) return nullptr;
  const std::vector<std::string_view> parts = SplitObjectPath(path);
  for (const auto& root : Engine::scene().roots())
    if (GameObject* found = FindIn(root.get(), parts)) return found;
  return nullptr;
}

// A rect without a canvas falls through to the camera, and without a main camera the world
// position is returned unchanged.
Vec2 ScreenCentreOf(const GameObject& g) {
  const Transform* t = g.transform();
  if (t->isRect) {
    if (Canvas* c = Canvas::Of(&g)) {
      c->SyncRoot();  // the canvas may not have been placed yet this frame
      return c->WorldToScreen(t->TransformPoint(Vec3{t->rect().center()}));
    }
  }
  const Vec3 world = t->position();
  if (const Camera* cam = Camera::main()) {
    const Vec3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  return {world.x, world.y};
}

// Scales each axis on its own and flips y. On a 540 x 960 screen, reference (270, 480) becomes x =
// 270 * 540 / 1080 = 135 and y = (1920 - 480) * 960 / 1920 = 720.
Vec2 ReferenceToScreenPoint(Vec2 reference) {
  const Vec2 ref = Canvas::kReferenceResolution;
  return {reference.x * static_cast<float>(Screen::width) / ref.x,
          (ref.y - reference.y) * static_cast<float>(Screen::height) / ref.y};
}

// Only the pattern's members are compared; anything more in the event is ignored.
bool ScriptPlayer::Matches(const TraceEvent& event, const nlohmann::ordered_json& pattern) {
  for (const auto& [key, want] : pattern.items()) {
    auto it = event.find(key);
    if (it == event.end()) return false;
    if (key == "path" && want.is_string() && it->is_string()) {
      if (!PathEndsWith(it->get<std::string>(), want.get<std::string>())) return false;
    } else if (*it != want) {
      return false;
    }
  }
  return true;
}

// Only records. A match found here does not finish the wait; the next Advance does that through
// Continue and CheckWait, so input is fed at the start of a frame and not in the middle of one.
void ScriptPlayer::Observe(const TraceEvent& event) {
  if (_state != State::Running || _next >= _actions.size()) return;
  const uint64_t seq = _nextSeq++;
  const ScriptAction& current = _actions[_next];
  if (current.kind == Kind::Wait && _started && !_matchedSeq && Matches(event, current.waitFor)) {
    _matchedSeq = seq;
    return;
  }
  // Keep what a coming wait may look back at; Begin and CheckWait drop the
  // events that fall outside its window.
  const bool nextIsWait = _next + 1 < _actions.size() && _actions[_next + 1].kind == Kind::Wait;
  // Events that arrive during a running wait are kept when another wait follows, including those
  // after the match, so two waits in a row can be met by events of the same frame.
  if ((current.kind == Kind::Wait && !_started) || nextIsWait) _seen.push_back({seq, event});
}

// Several actions can run in one call: the loop goes on after each Complete until an action is not
// yet due, needs another frame or fails.
ScriptPlayer::State ScriptPlayer::Advance(double now) {
  while (_state == State::Running && _next < _actions.size()) {
    const ScriptAction& a = _actions[_next];
    if (!_started) {
      // dt counts from the moment the previous action completed, not from when it began: completed
      // at 2.0 with dt 0.5 means due at 2.5. The small tolerance below keeps rounding from costing
      // a frame.
      const double due = a.t ? *a.t : _lastRanAt + a.dt;
      if (now + 1e-9 < due) return _state;
      _started = true;
      _done = false;
      _phase = 0;
      _startedAt = now;
      // Begin gives false only after Fail has set the state, so this returns Failed.
      if (!Begin(a)) return _state;
    } else if (!Continue(a, now)) {
      return _state;
    }
    if (!_done) return _state;  // goes on next frame
    Complete(now);
  }
  if (_state == State::Running) _state = State::Finished;
  return _state;
}

// Returns false so that callers can fail and leave in one statement.
bool ScriptPlayer::Fail(const ScriptAction& a, const std::string& fault) {
  _state = State::Failed;
  _error = _file + ":" + std::to_string(a.line) + ": " + KindName(a.kind) + ": " + fault;
  return false;
}

// Looks once and does not retry: an object that appears later needs a wait before the action.
bool ScriptPlayer::Resolve(const ScriptAction& a, const std::string& path, Ref<GameObject>& out) {
  GameObject* g = FindObjectByPath(path);
  if (!g) return Fail(a, "no active object matches the path \"" + path + "\"");
  out = g;
  return true;
}

// With events 3, 4 and 5 kept and 4 matched, 3 and 4 are dropped and 5 stays for the next wait.
// _matchedSeq must be cleared as well, or Observe would record no further match.
bool ScriptPlayer::CheckWait() {
  if (!_matchedSeq) return false;
  // The event that ended this wait cannot end the next one too.
  while (!_seen.empty() && _seen.front().seq <= *_matchedSeq) _seen.pop_front();
  _matchedSeq.reset();
  _done = true;
  return true;
}

// The return value tells failure from success; whether the action is finished is told by _done. An
// action left undone is taken up by Continue on the next Advance.
bool ScriptPlayer::Begin(const ScriptAction& a) {
  if (a.kind == Kind::Wait) {
    // Oldest first, so that later matches stay available to a following wait.
    for (const Seen& s : _seen)
      if (Matches(s.event, a.waitFor)) {
        _matchedSeq = s.seq;
        break;
      }
    CheckWait();
    return true;
  }
  // This action's effects are what a following wait looks at.
  _seen.clear();
  switch (a.kind) {
    case Kind::Press:
    case Kind::Move:
    case Kind::Release: {
      const Vec2 p = ReferenceToScreenPoint(a.point);
      if (a.kind == Kind::Press)
        Input::PointerDown(p.x, p.y);
      else if (a.kind == Kind::Move)
        Input::PointerMove(p.x, p.y);
      else
        Input::PointerUp(p.x, p.y);
      _done = true;
      return true;
    }
    case Kind::Click: {
      Ref<GameObject> target;
      if (!Resolve(a, a.path, target)) return false;
      _pressPoint = ScreenCentreOf(*target.get());
      Input::PointerDown(_pressPoint.x, _pressPoint.y);
      return true;  // released next frame
    }
    case Kind::Drag: {
      Ref<GameObject> from;
      // Both ends are resolved before the pointer goes down, so a wrong path fails without a
      // press.
      if (!Resolve(a, a.from, from) || !Resolve(a, a.to, _target)) return false;
      _pressPoint = ScreenCentreOf(*from.get());
      Input::PointerDown(_pressPoint.x, _pressPoint.y);
      return true;
    }
    case Kind::Control: {
      const std::vector<OnScreenControl> controls = ControlsOnScreen();
      // Unlike a path that matches nothing, an empty screen is not a failure: the action is logged
      // and passed over. The early return also protects index below, where size() - 1 would wrap
      // around.
      if (controls.empty()) {
        Log::Info(_file + ":" + std::to_string(a.line) + ": control: no control on screen");
        _done = true;
        return true;
      }
      // Splits 0..1 evenly over the controls. With 4 of them, 0.5 gives index 2, while 1 gives 4
      // and is held to 3.
      auto index = [&](double pick) {
        return std::min(controls.size() - 1,
                        static_cast<size_t>(pick * static_cast<double>(controls.size())));
      };
      const OnScreenControl& c = controls[index(a.pick)];
      std::string what = c.path;
      // Complete leaves _dropPoint alone, so without this reset a tap after a control drag would
      // be played as a drag to the old point.
      _dropPoint.reset();
      if (a.onto) {
        const OnScreenControl& to = controls[index(*a.onto)];
        _dropPoint = to.point;
        what += " onto " + to.path;
      }
      // Named in the log (and so the trace): the run shows which controls it reached.
      Log::Info(fmt::format("{}:{}: control: {} {} (of {} on screen)", _file, a.line, a.onto ? "drag" : "tap",
                            what, controls.size()));
      _pressPoint = c.point;
      Input::PointerDown(_pressPoint.x, _pressPoint.y);
      return true;
    }
    case Kind::Key:
      // Down and up in one frame: GetKeyDown sees the tap.
      Input::PressKey(a.key);
      Input::ReleaseKey(a.key);
      _done = true;
      return true;
    case Kind::Quit:
      Engine::Quit();
      _done = true;
      return true;
    case Kind::Wait:
      break;
  }
  return true;
}

bool ScriptPlayer::Continue(const ScriptAction& a, double now) {
  switch (a.kind) {
    case Kind::Click:
      Input::PointerUp(_pressPoint.x, _pressPoint.y);
      _done = true;
      return true;
    case Kind::Control: {
      if (!_dropPoint) {
        Input::PointerUp(_pressPoint.x, _pressPoint.y);
        _done = true;
        return true;
      }
      // The end was fixed when the drag began, while the Drag case below asks for its target's
      // centre again each frame.
      const Vec2 end = *_dropPoint;
      if (_phase == 0) {
        const double elapsed = now - _startedAt;
        const float f = elapsed + 1e-9 >= kDragSeconds ? 1.0f : static_cast<float>(elapsed / kDragSeconds);
        const Vec2 p = Vec2::Lerp(_pressPoint, end, f);
        Input::PointerMove(p.x, p.y);
        if (f >= 1) _phase = 1;
        return true;
      }
      Input::PointerUp(end.x, end.y);
      _done = true;
      return true;
    }
    case Kind::Drag: {
      GameObject* to = _target.get();
      if (!to || !to->activeInHierarchy()) return Fail(a, "the drop target \"" + a.to + "\" went away");
      const Vec2 end = ScreenCentreOf(*to);
      if (_phase == 0) {
        const double elapsed = now - _startedAt;
        // A drag begun at 1.0 is a quarter of the way at 1.05 (0.05 / 0.2). From 1.2 on, f is
        // exactly 1 and the release follows on the next Advance.
        const float f = elapsed + 1e-9 >= kDragSeconds ? 1.0f : static_cast<float>(elapsed / kDragSeconds);
        const Vec2 p = Vec2::Lerp(_pressPoint, end, f);
        Input::PointerMove(p.x, p.y);
        if (f >= 1) _phase = 1;  // let the last move land before the release
        return true;
      }
      Input::PointerUp(end.x, end.y);
      _done = true;
      return true;
    }
    case Kind::Wait:
      // The match is tested before the timeout, so an event seen just before a late frame still
      // ends the wait.
      if (CheckWait()) return true;
      // Time runs from the start of the wait itself: begun at 3 with a timeout of 10, it fails at
      // 13.
      if (now - _startedAt + 1e-9 >= a.timeout)
        return Fail(a, "no event matched " + a.waitFor.dump() + " within " + Json(a.timeout).dump() + " s");
      return true;
    // The remaining kinds finish within Begin and do not come here.
    default:
      _done = true;
      return true;
  }
}

// Resets what belongs to one action, so the next starts fresh. _seen is kept, because a following
// wait looks back at what this action caused.
void ScriptPlayer::Complete(double now) {
  const bool quit = _actions[_next].kind == Kind::Quit;
  _lastRanAt = now;
  _started = false;
  _done = false;
  _phase = 0;
  _target = {};
  _next = quit ? _actions.size() : _next + 1;  // a quit ends the script
}

}  // namespace gk
