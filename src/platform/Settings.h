#pragma once
// Stored settings: a persistent store of ints, floats and strings. Reads and
// writes touch memory only; Flush writes every change since the last flush in
// one transaction, so a failure leaves the previously flushed values intact.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Hook.h"

namespace gk {

using SettingValue = std::variant<int, float, std::string>;

const char* SettingTypeName(const SettingValue& v);  // "int", "float", "string"
std::string SettingValueText(const SettingValue& v);

struct SettingChange {
  std::string key;
  std::optional<SettingValue> value;  // empty: the key was deleted
};

// Where flushed settings live. Load reads everything once; Commit writes a
// batch of changes all together or not at all.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual bool Load(std::map<std::string, SettingValue>& out, std::string& error) = 0;
  virtual bool Commit(const std::vector<SettingChange>& changes, std::string& error) = 0;

  // Test hook: the next commit fails after writing `afterWrites` changes (or
  // all of them, if fewer) and is rolled back, as if the disk gave out.
  void FailNextCommit(int afterWrites = 0) { _failAfterWrites = afterWrites; }

 protected:
  // Ask before each of the `total` writes and once more before committing
  // (writeIndex == total); true means fail now.
  bool InjectedFailureAt(size_t writeIndex, size_t total) {
    if (_failAfterWrites < 0 || writeIndex < std::min(static_cast<size_t>(_failAfterWrites), total))
      return false;
    _failAfterWrites = -1;
    return true;
  }

  // Applies `changes` to `values`, asking InjectedFailureAt as a real write
  // would; on failure `values` is left part-way and must be thrown away.
  bool ApplyChanges(std::map<std::string, SettingValue>& values, const std::vector<SettingChange>& changes,
                    std::string& error);

 private:
  int _failAfterWrites = -1;
};

// Keeps "flushed" values in memory: for tests and for runs without a data dir.
class MemorySettingsStore : public SettingsStore {
 public:
  MemorySettingsStore() = default;
  explicit MemorySettingsStore(std::map<std::string, SettingValue> initial) : _values(std::move(initial)) {}
  bool Load(std::map<std::string, SettingValue>& out, std::string& error) override;
  bool Commit(const std::vector<SettingChange>& changes, std::string& error) override;
  const std::map<std::string, SettingValue>& values() const { return _values; }
  int commitCount() const { return _commits; }

 private:
  std::map<std::string, SettingValue> _values;
  int _commits = 0;
};

class Settings {
 public:
  // A key stored with another type reads as the default.
  static int GetInt(const std::string& key, int def = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float def = 0);
  static void SetFloat(const std::string& key, float value);  // NaN is refused with a warning
  static std::string GetString(const std::string& key, const std::string& def = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);

  // Writes the pending changes in one transaction. On failure it logs an error,
  // returns false and keeps the changes pending for the next flush.
  static bool Flush();
  static size_t pendingCount();
  // Why the last flush failed; empty once a flush succeeds. While it is set,
  // progress since then is only in memory.
  static const std::string& flushError() { return _flushError; }

  // Replaces the store and loads its values. Pending changes of the previous
  // store are dropped: flush first to keep them. nullptr means a memory store.
  // False (with an error logged) when the new store could not be read; it
  // starts empty then.
  static bool Use(std::unique_ptr<SettingsStore> store);
  static SettingsStore& store();

  // Trace hooks. onWrite gets the type "int", "float", "string", or "delete".
  static inline Hook<const std::string& /*key*/, const char* /*type*/, const std::string& /*valueText*/>
      onWrite;
  static inline Hook<> onFlush;

 private:
  static void Write(const std::string& key, SettingValue value);
  static void EnsureStore();
  static inline std::unique_ptr<SettingsStore> _store;
  static inline std::map<std::string, SettingValue> _values;
  static inline std::map<std::string, std::optional<SettingValue>> _pending;
  static inline std::string _flushError;
};

}  // namespace gk
