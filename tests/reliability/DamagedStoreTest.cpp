// Damaged settings files: whatever the damage, the game starts, the damaged
// bytes are kept, and what can still be read is not lost.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "../platform/TempDir.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/SqliteSettingsStore.h"

namespace gk {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The file's own verdict, read past our store.
bool PassesIntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      ok = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return ok;
}

std::vector<std::string> MovedAside(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("settings.sqlite3.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos && name.find("-journal") == std::string::npos)
      out.push_back(e.path().string());
  }
  return out;
}

// Enough rows for many pages: 1,200 ints and 100 strings.
std::map<std::string, SettingValue> MakeStore(const std::string& path) {
  std::map<std::string, SettingValue> values;
  EXPECT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(path)));
  for (int i = 0; i < 1200; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "k%04d", i);
    Settings::SetInt(key, i * 7);
    values[key] = i * 7;
  }
  for (int i = 0; i < 100; ++i) {
    const std::string key = "s" + std::to_string(i), value(40, static_cast<char>('a' + i % 26));
    Settings::SetString(key, value);
    values[key] = value;
  }
  EXPECT_TRUE(Settings::Flush());
  Settings::Use(nullptr);  // closes the file; the log is folded in
  return values;
}

class DamagedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetStderrEnabled(false); }
  void TearDown() override {
    Settings::Use(nullptr);
    Log::SetStderrEnabled(true);
  }
};

TEST_F(DamagedStoreTest, ADamagedPageIsMovedAsideAndTheReadableRowsAreCarried) {
  test::TempDir dir;
  const std::string path = dir / "settings.sqlite3";
  const auto values = MakeStore(path);
  std::string bytes = ReadBytes(path);
  const size_t page = 4096, pages = bytes.size() / page;
  ASSERT_GT(pages, 6u);
  // A leaf in the middle of the table, overwritten with noise.
  std::mt19937 rng(5);
  for (size_t i = 0; i < page; ++i) bytes[(pages / 2) * page + i] = static_cast<char>(rng());
  WriteBytes(path, bytes);

  Log::Capture log;
  ASSERT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(path)));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "is damaged"));
  const auto moved = MovedAside(dir.path());
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadBytes(moved[0]), bytes) << "the damaged file is kept as it was";

  size_t carried = 0;
  for (const auto& [key, value] : values) {
    if (!Settings::HasKey(key)) continue;
    ++carried;
    if (const int* i = std::get_if<int>(&value))
      EXPECT_EQ(Settings::GetInt(key, -1), *i) << key;
    else
      EXPECT_EQ(Settings::GetString(key), std::get<std::string>(value)) << key;
  }
  // One page of about 15 lost; rows on both sides of it survive.
  EXPECT_GT(carried, values.size() * 3 / 4);
  EXPECT_LT(carried, values.size());
  EXPECT_TRUE(Settings::HasKey("k0000"));
  EXPECT_TRUE(Settings::HasKey("s99"));

  // The carried rows are in the fresh file, which is sound.
  Settings::Use(nullptr);
  EXPECT_TRUE(PassesIntegrityCheck(path));
  ASSERT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(path)));
  EXPECT_EQ(Settings::GetInt("k0000", -1), 0);
  EXPECT_TRUE(MovedAside(dir.path()).size() == 1u) << "the fresh file passes its check";
}

// Single bit flips anywhere in the file. After each: the game opens a store,
// the file it then uses is sound, and the flipped bytes are still on disk.
TEST_F(DamagedStoreTest, BitFlipsNeverStopTheGameNorLoseTheFile) {
  test::TempDir base;
  const std::string pristinePath = base / "pristine.sqlite3";
  const auto values = MakeStore(pristinePath);
  const std::string pristine = ReadBytes(pristinePath);
  std::mt19937_64 rng(19);
  int unchanged = 0, changedSilently = 0, movedAside = 0, carriedRows = 0;
  const int flips = 150;
  for (int n = 0; n < flips; ++n) {
    test::TempDir dir;
    const std::string path = dir / "settings.sqlite3";
    std::string bytes = pristine;
    // Half in the header page, where the file's layout lives.
    const size_t at = n % 2 ? rng() % 4096 : rng() % bytes.size();
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
    WriteBytes(path, bytes);
    SCOPED_TRACE("flip at byte " + std::to_string(at));

    Log::Capture log;
    ASSERT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(path)));
    Settings::SetInt("after", 1);
    ASSERT_TRUE(Settings::Flush()) << "the store in use can be written";
    Settings::Use(nullptr);
    EXPECT_TRUE(PassesIntegrityCheck(path));
    const auto moved = MovedAside(dir.path());
    if (moved.empty()) {
      ASSERT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(path)));
      bool same = true;
      for (const auto& [key, value] : values)
        if (std::holds_alternative<int>(value) ? Settings::GetInt(key, -1) != std::get<int>(value)
                                               : Settings::GetString(key) != std::get<std::string>(value))
          same = false;
      ++(same ? unchanged : changedSilently);
      Settings::Use(nullptr);
    } else {
      ASSERT_EQ(moved.size(), 1u);
      EXPECT_EQ(ReadBytes(moved[0]), bytes);
      ++movedAside;
      ASSERT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(path)));
      for (const auto& [key, value] : values) carriedRows += Settings::HasKey(key);
      Settings::Use(nullptr);
    }
  }
  std::cout << "damaged stores: " << flips << " bit flips: " << unchanged << " harmless, " << movedAside
            << " moved aside (" << carriedRows << " of " << movedAside * values.size() << " rows carried), "
            << changedSilently << " changed a stored value unseen\n";
}

}  // namespace
}  // namespace gk
