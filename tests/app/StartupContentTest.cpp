// The real program started on broken copies of the shipped content: a fault
// in one entry costs that entry, a fault the game cannot run with stops it
// before the first frame, with the content check's report and exit 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/platform/TempDir.h"

namespace gk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Taken from the source tree, so each case starts from the content as it currently stands there.
const fs::path kContent = fs::path(GRIDKEEP_SOURCE_DIR) / "content";

// Result of one run. The exit code stays -1 when the pipe cannot be opened or the status is not a
// normal exit, so it matches neither the 0 nor the 1 that the cases expect.
struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Shipped content with one data file edited; the rest is linked in.
Outcome Start(const test::TempDir& dir, const std::string& file, const std::function<void(json&)>& edit) {
  const fs::path content = fs::path(dir.path()) / "content";
  fs::create_directories(content / "data");
  // Entries beside the data directory are symlinks into the source tree, so a write through them
  // would change the real content. The data files are copied because one of them is overwritten
  // below.
  for (auto& e : fs::directory_iterator(kContent))
    if (e.path().filename() != "data") fs::create_directory_symlink(e.path(), content / e.path().filename());
  for (auto& e : fs::directory_iterator(kContent / "data"))
    fs::copy_file(e.path(), content / "data" / e.path().filename());
  json j = json::parse(std::ifstream(content / "data" / file));
  edit(j);
  // The temporary stream is closed at the end of this statement, so the program started next reads
  // the complete file.
  std::ofstream(content / "data" / file) << j.dump(1);

  // The shell that popen starts applies the variable assignment and joins stderr to the pipe. The
  // data directory and the trace file do not exist yet, so finding them afterwards shows how far
  // the program got.
  const std::string cmd = "SDL_AUDIODRIVER=dummy " + (fs::path(GRIDKEEP_BINARY_DIR) / "gridkeep").string() +
                          " --headless --seed 1 --scene Game --frames 30 --content-dir " + content.string() +
                          " --data-dir " + (fs::path(dir.path()) / "data").string() + " --trace " +
                          (fs::path(dir.path()) / "trace.jsonl").string() + " 2>&1";
  Outcome o;
  std::FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return o;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) o.output += buf.data();
  // Waits for the command to end, so its files can be examined afterwards. The result is a wait
  // status that must be decoded before it can be compared with an exit code.
  int status = pclose(pipe);
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

struct StartCase {
  const char* name;
  const char* file;
  std::function<void(json&)> edit;
  int exitCode;
  const char* says;  // a line of the output
};

TEST(StartupContent, SurvivableFaultsAreWarningsAndFatalOnesStopBeforeTheFirstFrame) {
  const StartCase cases[] = {
      {"negative enemy count", "levels.json",
       [](json& j) { j["levels"][0]["waves"][0]["enemies"][0]["count"] = -2; }, 0,
       "warning: data/levels.json: levels[0].waves[0].enemies[0].count: must not be negative; the entry is "
       "left out"},
      {"option without a type", "levels.json",
       [](json& j) { j["levels"][0]["waves"][0]["roguelikeOptions"][1].erase("type"); }, 0,
       "levels[0].waves[0].roguelikeOptions[1].type: missing; the entry is left out"},
      {"levels not a list", "levels.json", [](json& j) { j["levels"] = 3; }, 1,
       "data/levels.json: (root).levels: expected an array"},
      {"an interval of 0", "weapons.json", [](json& j) { j["battleWeapons"][0]["Countdawn"][0] = 0; }, 1,
       "battleWeapons[0].Countdawn[0]: a fire interval must be above 0"},
      {"a card of no known attack", "cards.json", [](json& j) { j["cards"][0]["attackType"] = "Bogus"; }, 1,
       "cards[0].attackType: unknown attack type"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    Outcome o = Start(dir, c.file, c.edit);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
    // Start only passes this path on and never creates the file.
    const bool started = fs::exists(fs::path(dir.path()) / "trace.jsonl");
    EXPECT_EQ(started, c.exitCode == 0) << "a battle runs, or nothing is opened at all";
    if (c.exitCode != 0) {
      EXPECT_NE(o.output.find("content fault(s)"), std::string::npos) << o.output;
      // This is the directory for stored progress; the edited content lies under content/data and
      // does not count here.
      EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "data")) << "stored progress is not touched";
    }
  }
}

}  // namespace
}  // namespace gk
