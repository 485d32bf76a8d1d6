/*
 * Collects faults from two passes over the game's content: a parse of the JSON files directly in
 * the data directory, then the registered validators in registration order. RunContentCheck prints
 * the result and turns it into a return code.
 */
#include "data/ContentCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Assets.h"

namespace gk {

// Registering a name again replaces its validator in place, so it still runs once and keeps its
// position.
void ContentCheck::Register(std::string name, Validator v) {
  for (auto& e : _validators)
    if (e.name == name) {
      e.fn = std::move(v);
      return;
    }
  _validators.push_back({std::move(name), std::move(v)});
}

std::vector<ContentFault> ContentCheck::RunAll() {
  std::vector<ContentFault> faults;
  // Every data file must at least parse; the validators check the meaning.
  namespace fs = std::filesystem;
  fs::path dataDir = fs::path(Assets::contentDir()) / "data";
  std::error_code ec;
  // Without the directory the validators are skipped too, leaving this one fault.
  if (!fs::is_directory(dataDir, ec)) {
    faults.push_back({dataDir.string(), "", "the content data directory is missing"});
    return faults;
  }
  std::vector<fs::path> files;
  for (auto& entry : fs::directory_iterator(dataDir, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the report's order the same between runs.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    nlohmann::json j;
    std::string error;
    if (!Assets::LoadJson("data/" + f.filename().string(), j, error))
      faults.push_back({"data/" + f.filename().string(), "", error});
  }
  // Validators run even after parse faults, so one run reports both kinds.
  for (auto& v : _validators) v.fn(faults);
  return faults;
}

int RunContentCheck() {
  auto faults = ContentCheck::RunAll();
  for (auto& f : faults)
    std::fprintf(stderr, "%s%s%s: %s\n", f.file.c_str(), f.member.empty() ? "" : ": ", f.member.c_str(),
                 f.message.c_str());
  if (faults.empty()) {
    std::printf("content OK (%s)\n", Assets::contentDir().c_str());
    return 0;
  }
  std::fprintf(stderr, "%zu content fault(s)\n", faults.size());
  return 1;
}

}  // namespace gk
