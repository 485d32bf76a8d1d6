/*
 * Takes an event, keeps it in memory, appends it to the open file if there is one, then passes it
 * to the hook. The game-specific calls only build the JSON and go through Report.
 */
#include "platform/Analytics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Log.h"
#include "platform/PrivateFile.h"

namespace gk {

namespace {
std::FILE* file = nullptr;
std::string filePath;
}  // namespace

bool Analytics::Open(const std::string& path) {
  Close();
  file = OpenPrivateFile(path, OpenMode::Append);
  if (!file) {
    // Saved first because building the message can change errno.
    int err = errno;
    Log::Error("Analytics: cannot open '" + path + "': " + std::strerror(err));
    return false;
  }
  filePath = path;
  return true;
}

void Analytics::Close() {
  if (file) std::fclose(file);
  file = nullptr;
  filePath.clear();
}

void Analytics::Report(const nlohmann::json& event) {
  _reports.push_back(event);
  if (file) {
    // With the replace handler, invalid UTF-8 is substituted; the default handler would throw.
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The flush pushes the line out of the stdio buffer, so a later crash does not lose it.
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fflush(file) != 0)
      Log::Error("Analytics: cannot write '" + filePath + "'");
  }
  if (onReport) onReport(event);
}

void Analytics::GameStarted(int levelNumber) { Report({{"event", "game_started"}, {"level", levelNumber}}); }

void Analytics::GameFinished(bool completed, int score, int levelNumber) {
  Report({{"event", "game_finished"}, {"completed", completed}, {"score", score}, {"level", levelNumber}});
}

}  // namespace gk
