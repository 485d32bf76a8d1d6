// Content that would exhaust memory or stall the game: every size and count
// has a bound, the loader refuses a value past it and the checker reports it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "data/ContentCheck.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "scenes/Scenes.h"
#include "tests/platform/TempDir.h"

namespace gk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One edit that breaks a single bound, with the path and part of the message that the report must
// contain.
struct Case {
  const char* file;  // under data/
  std::function<void(json&)> edit;
  const char* member;
  const char* message;
};

// Each case copies the real content to a fresh directory, breaks one value there and runs the
// checker on the copy, so the source files stay untouched.
TEST(ContentBoundsTest, SizesAndCountsPastTheirBoundsAreReported) {
  const std::string source = std::string(GRIDKEEP_SOURCE_DIR) + "/content/data/";
  const Case cases[] = {
      {"levels.json", [](json& j) { j["levels"][0]["gridLevelDatas"]["Width"] = 2147483647; },
       "levels[0].gridLevelDatas.Width", "must be from 0 to 16"},
      {"levels.json", [](json& j) { j["levels"][0]["gridLevelDatas"]["Height"] = 100000; },
       "levels[0].gridLevelDatas.Height", "must be from 0 to 16"},
      {"levels.json", [](json& j) { j["levels"][0]["waves"][0]["enemies"][0]["count"] = 2147483647; },
       "levels[0].waves[0].enemies[0].count", "must be at most 1000"},
      {"enemies.json", [](json& j) { j["enemies"][0]["moveSpeed"] = 1e300; }, "enemies[0].moveSpeed",
       "out of range"},
      {"enemies.json", [](json& j) { j["enemies"][0]["rewardedGold"] = 2147483647; },
       "enemies[0].rewardedGold", "must be from 0 to 100"},
      {"weapons.json",
       [](json& j) {
         // The offsets repeat the 16 cells of a 4 x 4 square (i = 16 is {0, 0} again), so each
         // position is within range and only the count is at fault.
         json offsets = json::array();
         for (int i = 0; i < 10000; ++i) offsets.push_back({i % 4, i / 4 % 4});
         j["pieces"][0]["shapeOffsets"] = offsets;
       },
       "pieces[0].shapeOffsets", "more than 64"},
      {"weapons.json",
       [](json& j) {
         j["pieces"][0]["shapeOffsets"][0] = {0, 2000000};
       },
       "pieces[0].shapeOffsets[0]", "within 16 cells"},
      {"weapons.json", [](json& j) { j["battleWeapons"][0]["Damage"][0] = 1e300; },
       "battleWeapons[0].Damage[0]", "out of range"},
  };
  RegisterContentValidators();
  // The content directory and the log switch are global, so both are put back after the loop. The
  // loop uses EXPECT, not ASSERT, so that a failed case still reaches those lines.
  const std::string saved = Assets::contentDir();
  Log::SetStderrEnabled(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    test::TempDir dir;
    fs::create_directories(dir / "data");
    // Expects a flat folder: copy_file throws on a subdirectory.
    for (auto& e : fs::directory_iterator(source))
      fs::copy_file(e.path(), dir / ("data/" + e.path().filename().string()));
    json j = json::parse(std::ifstream(source + c.file));
    c.edit(j);
    // The temporary stream closes at the end of this statement, so the edited file is complete on
    // disk before the checker reads it.
    std::ofstream(dir / (std::string("data/") + c.file)) << j.dump();
    Assets::SetContentDir(dir.path());
    bool found = false;
    std::string all;
    for (const ContentFault& f : ContentCheck::RunAll()) {
      const std::string text = f.file + " | " + f.member + " | " + f.message;
      all += text + "\n";
      // Path and message must occur in the same fault. Other faults are allowed and are listed if
      // the case fails.
      found |= text.find(c.member) != std::string::npos && text.find(c.message) != std::string::npos;
    }
    EXPECT_TRUE(found) << all;
  }
  Log::SetStderrEnabled(true);
  Assets::SetContentDir(saved);
}

}  // namespace
}  // namespace gk
