/*
 * Play starts the built program through the shell, waits for it to end and returns a GameRun with
 * its exit code and trace. Matches, Find and PanelShown then search the parsed events in memory,
 * while Disk opens the settings database in the run's data directory. That directory outlives
 * Play, so a test reads the disk first and removes the directory itself.
 */
#pragma once
// Runs the real program headless, seeded and scripted, and reads back what it
// left: the trace and the settings database.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "platform/SqliteSettingsStore.h"

namespace gk::test {

struct GameRun {
  int exitCode = -1;
  std::string traceText;
  std::vector<nlohmann::json> events;
  std::filesystem::path dataDir;
};

inline std::filesystem::path Script(const std::string& name) {
  return std::filesystem::path(GRIDKEEP_SOURCE_DIR) / "tests/e2e/scripts" / name;
}

inline std::string Quote(const std::filesystem::path& p) {
  std::string q = "'";
  q += p.string();
  q += '\'';
  return q;
}

// Each run gets a fresh data directory so stored progress never leaks between runs.
inline GameRun Play(int seed, const std::string& script, const std::string& tag,
                    const std::string& scene = "Game", const std::string& extraArgs = "") {
  namespace fs = std::filesystem;
  GameRun r;
  // The tag separates runs within one test process and the pid separates processes; reusing a tag
  // in one process wipes the earlier run's directory.
  r.dataDir = fs::temp_directory_path() / ("gridkeep-e2e-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(r.dataDir);
  fs::create_directories(r.dataDir);
  const fs::path trace = r.dataDir / "trace.jsonl";
  // extraArgs reaches the shell as it is, so callers quote any path in it.
  const std::string cmd = "SDL_AUDIODRIVER=dummy " + Quote(fs::path(GRIDKEEP_BINARY_DIR) / "gridkeep") +
                          " --headless --seed " + std::to_string(seed) + " --data-dir " + Quote(r.dataDir) +
                          " --scene " + scene + " --script " + Quote(Script(script)) + " --trace " +
                          Quote(trace) + " " + extraArgs + " > " + Quote(r.dataDir / "out.txt") + " 2>&1";
  const int status = std::system(cmd.c_str());
  // system() gives a wait status, not an exit code; -1 means the command did not exit normally.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(trace, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  r.traceText = ss.str();
  std::istringstream lines(r.traceText);
  // A missing trace leaves no events, but a line that is not JSON makes parse throw.
  for (std::string line; std::getline(lines, line);) r.events.push_back(nlohmann::json::parse(line));
  return r;
}

inline bool Matches(const nlohmann::json& e, const nlohmann::json& want) {
  // Members of e that want does not name are ignored. contains must come first, as e is const and
  // [] may not look up an absent key.
  for (auto& [k, v] : want.items())
    if (!e.contains(k) || e[k] != v) return false;
  return true;
}

// Index of the first event from `from` on with every member of want, or -1.
inline long Find(const GameRun& r, const nlohmann::json& want, size_t from = 0) {
  for (size_t i = from; i < r.events.size(); ++i)
    if (Matches(r.events[i], want)) return static_cast<long>(i);
  return -1;
}

inline bool EndsWith(const std::string& s, const std::string& suffix) {
  // The size test keeps the subtraction from wrapping. For "HUD/LoseBoard" and "LoseBoard" the
  // comparison starts at 13 - 9 = 4.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// True if the panel was shown at any time in the run, even if hidden later.
inline bool PanelShown(const GameRun& r, const std::string& suffix) {
  for (const nlohmann::json& e : r.events)
    if (e.value("ev", "") == "panel" && e.value("shown", false) && EndsWith(e.value("path", ""), suffix))
      return true;
  return false;
}

inline std::map<std::string, SettingValue> Disk(const GameRun& r) {
  std::map<std::string, SettingValue> out;
  std::string error;
  SqliteSettingsStore store((r.dataDir / "settings.sqlite3").string());
  // A failed load marks the test failed but does not stop it.
  EXPECT_TRUE(store.Load(out, error)) << error;
  return out;
}

inline int DiskInt(const std::map<std::string, SettingValue>& disk, const std::string& key) {
  auto it = disk.find(key);
  // A setting stored as another type, such as a float, gives -999 just like an absent one.
  if (it == disk.end() || !std::holds_alternative<int>(it->second)) return -999;
  return std::get<int>(it->second);
}

inline std::string Tail(const GameRun& r) {
  const size_t n = r.traceText.size();
  // A trace of 3500 bytes is cut to start at 500; one of 3000 or fewer comes back whole.
  return r.traceText.substr(n > 3000 ? n - 3000 : 0);
}

}  // namespace gk::test
