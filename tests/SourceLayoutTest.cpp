// Include arrows run one way: app → scenes → content → the subsystem folders
// → data → platform (CONTRIBUTING.md). A file that includes from a folder
// above its own shows here with the offending line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace gk::test {
namespace {

namespace fs = std::filesystem;

// Higher includes lower; a folder may include its own level.
const std::map<std::string, int>& Levels() {
  static const std::map<std::string, int> levels = {
      {"platform", 0},   {"data", 1},      {"battle", 2}, {"enemies", 2}, {"attacks", 2},
      {"weapongrid", 2}, {"roguelike", 2}, {"ui", 2},     {"lobby", 2},   {"tutorial", 2},
      {"audio", 2},      {"content", 3},   {"scenes", 4}, {"app", 5},     {"bot", 5},
  };
  return levels;
}

TEST(SourceLayout, IncludeArrowsRunFromTheProgramDownToTheEngineOnly) {
  const fs::path src = fs::path(GRIDKEEP_SOURCE_DIR) / "src";
  std::vector<std::string> upward, unplaced;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), src);
    const std::string folder = rel.begin()->string();
    auto own = Levels().find(folder);
    if (own == Levels().end()) {
      if (e.path().parent_path() != src) unplaced.push_back(folder);
      continue;
    }
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("#include \"", 0) != 0) continue;
      const std::string target = line.substr(10, line.find('/', 10) - 10);
      auto to = Levels().find(target);
      if (to != Levels().end() && to->second > own->second) upward.push_back(rel.string() + ": " + line);
    }
  }
  EXPECT_EQ(upward, std::vector<std::string>{});
  EXPECT_EQ(unplaced, std::vector<std::string>{})
      << "a new folder needs its level here and in CONTRIBUTING.md";
}

}  // namespace
}  // namespace gk::test
