#pragma once
// Runs the real program as a child process, so a test can signal it, limit
// it and read its exit status.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace gk::test {

inline std::string GameBinary() { return std::string(GRIDKEEP_BINARY_DIR) + "/gridkeep"; }

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class GameProcess {
 public:
  // Starts the game with `args`; stdout and stderr go to `output`. `limitFileBytes`
  // > 0 sets RLIMIT_FSIZE for the child.
  GameProcess(const std::vector<std::string>& args, const std::string& output, long limitFileBytes = 0) {
    std::vector<std::string> argv = {GameBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    _pid = ::fork();
    if (_pid == 0) {
      int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      if (limitFileBytes > 0) {
        rlimit rl{static_cast<rlim_t>(limitFileBytes), static_cast<rlim_t>(limitFileBytes)};
        ::setrlimit(RLIMIT_FSIZE, &rl);
      }
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<char*> cargv;
      for (auto& a : argv) cargv.push_back(a.data());
      cargv.push_back(nullptr);
      ::execv(cargv[0], cargv.data());
      ::_exit(127);
    }
  }
  ~GameProcess() {
    if (_pid > 0 && !_reaped) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  pid_t pid() const { return _pid; }
  void Signal(int sig) const { ::kill(_pid, sig); }

  // Polls until `ready` holds or the time runs out.
  static bool WaitFor(const std::function<bool()>& ready, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
  }

  // The exit code, 128 + the signal when it was killed, or -1 when it is still
  // running after `seconds` (it is killed then).
  int Wait(double seconds) {
    int status = 0;
    bool done = WaitFor([&] { return ::waitpid(_pid, &status, WNOHANG) == _pid; }, seconds);
    if (!done) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, &status, 0);
      _reaped = true;
      return -1;
    }
    _reaped = true;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }

 private:
  pid_t _pid = -1;
  bool _reaped = false;
};

}  // namespace gk::test
