/*
 * Opens the data directory's files, creates the directory and keeps one process at a time on it.
 * The open calls refuse a symbolic link as the last path component and create files with mode
 * 0600. The directory lock is an flock on a file inside the directory, so the directory must exist
 * before LockDataDirectory is called. Failures come back as null or false, with errno or a
 * message.
 */
#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace gk {

namespace {
// Descriptor holding the lock, or -1 when none is held. It stays open on purpose, since closing it
// releases the flock.
int lockFd = -1;
}  // namespace

std::FILE* OpenPrivateFile(const std::string& path, OpenMode mode) {
  // O_NONBLOCK: a FIFO planted here must not hang the open; for a file it changes nothing.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK |
                    (mode == OpenMode::Append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return nullptr;
  struct stat st = {};
  // A FIFO or device would block or swallow the writes.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set by hand: a successful fstat on a FIFO leaves no useful errno for the caller.
    errno = EINVAL;
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, mode == OpenMode::Append ? "a" : "w");
  if (!f) ::close(fd);
  return f;
}

bool TouchPrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool MakePrivateDirectory(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(dir);
  if (!fs::exists(path, ec)) {
    // Parents get the default permissions; only the last directory is made with 0700. The root is
    // its own parent, hence the comparison.
    if (path.has_parent_path() && path.parent_path() != path) fs::create_directories(path.parent_path(), ec);
    // EEXIST is accepted because another process may create the directory after the check above;
    // is_directory below then decides.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot create data directory '" + dir + "': " + std::strerror(errno);
      return false;
    }
  }
  if (!fs::is_directory(path, ec)) {
    error = "data directory '" + dir + "' is not a directory";
    return false;
  }
  return true;
}

bool LockDataDirectory(const std::string& dir, std::string& error) {
  // An flock belongs to one open of the file, so a lock still held here would make the second open
  // fail against this very process.
  UnlockDataDirectory();
  const std::string path = (std::filesystem::path(dir) / "gridkeep.lock").string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    error = "cannot open the lock file '" + path + "': " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      error = "another Gridkeep is already running on the data directory '" + dir +
              "'; close it first, or pass another --data-dir";
    else
      error = "cannot lock the data directory '" + dir + "': " + std::strerror(err);
    return false;
  }
  lockFd = fd;
  return true;
}

void UnlockDataDirectory() {
  if (lockFd >= 0) ::close(lockFd);
  lockFd = -1;
}

}  // namespace gk
