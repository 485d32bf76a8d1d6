/*
 * Turns argv into an AppOptions and readies the data directory of a run. ParseCommandLine declares
 * the options to CLI11 with the validators above it as checks, so a bad value ends as code 2
 * before its text is converted. Options behind optional fields, and the window size, land in
 * locals and are copied into out only when given. SetVersionDetails fills one process-wide slot
 * that --version reads during the parse, so it has to be called before ParseCommandLine.
 * PrepareDataDir stands apart from the parse and works on the directory it is passed.
 */
#include "app/CommandLine.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "attacks/CardSO.h"
#include "data/SceneTable.h"
#include "platform/PrivateFile.h"

namespace gk {

namespace {

// Built on the first call and empty until SetVersionDetails assigns through the reference.
std::function<std::string()>& VersionDetails() {
  static std::function<std::string()> make;
  return make;
}

// The scenes --scene takes, from the one table of them.
std::string SceneListText() {
  std::string byIndex, byName;
  for (const SceneRow& row : kSceneTable) {
    std::string entry(row.name);
    if (row.id == kFirstScene) entry += " (the default)";
    // A negative build index sends the row to the by-name list. Each list's first entry gets the
    // indent and later ones a comma, so empty() doubles as the first-entry test.
    if (row.buildIndex >= 0)
      byIndex += fmt::format("{}{} {}", byIndex.empty() ? "  " : ", ", row.buildIndex, entry);
    else
      byName += (byName.empty() ? "  " : ", ") + entry;
  }
  return "Scenes for --scene, by build index or name:\n" + byIndex + "\nDeveloper scenes, by name:\n" +
         byName;
}

std::string VersionText() {
  std::string text = std::string("gridkeep ") + GRIDKEEP_VERSION;
  // Calling an empty std::function throws, hence the test. Empty details add no blank line.
  if (VersionDetails())
    if (const std::string details = VersionDetails()(); !details.empty()) text += "\n" + details;
  return text;
}

// Line breaks become spaces and trailing spaces go: "a\nb\r\n" turns into "a b".
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Our own checks: CLI11's range messages print the limits of double in full.
CLI::Validator WindowSize() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // Plain parsing: std::regex trips false uninitialised warnings under the sanitizers.
        auto digits = [](std::string_view d) {
          // Five digits at most keep std::stoi below from overflowing, and digits alone rule out
          // the signs and spaces that stoi would accept.
          return !d.empty() && d.size() <= 5 && d.find_first_not_of("0123456789") == std::string_view::npos;
        };
        size_t x = value.find('x');
        std::string_view sv(value);
        // Without the npos test "540" would pass as 540 by 540: substr(0, npos) is the whole text,
        // and npos + 1 wraps to 0. A second x, as in "540x960x2", fails the digit test of the
        // height.
        if (x == std::string::npos || !digits(sv.substr(0, x)) || !digits(sv.substr(x + 1)))
          return "expected WIDTHxHEIGHT, e.g. 540x960, got '" + value + "'";
        int w = std::stoi(value.substr(0, x)), h = std::stoi(value.substr(x + 1));
        if (w < 64 || h < 64 || w > 16384 || h > 16384)
          return "window size " + value + " is outside 64x64 .. 16384x16384";
        return "";
      },
      "");
}

// Digits only: CLI11 would wrap "-1" round to a huge unsigned value.
CLI::Validator WholeNumber(unsigned long long min, unsigned long long max) {
  return CLI::Validator(
      [min, max](std::string& value) -> std::string {
        // v stays 0 when from_chars fails, which a min of 0 would let through, so ec is tested as
        // well. 18446744073709551616, one above the 64-bit limit, is refused that way.
        unsigned long long v = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
        if (digits && ec == std::errc() && end == value.data() + value.size() && v >= min && v <= max)
          return "";
        return fmt::format("expected a whole number from {} to {}, got '{}'", min, max, value);
      },
      "");
}

// Seconds in (min, max], or [min, max] when minIncluded.
CLI::Validator Seconds(double min, bool minIncluded, double max) {
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        // strtod stops at the first character it cannot use, so "5s" leaves end on the s and is
        // refused. It also reads "inf" and "nan", which isfinite turns away even when max is
        // HUGE_VAL.
        char* end = nullptr;
        double v = std::strtod(value.c_str(), &end);
        bool ok = !value.empty() && end && *end == 0 && std::isfinite(v) &&
                  (minIncluded ? v >= min : v > min) && v <= max;
        if (ok) return "";
        std::string range = fmt::format("{}{}", minIncluded ? ">= " : "> ", min);
        // A max of HUGE_VAL reads as no upper limit, "> 0", while a max of 1 reads as "in (0, 1]".
        if (max < 1e300) range = fmt::format("{}{}, {}]", minIncluded ? "in [" : "in (", min, max);
        return "expected seconds " + range + ", got '" + value + "'";
      },
      "");
}

// A number from 0 to 1.
CLI::Validator Fraction() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        char* end = nullptr;
        double v = std::strtod(value.c_str(), &end);
        if (!value.empty() && end && *end == 0 && std::isfinite(v) && v >= 0 && v <= 1) return "";
        return "expected a number from 0 to 1, got '" + value + "'";
      },
      "");
}

// One of the twelve attack kinds, by its name.
CLI::Validator AttackName() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (ParseAttackType(value)) return "";
        std::string names;
        for (std::string_view n : kAttackTypeNames) names += (names.empty() ? "" : ", ") + std::string(n);
        return "unknown attack '" + value + "' (attacks: " + names + ")";
      },
      "");
}

}  // namespace

void SetVersionDetails(std::function<std::string()> make) { VersionDetails() = std::move(make); }
void SetVersionDetails(std::string text) {
  // The closure owns the text and returns a copy on each call, so VersionText has one form to deal
  // with.
  SetVersionDetails([text = std::move(text)] { return text; });
}

// Follows the link to the running executable, so the working directory does not matter:
// /opt/gk/gridkeep gives /opt/gk/content. If the link cannot be read, the result is relative to
// the working directory instead.
std::string DefaultContentDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "content";
  return (exe.parent_path() / "content").string();
}

int ParseCommandLine(int argc, char** argv, AppOptions& out, std::string& message) {
  // The parse writes bound options straight into out, so after a return of 0 or 2 it may be half
  // filled. Only -1 leaves it complete.
  out = AppOptions{};
  message.clear();
  CLI::App app{"Gridkeep: hold the fortress against waves of enemies.", "gridkeep"};
  // Passed as a function, not called here, so the details are made only by a parse that meets
  // --version.
  app.set_version_flag("--version", VersionText, "Print the version (and the SDL versions) and exit");
  app.footer(SceneListText());

  uint64_t seed = 0;
  int frames = 0, count = 0;
  double seconds = 0, screenshotAt = 0;
  std::string window, logLevel = "info";

  app.add_flag("--headless", out.headless, "Run without a window or audio device");
  auto* seedOpt = app.add_option("--seed", seed, "Seed of the random engine")
                      ->type_name("N")
                      ->check(WholeNumber(0, ULLONG_MAX));
  auto* dataDirOpt = app.add_option("--data-dir", out.dataDir, "Where settings, analytics and the log live")
                         ->type_name("DIR");
  // Only a given path is checked; the default is filled in after the parse. The emptied
  // description keeps the validator's own text out of the help entry.
  app.add_option("--content-dir", out.contentDir, "Authored content (default: content/ beside the program)")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""));
  auto* sceneOpt =
      app.add_option("--scene", out.scene, "Scene to start, by name or build index")->type_name("NAME|INDEX");
  auto* framesOpt = app.add_option("--frames", frames, "Quit after N frames")
                        ->type_name("N")
                        ->check(WholeNumber(0, INT_MAX));
  auto* secondsOpt = app.add_option("--seconds", seconds, "Quit after S seconds of game time")
                         ->type_name("S")
                         ->check(Seconds(0, false, HUGE_VAL));
  app.add_option("--dt", out.dt, "Headless frame delta in seconds (default 1/60)")
      ->type_name("S")
      ->check(Seconds(0, false, 1.0));
  auto* shotOpt =
      app.add_option("--screenshot", out.screenshot, "Save a PNG of the screen")->type_name("FILE");
  auto* shotAtOpt = app.add_option("--screenshot-at", screenshotAt,
                                   "Game time of the screenshot (default: the last frame of the run)")
                        ->type_name("S")
                        ->check(Seconds(0, true, HUGE_VAL));
  shotAtOpt->needs(shotOpt);
  auto* windowOpt = app.add_option("--window", window, "Window size (default 540x960)")
                        ->type_name("WxH")
                        ->check(WindowSize());
  app.add_flag("--fullscreen", out.fullscreen, "Start full screen");
  app.add_flag("--mute", out.mute, "No sound");
  // With ignore_case, IsMember rewrites the value to the listed spelling, so "WARNING" reaches
  // ParseLogLevel as "warning".
  app.add_option("--log-level", logLevel, "Lowest level written to the log: info, warning or error")
      ->type_name("L")
      ->check(CLI::IsMember({"info", "warning", "error"}, CLI::ignore_case).description(""));
  app.add_flag("--dev", out.dev, "Show the developer tools in the lobby");
  app.add_flag("--self-check", out.selfCheck,
               "Check the game's invariants after every frame; log an error naming any that breaks");
  app.add_flag("--check-content", out.checkContent, "Load every content file, report faults and exit");
  auto* scriptOpt = app.add_option("--script", out.script, "Input script to play")
                        ->type_name("FILE")
                        ->check(CLI::ExistingFile.description(""));
  app.add_option("--trace", out.trace, "Write a trace of the run")->type_name("FILE");
  auto* recordOpt =
      app.add_option("--record", out.record, "Record every frame and input of the run")->type_name("FILE");
  auto* replayOpt =
      app.add_option("--replay", out.replay, "Play a recording back (same seed, scene and input)")
          ->type_name("FILE")
          ->check(CLI::ExistingFile.description(""));
  auto* autoplayOpt = app.add_flag("--autoplay", out.autoplay, "Let the bot play (pointer events only)");
  app.add_option("--autoplay-skill", out.autoplaySkill, "How well the bot plays, 0 (weak) to 1 (strong)")
      ->type_name("S")
      ->check(Fraction())
      ->needs(autoplayOpt);
  app.add_option("--autoplay-levels", out.autoplayLevels,
                 "Levels the bot plays: Next after a win, Retry after a loss")
      ->type_name("N")
      ->check(WholeNumber(1, 1000))
      ->needs(autoplayOpt);
  // A recording brings its own seed, screen size, scene and input, so --replay refuses the options
  // that would supply them; --script and --scene follow below.
  replayOpt->excludes(recordOpt)->excludes(autoplayOpt)->excludes(seedOpt)->excludes(windowOpt);
  app.add_option("--attack", out.attack, "Attack to fire (with --count)")
      ->type_name("NAME")
      ->check(AttackName());
  replayOpt->excludes(scriptOpt)->excludes(sceneOpt);
  // Both feed input, so only one may drive a run.
  autoplayOpt->excludes(scriptOpt);
  auto* countOpt =
      app.add_option("--count", count, "How many times")->type_name("N")->check(WholeNumber(1, INT_MAX));

  // CLI11 reports help and version by throwing, and those types derive from ParseError. They must
  // be caught first, or --help would end as a bad argument.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    message = app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    message = app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    message = e.what();
    return 0;
  } catch (const CLI::ParseError& e) {
    message = "gridkeep: " + OneLine(e.what()) + " (run 'gridkeep --help' for the options)";
    return 2;
  }

  // An option tests true when it was given, which tells an explicit empty path from no --data-dir
  // at all.
  if (*dataDirOpt && out.dataDir.empty()) {
    // An empty path would silently mean the default directory.
    message =
        "gridkeep: --data-dir: expected a directory, got an empty path (run 'gridkeep --help' for the "
        "options)";
    return 2;
  }
  // Copied only when given, so --seed 0 is a real seed while no --seed leaves the field empty.
  if (*seedOpt) out.seed = seed;
  if (*framesOpt) out.frames = frames;
  if (*secondsOpt) out.seconds = seconds;
  if (*shotAtOpt) out.screenshotAt = screenshotAt;
  if (*countOpt) out.count = count;
  if (*windowOpt) {
    out.windowGiven = true;
    // WindowSize has already proved the form, so the x is there and stoi cannot throw: "540x960"
    // splits at 3.
    size_t x = window.find('x');
    out.windowWidth = std::stoi(window.substr(0, x));
    out.windowHeight = std::stoi(window.substr(x + 1));
  }
  ParseLogLevel(logLevel, out.logLevel);
  if (out.contentDir.empty()) out.contentDir = DefaultContentDir();
  return -1;
}

bool PrepareDataDir(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  if (dir.empty()) {
    error = "no data directory given";
    return false;
  }
  if (!MakePrivateDirectory(dir, error)) return false;
  // Permission bits do not tell (root, read-only mounts): write a file to know.
  // A link planted under the probe's name is removed, never followed.
  fs::path probe = fs::path(dir) / ".gridkeep-write-test";
  ::unlink(probe.c_str());
  // The unlink above also clears a probe left by a run that died, which O_EXCL would otherwise
  // refuse.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Saved first, since building the message may change errno.
    int err = errno;
    error = "data directory '" + dir + "' is not writable: " + std::strerror(err);
    return false;
  }
  bool ok = ::write(fd, "ok\n", 3) == 3;
  // close comes first in the expression so that it runs even after a failed write; it can also
  // report a write error of its own.
  ok = ::close(fd) == 0 && ok;
  ::unlink(probe.c_str());
  if (!ok) {
    error = "data directory '" + dir + "' is not writable: write failed";
    return false;
  }
  // Locked last, so a directory that fails the probe is never locked here.
  return LockDataDirectory(dir, error);
}

}  // namespace gk
