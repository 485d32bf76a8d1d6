// Picks the platform's backend and settings store, so the app names neither.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Backend.h"

#if defined(__EMSCRIPTEN__)
#include "platform/backend/web/WebSettingsStore.h"
#else
#include "platform/SqliteSettingsStore.h"
#endif

namespace gk {

#if defined(__EMSCRIPTEN__)

std::unique_ptr<Backend> CreateBackend(const BackendOptions& opts) { return CreateWebBackend(opts); }

// The web store takes no path, so the directory argument is left unnamed and ignored.
std::unique_ptr<SettingsStore> CreateSettingsStore(const std::string&) {
  return std::make_unique<WebSettingsStore>();
}

#else

std::unique_ptr<Backend> CreateBackend(const BackendOptions& opts) { return CreateSdlBackend(opts); }

std::unique_ptr<SettingsStore> CreateSettingsStore(const std::string& dataDir) {
  // The path operator adds a separator only where one is missing: "data" and "data/" both give
  // data/settings.sqlite3.
  return std::make_unique<SqliteSettingsStore>(
      (std::filesystem::path(dataDir) / "settings.sqlite3").string());
}

bool HostRunsFrames() { return false; }
// Drops both callbacks without calling either, in keeping with HostRunsFrames returning false.
void RunHostFrames(std::function<bool(float)>, std::function<void()>) {}

#endif

}  // namespace gk
