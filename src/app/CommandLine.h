#pragma once
// The program's command line. Exit codes the app uses: 2 bad argument, 4 data dir unusable.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Log.h"

namespace gk {

struct AppOptions {
  bool headless = false;
  std::optional<uint64_t> seed;  // empty: seeded from the clock
  std::string dataDir;           // empty: the app picks the per-user preference dir
  std::string contentDir;        // always filled: given, or content/ beside the program
  std::string scene;             // name or build index; empty: the first scene
  std::optional<int> frames;
  std::optional<double> seconds;  // game time
  double dt = 1.0 / 60.0;         // headless frame delta
  std::string screenshot;
  std::optional<double> screenshotAt;
  int windowWidth = 540;
  int windowHeight = 960;
  bool windowGiven = false;  // --window was on the command line
  bool fullscreen = false;
  bool mute = false;
  LogLevel logLevel = LogLevel::Info;
  bool checkContent = false;
  bool dev = false;        // developer tools in the lobby
  bool selfCheck = false;  // check the game's invariants after every frame
  std::string script;
  std::string trace;
  std::string record;  // write a recording of the run
  std::string replay;  // play a recording back
  bool autoplay = false;
  double autoplaySkill = 1;  // 0: the weak policy .. 1: the strong one
  int autoplayLevels = 1;    // levels the bot plays before it quits
  std::string attack;
  std::optional<int> count;
};

// Extra lines for --version (the app adds the SDL versions it was built against and runs with),
// made only when --version is asked for: reading them loads libraries a start does not need.
void SetVersionDetails(std::function<std::string()> make);
void SetVersionDetails(std::string text);

// -1: go on. 0: help or version, `message` holds the text to print. 2: bad
// argument, `message` is one line that points to --help.
int ParseCommandLine(int argc, char** argv, AppOptions& out, std::string& message);

// content/ beside the running program (found through /proc/self/exe).
std::string DefaultContentDir();

// Creates the dir and proves it writable. False with a one-line error naming it.
// Creates the data directory (0700) when missing, checks that it takes a file
// and locks it for the life of the process. False with a message otherwise.
bool PrepareDataDir(const std::string& dir, std::string& error);

}  // namespace gk
