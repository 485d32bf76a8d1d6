/*
 * Follows a report along its three routes: a JSON line in the open file, the list in memory and
 * the onReport hook. The last two work with no file open. All of this state is static, so the
 * fixture empties the list before and after each test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "platform/Analytics.h"
#include "platform/Log.h"

namespace gk {
namespace {

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { Analytics::ClearReports(); }
  void TearDown() override {
    // Closed here because dir is destroyed only after TearDown, so the file is let go while its
    // folder still exists.
    Analytics::Close();
    Analytics::ClearReports();
  }
  test::TempDir dir;
  // Initialised from dir, so it must stay declared below it.
  std::string path = dir / "analytics.jsonl";
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST_F(AnalyticsTest, EachReportIsOneJsonLine) {
  ASSERT_TRUE(Analytics::Open(path));
  Analytics::GameStarted(3);
  Analytics::GameFinished(true, 120, 3);
  Analytics::GameFinished(false, 0, 4);
  // The file is still open when it is read, so each report must be written through at once. Keys
  // come out in alphabetical order because nlohmann::json sorts them, which is why "completed"
  // precedes "event".
  EXPECT_EQ(Lines(path), (std::vector<std::string>{
                             R"({"event":"game_started","level":3})",
                             R"({"completed":true,"event":"game_finished","level":3,"score":120})",
                             R"({"completed":false,"event":"game_finished","level":4,"score":0})",
                         }));
}

TEST_F(AnalyticsTest, ReopeningAppendsToEarlierReports) {
  ASSERT_TRUE(Analytics::Open(path));
  Analytics::GameStarted(1);
  Analytics::Close();
  ASSERT_TRUE(Analytics::Open(path));
  Analytics::GameStarted(2);
  EXPECT_EQ(Lines(path).size(), 2u);
}

TEST_F(AnalyticsTest, ReportsReachTheHookAndTheMemoryListWithoutAFile) {
  std::vector<nlohmann::json> hooked;
  Subscription hook = Analytics::onReport.Add([&](const nlohmann::json& j) { hooked.push_back(j); });
  Analytics::GameFinished(true, 7, 2);
  ASSERT_EQ(Analytics::reports().size(), 1u);
  const auto& r = Analytics::reports()[0];
  EXPECT_EQ(r["event"], "game_finished");
  EXPECT_EQ(r["completed"], true);
  EXPECT_EQ(r["score"], 7);
  EXPECT_EQ(r["level"], 2);
  EXPECT_EQ(hooked, Analytics::reports());
}

TEST_F(AnalyticsTest, AnUnopenableFileIsNamedInAnError) {
  Log::Capture log;
  EXPECT_FALSE(Analytics::Open(dir / "missing/analytics.jsonl"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, dir / "missing/analytics.jsonl"));
  Analytics::GameStarted(1);  // still collected in memory
  EXPECT_EQ(Analytics::reports().size(), 1u);
}

}  // namespace
}  // namespace gk
