/*
 * Makes a uniquely named directory under the system's temporary path and hands out its path, or
 * that of an entry in it, until the destructor deletes the tree.
 */
#pragma once
// A fresh directory per test, removed with everything in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace gk::test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gridkeep-test-XXXXXX").string();
    // If mkdtemp fails, _path stays empty and the destructor removes nothing.
    if (char* made = mkdtemp(tmpl.data())) _path = made;
  }
  ~TempDir() {
    std::error_code ec;
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return _path; }
  std::string operator/(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

}  // namespace gk::test
