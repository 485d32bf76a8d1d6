#pragma once
// Input scripts: JSON lines of player actions, played at the start of frames
// before the engine steps. The format is documented in docs/automation.md.
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/InputSource.h"
#include "app/Trace.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace gk {

class GameObject;

struct ScriptAction {
  enum class Kind { Press, Move, Release, Click, Drag, Control, Key, Wait, Quit };
  Kind kind = Kind::Quit;
  int line = 0;                // 1-based line in the file
  std::optional<double> t;     // earliest moment: real seconds since the first frame
  double dt = 0;               // else: seconds after the previous action ran
  Vec2 point;                  // press/move/release: reference pixels, origin top-left
  std::string path;            // click
  std::string from, to;        // drag
  double pick = 0;             // control: which of the controls on screen, 0..1
  std::optional<double> onto;  // control: drag onto this one instead of tapping
  Key key = Key::None;
  nlohmann::ordered_json waitFor;  // members a traced event must all match
  double timeout = 10;             // seconds of real time
};

// One line of a script. A blank line gives an empty action and no error; a
// malformed one gives false with the fault (no file or line in it).
bool ParseScriptLine(std::string_view text, std::optional<ScriptAction>& out, std::string& error);
// A whole file. On a fault: false and "<path>:<line>: <fault>".
bool LoadScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error);

// Key names as scripts write them ("Space", "Escape", "F11", "A", "Num0"),
// ignoring case. Key::None when unknown.
Key KeyFromName(std::string_view name);

// The first active object, in hierarchy order, whose path from the scene root
// ends with `path` (see PathEndsWith); null when none.
// "a/b/c" into its object names.
std::vector<std::string_view> SplitObjectPath(std::string_view path);
GameObject* FindObjectByPath(std::string_view path);
// Where an object's centre shows, in output pixels with the origin at the
// bottom-left (the space Input::SetPointer takes): the middle of its rect for
// UI objects, its position through the main camera otherwise.
Vec2 ScreenCentreOf(const GameObject& g);
// Reference pixels (1080 x 1920, origin top-left) to output pixels (origin bottom-left).
Vec2 ReferenceToScreenPoint(Vec2 reference);

// Plays a script against the live scene through Input.
class ScriptPlayer : public InputSource {
 public:
  static constexpr double kDragSeconds = 0.2;

  ScriptPlayer(std::string file, std::vector<ScriptAction> actions)
      : _file(std::move(file)), _actions(std::move(actions)) {}

  // Call at the start of every frame with the real seconds since the first
  // frame: runs every action that is due, in order, and feeds their input
  // for the coming frame.
  State Advance(double now) override;
  // Every traced event, as it happens (waits watch them).
  void Observe(const TraceEvent& event) override;

  State state() const override { return _state; }
  // "<file>:<line>: <fault>" once failed.
  const std::string& error() const override { return _error; }

  // Whether an event has every member of `pattern`; "path" members match by
  // PathEndsWith, everything else by equality.
  static bool Matches(const TraceEvent& event, const nlohmann::ordered_json& pattern);

 private:
  bool Begin(const ScriptAction& a);
  bool Continue(const ScriptAction& a, double now);
  void Complete(double now);
  bool Fail(const ScriptAction& a, const std::string& fault);
  bool Resolve(const ScriptAction& a, const std::string& path, Ref<GameObject>& out);
  bool CheckWait();

  std::string _file;
  std::vector<ScriptAction> _actions;
  size_t _next = 0;
  State _state = State::Running;
  std::string _error;
  double _lastRanAt = 0;

  // The action in progress.
  bool _started = false;
  bool _done = false;
  int _phase = 0;
  double _startedAt = 0;
  Vec2 _pressPoint;
  std::optional<Vec2> _dropPoint;  // a control drag's end
  Ref<GameObject> _target;

  // Events a wait may still match: those since the previous action began,
  // minus any that ended an earlier wait.
  struct Seen {
    uint64_t seq;
    TraceEvent event;
  };
  std::deque<Seen> _seen;
  uint64_t _nextSeq = 0;
  std::optional<uint64_t> _matchedSeq;
};

}  // namespace gk
