/*
 * Exercises the process-wide Settings with its SQLite and in-memory stores. Writes are readable at
 * once but stay pending until Flush hands them to the store as one batch; Use swaps the store and
 * loads its values, dropping what was not flushed. The tests therefore look at the stored side
 * separately, by reopening the file, reading it through a second store or raw SQLite, or
 * inspecting the memory store. Failure tests check that old data stays whole and that play can go
 * on.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/SqliteSettingsStore.h"

namespace gk {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes untranslated, which the comparisons of moved files rely on. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any existing content. The temporary stream closes at the end of the statement, so the
// bytes are in the file when this returns.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What another process opening the file would see.
std::map<std::string, SettingValue> OnDisk(const std::string& path) {
  SqliteSettingsStore reader(path);
  std::map<std::string, SettingValue> values;
  std::string error;
  EXPECT_TRUE(reader.Load(values, error)) << error;
  return values;
}

// The ASSERT leaves only this helper, not the calling test. SQLite allocates the error text, so it
// goes back through sqlite3_free, which accepts the null left by a successful call.
void RunSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
  sqlite3_close(db);
}

// The moved-aside databases (their side files not counted).
std::vector<fs::path> BrokenFiles(const std::string& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    bool side = name.find("-wal") != std::string::npos || name.find("-shm") != std::string::npos ||
                name.find("-journal") != std::string::npos;
    // rfind with position 0 is a starts-with test: the marker must open the name, so the live
    // settings.sqlite3 is not counted.
    if (name.rfind("settings.sqlite3.broken-", 0) == 0 && !side) out.push_back(e.path());
  }
  return out;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the store lets go of its file while the
  // directory object still exists.
  void TearDown() override { Settings::Use(nullptr); }
  bool UseFile() { return Settings::Use(std::make_unique<SqliteSettingsStore>(file)); }

  test::TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialized in declaration
  // order.
  std::string file = dir / "settings.sqlite3";
};

TEST_F(SettingsTest, ValuesSurviveAFlushAndReopen) {
  ASSERT_TRUE(UseFile());
  Settings::SetInt("gold", 42);
  Settings::SetInt("negative", -7);
  Settings::SetFloat("Arrow_Damage", 0.1f);
  Settings::SetString("leaderboard", "{\"names\":[\"Zoë\",\"O'Neil\"]}");
  Settings::SetString("empty", "");
  // The explicit length of 3 keeps the zero byte and the "b"; built from the literal alone, the
  // string would end after "a".
  Settings::SetString("nul", std::string("a\0b", 3));
  Settings::SetFloat("huge", INFINITY);
  // Flushed once before it is deleted, so the second flush has a real row to remove.
  Settings::SetInt("gone", 1);
  ASSERT_TRUE(Settings::Flush());
  Settings::DeleteKey("gone");
  EXPECT_FALSE(Settings::HasKey("gone"));
  ASSERT_TRUE(Settings::Flush());

  // Loads everything again from the file, so the reads below show what the database kept, not what
  // was left in memory.
  ASSERT_TRUE(UseFile());
  EXPECT_EQ(Settings::GetInt("gold"), 42);
  EXPECT_EQ(Settings::GetInt("negative"), -7);
  EXPECT_EQ(Settings::GetFloat("Arrow_Damage"), 0.1f);  // bit-exact through the database
  EXPECT_EQ(Settings::GetString("leaderboard"), "{\"names\":[\"Zoë\",\"O'Neil\"]}");
  EXPECT_TRUE(Settings::HasKey("empty"));
  // The default differs from the stored value, so an empty string treated as a missing key would
  // come back as "x".
  EXPECT_EQ(Settings::GetString("empty", "x"), "");
  EXPECT_EQ(Settings::GetString("nul"), std::string("a\0b", 3));
  EXPECT_EQ(Settings::GetFloat("huge"), INFINITY);
  EXPECT_FALSE(Settings::HasKey("gone"));
  EXPECT_EQ(Settings::GetInt("gone", 5), 5);
}

TEST_F(SettingsTest, UnflushedWritesAreReadAtOnceButNotStored) {
  ASSERT_TRUE(UseFile());
  Settings::SetInt("TutorialFinish", 1);
  EXPECT_EQ(Settings::GetInt("TutorialFinish"), 1);
  EXPECT_EQ(Settings::pendingCount(), 1u);
  EXPECT_TRUE(OnDisk(file).empty());
  ASSERT_TRUE(UseFile());  // dropped without a flush
  EXPECT_FALSE(Settings::HasKey("TutorialFinish"));
}

TEST_F(SettingsTest, AKeyReadAsAnotherTypeGivesTheDefault) {
  Settings::SetInt("i", 3);
  Settings::SetFloat("f", 2.5f);
  Settings::SetString("s", "7");
  // No conversion is tried: the int 3 does not read as 3.0, nor does the string "7" further down
  // read as the int 7.
  EXPECT_EQ(Settings::GetFloat("i", -1), -1);
  EXPECT_EQ(Settings::GetString("i", "def"), "def");
  EXPECT_EQ(Settings::GetInt("f", -1), -1);
  EXPECT_EQ(Settings::GetString("f", "def"), "def");
  EXPECT_EQ(Settings::GetInt("s", -1), -1);
  EXPECT_EQ(Settings::GetFloat("s", -1), -1);
  // A write of another type replaces the type.
  Settings::SetFloat("i", 4.5f);
  EXPECT_EQ(Settings::GetInt("i", -1), -1);
  EXPECT_EQ(Settings::GetFloat("i"), 4.5f);
  EXPECT_TRUE(Settings::HasKey("i"));
}

// Records what each commit was asked to write.
class SpyStore : public MemorySettingsStore {
 public:
  // Records the batch before passing it on, so a commit that then fails is recorded as well.
  bool Commit(const std::vector<SettingChange>& changes, std::string& error) override {
    batches.push_back(changes);
    return MemorySettingsStore::Commit(changes, error);
  }
  std::vector<std::vector<SettingChange>> batches;
};

TEST_F(SettingsTest, AFlushWritesEachChangedKeyOnceWithItsLastValue) {
  auto spy = std::make_unique<SpyStore>();
  // Use takes over ownership, so this plain pointer is the way to look into the store; it is good
  // only until another store replaces this one.
  SpyStore* store = spy.get();
  ASSERT_TRUE(Settings::Use(std::move(spy)));
  int flushes = 0;
  Subscription hook = Settings::onFlush.Add([&] { ++flushes; });

  Settings::SetInt("gold", 1);
  Settings::SetInt("gold", 2);
  Settings::SetString("name", "a");
  // The key was never stored, yet its deletion still goes into the batch, as a change without a
  // value.
  Settings::DeleteKey("name");
  Settings::SetInt("gems", 3);
  ASSERT_TRUE(Settings::Flush());
  ASSERT_EQ(store->batches.size(), 1u);
  const auto& batch = store->batches[0];
  ASSERT_EQ(batch.size(), 3u);
  // The batch comes in key order, not in the order of the writes, which is why the checks can use
  // fixed positions.
  EXPECT_EQ(batch[0].key, "gems");
  EXPECT_EQ(batch[1].key, "gold");
  EXPECT_EQ(std::get<int>(*batch[1].value), 2);
  EXPECT_EQ(batch[2].key, "name");
  EXPECT_FALSE(batch[2].value.has_value());

  ASSERT_TRUE(Settings::Flush());  // nothing changed: no write, but the flush point is seen
  EXPECT_EQ(store->batches.size(), 1u);
  EXPECT_EQ(flushes, 2);
  EXPECT_EQ(store->values().size(), 2u);

  // Writing the stored value again is no change; the same number as another
  // type, or a value changed and changed back, still is.
  Settings::SetInt("gold", 2);
  EXPECT_EQ(Settings::pendingCount(), 0u);
  ASSERT_TRUE(Settings::Flush());
  EXPECT_EQ(store->batches.size(), 1u);
  // Both keys end up with a number equal to the stored one, but gems changes type and gold passes
  // through 7, so both count as changed.
  Settings::SetFloat("gems", 3.0f);
  Settings::SetInt("gold", 7);
  Settings::SetInt("gold", 2);
  ASSERT_TRUE(Settings::Flush());
  ASSERT_EQ(store->batches.size(), 2u);
  ASSERT_EQ(store->batches[1].size(), 2u);
  // Position 0 is gems by key order. std::get throws if the variant holds another type, so this
  // also checks that the value went out as a float.
  EXPECT_EQ(std::get<float>(*store->batches[1][0].value), 3.0f);
  EXPECT_EQ(std::get<int>(*store->batches[1][1].value), 2);
}

TEST_F(SettingsTest, NaNIsRefusedSoItCannotBlockLaterFlushes) {
  ASSERT_TRUE(UseFile());
  Settings::SetFloat("Axe_Damage", 2.0f);
  Log::Capture log;
  // SQLite turns a NaN into NULL, which the NOT NULL value column rejects. Since a batch succeeds
  // or fails as a whole, one such value would keep all others from being stored.
  Settings::SetFloat("Axe_Damage", NAN);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Axe_Damage'"));
  EXPECT_EQ(Settings::GetFloat("Axe_Damage"), 2.0f);
  EXPECT_TRUE(Settings::Flush());
}

TEST_F(SettingsTest, WritesAreReportedToTheTraceHook) {
  std::vector<std::string> seen;
  Subscription hook =
      Settings::onWrite.Add([&](const std::string& key, const char* type, const std::string& text) {
        seen.push_back(key + ":" + type + ":" + text);
      });
  Settings::SetInt("gold", 5);
  Settings::SetFloat("Axe_Damage", 1.5f);
  Settings::SetString("leaderboard", "[]");
  Settings::DeleteKey("gold");
  // Nothing is flushed here, so the hook fires at the write itself. A deletion reports the type
  // "delete" and an empty text.
  EXPECT_EQ(seen, (std::vector<std::string>{"gold:int:5", "Axe_Damage:float:1.5", "leaderboard:string:[]",
                                            "gold:delete:"}));
}

TEST_F(SettingsTest, AnInterruptedFlushLeavesThePreviouslyFlushedValuesIntact) {
  ASSERT_TRUE(UseFile());
  Settings::SetInt("goldMain", 100);
  Settings::SetInt("Arena_Index", 1);
  ASSERT_TRUE(Settings::Flush());

  Settings::SetInt("goldMain", 250);
  Settings::SetInt("Arena_Index", 2);
  Settings::DeleteKey("Arena_Index");
  Settings::SetInt("battlesCompleted", 3);
  // In key order the batch is Arena_Index, battlesCompleted, goldMain, so the deletion and the new
  // row are already done when the commit fails. Only a rollback brings Arena_Index back and
  // removes battlesCompleted.
  Settings::store().FailNextCommit(/*afterWrites=*/2);  // dies after two of the three rows
  {
    Log::Capture log;
    EXPECT_FALSE(Settings::Flush());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "flush failed"));
    EXPECT_TRUE(log.Contains(file));
  }
  auto disk = OnDisk(file);
  EXPECT_EQ(disk.size(), 2u);
  EXPECT_EQ(std::get<int>(disk["goldMain"]), 100);
  EXPECT_EQ(std::get<int>(disk["Arena_Index"]), 1);
  // The game goes on with its values, and the next flush stores them.
  EXPECT_EQ(Settings::GetInt("goldMain"), 250);
  // A failed flush keeps its changes pending: two values and one deletion. The failure was set for
  // one commit only, so the next flush can store them.
  EXPECT_EQ(Settings::pendingCount(), 3u);
  ASSERT_TRUE(Settings::Flush());
  disk = OnDisk(file);
  EXPECT_EQ(std::get<int>(disk["goldMain"]), 250);
  EXPECT_EQ(std::get<int>(disk["battlesCompleted"]), 3);
  EXPECT_EQ(disk.count("Arena_Index"), 0u);
}

TEST_F(SettingsTest, AFlushBlockedByAnotherWriterFailsAndKeepsTheOldValues) {
  auto sqlite = std::make_unique<SqliteSettingsStore>(file);
  // With no waiting time the flush fails at once on the lock instead of waiting for the other
  // connection to finish.
  sqlite->SetBusyTimeoutMs(0);
  ASSERT_TRUE(Settings::Use(std::move(sqlite)));
  Settings::SetInt("gold", 1);
  ASSERT_TRUE(Settings::Flush());

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Holds the write lock on the file from a second connection until the ROLLBACK below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  Settings::SetInt("gold", 2);
  {
    Log::Capture log;
    EXPECT_FALSE(Settings::Flush());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "locked"));
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(std::get<int>(OnDisk(file)["gold"]), 1);
  // The new value stayed pending through the failure, so this flush stores 2 without another
  // SetInt.
  ASSERT_TRUE(Settings::Flush());
  EXPECT_EQ(std::get<int>(OnDisk(file)["gold"]), 2);
}

TEST_F(SettingsTest, TheMemoryStoreRollsBackAFailedCommitToo) {
  auto mem = std::make_unique<MemorySettingsStore>(std::map<std::string, SettingValue>{{"gold", 1}});
  MemorySettingsStore* store = mem.get();
  ASSERT_TRUE(Settings::Use(std::move(mem)));
  EXPECT_EQ(Settings::GetInt("gold"), 1);
  Settings::SetInt("gold", 9);
  Settings::SetInt("gems", 9);
  store->FailNextCommit(5);  // more than the batch holds: fails at the commit point
  Log::Capture log;
  EXPECT_FALSE(Settings::Flush());
  // Neither change may remain: gems must not have been added, and gold must still be 1 and not 9.
  EXPECT_EQ(store->values().size(), 1u);
  EXPECT_EQ(std::get<int>(store->values().at("gold")), 1);
  EXPECT_TRUE(Settings::Flush());
  EXPECT_EQ(std::get<int>(store->values().at("gems")), 9);
}

// One way for a settings file to be unusable; make creates that file at the given path before a
// store opens it.
struct BrokenCase {
  const char* name;
  void (*make)(const std::string& file);
};

// The cases run from bytes that are no database, through sound databases with the wrong tables, to
// the right table with damaged content. The length 18 in the first is 15 text characters plus
// three raw bytes.
const BrokenCase kBrokenCases[] = {
    {"garbage bytes",
     [](const std::string& f) { WriteFile(f, std::string("not a database \x01\x02\xff", 18)); }},
    {"another app's tables",
     [](const std::string& f) { RunSql(f, "CREATE TABLE scores(name TEXT, points INT)"); }},
    {"settings table of another layout",
     [](const std::string& f) { RunSql(f, "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT)"); }},
    {"truncated database",
     [](const std::string& f) {
       RunSql(f,
              "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK(type IN "
              "('int','float','string')), value NOT NULL) WITHOUT ROWID;"
              "INSERT INTO settings VALUES('gold', 'int', 5)");
       std::string bytes = ReadFile(f);
       // Keeps the first 100 bytes, which are SQLite's file header, and fills the rest, so the
       // file still looks like a database of the same size but its content cannot be read.
       WriteFile(f, bytes.substr(0, 100) + std::string(bytes.size() - 100, '\x5a'));
     }},
};

TEST_F(SettingsTest, AnUnreadableFileIsMovedAsideAndFreshSettingsStart) {
  for (const BrokenCase& c : kBrokenCases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so the count of moved-aside files starts at zero.
    test::TempDir caseDir;
    std::string path = caseDir / "settings.sqlite3";
    c.make(path);
    // Must be read before Use, which moves the file away and puts a fresh one at this path.
    std::string original = ReadFile(path);

    Log::Capture log;
    ASSERT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(path)));
    EXPECT_TRUE(log.Contains(LogLevel::Error, path));
    EXPECT_EQ(Settings::GetInt("gold", 77), 77);

    auto broken = BrokenFiles(caseDir.path());
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(ReadFile(broken[0].string()), original);  // progress is never thrown away
    EXPECT_TRUE(log.Contains(broken[0].string()));
    EXPECT_EQ(dynamic_cast<SqliteSettingsStore&>(Settings::store()).movedAsidePath(), broken[0].string());

    Settings::SetInt("gold", 3);
    ASSERT_TRUE(Settings::Flush());
    // Opening the same path again shows that the replacement is a working database and is not
    // itself moved aside.
    ASSERT_TRUE(Settings::Use(std::make_unique<SqliteSettingsStore>(path)));
    EXPECT_EQ(Settings::GetInt("gold"), 3);
    // Closes the store before caseDir goes out of scope at the end of this round; TearDown would
    // come too late for that.
    Settings::Use(nullptr);
  }
}

TEST_F(SettingsTest, ALogBesideABrokenFileMovesWithIt) {
  // A write-ahead log left beside the broken file must not be read into the fresh one.
  WriteFile(file, "garbage garbage garbage");
  WriteFile(file + "-wal", "stale log");
  Log::Capture log;
  ASSERT_TRUE(UseFile());
  std::string moved = dynamic_cast<SqliteSettingsStore&>(Settings::store()).movedAsidePath();
  ASSERT_FALSE(moved.empty());
  // SQLite finds a log by the database's name plus "-wal", so the log has to take the new name of
  // the database it belongs to.
  EXPECT_EQ(ReadFile(moved + "-wal"), "stale log");
  Settings::SetInt("gold", 1);
  EXPECT_TRUE(Settings::Flush());
}

TEST_F(SettingsTest, AnEmptyFileIsAFreshDatabaseNotABrokenOne) {
  // SQLite accepts a file of zero length as an empty database, and a new file can look like this
  // before its first write.
  WriteFile(file, "");
  Log::Capture log;
  ASSERT_TRUE(UseFile());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(BrokenFiles(dir.path()).empty());
}

TEST_F(SettingsTest, APathThatCannotBeOpenedIsReportedAndLeftAlone) {
  fs::create_directory(file);  // a folder where the file should be
  Log::Capture log;
  // Use reports the failure, but Settings must stay usable: values can be set and read, and only
  // Flush keeps returning false.
  EXPECT_FALSE(UseFile());
  EXPECT_TRUE(log.Contains(LogLevel::Error, file));
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_TRUE(BrokenFiles(dir.path()).empty());
  Settings::SetInt("gold", 1);  // the game still runs on memory
  EXPECT_EQ(Settings::GetInt("gold"), 1);
  EXPECT_FALSE(Settings::Flush());
}

TEST_F(SettingsTest, ARowWhoseValueDoesNotFitItsTypeIsSkipped) {
  ASSERT_TRUE(UseFile());
  Settings::SetInt("gold", 4);
  ASSERT_TRUE(Settings::Flush());
  Settings::Use(nullptr);  // close the file before writing it behind the store's back
  // The table checks only the type name, so SQLite accepts both rows: text under "int", and
  // 9999999999, which is above the int maximum of 2147483647.
  RunSql(file, "INSERT INTO settings VALUES('gems', 'int', 'many'), ('big', 'int', 9999999999)");
  Log::Capture log;
  ASSERT_TRUE(UseFile());
  EXPECT_EQ(Settings::GetInt("gold"), 4);
  EXPECT_EQ(Settings::GetInt("gems", -1), -1);
  EXPECT_EQ(Settings::GetInt("big", -1), -1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'gems'"));
  // Bad rows cost only themselves; the file stays in place and gold is still read from it.
  EXPECT_TRUE(BrokenFiles(dir.path()).empty());
}

TEST_F(SettingsTest, TheFileUsesTheDocumentedSchema) {
  ASSERT_TRUE(UseFile());
  Settings::SetInt("i", 1);
  Settings::SetFloat("f", 0.5f);
  Settings::SetString("s", "x");
  ASSERT_TRUE(Settings::Flush());
  Settings::Use(nullptr);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // sqlite_master keeps the text of the CREATE TABLE statement, so the comparison below notices
  // even a change of spacing or column order.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name='settings'", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // The documented layout, written out rather than taken from the store: changing
  // the file format must fail here.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
               "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK(type IN "
               "('int','float','string')), value NOT NULL) WITHOUT ROWID");
  // Finalizing frees the column text, so the comparison has to come first.
  sqlite3_finalize(st);
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT key, type, typeof(value) FROM settings ORDER BY key", -1, &st, nullptr),
      SQLITE_OK);
  std::vector<std::string> rows;
  // Column text is valid only until the next step, so each row is copied into a string at once.
  while (sqlite3_step(st) == SQLITE_ROW)
    rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " " +
                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + " " +
                   reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  // typeof gives the storage class SQLite really used, so a float stored as text would fail here
  // even though its type column says "float".
  EXPECT_EQ(rows, (std::vector<std::string>{"f float real", "i int integer", "s string text"}));
}

}  // namespace
}  // namespace gk
