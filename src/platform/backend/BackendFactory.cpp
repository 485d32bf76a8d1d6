// Picks the platform's backend and settings store, so the app names neither.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/SqliteSettingsStore.h"

namespace gk {

std::unique_ptr<Backend> CreateBackend(const BackendOptions& opts) { return CreateSdlBackend(opts); }

std::unique_ptr<SettingsStore> CreateSettingsStore(const std::string& dataDir) {
  return std::make_unique<SqliteSettingsStore>(
      (std::filesystem::path(dataDir) / "settings.sqlite3").string());
}

}  // namespace gk
