/*
 * Keeps settings in one SQLite file and recovers when that file turns out to be unusable. Load
 * sorts what it finds into four outcomes: good values are returned, a failed read leaves the file
 * in place, a foreign file is moved aside, and a damaged one is moved aside after its readable
 * rows are collected. The last two go on to a fresh database, into which Load writes the collected
 * rows through Commit. Commit in turn runs Load first when no connection is ready, so callers need
 * no separate open step. The connection and its two prepared statements are shared by these paths
 * and are released together by Close.
 */
#include "platform/SqliteSettingsStore.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Log.h"
#include "platform/PrivateFile.h"

namespace gk {

namespace {

// Makes two spellings of a statement comparable by upper-casing them and folding each run of
// whitespace into one space. A space is written only ahead of a following character, so leading
// and trailing blanks vanish: "  create\n table " becomes "CREATE TABLE". Null gives an empty
// string.
std::string NormalizeSql(const char* sql) {
  std::string out;
  bool space = false;
  for (const char* p = sql; p && *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (std::isspace(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += static_cast<char>(std::toupper(c));
  }
  return out;
}

// Checked before SQLite sees the file: SQLite may clear a journal or log it
// finds beside a file it cannot read, and those move aside with it untouched.
bool HasForeignHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file also ends up here and is not foreign: Load then goes on to Open, which creates
  // it or reports the error.
  if (!in) return false;
  char header[16] = {};
  in.read(header, sizeof header);
  if (in.gcount() == 0) return false;  // empty: SQLite treats it as a fresh database
  // The literal is 15 characters plus its terminating zero, which is part of the 16 bytes
  // compared. A file of 1 to 15 bytes cannot hold the header and counts as foreign.
  return in.gcount() < 16 || std::memcmp(header, "SQLite format 3", 16) != 0;
}

// What stands at the path when it must be moved aside unopened: a link is
// never followed and a FIFO never opened. A directory is left to fail the open.
const char* OddFileKind(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st) || fs::is_regular_file(st) || fs::is_directory(st)) return nullptr;
  if (fs::is_symlink(st)) return "it is a symbolic link";
  return "it is not a regular file";
}

// Extended SQLite codes keep the primary code in the low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
// Only these three codes condemn the file; others, such as a busy database, say nothing about its
// contents and must not get it moved.
bool IsNotSettingsCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::string path) : _path(std::move(path)) {}

SqliteSettingsStore::~SqliteSettingsStore() { Close(); }

void SqliteSettingsStore::SetBusyTimeoutMs(int ms) {
  _busyTimeoutMs = ms;
  // An open connection takes the new timeout now; otherwise Open applies the stored one.
  if (_db) sqlite3_busy_timeout(_db, ms);
}

// Can be called in any state, since finalizing a null statement does nothing. The pointers must be
// cleared, because Open, Prepare and Commit test them to decide what is still to be done.
void SqliteSettingsStore::Close() {
  sqlite3_finalize(_upsert);
  sqlite3_finalize(_delete);
  _upsert = _delete = nullptr;
  if (_db) sqlite3_close_v2(_db);
  _db = nullptr;
}

bool SqliteSettingsStore::Exec(const char* sql, std::string& error) {
  char* msg = nullptr;
  int rc = sqlite3_exec(_db, sql, nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return true;
  // SQLite may fail without supplying a message. One it does supply is copied here, before it is
  // freed.
  error = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return false;
}

bool SqliteSettingsStore::Open(std::string& error) {
  if (_db) return true;
  // Created here so it (and SQLite's journal beside it, which copies its
  // mode) is the player's alone; a link in its place is refused.
  if (!TouchPrivateFile(_path)) {
    // Saved at once, as formatting the message could change errno.
    int err = errno;
    error = fmt::format("cannot open '{}': {}", _path,
                        err == ELOOP ? "it is a symbolic link" : std::strerror(err));
    return false;
  }
  int rc = sqlite3_open_v2(_path.c_str(), &_db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle that carries the message, so the text is read
    // before Close releases it.
    error = fmt::format("cannot open '{}': {}", _path, _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc));
    Close();
    return false;
  }
  sqlite3_busy_timeout(_db, _busyTimeoutMs);
  return true;
}

bool SqliteSettingsStore::Prepare(std::string& error) {
  if (_upsert) return true;
  const char* upsert = "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)";
  const char* del = "DELETE FROM settings WHERE key = ?1";
  if (sqlite3_prepare_v2(_db, upsert, -1, &_upsert, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(_db, del, -1, &_delete, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(_db);
    return false;
  }
  return true;
}

SqliteSettingsStore::ReadResult SqliteSettingsStore::ReadAll(std::map<std::string, SettingValue>& out,
                                                             std::string& error) {
  out.clear();
  // Reading the schema is the first real access: garbage bytes fail here.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(_db, "SELECT type, name, sql FROM sqlite_master", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(_db);
    return IsNotSettingsCode(rc) ? ReadResult::NotSettings : ReadResult::Failed;
  }
  // These tell an empty database, which gets the table, from one that belongs to something else,
  // which is left unmodified.
  bool anyObject = false, hasSettings = false, schemaOk = false;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    anyObject = true;
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(st, col);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    if (text(0) == "table" && text(1) == "settings") {
      hasSettings = true;
      schemaOk = NormalizeSql(text(2).c_str()) == NormalizeSql(kSchema);
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(_db);
    return IsNotSettingsCode(rc) ? ReadResult::NotSettings : ReadResult::Failed;
  }
  if (!hasSettings) {
    if (anyObject) {
      error = "it holds no settings table";
      return ReadResult::NotSettings;
    }
    // A new database then passes through the same check and read as an old one and comes back as
    // Ok with no rows.
    if (!Exec(kSchema, error)) return ReadResult::Failed;
  } else if (!schemaOk) {
    error = "its settings table has another layout";
    return ReadResult::NotSettings;
  }

  // Damage that every read passes can still hide wrong values: check the
  // whole file once at open.
  if (std::string why; !QuickCheck(why)) {
    error = "it fails the integrity check: " + why;
    Salvage(out);
    return ReadResult::Damaged;
  }
  rc = ReadRows("SELECT key, type, value FROM settings", out);
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(_db);
    if (!IsNotSettingsCode(rc)) {
      // Rows read before the failure are dropped so that a partial set is not taken for the whole.
      out.clear();
      return ReadResult::Failed;
    }
    Salvage(out);
    return ReadResult::Damaged;
  }
  return ReadResult::Ok;
}

bool SqliteSettingsStore::QuickCheck(std::string& why) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(_db, "PRAGMA integrity_check(5)", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    why = sqlite3_errmsg(_db);
    return false;
  }
  std::string found;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    std::string line(t ? reinterpret_cast<const char*>(t) : "");
    if (line != "ok") found += (found.empty() ? "" : "; ") + line;
  }
  if (rc != SQLITE_DONE && found.empty()) found = sqlite3_errmsg(_db);
  sqlite3_finalize(st);
  why = found;
  return found.empty();
}

int SqliteSettingsStore::ReadRows(const char* sql, std::map<std::string, SettingValue>& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(_db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    const unsigned char* t = sqlite3_column_text(st, 1);
    std::string key(k ? reinterpret_cast<const char*>(k) : "");
    std::string type(t ? reinterpret_cast<const char*>(t) : "");
    int vt = sqlite3_column_type(st, 2);
    if (type == "int" && vt == SQLITE_INTEGER) {
      // Read as 64 bits and range-checked, so a stored 3000000000 is reported below instead of
      // wrapping to a negative int.
      sqlite3_int64 v = sqlite3_column_int64(st, 2);
      if (v >= INT_MIN && v <= INT_MAX) {
        out[key] = static_cast<int>(v);
        continue;
      }
    } else if (type == "float" && (vt == SQLITE_FLOAT || vt == SQLITE_INTEGER)) {
      out[key] = static_cast<float>(sqlite3_column_double(st, 2));
      continue;
    } else if (type == "string" && vt == SQLITE_TEXT) {
      const unsigned char* v = sqlite3_column_text(st, 2);
      // The explicit byte count keeps zero bytes inside the string.
      out[key] = std::string(reinterpret_cast<const char*>(v), sqlite3_column_bytes(st, 2));
      continue;
    }
    Log::Warning(
        fmt::format("Settings: ignoring key '{}' in '{}': its value does not fit type {}", key, _path, type));
  }
  sqlite3_finalize(st);
  return rc;
}

void SqliteSettingsStore::Salvage(std::map<std::string, SettingValue>& out) {
  out.clear();
  // A scan stops at the first damaged page; from the other end it reaches
  // the rows behind it.
  ReadRows("SELECT key, type, value FROM settings ORDER BY key", out);
  // With keys a to z and damage at m, the first scan may give a to l and this one z to n. The
  // table is WITHOUT ROWID and stored in key order, so neither scan has to sort, which would mean
  // reading every row before returning one. Rows met twice just overwrite themselves.
  ReadRows("SELECT key, type, value FROM settings ORDER BY key DESC", out);
}

bool SqliteSettingsStore::MoveAside(std::string& error) {
  namespace fs = std::filesystem;
  std::string base = fmt::format("{}.broken-{}", _path, static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  std::error_code ec;
  // Two moves within one second would share a name, and a rename can replace an existing file. The
  // names tried are base, base-1, base-2 and so on.
  for (int n = 1; fs::exists(target, ec); ++n) target = fmt::format("{}-{}", base, n);
  fs::rename(_path, target, ec);
  if (ec) {
    error = fmt::format("cannot move '{}' aside: {}", _path, ec.message());
    return false;
  }
  // A journal left beside the broken file would be replayed into the fresh one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::string side = _path + suffix;
    if (fs::exists(side, ec)) fs::rename(side, target + suffix, ec);
  }
  _movedAside = target;
  return true;
}

bool SqliteSettingsStore::Load(std::map<std::string, SettingValue>& out, std::string& error) {
  out.clear();
  std::string why;
  // The default stands for the two branches below that reject the file without opening it.
  ReadResult r = ReadResult::NotSettings;
  if (_db) {
    r = ReadAll(out, why);
  } else if (const char* odd = OddFileKind(_path)) {
    why = odd;
  } else if (HasForeignHeader(_path)) {
    why = "it is not an SQLite file";
  } else {
    if (!Open(error)) return false;
    r = ReadAll(out, why);
  }
  if (r == ReadResult::Ok) return Ready(error);
  // The file stays where it is, so a later Load can try it again.
  if (r == ReadResult::Failed) {
    error = fmt::format("cannot read '{}': {}", _path, why);
    Close();
    return false;
  }
  // The connection has to go before the file is renamed, or it would stay attached to the moved
  // file.
  Close();
  std::map<std::string, SettingValue> carried;
  // Swapping also empties the output, which is filled again only once the carried rows are
  // committed.
  if (r == ReadResult::Damaged) carried.swap(out);
  if (!MoveAside(error)) return false;
  if (r == ReadResult::Damaged)
    Log::Error(
        fmt::format("Settings: '{}' is damaged ({}); moved it to '{}' and carried the {} settings that could "
                    "still be read "
                    "into a fresh store",
                    _path, why, _movedAside, carried.size()));
  else
    Log::Error(
        fmt::format("Settings: '{}' is not a readable settings database ({}); moved it to '{}' and started "
                    "fresh settings",
                    _path, why, _movedAside));
  if (!Open(error)) return false;
  r = ReadAll(out, why);
  if (r != ReadResult::Ok) {
    error = fmt::format("cannot start fresh settings in '{}': {}", _path, why);
    Close();
    return false;
  }
  if (!Ready(error)) return false;
  if (carried.empty()) return true;
  std::vector<SettingChange> changes;
  for (auto& [key, value] : carried) changes.push_back({key, value});
  // Ready has set the connection and statements by now, so Commit does not call back into Load.
  if (!Commit(changes, error)) return false;
  out = std::move(carried);
  return true;
}

bool SqliteSettingsStore::Ready(std::string& error) {
  // WAL makes a commit one short append, durable across a crash of the game;
  // only a power cut may lose the last flush.
  std::string ignored;
  Exec("PRAGMA journal_mode=WAL", ignored);
  Exec("PRAGMA synchronous=NORMAL", ignored);
  // SQLite builds a temporary table for the type CHECK on every row written,
  // which triples the cost of a flush. Our writes only ever carry the three
  // type names; the CHECK stays in the schema for anyone else.
  Exec("PRAGMA ignore_check_constraints=ON", ignored);
  return Prepare(error);
}

bool SqliteSettingsStore::Commit(const std::vector<SettingChange>& changes, std::string& error) {
  if (!_db || !_upsert) {
    std::map<std::string, SettingValue> ignored;
    // Called for its effect of opening and preparing the database; the values it reads are
    // discarded.
    if (!Load(ignored, error)) return false;
  }
  // Takes the write lock up front, so a database held by another writer fails here, after the busy
  // timeout, and not halfway through the batch.
  if (!Exec("BEGIN IMMEDIATE", error)) {
    error = fmt::format("cannot write '{}': {}", _path, error);
    return false;
  }
  auto fail = [&](std::string why) {
    // "disk I/O error" alone does not tell the player what to do about it.
    if (const int err = sqlite3_system_errno(_db); err != 0)
      why += fmt::format(" ({})", std::strerror(err));
    else if (sqlite3_extended_errcode(_db) == SQLITE_IOERR_WRITE)
      why += " (the disk may be full, or the file at its size limit)";
    // The rollback comes after the error details are gathered, since running it replaces the
    // connection's last error.
    std::string ignored;
    Exec("ROLLBACK", ignored);
    error = fmt::format("cannot write '{}': {}", _path, why);
    return false;
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    if (InjectedFailureAt(i, changes.size())) return fail("simulated write failure");
    const SettingChange& c = changes[i];
    // No value means the key was deleted. Deleting a key that has no row still succeeds.
    sqlite3_stmt* st = c.value ? _upsert : _delete;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, c.key.data(), static_cast<int>(c.key.size()), SQLITE_TRANSIENT);
    if (c.value) {
      // SQLITE_STATIC makes no copy, so the type name must stay valid until the step has run.
      sqlite3_bind_text(st, 2, SettingTypeName(*c.value), -1, SQLITE_STATIC);
      if (auto* iv = std::get_if<int>(&*c.value))
        sqlite3_bind_int(st, 3, *iv);
      else if (auto* fv = std::get_if<float>(&*c.value))
        sqlite3_bind_double(st, 3, *fv);
      else {
        const std::string& s = std::get<std::string>(*c.value);
        sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    int rc = sqlite3_step(st);
    // Reset before the result is examined, so a rollback finds no statement still active.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(_db));
  }
  // Covers a failure set beyond the batch: with 3 changes and FailNextCommit(5) the limit is
  // min(5, 3) = 3, so indexes 0 to 2 pass and this call fails.
  if (InjectedFailureAt(changes.size(), changes.size())) return fail("simulated write failure");
  std::string why;
  // A failed COMMIT can leave the transaction open, so it takes the same rollback path.
  if (!Exec("COMMIT", why)) return fail(why);
  return true;
}

}  // namespace gk
