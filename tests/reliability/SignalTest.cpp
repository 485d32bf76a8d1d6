// Ctrl-C and `kill` stop a run like a quit: flushed, traced, with 128 + the signal.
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

TEST(SignalTest, InterruptAndTerminateEndAHeadlessRunAfterAFlush) {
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

}  // namespace
}  // namespace gk::test
