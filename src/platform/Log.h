#pragma once
// The engine log: three levels, to stderr and to a file. The text of a line is
// exactly what the caller passed; only stderr and the file show a level tag.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Hook.h"

namespace gk {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);  // "info", "warning", "error"
bool ParseLogLevel(std::string_view text, LogLevel& out);

class Log {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Lines below the minimum level are kept off stderr and the file. Captures
  // and onLine still see them, so tests and traces do not depend on it.
  static void SetMinLevel(LogLevel level);
  static LogLevel minLevel();

  // Starts a new file; an old one at `path` becomes `path`.1. False (and an
  // error line naming it) when it cannot be opened.
  static bool OpenFile(const std::string& path);
  static void CloseFile();
  static void SetStderrEnabled(bool enabled);

  // Collects every line written while it lives. Captures nest: each sees all lines.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> lines() const;
    bool Contains(std::string_view text) const;  // a line holding text
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear();

   private:
    friend class Log;
    std::vector<Line> _lines;
  };

  // Lines written on the calling thread go into `to` instead (null: written
  // again); whoever owns `to` writes them later on the game's thread, so a
  // helper thread never races the log's hooks and files.
  static void DeferOnThisThread(std::vector<Line>* to);

  // Called for every line (after the captures). A line logged from inside the
  // hook does not call it again.
  static inline Hook<LogLevel, const std::string&> onLine;
};

}  // namespace gk
