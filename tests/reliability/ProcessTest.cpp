// The real program against signals, a full disk and a second copy of itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "../platform/TempDir.h"
#include "GameProcess.h"

namespace gk::test {
namespace {

std::vector<nlohmann::json> TraceLines(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadWholeFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(ProcessTest, InterruptAndTerminateEndAHeadlessRunAfterAFlush) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    const std::string trace = dir / "trace.jsonl";
    // A day of game time: only the signal can end it within the test.
    GameProcess game(
        {"--headless", "--seed", "3", "--data-dir", dir / "data", "--seconds", "86400", "--trace", trace},
        dir / "out.txt");
    ASSERT_TRUE(
        GameProcess::WaitFor([&] { return ReadWholeFile(trace).find("\"f\":1,") != std::string::npos; }, 30))
        << ReadWholeFile(dir / "out.txt");
    game.Signal(sig);
    EXPECT_EQ(game.Wait(10), 128 + sig) << ReadWholeFile(dir / "out.txt");
    const auto lines = TraceLines(trace);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2]["ev"], "flush");
    EXPECT_EQ(lines.back()["ev"], "quit");
    EXPECT_EQ(lines.back()["code"], 128 + sig);
  }
}

std::string Script(const char* name) {
  return std::string(GRIDKEEP_SOURCE_DIR) + "/tests/e2e/scripts/" + name;
}

// A won battle on a disk that fills up must not end as a success, and the
// file size limit must not kill the program with SIGXFSZ.
TEST(ProcessTest, AWinThatCannotBeStoredExitsFourWithTheReason) {
  TempDir dir;
  GameProcess game({"--headless", "--seed", "1", "--data-dir", dir / "data", "--scene", "Game", "--script",
                    Script("win_level1.jsonl"), "--log-level", "error"},
                   dir / "out.txt", 48 << 10);
  EXPECT_EQ(game.Wait(60), 4) << ReadWholeFile(dir / "out.txt");
  EXPECT_NE(ReadWholeFile(dir / "out.txt")
                .find("Progress cannot be saved: cannot write '" + dir / "data" +
                      "/settings.sqlite3': disk I/O error (the disk may be full"),
            std::string::npos)
      << ReadWholeFile(dir / "out.txt");
}

TEST(ProcessTest, ASecondGameOnTheSameDataDirectoryIsRefused) {
  TempDir dir;
  GameProcess first(
      {"--headless", "--data-dir", dir / "data", "--seconds", "86400", "--trace", dir / "t.jsonl"},
      dir / "first.txt");
  ASSERT_TRUE(GameProcess::WaitFor(
      [&] { return ReadWholeFile(dir / "t.jsonl").find("\"f\":1,") != std::string::npos; }, 30));
  GameProcess second({"--headless", "--data-dir", dir / "data", "--frames", "1"}, dir / "second.txt");
  EXPECT_EQ(second.Wait(30), 4);
  EXPECT_NE(ReadWholeFile(dir / "second.txt").find("another Gridkeep is already running"), std::string::npos)
      << ReadWholeFile(dir / "second.txt");
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(10), 128 + SIGTERM);
  // The lock goes with its holder, even one killed outright.
  GameProcess killed({"--headless", "--data-dir", dir / "data", "--seconds", "86400"}, dir / "killed.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  killed.Signal(SIGKILL);
  killed.Wait(10);
  GameProcess third({"--headless", "--data-dir", dir / "data", "--frames", "1"}, dir / "third.txt");
  EXPECT_EQ(third.Wait(30), 0) << ReadWholeFile(dir / "third.txt");
}

}  // namespace
}  // namespace gk::test
