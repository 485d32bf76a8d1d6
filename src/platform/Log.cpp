/*
 * Sends each log line to stderr, a file, the live captures and one hook, with the sinks held in a
 * single LogState behind one mutex. Write is the centre: a thread that has set deferTo only stores
 * its lines there, and other threads fill the sinks under the lock and call the hook after
 * releasing it. The mutex is not recursive, so nothing that holds it may log. Captures add and
 * remove themselves in the shared list, and their readers take the same lock as Write.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/PrivateFile.h"

namespace gk {

namespace {

// Lines may come from the audio thread too, so sinks sit behind one lock.
struct LogState {
  std::mutex mutex;
  LogLevel minLevel = LogLevel::Info;
  bool toStderr = true;
  std::FILE* file = nullptr;
  std::vector<Log::Capture*> captures;
};

// Never destroyed: static destructors elsewhere may still log at exit.
LogState& State() {
  static LogState& state = *new LogState;
  return state;
}

// Both flags are per thread: a hook running on one thread does not silence the hook for lines from
// another, and deferral affects only the thread that asked for it.
thread_local bool insideHook = false;
thread_local std::vector<Log::Line>* deferTo = nullptr;

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

bool ParseLogLevel(std::string_view text, LogLevel& out) {
  // Matching ignores case, so "Warning" and "WARNING" both work. On failure out keeps its old
  // value.
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (lower == LogLevelName(l)) {
      out = l;
      return true;
    }
  return false;
}

void Log::DeferOnThisThread(std::vector<Line>* to) { deferTo = to; }

void Log::Write(LogLevel level, std::string_view text) {
  // Comes before the level test and the lock, so deferred lines are kept whatever their level and
  // reach no sink or hook until they are written again.
  if (deferTo) {
    deferTo->push_back({level, std::string(text)});
    return;
  }
  LogState& s = State();
  // A string_view need not end in a null, which %s requires, so the text is copied first.
  std::string line(text);
  {
    std::lock_guard lock(s.mutex);
    if (level >= s.minLevel) {
      if (s.toStderr) std::fprintf(stderr, "%s: %s\n", LogLevelName(level), line.c_str());
      if (s.file) {
        std::fprintf(s.file, "%s: %s\n", LogLevelName(level), line.c_str());
        std::fflush(s.file);  // a crash must not eat the last lines
      }
    }
    // Stands outside the level test, so captures also get lines below the minimum.
    for (Capture* c : s.captures) c->_lines.push_back({level, line});
  }
  // Runs after the lock is released: a hook that logs comes back into Write and would otherwise
  // deadlock on the mutex.
  if (onLine && !insideHook) {
    insideHook = true;
    onLine(level, line);
    insideHook = false;
  }
}

void Log::SetMinLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().minLevel = level;
}

LogLevel Log::minLevel() {
  std::lock_guard lock(State().mutex);
  return State().minLevel;
}

bool Log::OpenFile(const std::string& path) {
  LogState& s = State();
  // The previous run's log tells how it ended, even when it crashed.
  std::rename(path.c_str(), (path + ".1").c_str());
  std::FILE* f = OpenPrivateFile(path, OpenMode::Truncate);
  if (!f) {
    // errno is saved before building the message, which may change it. Error locks the same mutex,
    // so this branch must stay above the lock below.
    int err = errno;
    Error("Cannot open log file '" + path + "': " + std::strerror(err));
    return false;
  }
  std::lock_guard lock(s.mutex);
  // The earlier file is closed only once the new one is open, so a failed open leaves it in place
  // as the sink.
  if (s.file) std::fclose(s.file);
  s.file = f;
  return true;
}

void Log::CloseFile() {
  std::lock_guard lock(State().mutex);
  if (State().file) std::fclose(State().file);
  // Null makes Write skip the file; a dangling pointer here would be written to by the next line.
  State().file = nullptr;
}

void Log::SetStderrEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().toStderr = enabled;
}

Log::Capture::Capture() {
  std::lock_guard lock(State().mutex);
  State().captures.push_back(this);
}

Log::Capture::~Capture() {
  std::lock_guard lock(State().mutex);
  auto& v = State().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<Log::Line> Log::Capture::lines() const {
  // Returns a copy made under the lock, so the caller can walk it while other threads go on
  // logging.
  std::lock_guard lock(State().mutex);
  return _lines;
}

bool Log::Capture::Contains(std::string_view text) const {
  std::lock_guard lock(State().mutex);
  return std::any_of(_lines.begin(), _lines.end(),
                     [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

bool Log::Capture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(State().mutex);
  return std::any_of(_lines.begin(), _lines.end(), [&](const Line& l) {
    return l.level == level && l.text.find(text) != std::string::npos;
  });
}

int Log::Capture::Count(LogLevel level) const {
  std::lock_guard lock(State().mutex);
  return static_cast<int>(
      std::count_if(_lines.begin(), _lines.end(), [&](const Line& l) { return l.level == level; }));
}

void Log::Capture::Clear() {
  std::lock_guard lock(State().mutex);
  _lines.clear();
}

}  // namespace gk
