/*
 * Resolves content paths, reads files whole and parses them as JSON. LoadJson calls ReadText,
 * which calls FullPath, so changing the content folder affects only later reads. The name registry
 * is separate: no read here consults it.
 */
#include "platform/Assets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Json.h"

namespace gk {

// FullPath adds its own slash, so "data//" is stored as "data"; a lone "/" is kept.
void Assets::SetContentDir(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  _contentDir = path.empty() ? "." : std::move(path);
}

void Assets::Register(const std::string& name, const std::string& path) { _paths[name] = path; }

std::string Assets::Path(const std::string& name) {
  auto it = _paths.find(name);
  return it == _paths.end() ? std::string() : it->second;
}

std::string Assets::FullPath(const std::string& relativePath) {
  if (!relativePath.empty() && relativePath.front() == '/') return relativePath;
  return _contentDir + "/" + relativePath;
}

bool Assets::ReadText(const std::string& relativePath, std::string& out, std::string& error) {
  std::string path = FullPath(relativePath);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    error = path + ": no such file";
    return false;
  }
  // A directory can open as a stream on some platforms and fail only when read, so it is caught
  // before that.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a directory, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    int err = errno;
    error = path + ": cannot open (" + std::strerror(err) + ")";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets failbit on ss, not badbit on in, and so succeeds with empty text.
  if (in.bad()) {
    error = path + ": read failed";
    return false;
  }
  out = ss.str();
  return true;
}

bool Assets::LoadJson(const std::string& relativePath, nlohmann::json& out, std::string& error) {
  std::string text;
  if (!ReadText(relativePath, text, error)) return false;
  JsonFault fault;
  if (ParseJsonLimited(text, out, fault)) return true;
  error = FullPath(relativePath) + ":" + fault.Where();
  if (fault.line == 0) error = FullPath(relativePath) + ": " + fault.reason;
  return false;
}

}  // namespace gk
