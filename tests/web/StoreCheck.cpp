// The browser's settings store, run under node with a stand-in localStorage
// (store.test.mjs): what a flush writes comes back typed after a "reload",
// an unreadable item is kept aside, a refused write keeps the stored values
// and the pending changes. Prints one line per failed check; exits 1 then.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/backend/web/WebSettingsStore.h"

EM_JS(void, js_set, (const char* key, const char* value),
      { localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); });
EM_JS(void, js_refuse_writes, (int on), { globalThis.refuseWrites = !!on; });
EM_JS(int, js_has, (const char* key), { return localStorage.getItem(UTF8ToString(key)) != null ? 1 : 0; });
EM_JS(void, js_clear, (), { localStorage.clear(); });

namespace {
int failures = 0;
void Check(bool ok, const char* what) {
  if (ok) return;
  ++failures;
  std::printf("FAIL: %s\n", what);
}
}  // namespace

int main() {
  using namespace gk;
  js_clear();
  {  // Every type round-trips through a reload, deletions too.
    Check(Settings::Use(std::make_unique<WebSettingsStore>()), "a fresh store loads");
    Settings::SetInt("gold", 2147483647);
    Settings::SetFloat("volume", 0.1f);
    Settings::SetString("name", "Ké \"quoted\"\n");
    Settings::SetInt("gone", 1);
    Check(Settings::Flush(), "the first flush");
    Settings::DeleteKey("gone");
    Check(Settings::Flush(), "a flush of a deletion");
    Check(Settings::Use(std::make_unique<WebSettingsStore>()), "the reload");
    Check(Settings::GetInt("gold") == 2147483647, "an int comes back");
    Check(Settings::GetFloat("volume") == 0.1f, "a float comes back exactly");
    Check(Settings::GetString("name") == "Ké \"quoted\"\n", "a string comes back");
    Check(!Settings::HasKey("gone"), "a deleted key stays deleted");
    Check(Settings::GetString("gold", "x") == "x", "a key read as another type gives the default");
  }
  {  // A refused write (quota, storage off): the stored values stay, the change stays pending.
    js_refuse_writes(1);
    Settings::SetInt("gold", 5);
    {
      Log::Capture log;
      Check(!Settings::Flush(), "a refused write fails the flush");
      Check(log.Contains(LogLevel::Error, "the browser refused"), "a refused write is logged");
    }
    Check(Settings::pendingCount() == 1, "the change waits for the next flush");
    js_refuse_writes(0);
    Check(Settings::Flush(), "the next flush lands it");
    Check(Settings::Use(std::make_unique<WebSettingsStore>()) && Settings::GetInt("gold") == 5,
          "after the retry the value is stored");
  }
  {  // An item that is not settings is kept aside, never dropped.
    js_set("gridkeep.settings", "{not json");
    auto store = std::make_unique<WebSettingsStore>();
    WebSettingsStore* s = store.get();
    Log::Capture log;
    Check(Settings::Use(std::move(store)), "an unreadable item starts fresh settings");
    Check(!Settings::HasKey("gold"), "fresh settings are empty");
    Check(!s->movedAsidePath().empty() && js_has(s->movedAsidePath().c_str()),
          "the unreadable item is kept aside");
    Check(log.Contains(LogLevel::Error, "not readable settings"), "keeping it aside is logged");
  }
  {  // A value of the wrong type for its tag is skipped with a warning, the rest loads.
    js_set(
        "gridkeep.settings",
        R"({"a":{"type":"int","value":1.5},"b":{"type":"int","value":3},"c":{"type":"float","value":"x"}})");
    Log::Capture log;
    Check(Settings::Use(std::make_unique<WebSettingsStore>()), "a store with odd values loads");
    Check(Settings::GetInt("b") == 3 && !Settings::HasKey("a") && !Settings::HasKey("c"),
          "only fitting values load");
    Check(log.Count(LogLevel::Warning) == 2, "each odd value is warned about");
  }
  std::printf("%s: %d failed\n", failures ? "FAIL" : "ok", failures);
  return failures ? 1 : 0;
}
