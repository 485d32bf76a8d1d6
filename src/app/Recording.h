#pragma once
// Recordings of a run: every real frame delta and every input fed to the game,
// enough to play the run back and get the same trace. JSON lines: a header
// (program version, content fingerprint, seed, first scene, screen size and
// the stored settings the run started from), then one line per frame, each
// written and flushed before the frame runs, so a run that crashed is still
// readable up to the crash. The format is documented in docs/automation.md.
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/InputSource.h"
#include "platform/Hook.h"
#include "platform/Input.h"
#include "platform/Settings.h"

namespace gk {

// One thing fed to the game in a frame, in the order it happened.
struct RecordedInput {
  enum class Kind : uint8_t { Pointer, KeyDown, KeyUp, FocusLost, FocusGained, Quit };
  Kind kind = Kind::Pointer;
  Vec2 position;  // Pointer: output pixels, bottom-left origin
  bool down = false;
  Key key = Key::None;
  bool operator==(const RecordedInput&) const = default;
};

struct RecordedFrame {
  float dt = 0;
  std::vector<RecordedInput> inputs;
  bool operator==(const RecordedFrame&) const = default;
};

struct RecordingHeader {
  std::string version;
  std::string content;  // fingerprint of content/data
  uint64_t seed = 0;
  std::string scene;
  int width = 0, height = 0;
  std::map<std::string, SettingValue> settings;
  bool operator==(const RecordingHeader&) const = default;
};

struct Recording {
  RecordingHeader header;
  std::vector<RecordedFrame> frames;
  std::optional<int> exitCode;  // the end line, when the run ended cleanly
  std::string failure;          // the end line's fault, when the player failed (a script)
  int signal = 0;               // the signal that stopped the run (Ctrl-C, a kill), or 0
  bool cutShort = false;        // the last line was cut off (the run died writing it)
};

// Reads a recording from its bytes. A last line cut off mid-write is dropped
// (cutShort); anything else malformed is a fault: false, with "line N: fault".
bool ParseRecording(std::string_view bytes, Recording& out, std::string& error);
// Whether this program can replay it: same version and same content.
bool RecordingFits(const RecordingHeader& header, const std::string& contentDir, std::string& error);
// A fingerprint of the data files under contentDir/data.
std::string ContentFingerprint(const std::string& contentDir);

std::string RecordingHeaderLine(const RecordingHeader& header);
std::string RecordingFrameLine(long frame, const RecordedFrame& f);
std::string RecordingEndLine(int exitCode, const std::string& failure, int signal = 0);

// Writes a recording as the run goes.
class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Truncates the file, writes the header and starts watching Input. False
  // with a message naming the file.
  bool Open(const std::string& path, const RecordingHeader& header, std::string& error);
  // What the frame loop does itself with a window's events.
  void Note(RecordedInput::Kind kind);
  // Writes the frame with its delta and everything fed since the last one.
  void EndFrame(float dt);
  // `signal`: the one that stopped the run, so its replay stops the same way.
  void Close(int exitCode, const std::string& failure, int signal = 0);

 private:
  void Write(const std::string& line);
  std::FILE* _file = nullptr;
  std::string _path;
  long _frame = 0;
  RecordedFrame _pending;
  Subscription _watch;
  bool _failed = false;
};

// Plays a recording back through Input, frame by frame; its deltas drive the
// clock, and the window's own pointer and keys are ignored.
class ReplayPlayer : public InputSource {
 public:
  explicit ReplayPlayer(Recording recording) : _rec(std::move(recording)) {}
  State Advance(double now) override;
  State state() const override { return _state; }
  const std::string& error() const override { return _error; }
  std::optional<float> NextFrameDelta() override;
  void Poll() override;
  bool EndsRun() const override { return true; }
  int EndSignal() const override { return _state == State::Finished ? _rec.signal : 0; }
  const Recording& recording() const { return _rec; }

 private:
  Recording _rec;
  size_t _next = 0;                         // the frame NextFrameDelta looks at
  const RecordedFrame* _current = nullptr;  // the frame being played
  State _state = State::Running;
  std::string _error;
};

}  // namespace gk
