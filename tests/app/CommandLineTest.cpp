/*
 * Feeds argument lists to ParseCommandLine and checks its three ways out: -1 means go on with the
 * filled options, 0 means print the message and stop, and 2 means the arguments were refused with
 * a one-line message. Good and bad arguments are tables run through the same helper. The last test
 * leaves the parser and checks how PrepareDataDir creates, probes and locks a data directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../platform/TempDir.h"
#include "app/CommandLine.h"
#include "data/SceneTable.h"
#include "platform/PrivateFile.h"

namespace gk {
namespace {

// Stands in for main: the program name goes in front as argv[0]. The strings are taken by value
// because argv needs writable pointers into them, and those pointers are gathered after the
// insert, which could move the strings.
int Parse(std::vector<std::string> args, AppOptions& out, std::string& message) {
  args.insert(args.begin(), "gridkeep");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, message);
}

// A check looks at just the options its arguments set, so a new option needs no change to the
// older cases.
struct GoodCase {
  std::vector<std::string> args;
  std::function<void(const AppOptions&)> check;
};

TEST(CommandLineTest, GoodArgumentsFillTheOptions) {
  test::TempDir dir;
  // The file has to exist, since a script that cannot be found is refused.
  std::string script = dir / "input.txt";
  std::ofstream(script) << "click 10 10\n";
  const GoodCase cases[] = {
      {{},
       [](const AppOptions& o) {
         EXPECT_FALSE(o.headless);
         EXPECT_FALSE(o.seed);
         EXPECT_TRUE(o.dataDir.empty());
         // The directories above differ between machines, so the test settles for the last name
         // and an absolute path.
         EXPECT_EQ(std::filesystem::path(o.contentDir).filename(), "content");
         EXPECT_TRUE(std::filesystem::path(o.contentDir).is_absolute());
         EXPECT_DOUBLE_EQ(o.dt, 1.0 / 60.0);
         EXPECT_EQ(o.windowWidth, 540);
         EXPECT_EQ(o.windowHeight, 960);
         EXPECT_EQ(o.logLevel, LogLevel::Info);
         EXPECT_FALSE(o.frames || o.seconds || o.screenshotAt || o.count);
       }},
      {{"--headless", "--seed", "18446744073709551615", "--frames", "0", "--seconds", "2.5", "--dt", "0.02"},
       [](const AppOptions& o) {
         EXPECT_TRUE(o.headless);
         // The largest 64-bit unsigned value, which would be lost on the way through a signed
         // integer or a double.
         EXPECT_EQ(o.seed, 18446744073709551615ull);
         EXPECT_EQ(o.frames, 0);
         EXPECT_EQ(o.seconds, 2.5);
         EXPECT_DOUBLE_EQ(o.dt, 0.02);
       }},
      {{"--data-dir", "/tmp/gk-data", "--content-dir", dir.path(), "--scene", "Lobby"},
       [&](const AppOptions& o) {
         EXPECT_EQ(o.dataDir, "/tmp/gk-data");
         EXPECT_EQ(o.contentDir, dir.path());
         EXPECT_EQ(o.scene, "Lobby");
       }},
      {{"--scene=3", "--screenshot", "shot.png", "--screenshot-at", "1.5", "--window", "1080x1920"},
       [](const AppOptions& o) {
         // The form with an equals sign works like two separate arguments, and a scene number
         // stays text at this stage.
         EXPECT_EQ(o.scene, "3");
         EXPECT_EQ(o.screenshot, "shot.png");
         EXPECT_EQ(o.screenshotAt, 1.5);
         EXPECT_EQ(o.windowWidth, 1080);
         EXPECT_EQ(o.windowHeight, 1920);
       }},
      {{"--fullscreen", "--mute", "--log-level", "Warning", "--check-content"},
       [](const AppOptions& o) {
         EXPECT_TRUE(o.fullscreen);
         EXPECT_TRUE(o.mute);
         EXPECT_TRUE(o.checkContent);
         EXPECT_EQ(o.logLevel, LogLevel::Warning);
       }},
      {{"--script", script, "--trace", "out.trace", "--attack", "Wizard_MagicBall", "--count", "3"},
       [&](const AppOptions& o) {
         EXPECT_EQ(o.script, script);
         EXPECT_EQ(o.trace, "out.trace");
         EXPECT_EQ(o.attack, "Wizard_MagicBall");
         EXPECT_EQ(o.count, 3);
       }},
  };
  for (const GoodCase& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    // Fresh options for each case, so that a value set by one cannot satisfy the next.
    AppOptions o;
    std::string message;
    ASSERT_EQ(Parse(c.args, o, message), -1) << message;
    c.check(o);
  }
}

TEST(CommandLineTest, BadArgumentsGiveOneLineThatPointsToHelp) {
  // Some cases are well formed but out of range: 99999999999 does not fit 32 bits, and twenty
  // nines exceed the 64-bit maximum 18446744073709551615. "--screenshot-at" is refused without
  // "--screenshot", and "wizard_magicball" shows that attack names are matched with their case.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"stray"},
      {"--seed"},
      {"--seed", "abc"},
      {"--seed", "-1"},
      {"--frames", "-3"},
      {"--frames", "ten"},
      {"--frames", "1.5"},
      {"--frames", "99999999999"},
      {"--seed", "99999999999999999999"},
      {"--seconds", "0"},
      {"--dt", "0"},
      {"--dt", "5"},
      {"--window", "540"},
      {"--window", "540x"},
      {"--window", "10x10"},
      {"--window", "axb"},
      {"--log-level", "debug"},
      {"--screenshot-at", "1"},
      {"--count", "0"},
      {"--content-dir", "/no/such/dir"},
      {"--script", "/no/such/script.txt"},
      {"--data-dir", ""},
      {"--attack", "NoSuchAttack"},
      {"--attack", "wizard_magicball"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    AppOptions o;
    std::string message;
    EXPECT_EQ(Parse(args, o, message), 2);
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_NE(message.find("--help"), std::string::npos) << message;
  }
}

TEST(CommandLineTest, UnknownAttackNamesTheAttacksThereAre) {
  AppOptions o;
  std::string message;
  ASSERT_EQ(Parse({"--attack", "NoSuchAttack"}, o, message), 2);
  EXPECT_NE(message.find("unknown attack 'NoSuchAttack'"), std::string::npos) << message;
  EXPECT_NE(message.find("Samurai_Shiruken_Spinning"), std::string::npos) << message;
}

TEST(CommandLineTest, HelpAndVersionPrintAndStop) {
  AppOptions o;
  std::string message;
  EXPECT_EQ(Parse({"--help"}, o, message), 0);
  EXPECT_NE(message.find("--screenshot-at"), std::string::npos);
  EXPECT_NE(message.find("--log-level"), std::string::npos);
  // Driven by the scene table, so a scene added there but absent from the help text fails here.
  for (const SceneRow& row : kSceneTable) EXPECT_NE(message.find(row.name), std::string::npos) << row.name;
  EXPECT_NE(message.find("0 Startup (the default)"), std::string::npos) << message;

  // The details are kept between calls, so they are cleared again below for the tests that follow.
  SetVersionDetails("SDL 2.26.5 (running 2.26.5)");
  EXPECT_EQ(Parse({"--version"}, o, message), 0);
  EXPECT_EQ(message, std::string("gridkeep ") + GRIDKEEP_VERSION + "\nSDL 2.26.5 (running 2.26.5)");
  SetVersionDetails("");
}

TEST(CommandLineTest, ADataDirIsCreatedAndMustBeWritable) {
  test::TempDir dir;
  std::string error;
  EXPECT_TRUE(PrepareDataDir(dir / "a/b/c", error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  // The probe is cleaned up; only the lock stays.
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(dir / "a/b/c")) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"gridkeep.lock"});
  // A successful PrepareDataDir leaves its lock file in place, so the directory is unlocked before
  // the test goes on.
  UnlockDataDirectory();

  // A plain file where a directory is needed fails for any user, while permission bits would not
  // stop root. It is tried as the directory itself and as its parent.
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(PrepareDataDir(dir / "file", error));
  EXPECT_NE(error.find(dir / "file"), std::string::npos) << error;
  EXPECT_FALSE(PrepareDataDir(dir / "file/sub", error));
  EXPECT_NE(error.find(dir / "file/sub"), std::string::npos) << error;
}

}  // namespace
}  // namespace gk
