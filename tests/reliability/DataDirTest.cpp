// The data directory against links planted in it, other programs and old logs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../platform/TempDir.h"
#include "app/CommandLine.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/PrivateFile.h"
#include "platform/Settings.h"
#include "platform/SqliteSettingsStore.h"

namespace gk {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, and a link is followed to its target.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Uses lstat, so a link reports its own mode and not its target's. A missing file gives 0, which
// matches none of the expected modes.
unsigned Mode(const std::string& path) {
  struct stat st = {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// The log, analytics, settings and directory lock are global, so each is released after a test.
// TearDown runs before tmp is destroyed, so the files are closed before their directory goes.
class DataDirTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Log::CloseFile();
    Analytics::Close();
    Settings::Use(nullptr);
    UnlockDataDirectory();
  }
  test::TempDir tmp;
};

TEST_F(DataDirTest, EveryFileIsThePlayersAloneAndTheDirectoryToo) {
  const std::string dir = tmp / "data";
  std::string error;
  ASSERT_TRUE(PrepareDataDir(dir, error)) << error;
  ASSERT_TRUE(Log::OpenFile(dir + "/gridkeep.log"));
  ASSERT_TRUE(Analytics::Open(dir + "/analytics.jsonl"));
  ASSERT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(dir + "/settings.sqlite3")));
  Settings::SetInt("goldMain", 5);
  // The write makes SQLite create its -wal file, which is there to inspect because the store is
  // still open.
  ASSERT_TRUE(Settings::Flush());
  EXPECT_EQ(Mode(dir), 0700u);
  for (const char* name :
       {"gridkeep.log", "analytics.jsonl", "settings.sqlite3", "settings.sqlite3-wal", "gridkeep.lock"})
    EXPECT_EQ(Mode(dir + "/" + name), 0600u) << name;
}

// A link in the data dir must not make the game write through it.
TEST_F(DataDirTest, LinksPlantedInTheDirectoryAreNeverFollowed) {
  const std::string dir = tmp / "data";
  // The directory is made by hand so that the links are in place before any of the game's code
  // opens a file there.
  fs::create_directories(dir);
  const std::string victim = tmp / "victim.txt";
  std::ofstream(victim) << "precious";
  for (const char* name : {".gridkeep-write-test", "gridkeep.log", "analytics.jsonl", "settings.sqlite3"})
    fs::create_symlink(victim, dir + "/" + name);

  std::string error;
  ASSERT_TRUE(PrepareDataDir(dir, error)) << error;
  Log::Capture capture;
  EXPECT_TRUE(Log::OpenFile(dir + "/gridkeep.log")) << "the link is moved aside with the old log";
  Log::Info("a line");
  EXPECT_FALSE(Analytics::Open(dir + "/analytics.jsonl"));
  // Analytics was refused, so this event must go nowhere; the check of the victim's text below
  // would show it if it went through the link.
  Analytics::GameStarted(1);
  // Like any unreadable store, the link is moved aside and a fresh store begins.
  EXPECT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(dir + "/settings.sqlite3")));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "it is a symbolic link")) << "the fault is named";
  Settings::SetInt("goldMain", 5);
  Settings::Flush();
  // Checked after the log, analytics and settings have all been given something to write. An exact
  // match rules out both appended and truncated text.
  EXPECT_EQ(Slurp(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(dir + "/analytics.jsonl"));
}

// A FIFO would block an open for writing until someone reads it.
TEST_F(DataDirTest, AFifoInPlaceOfAFileNeitherHangsNorTakesTheWrites) {
  const std::string dir = tmp / "data";
  fs::create_directories(dir);
  for (const char* name : {"analytics.jsonl", "settings.sqlite3"})
    ASSERT_EQ(::mkfifo((dir + "/" + name).c_str(), 0600), 0);
  Log::Capture capture;
  // The two files end differently: analytics is refused outright, while settings replaces the FIFO
  // with a regular file and carries on.
  EXPECT_FALSE(Analytics::Open(dir + "/analytics.jsonl"));
  ASSERT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(dir + "/settings.sqlite3")));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "it is not a regular file"));
  Settings::SetInt("goldMain", 5);
  EXPECT_TRUE(Settings::Flush());
  EXPECT_TRUE(fs::is_regular_file(dir + "/settings.sqlite3"));
}

TEST_F(DataDirTest, ASecondProgramOnTheSameDirectoryIsRefused) {
  const std::string dir = tmp / "data";
  std::string error;
  ASSERT_TRUE(PrepareDataDir(dir, error)) << error;
  // flock locks belong to an open file, so a second open in this process
  // meets the first one's lock exactly as another process would.
  const int fd = ::open((dir + "/gridkeep.lock").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // LOCK_NB makes a held lock fail at once; without it the test would wait on itself forever.
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  UnlockDataDirectory();
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "released with the holder";
  // The roles are now reversed: the descriptor holds the lock and the game is the second program.
  EXPECT_FALSE(PrepareDataDir(dir, error));
  EXPECT_NE(error.find("another Gridkeep is already running on the data directory '" + dir + "'"),
            std::string::npos)
      << error;
  ::close(fd);
  // Closing the only descriptor dropped its lock, so the directory can be taken again.
  EXPECT_TRUE(PrepareDataDir(dir, error)) << error;
}

TEST_F(DataDirTest, TheLogOfThePreviousRunIsKept) {
  const std::string path = tmp / "gridkeep.log";
  ASSERT_TRUE(Log::OpenFile(path));
  Log::Info("first run");
  // Opening the same path again moves the first log to ".1" and starts an empty one.
  ASSERT_TRUE(Log::OpenFile(path));
  Log::Info("second run");
  // Closed before reading, so that no line is still held in a buffer.
  Log::CloseFile();
  EXPECT_NE(Slurp(path + ".1").find("first run"), std::string::npos);
  EXPECT_EQ(Slurp(path).find("first run"), std::string::npos);
  // Needed beside the check above, which an empty or missing log would also pass.
  EXPECT_NE(Slurp(path).find("second run"), std::string::npos);
}

}  // namespace
}  // namespace gk
