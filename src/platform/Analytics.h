#pragma once
// Local analytics: one JSON object per line in analytics.jsonl. Nothing is sent anywhere.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Hook.h"

namespace gk {

class Analytics {
 public:
  // Appends to the file. False (and an error line naming it) when it cannot be opened.
  static bool Open(const std::string& path);
  static void Close();

  static void GameStarted(int levelNumber);  // {"event":"game_started","level":N}
  static void GameFinished(bool completed, int score, int levelNumber);
  static void Report(const nlohmann::json& event);

  // Every report since the last ClearReports, for tests; kept whether or not a file is open.
  static const std::vector<nlohmann::json>& reports() { return _reports; }
  static void ClearReports() { _reports.clear(); }

  static inline Hook<const nlohmann::json&> onReport;

 private:
  static inline std::vector<nlohmann::json> _reports;
};

}  // namespace gk
