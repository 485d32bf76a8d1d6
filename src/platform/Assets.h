#pragma once
// Where authored content lives, and a registry of named resources
// ("Sprites/Hero/Wizard" -> "sprites/hero/wizard.svg"). Loaders report the
// file and the fault, so a bad content file is named in the message.
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace gk {

class Assets {
 public:
  static void SetContentDir(std::string path);
  static const std::string& contentDir() { return _contentDir; }

  // Re-registering a name replaces its path.
  static void Register(const std::string& name, const std::string& path);
  static std::string Path(const std::string& name);  // empty if unknown
  static bool Has(const std::string& name) { return _paths.count(name) != 0; }
  static void ClearRegistry() { _paths.clear(); }

  // Relative paths are taken from the content dir; absolute paths as they are.
  static std::string FullPath(const std::string& relativePath);

  // On failure `error` reads "<file>: <fault>", with line and column for bad JSON.
  static bool ReadText(const std::string& relativePath, std::string& out, std::string& error);
  static bool LoadJson(const std::string& relativePath, nlohmann::json& out, std::string& error);

 private:
  static inline std::string _contentDir = "content";
  static inline std::map<std::string, std::string> _paths;
};

}  // namespace gk
