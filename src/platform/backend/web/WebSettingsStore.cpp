/*
 * Reads and writes typed settings through two small JavaScript calls on localStorage. Load parses
 * the item into _stored and hands out a copy. Commit applies the changes to a copy of _stored,
 * writes that as a whole and adopts it only once the browser has accepted the write. _loaded
 * guards the order: a Commit with no successful Load behind it runs Load first, so it does not
 * write over an item it has not read.
 */
#include "platform/backend/web/WebSettingsStore.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

// -1: no item; else its length in bytes, copied to `out` when it fits `max`.
EM_JS(int, gk_storage_get, (const char* key, char* out, int max), {
  let v;
  try {
    v = localStorage.getItem(UTF8ToString(key));
  } catch (e) {
    // Kept apart from -1: a missing item is a normal first run, while storage that throws makes
    // ReadItem fail.
    return -2;
  }
  if (v == null) return -1;
  const n = lengthBytesUTF8(v);
  if (n < max) stringToUTF8(v, out, max);
  return n;
});
// 0 on success; 1 when the browser refused (quota, storage disabled).
EM_JS(int, gk_storage_set, (const char* key, const char* value), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 0;
  } catch (e) {
    return 1;
  }
});

namespace gk {

namespace {

// False only when storage cannot be read; a missing item gives true, with `present` false and
// `out` untouched.
bool ReadItem(const std::string& key, std::string& out, bool& present) {
  std::string buf(4096, '\0');
  int n = gk_storage_get(key.c_str(), buf.data(), int(buf.size()));
  if (n == -2) return false;
  present = n >= 0;
  if (!present) return true;
  // The length leaves out the terminator, so 4095 bytes fit the first buffer and 4096 need a
  // second read into 4097.
  if (n >= int(buf.size())) {
    buf.assign(size_t(n) + 1, '\0');
    n = gk_storage_get(key.c_str(), buf.data(), int(buf.size()));
  }
  out.assign(buf.data(), size_t(std::max(n, 0)));
  return true;
}

nlohmann::json ToJson(const std::map<std::string, SettingValue>& values) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, v] : values) {
    nlohmann::json e;
    e["type"] = SettingTypeName(v);
    if (auto* i = std::get_if<int>(&v))
      e["value"] = *i;
    else if (auto* f = std::get_if<float>(&v))
      e["value"] = double(*f);
    else
      e["value"] = std::get<std::string>(v);
    j[key] = std::move(e);
  }
  return j;
}

}  // namespace

bool WebSettingsStore::Load(std::map<std::string, SettingValue>& out, std::string& error) {
  out.clear();
  std::string text;
  bool present = false;
  if (!ReadItem(_item, text, present)) {
    error = "the browser's storage cannot be read (it may be disabled)";
    return false;
  }
  _stored.clear();
  // Set before the check for a missing item, so a store with nothing in it counts as loaded.
  _loaded = true;
  if (!present) return true;
  // With exceptions off, malformed JSON comes back as a discarded value, which fails is_object as
  // well.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    const std::string base = fmt::format("{}.broken-{}", _item, static_cast<long long>(std::time(nullptr)));
    std::string target = base, ignored;
    bool taken = false;
    // Tries base, base-1, base-2 and so on, so two copies made in the same second do not overwrite
    // each other.
    for (int n = 1; ReadItem(target, ignored, taken) && taken; ++n) target = fmt::format("{}-{}", base, n);
    if (gk_storage_set(target.c_str(), text.c_str()) != 0) {
      error = fmt::format("'{}' is not readable settings and cannot be copied aside", _item);
      // Makes the next Commit go through Load again instead of overwriting the only copy of the
      // text.
      _loaded = false;
      return false;
    }
    _movedAside = target;
    Log::Error(
        fmt::format("Settings: '{}' is not readable settings; moved it to '{}' and started fresh settings",
                    _item, target));
    return true;
  }
  for (auto& [key, e] : j.items()) {
    const auto type = e.is_object() ? e.value("type", std::string()) : std::string();
    const nlohmann::json* v = e.is_object() && e.contains("value") ? &e["value"] : nullptr;
    if (v && type == "int" && v->is_number_integer() && v->get<long long>() >= INT_MIN &&
        v->get<long long>() <= INT_MAX) {
      _stored[key] = int(v->get<long long>());
    } else if (v && type == "float" && v->is_number()) {
      // ToJson widened the float to double, so narrowing restores it exactly: 0.1f is stored as
      // 0.10000000149011612.
      _stored[key] = float(v->get<double>());
    } else if (v && type == "string" && v->is_string()) {
      _stored[key] = v->get<std::string>();
    } else {
      // A skipped key is not in _stored, so the next successful Commit writes the item without it.
      Log::Warning(fmt::format("Settings: ignoring key '{}' in '{}': its value does not fit type {}", key,
                               _item, type));
    }
  }
  out = _stored;
  return true;
}

bool WebSettingsStore::Commit(const std::vector<SettingChange>& changes, std::string& error) {
  if (!_loaded) {
    std::map<std::string, SettingValue> ignored;
    if (!Load(ignored, error)) return false;
  }
  auto next = _stored;
  if (!ApplyChanges(next, changes, error)) return false;
  const std::string text = ToJson(next).dump();
  if (gk_storage_set(_item.c_str(), text.c_str()) != 0) {
    error = fmt::format("cannot write '{}': the browser refused ({} bytes; storage full or disabled)", _item,
                        text.size());
    return false;
  }
  _stored = std::move(next);
  return true;
}

}  // namespace gk
