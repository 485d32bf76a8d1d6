#pragma once
// Runs the real program as a child process, the way a player starts it (exec,
// dynamic linking, content loading), on a fresh data directory, and reads the
// child's own resource use.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace gk::bench {

struct ChildRun {
  int code = -1;  // exit code, 128 + signal, or -1 when it never ran
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user + system of the child
  double peakRssMiB = 0;
};

// `args` follow the program's common ones (seed, data and content dirs, quiet
// log, no sound); `extraEnv` entries ("NAME=value") are added to ours.
inline ChildRun RunProgram(const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnv = {}) {
  namespace fs = std::filesystem;
  const fs::path data = fs::temp_directory_path() / "gridkeep-bench-child";
  fs::remove_all(data);
  fs::create_directories(data);
  std::vector<std::string> all = {GRIDKEEP_PROGRAM,
                                  "--seed",
                                  "1",
                                  "--data-dir",
                                  data.string(),
                                  "--content-dir",
                                  std::string(GRIDKEEP_SOURCE_DIR) + "/content",
                                  "--log-level",
                                  "error",
                                  "--mute"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  ChildRun out;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return out;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return out;
  out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  out.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  out.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  fs::remove_all(data);
  return out;
}

}  // namespace gk::bench
