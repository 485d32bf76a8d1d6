/*
 * Stores a run as lines of JSON and plays it back. Recorder writes a header, a line per frame and
 * an end line; ParseRecording reads these into a Recording, which ReplayPlayer hands out frame by
 * frame. Inputs gather in _pending, so a frame's line holds what came in since the previous
 * EndFrame. In a replay NextFrameDelta peeks at the coming frame, Advance then steps onto it and
 * Poll feeds its inputs once, in that order. A change to the form of a line has to be made in both
 * its writer and its reader.
 */
#include "app/Recording.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Json.h"

namespace gk {

namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kMagic = "gridkeep";
// Format 2 names the signal that stopped a run on its end line; format 1 had
// only the exit code (128 + the signal).
constexpr int kFormat = 2;
// Formats from this one up to kFormat are read; only kFormat is written.
constexpr int kOldestFormat = 1;
// A frame line is a few inputs; the header carries the stored settings.
constexpr JsonLimits kLineLimits{size_t{1} << 20, 16};

// Whole numbers pass too, so a coordinate written as 3 is fine. The type test comes first because
// get throws on a string.
bool IsNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// The type travels with the value because a number alone does not tell it: {"int": 3} becomes an
// int and {"float": 3} a float.
bool ReadSetting(const Json& j, SettingValue& out) {
  if (!j.is_object() || j.size() != 1) return false;
  // One member: its name is the type. (A binding to *items().begin() would
  // outlive the temporary range it points into.)
  const auto member = j.begin();
  const std::string& type = member.key();
  const Json& value = member.value();
  if (type == "int" && value.is_number_integer()) {
    // Read as 64 bits first, so 2147483648 is refused rather than cut down to fit an int.
    const auto v = value.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
  } else if (type == "float" && IsNumber(value)) {
    out = value.get<float>();
  } else if (type == "string" && value.is_string()) {
    out = value.get<std::string>();
  } else {
    return false;
  }
  return true;
}

// Fills h as it goes, so a false return may leave it partly set. Each contains() guards the
// lookups after it: operator[] on a const object must not be given a missing key.
bool ReadHeader(const Json& j, RecordingHeader& h, int& format, std::string& error) {
  // value() with a string default throws when the member holds another type.
  if (!j.is_object() || !j.contains("recording") || !j["recording"].is_string() || j["recording"] != kMagic) {
    error = "not a gridkeep recording";
    return false;
  }
  if (!j.contains("format") || !j["format"].is_number_integer() ||
      j["format"].get<int64_t>() < kOldestFormat || j["format"].get<int64_t>() > kFormat) {
    error = "a recording format this program does not read";
    return false;
  }
  format = j["format"].get<int>();
  const auto str = [&](const char* k, std::string& out) {
    if (!j.contains(k) || !j[k].is_string()) return false;
    out = j[k].get<std::string>();
    return true;
  };
  if (!str("version", h.version) || !str("content", h.content) || !str("scene", h.scene)) {
    error = "the header lacks the version, content or scene";
    return false;
  }
  // The JSON parser stores whole numbers from 0 up as unsigned, so this refuses -1 and 1.5 yet
  // takes the full 64-bit range.
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) {
    error = "the header lacks the seed";
    return false;
  }
  h.seed = j["seed"].get<uint64_t>();
  // A missing member becomes null, which fails the array test and so shares the message of a
  // malformed one.
  const Json& screen = j.value("screen", Json());
  if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() ||
      !screen[1].is_number_integer() || screen[0].get<int64_t>() < 1 || screen[1].get<int64_t>() < 1 ||
      screen[0].get<int64_t>() > 16384 || screen[1].get<int64_t>() > 16384) {
    error = "the header's screen size is not two whole numbers from 1 to 16384";
    return false;
  }
  h.width = screen[0].get<int>();
  h.height = screen[1].get<int>();
  // Missing settings count as none stored.
  const Json& settings = j.value("settings", Json::object());
  if (!settings.is_object()) {
    error = "the header's settings are not an object";
    return false;
  }
  for (const auto& [key, value] : settings.items()) {
    SettingValue v;
    if (!ReadSetting(value, v)) {
      error = "the stored setting \"" + key + "\" is not {\"int\"|\"float\"|\"string\": value}";
      return false;
    }
    h.settings[key] = std::move(v);
  }
  return true;
}

// The first element names the kind and fixes the length: ["p", 10, 20, 1] is the pointer held down
// at (10, 20). On false, in may be partly set.
bool ReadInput(const Json& j, RecordedInput& in) {
  if (!j.is_array() || j.empty() || !j[0].is_string()) return false;
  const std::string kind = j[0].get<std::string>();
  using K = RecordedInput::Kind;
  if (kind == "p") {
    if (j.size() != 4 || !IsNumber(j[1]) || !IsNumber(j[2]) || !j[3].is_number_integer()) return false;
    const int down = j[3].get<int>();
    if (down != 0 && down != 1) return false;
    in.kind = K::Pointer;
    in.position = {j[1].get<float>(), j[2].get<float>()};
    in.down = down == 1;
    return true;
  }
  if (kind == "kd" || kind == "ku") {
    if (j.size() != 2 || !j[1].is_number_integer()) return false;
    const int64_t k = j[1].get<int64_t>();
    // Checked before the cast, so the key is above 0 and below Key::Count.
    if (k <= 0 || k >= static_cast<int64_t>(Key::Count)) return false;
    in.kind = kind == "kd" ? K::KeyDown : K::KeyUp;
    in.key = static_cast<Key>(k);
    return true;
  }
  // The kinds left carry no operand.
  if (j.size() != 1) return false;
  if (kind == "blur")
    in.kind = K::FocusLost;
  else if (kind == "focus")
    in.kind = K::FocusGained;
  else if (kind == "quit")
    in.kind = K::Quit;
  else
    return false;
  return true;
}

// Frames must count up without a gap, so a lost, repeated or swapped line is caught at the first
// number that does not match.
bool ReadFrame(const Json& j, long expected, RecordedFrame& f, std::string& error) {
  if (!j.contains("f") || !j["f"].is_number_integer() || j["f"].get<int64_t>() != expected) {
    error = fmt::format("expected frame {}", expected);
    return false;
  }
  if (!j.contains("dt") || !IsNumber(j["dt"]) || j["dt"].get<double>() <= 0 || j["dt"].get<double>() > 1) {
    error = "the frame delta must be a number of seconds in (0, 1]";
    return false;
  }
  f.dt = j["dt"].get<float>();
  // A frame line without "in" is a frame without input.
  const Json& inputs = j.value("in", Json::array());
  if (!inputs.is_array()) {
    error = "\"in\" must be a list of inputs";
    return false;
  }
  for (const Json& i : inputs) {
    RecordedInput in;
    if (!ReadInput(i, in)) {
      error =
          "an input that is not [\"p\", x, y, 0|1], [\"kd\"|\"ku\", key], [\"blur\"], [\"focus\"] or "
          "[\"quit\"]";
      return false;
    }
    f.inputs.push_back(in);
  }
  return true;
}

// The name used here must be one that ReadSetting accepts, or the header could not be read back.
Json SettingJson(const SettingValue& v) {
  Json j = Json::object();
  std::visit([&](const auto& x) { j[SettingTypeName(v)] = x; }, v);
  return j;
}

}  // namespace

// Takes a header, then frames 1, 2, 3 and so on, then at most one end line with nothing after it.
// A recording without an end line is still accepted. On failure out keeps what was read up to the
// bad line.
bool ParseRecording(std::string_view bytes, Recording& out, std::string& error) {
  out = Recording{};
  size_t pos = 0;
  long lineNo = 0;
  bool headerRead = false, ended = false;
  int format = kFormat;
  while (pos < bytes.size()) {
    const size_t nl = bytes.find('\n', pos);
    const bool complete = nl != std::string_view::npos;
    const std::string_view line = bytes.substr(pos, complete ? nl - pos : std::string_view::npos);
    pos = complete ? nl + 1 : bytes.size();
    ++lineNo;
    // Captures the error parameter here, before the end-line branch declares a local of the same
    // name, so faults still reach the caller.
    const auto fail = [&](const std::string& fault) {
      error = fmt::format("line {}: {}", lineNo, fault);
      return false;
    };
    Json j;
    JsonFault jsonFault;
    if (!ParseJsonLimited(line, j, jsonFault, kLineLimits)) {
      // Only the very last line may be cut off: the run died writing it.
      if (!complete && headerRead) {
        // The frames before the cut stand. A cut header is an error instead, since nothing can be
        // replayed without it.
        out.cutShort = true;
        break;
      }
      return fail(headerRead ? "not JSON: " + jsonFault.reason : "not a gridkeep recording");
    }
    if (!headerRead) {
      std::string fault;
      if (!ReadHeader(j, out.header, format, fault)) return fail(fault);
      headerRead = true;
      continue;
    }
    if (ended) return fail("lines after the end of the run");
    if (!j.is_object()) return fail("a line must be one JSON object");
    if (j.contains("end")) {
      // Defaults stand in for members that RecordingEndLine leaves out when there is no failure or
      // signal.
      const Json& error = j.value("error", Json(""));
      const Json& signal = j.value("signal", Json(0));
      // Counts the members that may be there, so an unknown extra one makes the size differ:
      // {"end": 0, "x": 1} has two where one is expected.
      const size_t members = 1 + (j.contains("error") ? 1 : 0) + (j.contains("signal") ? 1 : 0);
      if (!j["end"].is_number_integer() || j["end"].get<int64_t>() < 0 || j["end"].get<int64_t>() > 255 ||
          j.size() != members || !error.is_string() || !signal.is_number_integer() ||
          signal.get<int64_t>() < 0 || signal.get<int64_t>() > 64)
        return fail("\"end\" must be the exit code, with an \"error\" text or a \"signal\" number or none");
      out.exitCode = j["end"].get<int>();
      out.failure = error.get<std::string>();
      // Under format 1 the code decides instead: 130 gives 2 for SIGINT and 143 gives 15 for
      // SIGTERM.
      out.signal = signal.get<int>();
      // Format 1 wrote only the code: 128 + the signal a Ctrl-C or a kill sent.
      if (format == 1 && (*out.exitCode == 128 + SIGINT || *out.exitCode == 128 + SIGTERM))
        out.signal = *out.exitCode - 128;
      ended = true;
      continue;
    }
    RecordedFrame f;
    std::string fault;
    // The frames read so far plus one: the first frame is 1, as Recorder numbers it.
    if (!ReadFrame(j, static_cast<long>(out.frames.size()) + 1, f, fault)) return fail(fault);
    out.frames.push_back(std::move(f));
  }
  // Reached only when there were no bytes, as a first line is either a header or an error.
  if (!headerRead) {
    error = "empty: not a gridkeep recording";
    return false;
  }
  return true;
}

// Hashes the path and bytes of each regular file under data/. If the directory cannot be opened
// there are no files, and the result is the bare start value rather than an error.
std::string ContentFingerprint(const std::string& contentDir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  const fs::path data = fs::path(contentDir) / "data";
  for (auto it = fs::recursive_directory_iterator(data, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory iteration has no set order, and the hash depends on order.
  std::sort(files.begin(), files.end());
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  const auto mix = [&h](std::string_view bytes) {
    // Unsigned, because a signed char would extend bytes from 0x80 up and change the high bits of
    // h.
    for (unsigned char c : bytes) {
      h ^= c;
      h *= 1099511628211ull;
    }
    h ^= 0xff;  // a separator, so "ab"+"c" differs from "a"+"bc"
    h *= 1099511628211ull;
  };
  for (const fs::path& f : files) {
    // Relative with forward slashes, so the same data gives the same hash wherever the content
    // directory lies.
    mix(fs::relative(f, data, ec).generic_string());
    std::ifstream in(f, std::ios::binary);
    mix(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  return fmt::format("{:016x}", h);
}

// Both must match exactly. The version goes first because it is cheap, while the fingerprint reads
// every data file.
bool RecordingFits(const RecordingHeader& header, const std::string& contentDir, std::string& error) {
  if (header.version != GRIDKEEP_VERSION) {
    error = "it was recorded by gridkeep " + header.version + "; this is gridkeep " + GRIDKEEP_VERSION;
    return false;
  }
  if (header.content != ContentFingerprint(contentDir)) {
    error = "it was recorded with other game data than " + contentDir + "/data";
    return false;
  }
  return true;
}

std::string RecordingHeaderLine(const RecordingHeader& h) {
  Json j = Json::object();
  j["recording"] = kMagic;
  j["format"] = kFormat;
  j["version"] = h.version;
  j["content"] = h.content;
  j["seed"] = h.seed;
  j["scene"] = h.scene;
  j["screen"] = {h.width, h.height};
  Json settings = Json::object();
  for (const auto& [k, v] : h.settings) settings[k] = SettingJson(v);
  j["settings"] = std::move(settings);
  // Replaces invalid UTF-8, say in a stored string setting; the default handler would throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string RecordingFrameLine(long frame, const RecordedFrame& f) {
  Json j = Json::object();
  j["f"] = frame;
  // A float is dumped with enough digits to read back as the same float, so a replay steps by the
  // recorded delta.
  j["dt"] = f.dt;
  Json inputs = Json::array();
  for (const RecordedInput& in : f.inputs) {
    switch (in.kind) {
      case RecordedInput::Kind::Pointer:
        inputs.push_back({"p", in.position.x, in.position.y, in.down ? 1 : 0});
        break;
      case RecordedInput::Kind::KeyDown:
        inputs.push_back({"kd", static_cast<int>(in.key)});
        break;
      case RecordedInput::Kind::KeyUp:
        inputs.push_back({"ku", static_cast<int>(in.key)});
        break;
      case RecordedInput::Kind::FocusLost:
        // Spelled out as an array, since ReadInput refuses a bare string.
        inputs.push_back(Json::array({"blur"}));
        break;
      case RecordedInput::Kind::FocusGained:
        inputs.push_back(Json::array({"focus"}));
        break;
      case RecordedInput::Kind::Quit:
        inputs.push_back(Json::array({"quit"}));
        break;
    }
  }
  j["in"] = std::move(inputs);
  return j.dump();
}

// Leaves out an empty failure and a zero signal: code 130 with signal 2 gives
// {"end":130,"signal":2}.
std::string RecordingEndLine(int exitCode, const std::string& failure, int signal) {
  Json j = Json::object();
  j["end"] = exitCode;
  if (!failure.empty()) j["error"] = failure;
  if (signal) j["signal"] = signal;
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ------------------------------------------------------------------ recorder

Recorder::~Recorder() {
  // Without a Close the file is released with no end line, which ParseRecording accepts.
  if (_file) std::fclose(_file);
}

bool Recorder::Open(const std::string& path, const RecordingHeader& header, std::string& error) {
  // Empties a recording already at this path.
  _file = std::fopen(path.c_str(), "wb");
  if (!_file) {
    error = "cannot write the recording " + path + ": " + std::strerror(errno);
    return false;
  }
  // Set before the first Write, whose error message names it.
  _path = path;
  Write(RecordingHeaderLine(header));
  if (_failed) {
    error = "cannot write the recording " + path;
    return false;
  }
  // Watches only once the header is written, so a failed Open gathers nothing. The callback holds
  // this, so the recorder must stay in place while the watch lasts.
  _watch = Input::onFeed.Add([this](const InputFeed& f) {
    RecordedInput in;
    in.position = f.position;
    in.down = f.down;
    in.key = f.key;
    in.kind = f.kind == InputFeed::Kind::Pointer   ? RecordedInput::Kind::Pointer
              : f.kind == InputFeed::Kind::KeyDown ? RecordedInput::Kind::KeyDown
                                                   : RecordedInput::Kind::KeyUp;
    _pending.inputs.push_back(in);
  });
  return true;
}

// For the kinds the watch does not produce: focus and quit. They join the same list, so their
// order among the frame's other inputs is kept.
void Recorder::Note(RecordedInput::Kind kind) {
  RecordedInput in;
  in.kind = kind;
  _pending.inputs.push_back(in);
}

void Recorder::EndFrame(float dt) {
  if (!_file) return;
  _pending.dt = dt;
  // Incremented before use, so numbering starts at 1.
  Write(RecordingFrameLine(++_frame, _pending));
  _pending = RecordedFrame{};
}

// Input gathered since the last EndFrame is not written. Clearing _file makes a second Close or a
// later EndFrame do nothing and keeps the destructor from closing it again.
void Recorder::Close(int exitCode, const std::string& failure, int signal) {
  _watch.Reset();
  if (!_file) return;
  Write(RecordingEndLine(exitCode, failure, signal));
  std::fclose(_file);
  _file = nullptr;
}

void Recorder::Write(const std::string& line) {
  // Flushed line by line: a crash right after must still leave it readable.
  const bool ok =
      std::fputs(line.c_str(), _file) >= 0 && std::fputc('\n', _file) != EOF && std::fflush(_file) == 0;
  // Logged once, however many later lines fail.
  if (!ok && !_failed) {
    _failed = true;
    Log::Error("Cannot write the recording " + _path + "; the rest of the run is not recorded.");
  }
}

// ------------------------------------------------------------------ replay

std::optional<float> ReplayPlayer::NextFrameDelta() {
  // Does not move _next, so it must be asked before Advance to get the coming frame's delta.
  if (_next >= _rec.frames.size()) return std::nullopt;
  return _rec.frames[_next].dt;
}

InputSource::State ReplayPlayer::Advance(double) {
  // With three frames the fourth call finds none left and ends the replay. The pointer reaches
  // into _rec, whose frames must not change while it is held.
  _current = _next < _rec.frames.size() ? &_rec.frames[_next++] : nullptr;
  if (_current) return _state;
  // The recorded player failed here (a script): end the same way.
  if (!_rec.failure.empty()) {
    _error = _rec.failure;
    _state = State::Failed;
  } else {
    _state = State::Finished;
  }
  return _state;
}

void ReplayPlayer::Poll() {
  // Null once the frames run out or after an earlier Poll of the same frame.
  if (!_current) return;
  for (const RecordedInput& in : _current->inputs) {
    switch (in.kind) {
      case RecordedInput::Kind::Pointer:
        Input::SetPointer(in.position.x, in.position.y, in.down);
        break;
      case RecordedInput::Kind::KeyDown:
        Input::PressKey(in.key);
        break;
      case RecordedInput::Kind::KeyUp:
        Input::ReleaseKey(in.key);
        break;
      case RecordedInput::Kind::FocusLost:
        // Focus has its effects applied directly here instead of passing through Input.
        AudioSystem::SetFocusPaused(true);
        Settings::Flush();
        break;
      case RecordedInput::Kind::FocusGained:
        AudioSystem::SetFocusPaused(false);
        break;
      case RecordedInput::Kind::Quit:
        Engine::Quit();
        break;
    }
  }
  // Keeps another Poll before the next Advance from feeding the same inputs twice.
  _current = nullptr;
}

}  // namespace gk
