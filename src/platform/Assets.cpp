#include "platform/Assets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gk {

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
  try {
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is 1-based and points just past the last character read.
    size_t end = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    // Keep the parser's reason, drop its own prefix and position.
    std::string what = e.what();
    size_t col = what.find("column ");
    size_t colon = col == std::string::npos ? std::string::npos : what.find(": ", col);
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    error =
        FullPath(relativePath) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + reason;
    return false;
  } catch (const nlohmann::json::exception& e) {
    error = FullPath(relativePath) + ": " + e.what();
    return false;
  }
}

}  // namespace gk
