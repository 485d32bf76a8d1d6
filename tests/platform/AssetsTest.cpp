/*
 * Checks how asset names and relative paths turn into files, and how loading reports failure
 * through a bool and an error text. The content folder and the name registry are shared by the
 * whole process, so the fixture points them at a temporary folder and restores or clears them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "platform/Assets.h"

namespace gk {
namespace {

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Assets::contentDir();
    Assets::SetContentDir(dir.path() + "/");
    std::filesystem::create_directories(dir / "data");
  }
  void TearDown() override {
    Assets::SetContentDir(saved);
    Assets::ClearRegistry();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // test loads it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  test::TempDir dir;
  std::string saved;
};

TEST_F(AssetsTest, NamesResolveToTheirRegisteredPaths) {
  EXPECT_EQ(Assets::contentDir(), dir.path());  // trailing slash dropped
  Assets::Register("Sprites/Hero/Wizard", "sprites/hero/wizard.svg");
  EXPECT_EQ(Assets::Path("Sprites/Hero/Wizard"), "sprites/hero/wizard.svg");
  EXPECT_EQ(Assets::Path("Sprites/Hero/Nobody"), "");
  // Registering a name again replaces its path.
  Assets::Register("Sprites/Hero/Wizard", "sprites/hero/wizard2.svg");
  EXPECT_EQ(Assets::Path("Sprites/Hero/Wizard"), "sprites/hero/wizard2.svg");
  EXPECT_EQ(Assets::FullPath("data/levels.json"), dir / "data/levels.json");
  // An absolute path is passed through without the content folder in front.
  EXPECT_EQ(Assets::FullPath("/abs/file.json"), "/abs/file.json");
}

TEST_F(AssetsTest, GoodJsonLoads) {
  Write("data/levels.json", R"({"levels": [{"waves": 3}]})");
  nlohmann::json j;
  std::string error;
  ASSERT_TRUE(Assets::LoadJson("data/levels.json", j, error)) << error;
  EXPECT_EQ(j["levels"][0]["waves"], 3);
}

struct BadJson {
  std::string text;
  const char* where;  // ":line:column:"
};

TEST_F(AssetsTest, BadJsonNamesTheFileLineAndColumn) {
  // Columns count from one and point at the character that breaks the value: in the second line of
  // the first case, "tru" fills columns 12 to 14 and the comma at 15 is where it fails. In the
  // deep case the first bracket is at column 7, so column 70 is the 64th bracket, the 65th level
  // counting the object around it.
  const BadJson cases[] = {
      {"{\n  \"waves\": tru,\n}", ":2:15:"},
      {"{\"a\": 1,}", ":1:9:"},
      {"", ":1:1:"},
      {"[1, 2\n", ":2:1:"},
      // Numbers beyond a double and deep nesting once escaped as exceptions or overflowed the stack.
      {"{\"Width\":\n 1e999}", ":2:2: the number 1e999 is out of range"},
      {"{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}", ":1:70: values nest deeper"},
  };
  for (const BadJson& c : cases) {
    // Cut short because the nested case is over 200,000 characters long.
    SCOPED_TRACE(c.text.substr(0, 40));
    Write("data/bad.json", c.text);
    nlohmann::json j;
    std::string error;
    EXPECT_FALSE(Assets::LoadJson("data/bad.json", j, error));
    // A match at position 0 means the error starts with the full path and the place.
    EXPECT_EQ(error.rfind(dir / "data/bad.json" + c.where, 0), 0u) << error;
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
  }
}

TEST_F(AssetsTest, AMissingFileIsNamed) {
  std::string text, error;
  EXPECT_FALSE(Assets::ReadText("data/none.json", text, error));
  EXPECT_EQ(error, dir / "data/none.json" + ": no such file");
  EXPECT_FALSE(Assets::ReadText("data", text, error));
  EXPECT_NE(error.find("is a directory"), std::string::npos);
}

}  // namespace
}  // namespace gk
