// The content check over the shipped data and over broken copies of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data/ContentCheck.h"
#include "platform/Assets.h"
#include "scenes/Scenes.h"
#include "tests/platform/TempDir.h"

namespace gk {
namespace {

namespace fs = std::filesystem;

// Points Assets at a content directory, runs every registered validator over it and inspects the
// faults that come back. The shipped directory must give none; a temporary copy with one fixture
// laid over it must give the fault its table row describes. The content directory is global state,
// so the test fixture saves it before each test and puts it back afterwards. The last test leaves
// the validators in this process alone and starts the built program on such a copy, judging its
// exit status and output.
const std::string kSource = GRIDKEEP_SOURCE_DIR;

// One line per fault, with a placeholder for an empty list so that a failure message never ends in
// a blank.
std::string Describe(const std::vector<ContentFault>& faults) {
  std::string s;
  for (auto& f : faults) s += "  " + f.file + " | " + f.member + " | " + f.message + "\n";
  return s.empty() ? "  (no faults)\n" : s;
}

// The shipped data with one fixture's files laid over it, so each fixture
// holds only the file it breaks.
class ContentDir {
 public:
  // The shipped files go in first and the fixture's second, replacing those of the same name;
  // without overwrite_existing the second copy would throw on the first clash. Neither loop
  // descends into subdirectories, so both sources must be flat folders of files. A fixture name
  // with no folder throws here, before any check runs.
  explicit ContentDir(const std::string& fixture) {
    fs::create_directories(fs::path(_dir.path()) / "data");
    for (auto& e : fs::directory_iterator(kSource + "/content/data"))
      fs::copy_file(e.path(), fs::path(_dir.path()) / "data" / e.path().filename());
    for (auto& e : fs::directory_iterator(kSource + "/tests/fixtures/content/" + fixture))
      fs::copy_file(e.path(), fs::path(_dir.path()) / "data" / e.path().filename(),
                    fs::copy_options::overwrite_existing);
  }
  // The directory above data/, which is the level both CheckDir and --content-dir take.
  const std::string& path() const { return _dir.path(); }

 private:
  test::TempDir _dir;
};

class ContentCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before the test body can call CheckDir, which replaces it.
    _saved = Assets::contentDir();
    RegisterContentValidators();
  }
  void TearDown() override { Assets::SetContentDir(_saved); }

  // Leaves the content directory pointing at dir; TearDown undoes that, not this function.
  static std::vector<ContentFault> CheckDir(const std::string& dir) {
    Assets::SetContentDir(dir);
    return ContentCheck::RunAll();
  }

 private:
  std::string _saved;
};

TEST_F(ContentCheckTest, ShippedContentIsClean) {
  auto faults = CheckDir(kSource + "/content");
  EXPECT_TRUE(faults.empty()) << Describe(faults);
}

// One expected fault. The file and member must match exactly, the message only in part. An empty
// member stands for a fault in the file as a whole, as in the malformed row.
struct BrokenCase {
  const char* fixture;
  const char* file;
  const char* member;
  const char* message;  // part of the fault's text
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.fixture << ": " << c.file << " " << c.member; }

// Takes CheckDir and the save and restore of the content directory from ContentCheckTest, and adds
// the table row as its parameter.
class BrokenContentTest : public ContentCheckTest, public ::testing::WithParamInterface<BrokenCase> {};

// Passes when at least one fault matches the row; further faults are allowed, because one broken
// file may cause several. bad_grid, for example, has a row for levels[0] and another for
// levels[1], and each run finds its own among the same faults.
TEST_P(BrokenContentTest, ReportsTheFaultWithFileAndMember) {
  const BrokenCase& c = GetParam();
  ContentDir dir(c.fixture);
  auto faults = CheckDir(dir.path());
  bool found = false;
  for (auto& f : faults)
    found |= f.file == c.file && f.member == c.member && f.message.find(c.message) != std::string::npos;
  EXPECT_TRUE(found) << "expected " << c.file << " | " << c.member << " | ..." << c.message << "...\ngot:\n"
                     << Describe(faults);
}

// To add a case, put the broken file under the fixture's folder and add a row here. Several rows
// may share a fixture, each with a fresh copy.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenContentTest,
    ::testing::Values(
        BrokenCase{"unknown_enemy", "data/levels.json", "levels[0].waves[0].enemies[0].enemy",
                   "no such enemy"},
        BrokenCase{"missing_template", "data/enemies.json", "enemies[4].prefab", "unknown enemy template"},
        BrokenCase{"few_rewards", "data/prices.json", "WaweCoins", "needs 19"},
        BrokenCase{"bad_grid", "data/levels.json", "levels[0].gridLevelDatas.Width", "above 0"},
        BrokenCase{"bad_grid", "data/levels.json", "levels[1].gridLevelDatas.LockCellCount", "none free"},
        BrokenCase{"empty_choice", "data/levels.json", "levels[0].waves[0].roguelikeOptions",
                   "nothing to choose"},
        BrokenCase{"bad_option_type", "data/levels.json", "levels[0].waves[0].roguelikeOptions[0].type",
                   "no option type 7"},
        BrokenCase{"too_many_unlocks", "data/levels.json", "levels[0]", "4 screens offer to unlock"},
        BrokenCase{"long_level", "data/weapons.json", "battleWeapons[0].Damage", "level 7"},
        BrokenCase{"long_level", "data/weapons.json", "battleWeapons[3].levelToIconIndex", "level 7"},
        BrokenCase{"short_damage", "data/weapons.json", "battleWeapons[0].Damage", "holds 3 entries"},
        BrokenCase{"short_cooldown", "data/weapons.json", "battleWeapons[0].Countdawn", "holds 2 entries"},
        BrokenCase{"short_icons", "data/weapons.json", "battleWeapons[0].levelToIconIndex", "only 2 levels"},
        BrokenCase{"no_cell_sprite", "data/weapons.json", "selectedIcons[0]", "\"Single\""},
        BrokenCase{"wrong_type", "data/levels.json", "levels[0].waves[0].enemies[0].count",
                   "expected an integer"},
        BrokenCase{"malformed", "data/levels.json", "", "levels.json:2:1: syntax error"},
        BrokenCase{"lobby_disagrees", "data/lobby.json", "matchesPerArena[1]",
                   "the battle advances every arena"},
        BrokenCase{"lobby_disagrees", "data/lobby.json", "levelOrderByGlobalMatch[6]",
                   "after 6 wins the battle plays level index 6"},
        BrokenCase{"lobby_prices", "data/lobby.json", "unlockPrices.Inventor", "needs 4 prices"},
        BrokenCase{"lobby_prices", "data/lobby.json", "unlockPrices.Wizard[0]", "always free"},
        BrokenCase{"lobby_small_board", "data/lobby.json", "leaderboard.rows", "60 rows"},
        BrokenCase{"lobby_bad_kind", "data/lobby.json", "cardPrefKeys[1]", "weapon kind"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
      // Test names must be unique, and fixtures repeat, so the row's index is added: the two
      // bad_grid rows become bad_grid_3 and bad_grid_4. A row inserted higher up renumbers those
      // below it.
      return std::string(info.param.fixture) + "_" + std::to_string(info.index);
    });

// The real program: a malformed file ends the check with a non-zero exit that names it.
TEST(ContentCheckProgram, MalformedFileFailsNamingTheFile) {
  char self[4096] = {};
  // readlink writes no terminator; the zeroed buffer and the byte held back keep self a valid C
  // string.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  // The program is looked for beside the test binary, so both must be built into the same
  // directory.
  const fs::path program = fs::path(self).parent_path() / "gridkeep";
  ASSERT_TRUE(fs::exists(program)) << program;
  ContentDir dir("malformed");
  // popen captures standard output alone, so 2>&1 brings the error text into the same pipe.
  const std::string cmd = program.string() + " --check-content --content-dir " + dir.path() + " 2>&1";
  std::FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  // Lines longer than the buffer arrive in pieces and are joined again in output. Reading to the
  // end before pclose lets the program finish writing.
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) output += buf.data();
  // This is a wait status, not an exit code, so WIFEXITED has to hold before WEXITSTATUS means
  // anything.
  int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;  // exited, not killed by a signal
  EXPECT_NE(WEXITSTATUS(status), 0) << output;
  // A non-zero status alone proves little: the shell also returns one, 127, when it can't find the
  // program. The file's name in the output ties the failure to the broken data.
  EXPECT_NE(output.find("data/levels.json"), std::string::npos) << output;
}

}  // namespace
}  // namespace gk
