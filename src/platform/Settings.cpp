/*
 * Keeps typed settings in memory and passes changes to a replaceable store in batches. Use loads
 * the store's values into _values, which answers every read. Write and DeleteKey change _values at
 * once and note the change in _pending, so reads see it before it is stored. Flush hands _pending
 * to the store's Commit and empties it only on success. Without a chosen store, a memory store is
 * created on first need.
 */
#include "platform/Settings.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/Log.h"

namespace gk {

// The case numbers follow the order of the alternatives in SettingValue; reordering those changes
// the names given here.
const char* SettingTypeName(const SettingValue& v) {
  switch (v.index()) {
    case 0:
      return "int";
    case 1:
      return "float";
    default:
      return "string";
  }
}

std::string SettingValueText(const SettingValue& v) {
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  // fmt writes the shortest text that reads back as the same float: 0.1f gives "0.1", where
  // std::to_string would give "0.100000".
  if (auto* f = std::get_if<float>(&v)) return fmt::format("{}", *f);
  return std::get<std::string>(v);
}

// ---- stores ----

bool SettingsStore::ApplyChanges(std::map<std::string, SettingValue>& values,
                                 const std::vector<SettingChange>& changes, std::string& error) {
  // A failure can be injected before each change and once after the last: two changes are asked
  // about at 0, 1 and 2. On false, values may be partly changed, so callers pass a copy.
  for (size_t i = 0; i < changes.size(); ++i) {
    if (InjectedFailureAt(i, changes.size())) {
      error = "simulated write failure";
      return false;
    }
    if (changes[i].value)
      values[changes[i].key] = *changes[i].value;
    else
      values.erase(changes[i].key);
  }
  if (InjectedFailureAt(changes.size(), changes.size())) {
    error = "simulated write failure";
    return false;
  }
  return true;
}

// ---- memory store ----

bool MemorySettingsStore::Load(std::map<std::string, SettingValue>& out, std::string&) {
  out = _values;
  return true;
}

bool MemorySettingsStore::Commit(const std::vector<SettingChange>& changes, std::string& error) {
  // Changes go into a copy, so a failed commit leaves _values and the commit count as they were.
  auto next = _values;
  if (!ApplyChanges(next, changes, error)) return false;
  _values = std::move(next);
  ++_commits;
  return true;
}

// ---- Settings ----

void Settings::EnsureStore() {
  if (!_store) _store = std::make_unique<MemorySettingsStore>();
}

SettingsStore& Settings::store() {
  EnsureStore();
  return *_store;
}

bool Settings::Use(std::unique_ptr<SettingsStore> store) {
  _store = store ? std::move(store) : std::make_unique<MemorySettingsStore>();
  // Changes not yet flushed are dropped here, not carried to the new store; flush first to keep
  // them.
  _pending.clear();
  _values.clear();
  _flushError.clear();
  std::string error;
  if (!_store->Load(_values, error)) {
    _values.clear();
    Log::Error("Settings: " + error);
    return false;
  }
  return true;
}

int Settings::GetInt(const std::string& key, int def) {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  // No conversion between types: a key holding the float 2.0 gives def here, just like a missing
  // key.
  return v ? *v : def;
}

float Settings::GetFloat(const std::string& key, float def) {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string Settings::GetString(const std::string& key, const std::string& def) {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

void Settings::Write(const std::string& key, SettingValue value) {
  EnsureStore();
  // Called before the equality test, so the hook also sees writes that change nothing.
  if (onWrite) onWrite(key, SettingTypeName(value), SettingValueText(value));
  // Writing what is stored already changes nothing, so it gives the next flush
  // no commit (and the disk no sync) to make.
  auto it = _values.find(key);
  // The comparison includes the type: int 1 over float 1.0 counts as a change.
  if (it != _values.end() && it->second == value) return;
  _values[key] = value;
  _pending[key] = std::move(value);
}

void Settings::SetInt(const std::string& key, int value) { Write(key, value); }
void Settings::SetFloat(const std::string& key, float value) {
  // SQLite stores NaN as NULL, which the schema refuses: one NaN would block every later flush.
  if (std::isnan(value)) {
    Log::Warning("Settings: refused to store NaN under '" + key + "'");
    return;
  }
  Write(key, value);
}
void Settings::SetString(const std::string& key, const std::string& value) { Write(key, value); }

bool Settings::HasKey(const std::string& key) { return _values.count(key) != 0; }

void Settings::DeleteKey(const std::string& key) {
  EnsureStore();
  if (onWrite) onWrite(key, "delete", "");
  _values.erase(key);
  // An empty value marks a deletion for the store. Merely erasing the pending entry would leave
  // the stored value to return at the next load.
  _pending[key] = std::nullopt;
}

size_t Settings::pendingCount() { return _pending.size(); }

bool Settings::Flush() {
  EnsureStore();
  if (onFlush) onFlush();
  if (_pending.empty()) {
    _flushError.clear();
    return true;
  }
  std::vector<SettingChange> changes;
  changes.reserve(_pending.size());
  // Copied, not moved, since _pending must survive a failed commit. Each key appears once with its
  // latest state: set to 1, then 2, then deleted becomes one deletion.
  for (auto& [key, value] : _pending) changes.push_back({key, value});
  std::string error;
  if (!_store->Commit(changes, error)) {
    Log::Error("Settings: flush failed, changes kept for the next flush: " + error);
    _flushError = error;
    return false;
  }
  _pending.clear();
  _flushError.clear();
  return true;
}

}  // namespace gk
