#pragma once
// The desktop settings store: one SQLite file in the data directory.
#include <map>
#include <string>
#include <vector>

#include "platform/Settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gk {

// settings.sqlite3. A file that is not a readable settings database is moved
// aside to "<path>.broken-<unix time>" (never deleted) and a fresh one started.
// A damaged one, failing its integrity check, is moved aside the same way and
// the rows that can still be read are carried into the fresh one.
class SqliteSettingsStore : public SettingsStore {
 public:
  explicit SqliteSettingsStore(std::string path);
  ~SqliteSettingsStore() override;
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  bool Load(std::map<std::string, SettingValue>& out, std::string& error) override;
  bool Commit(const std::vector<SettingChange>& changes, std::string& error) override;

  const std::string& path() const { return _path; }
  // Where the last unreadable file went; empty when none was moved.
  const std::string& movedAsidePath() const { return _movedAside; }
  void SetBusyTimeoutMs(int ms);

  static constexpr const char* kSchema =
      "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK(type IN "
      "('int','float','string')), value NOT NULL) WITHOUT ROWID";

 private:
  // Damaged: a settings database that fails its check; the rows that can
  // still be read come back with it.
  enum class ReadResult { Ok, NotSettings, Damaged, Failed };
  bool Open(std::string& error);
  void Close();
  ReadResult ReadAll(std::map<std::string, SettingValue>& out, std::string& error);
  bool QuickCheck(std::string& why);
  // Adds the rows `sql` reads to `out`; the SQLite code that ended the scan.
  int ReadRows(const char* sql, std::map<std::string, SettingValue>& out);
  void Salvage(std::map<std::string, SettingValue>& out);
  bool MoveAside(std::string& error);
  bool Exec(const char* sql, std::string& error);
  bool Prepare(std::string& error);
  bool Ready(std::string& error);

  std::string _path;
  std::string _movedAside;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _upsert = nullptr;
  sqlite3_stmt* _delete = nullptr;
  int _busyTimeoutMs = 250;
};

}  // namespace gk
