/*
 * Checks the ways a log line leaves Log: captures held in memory, the log file and the onLine
 * hook. The minimum level filters the file but not the captures. File and level are static, so the
 * fixture closes the one and puts the other back to Info after each test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "platform/Log.h"

namespace gk {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Log::CloseFile();
    Log::SetMinLevel(LogLevel::Info);
  }
};

TEST_F(LogTest, ACaptureKeepsTheTextExactlyAsWritten) {
  Log::Capture log;
  Log::Info("[GameManager] Current level index is 2.");
  Log::Warning("RoguelikeManager: Player picked option 1 of type Heal.");
  Log::Error("no prefix at all");
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[0].text, "[GameManager] Current level index is 2.");
  EXPECT_EQ(lines[1].level, LogLevel::Warning);
  EXPECT_EQ(lines[2].text, "no prefix at all");
  EXPECT_TRUE(log.Contains("level index is 2"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no prefix"));
  EXPECT_FALSE(log.Contains(LogLevel::Info, "no prefix"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  log.Clear();
  EXPECT_TRUE(log.lines().empty());
}

// Both captures receive "both"; the inner one unhooks at the end of its block, so the outer one
// alone gets the second line and ends with two.
TEST_F(LogTest, CapturesNestAndStopWhenDestroyed) {
  Log::Capture outer;
  {
    Log::Capture inner;
    Log::Info("both");
    EXPECT_TRUE(inner.Contains("both"));
  }
  Log::Info("outer only");
  EXPECT_EQ(outer.lines().size(), 2u);
}

TEST_F(LogTest, TheFileGetsLevelTagsAndRespectsTheMinimumLevel) {
  test::TempDir dir;
  std::string path = dir / "gridkeep.log";
  ASSERT_TRUE(Log::OpenFile(path));
  Log::SetMinLevel(LogLevel::Warning);
  Log::Capture log;
  Log::Info("quiet line");
  Log::Warning("loud line");
  Log::Error("louder line");
  // Closed before reading, so that everything written has reached the disk.
  Log::CloseFile();
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "warning: loud line\nerror: louder line\n");
  EXPECT_TRUE(log.Contains("quiet line"));  // tests see every line whatever the level
}

TEST_F(LogTest, AFileThatCannotBeOpenedIsNamedInAnError) {
  Log::Capture log;
  EXPECT_FALSE(Log::OpenFile("/nonexistent-dir/gridkeep.log"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent-dir/gridkeep.log"));
}

TEST_F(LogTest, TheLineHookSeesEveryLineAndDoesNotRecurse) {
  std::vector<std::string> seen;
  Subscription hook = Log::onLine.Add([&](LogLevel level, const std::string& text) {
    seen.push_back(std::string(LogLevelName(level)) + " " + text);
    // Logging inside the hook must not call the hook again, or it would never end. The capture
    // still gets these lines: two from the test and two from here make four.
    Log::Info("from the hook");
  });
  Log::Capture log;
  Log::Error("one");
  Log::Info("two");
  EXPECT_EQ(seen, (std::vector<std::string>{"error one", "info two"}));
  EXPECT_EQ(log.lines().size(), 4u);
}

TEST_F(LogTest, LevelNamesParse) {
  LogLevel l = LogLevel::Info;
  EXPECT_TRUE(ParseLogLevel("WARNING", l));
  EXPECT_EQ(l, LogLevel::Warning);
  EXPECT_TRUE(ParseLogLevel("error", l));
  EXPECT_EQ(l, LogLevel::Error);
  // An unknown name returns false and leaves the output as it was, so the level still reads Error.
  // Upper and lower case are both accepted.
  EXPECT_FALSE(ParseLogLevel("debug", l));
  EXPECT_EQ(l, LogLevel::Error);
}

}  // namespace
}  // namespace gk
