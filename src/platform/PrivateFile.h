#pragma once
// Files of the data directory: opened without following a link planted in
// their place, created readable by the player alone.
#include <cstdio>
#include <string>

namespace gk {

enum class OpenMode { Truncate, Append };

// Null (with errno set) when the file cannot be opened or is a link.
std::FILE* OpenPrivateFile(const std::string& path, OpenMode mode);
// Creates the file empty (0600) when it is missing; false when it cannot, or
// when a link stands at `path`.
bool TouchPrivateFile(const std::string& path);
// Creates `dir` (0700) and any missing parents; an existing directory is kept as it is.
bool MakePrivateDirectory(const std::string& dir, std::string& error);

// Held for the life of the process (the OS drops it when the process dies):
// a second program on the same data directory must not overwrite the first
// one's progress. False with a message when another process holds it.
bool LockDataDirectory(const std::string& dir, std::string& error);
// For tests: drop the lock this process holds.
void UnlockDataDirectory();

}  // namespace gk
