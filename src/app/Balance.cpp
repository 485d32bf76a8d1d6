/*
 * Measures level difficulty by running this same executable once per level, skill and seed, and
 * boiling the runs down to statistics. RunBalance is a single-threaded scheduler: it queues the
 * jobs, has PrepareRunDir lay out a data dir, starts a child with Spawn and waits for any child to
 * end. Apart from the exit status, results come back only through the trace file in the run's dir,
 * which ReadBalanceTrace parses once the child has been reaped. The CSV is written from the single
 * runs, while the plot and the table use the rows that SummariseBalance groups from them.
 */
#include "app/Balance.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/CommandLine.h"
#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/Settings.h"

// POSIX leaves this declaration to the program. Spawn passes it on so that each child inherits the
// caller's environment.
extern char** environ;

namespace gk {

namespace {

namespace fs = std::filesystem;

// The length test comes first because substr would be given a wrapped, huge offset for an s
// shorter than end.
bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Reads the first run of digits wherever it stands, so "Wave 3/10" gives 3 and a minus sign is
// ignored. ReadBalanceTrace passes the current value as the fallback, so a text without digits
// leaves the last known number in place.
int LeadingNumber(const std::string& s, int fallback) {
  size_t i = s.find_first_of("0123456789");
  if (i == std::string::npos) return fallback;
  return std::atoi(s.c_str() + i);
}

// Takes the vector by value because it sorts it. An even count averages the two middle values, so
// 10, 20, 40, 50 gives 30. An empty set gives 0, which a reader of the reports cannot tell from a
// real median of 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Asks for the affinity mask first, since a process pinned to 4 of 16 CPUs should start 4 runs at
// once, not 16.
int UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)) > 0 ? static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN))
                                                         : 1;
}

// The one spelling of a skill, shared by the run dirs, the bot's option, the CSV, the table and
// the legend: 0.5 becomes 0.50. The child therefore plays with the rounded value, not with the
// double kept in the run.
std::string SkillText(double skill) { return fmt::format("{:.2f}", skill); }

// One queued or running child. The dir holds its stored progress, its trace and its output, and
// pid stays -1 until Spawn succeeds.
struct Job {
  BalanceRun run;
  fs::path dir;
  pid_t pid = -1;
};

// A fresh data dir whose stored progress opens the wanted level.
bool PrepareRunDir(const fs::path& dir, int level, std::string& error) {
  // Old contents are cleared first, since a rerun with the same level, skill and seed gets the
  // same dir name and must not start from earlier progress.
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  // The stored index counts from 0 and level from 1, so level 3 is committed as 2. The store
  // object is destroyed on return, before RunBalance starts the child that uses the same dir.
  std::unique_ptr<SettingsStore> store = CreateSettingsStore(dir.string());
  std::map<std::string, SettingValue> loaded;
  if (!store || !store->Load(loaded, error)) return false;
  // A player past the tutorial: its hints would only slow every level 2 down.
  return store->Commit({{"NextLevelIndex", SettingValue(level - 1)}, {"TutorialFinish", SettingValue(1)}},
                       error);
}

// Returns the child's pid, or -1 when it could not be started. posix_spawn reports failure through
// its return value, so rc is what counts.
pid_t Spawn(const std::string& exe, const std::vector<std::string>& args, const fs::path& out) {
  // Holds borrowed pointers into exe and args, which stay valid for the whole call. The closing
  // null pointer is required: it marks the end of the argument list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // File actions run in the order they were added. Stdout has to be opened on the file before
  // stderr is duplicated from it; the two then share one file offset and do not overwrite each
  // other.
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Redraws one terminal line: the carriage return goes back to its start and no newline follows, so
// whoever prints next must end the line first.
void Progress(size_t done, size_t total, double seconds) {
  constexpr int kWidth = 30;
  // Integer division rounds down, so 50 of 200 runs fill 7 of the 30 cells and the bar is full
  // only when every run is done. A total of 0 counts as full, which avoids dividing by zero.
  const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
  std::fprintf(stderr, "\rbalance [%s%s] %zu/%zu runs, %d:%02d",
               std::string(static_cast<size_t>(filled), '#').c_str(),
               std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), done, total,
               static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60);
  std::fflush(stderr);
}

}  // namespace

// Makes one pass over the JSON lines, in file order. The first end board settles result, duration,
// health and waves; gold, picks and hero are still collected after it.
void ReadBalanceTrace(std::string_view text, BalanceRun& out) {
  int lastGold = 0;
  double lastT = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    const std::string_view line = text.substr(pos, nl - pos);
    // A last line without a newline sets nl to the text's size, so pos moves past the end and the
    // loop stops.
    pos = nl + 1;
    // With exceptions turned off, a malformed line, such as one cut short when the run was killed,
    // yields a discarded value. That is not an object, so the line is skipped.
    nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_object()) continue;
    const std::string ev = e.value("ev", "");
    // An event without a time keeps the previous one, so lastT is the latest time seen so far.
    lastT = e.value("t", lastT);
    if (ev == "panel" && e.value("shown", false) && !out.finished) {
      const std::string path = e.value("path", "");
      if (EndsWith(path, "WinBoard") || EndsWith(path, "LoseBoard")) {
        out.finished = true;
        out.won = EndsWith(path, "WinBoard");
        out.duration = lastT;
      }
    } else if (ev == "store" && e.value("key", "") == "gold" && e.contains("value") &&
               e["value"].is_number()) {
      // Adds up the rises only, starting from 0, so spending does not reduce what was earned:
      // stored values of 50, 20 and 35 count as 50 + 15 = 65.
      const int gold = e["value"].get<int>();
      if (gold > lastGold) out.goldEarned += gold - lastGold;
      lastGold = gold;
    } else if (ev == "text" && !out.finished) {
      const std::string path = e.value("path", "");
      const std::string value = e.value("text", "");
      if (EndsWith(path, "HealthText")) out.healthLeft = LeadingNumber(value, out.healthLeft);
      if (EndsWith(path, "WaveText")) out.wavesReached = LeadingNumber(value, out.wavesReached);
    } else if (ev == "log") {
      const std::string said = e.value("text", "");
      if (said.find("Player picked option") != std::string::npos) ++out.picks;
      // "[HeroPicker] Wizard joins the battle."
      constexpr std::string_view kJoin = "[HeroPicker] ";
      // The name is the text from the end of the prefix to the next space. In the example the
      // prefix takes 13 characters and the next space is at 19, which leaves the 6 letters of
      // "Wizard".
      if (said.starts_with(kJoin) && said.ends_with(" joins the battle."))
        out.hero = said.substr(kJoin.size(), said.find(' ', kJoin.size()) - kJoin.size());
    }
  }
  // A run that broke off gets the time of its last event instead of a board's time.
  if (!out.finished) out.duration = lastT;
}

// The map is ordered, so rows come out by level and then by skill; WriteBalancePlot relies on that
// to join its points from left to right. Grouping on an exact double works because all runs of one
// skill carry a copy of the same parsed value.
std::vector<BalanceRow> SummariseBalance(const std::vector<BalanceRun>& runs) {
  std::map<std::pair<int, double>, std::vector<const BalanceRun*>> groups;
  for (const BalanceRun& r : runs) groups[{r.level, r.skill}].push_back(&r);
  std::vector<BalanceRow> rows;
  for (const auto& [key, group] : groups) {
    BalanceRow row;
    row.level = key.first;
    row.skill = key.second;
    row.runs = static_cast<int>(group.size());
    std::vector<double> durations, gold, health;
    int wins = 0;
    // Each figure has its own base. Broken runs stay in the win rate's divisor, so 9 wins in 20
    // runs with 2 broken is 0.45, and their gold counts too. Durations come from finished runs
    // only, health from won ones only.
    for (const BalanceRun* r : group) {
      wins += r->won ? 1 : 0;
      row.broken += r->finished ? 0 : 1;
      if (r->finished) durations.push_back(r->duration);
      gold.push_back(r->goldEarned);
      if (r->won) health.push_back(r->healthLeft);
    }
    row.winRate = row.runs ? static_cast<double>(wins) / row.runs : 0;
    row.medianDuration = Median(durations);
    row.medianGold = Median(gold);
    row.medianHealth = Median(health);
    rows.push_back(row);
  }
  return rows;
}

std::string BalanceCsv(const std::vector<BalanceRun>& runs) {
  std::string out =
      "level,seed,skill,won,duration,gold_earned,health_left,waves_reached,picks,hero,finished,exit_code\n";
  for (const BalanceRun& r : runs)
    out += fmt::format("{},{},{},{},{:.3f},{},{},{},{},{},{},{}\n", r.level, r.seed, SkillText(r.skill),
                       r.won ? 1 : 0, r.duration, r.goldEarned, r.healthLeft, r.wavesReached, r.picks, r.hero,
                       r.finished ? 1 : 0, r.exitCode);
  return out;
}

std::string BalanceTable(const std::vector<BalanceRow>& rows) {
  std::set<double> skills;
  std::set<int> levels;
  // Points into rows, so it is valid only while the caller's vector is unchanged, which holds for
  // this call.
  std::map<std::pair<int, double>, const BalanceRow*> at;
  for (const BalanceRow& r : rows) {
    skills.insert(r.skill);
    levels.insert(r.level);
    at[{r.level, r.skill}] = &r;
  }
  std::string head = "| level |", rule = "|------:|";
  for (double s : skills) {
    head += fmt::format(" win @{0} | median s @{0} | gold @{0} | health @{0} |", SkillText(s));
    rule += "------:|------:|------:|------:|";
  }
  std::string out = head + "\n" + rule + "\n";
  for (int level : levels) {
    out += fmt::format("| {:>5} |", level);
    for (double s : skills) {
      auto it = at.find({level, s});
      // A level and skill pair without a row still has to fill its four cells, or the later
      // columns would shift to the left.
      if (it == at.end()) {
        out += " | | | |";
        continue;
      }
      const BalanceRow& r = *it->second;
      out += fmt::format(" {:.2f}{} | {:.0f} | {:.0f} | {:.0f} |", r.winRate,
                         r.broken ? fmt::format(" ({} broke off)", r.broken) : "", r.medianDuration,
                         r.medianGold, r.medianHealth);
    }
    out += "\n";
  }
  return out;
}

bool WriteBalancePlot(const std::vector<BalanceRow>& rows, const std::string& contentDir,
                      const std::string& pngPath) {
  constexpr int W = 1200, H = 720;
  // A headless backend renders the chart, so no window is needed. Canvas and window get the same
  // size, which keeps the layout numbers below in picture pixels.
  BackendOptions bo;
  bo.headless = true;
  bo.width = bo.windowW = W;
  bo.height = bo.windowH = H;
  bo.mute = true;
  bo.contentDir = contentDir;
  std::unique_ptr<Backend> backend = CreateBackend(bo);
  if (!backend) return false;

  std::set<double> skillSet;
  int maxLevel = 1;
  double maxDuration = 60;
  for (const BalanceRow& r : rows) {
    skillSet.insert(r.skill);
    maxLevel = std::max(maxLevel, r.level);
    maxDuration = std::max(maxDuration, r.medianDuration);
  }
  // Rounds the axis up to whole minutes: 95 s gives 120, with grid lines at 0, 30, 60, 90 and 120.
  // Starting from 60 keeps the top above zero, as it is a divisor below.
  maxDuration = std::ceil(maxDuration / 60) * 60;
  const std::vector<double> skills(skillSet.begin(), skillSet.end());
  const Color palette[] = {{0.95f, 0.45f, 0.35f, 1},
                           {0.35f, 0.75f, 0.95f, 1},
                           {0.6f, 0.9f, 0.4f, 1},
                           {0.95f, 0.8f, 0.3f, 1},
                           {0.8f, 0.5f, 0.95f, 1}};
  const Color ink{0.9f, 0.92f, 0.95f, 1}, faint{1, 1, 1, 0.12f};

  DrawList d;
  d.clearColor = {0.08f, 0.1f, 0.14f, 1};
  // Here y is the middle of the text box, which reaches one text size up and down from it.
  const auto text = [&](std::string s, float x, float y, float w, float size,
                        TextAlign align = TextAlign::Center) {
    DrawText t;
    t.text = std::move(s);
    t.x = x;
    t.y = y - size;
    t.w = w;
    t.h = size * 2;
    t.size = size;
    t.color = ink;
    t.align = align;
    t.wrap = false;
    d.Add(t);
  };
  // Draws a segment as a thin rectangle laid flat around the midpoint and then rotated. From (0,0)
  // to (30,40) the length is 50 and the midpoint (15,20), so x starts at -10. The ends meet the
  // points only when the rotation turns about the rectangle's centre.
  const auto line = [&](float x0, float y0, float x1, float y1, float width, Color c) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    DrawRect r;
    r.x = (x0 + x1) / 2 - len / 2;
    r.y = (y0 + y1) / 2 - width / 2;
    r.w = len;
    r.h = width;
    r.rotationDeg = static_cast<float>(std::atan2(y1 - y0, x1 - x0) * 180 / M_PI);
    r.color = c;
    d.Add(r);
  };
  text("Gridkeep balance: the autoplay bot by level", 0, 34, W, 30);

  // Two charts side by side: win rate, then median duration.
  struct Chart {
    // The plot area in pixels, without its labels. The value top lies at the upper edge, and
    // duration selects both the row's figure and the label format.
    float x, y, w, h;
    double top;
    const char* title;
    bool duration;
  };
  const Chart charts[] = {{80, 110, 480, 480, 1.0, "win rate", false},
                          {680, 110, 480, 480, maxDuration, "median duration (s)", true}};
  for (const Chart& c : charts) {
    text(c.title, c.x, c.y - 24, c.w, 24);
    for (int i = 0; i <= 4; ++i) {
      const float y = c.y + c.h - c.h * static_cast<float>(i) / 4;
      line(c.x, y, c.x + c.w, y, 1, faint);
      const double v = c.top * i / 4;
      text(c.duration ? fmt::format("{:.0f}", v) : fmt::format("{:.2f}", v), c.x - 70, y, 60, 18,
           TextAlign::Right);
    }
    line(c.x, c.y, c.x, c.y + c.h, 2, ink);
    line(c.x, c.y + c.h, c.x + c.w, c.y + c.h, 2, ink);
    // Level 1 sits on the left edge and the highest level on the right: with 10 levels, level 4 of
    // the first chart is at 80 + 480 * 3 / 9 = 240. If level 1 is the only one, it goes to the
    // middle, which avoids 0 / 0.
    const auto px = [&](int level) {
      return c.x +
             c.w * (maxLevel > 1 ? static_cast<float>(level - 1) / static_cast<float>(maxLevel - 1) : 0.5f);
    };
    for (int level = 1; level <= maxLevel; ++level)
      text(std::to_string(level), px(level) - 20, c.y + c.h + 22, 40, 18);
    text("level", c.x, c.y + c.h + 56, c.w, 20);
    for (size_t s = 0; s < skills.size(); ++s) {
      // Colours repeat from the sixth skill on. The legend uses the same index, so the two must
      // change together.
      const Color col = palette[s % std::size(palette)];
      std::vector<std::pair<float, float>> pts;
      for (const BalanceRow& r : rows)
        if (r.skill == skills[s]) {
          // Pixels grow downwards, so the height is taken off the bottom edge: a win rate of 0.75
          // lands at 110 + 480 - 360 = 230.
          const double v = c.duration ? r.medianDuration : r.winRate;
          pts.push_back({px(r.level), c.y + c.h - c.h * static_cast<float>(std::clamp(v / c.top, 0.0, 1.0))});
        }
      // Joins neighbouring points, also across levels that were not played. A skill with a single
      // row has no segment and shows up by its dot alone.
      for (size_t i = 1; i < pts.size(); ++i)
        line(pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second, 4, col);
      for (const auto& [x, y] : pts) {
        DrawRect dot;
        dot.x = x - 6;
        dot.y = y - 6;
        dot.w = dot.h = 12;
        dot.cornerRadius = 6;
        dot.color = col;
        d.Add(dot);
      }
    }
  }
  // The legend, one entry per skill.
  for (size_t s = 0; s < skills.size(); ++s) {
    const float x = 80 + static_cast<float>(s) * 260;
    DrawRect sw;
    sw.x = x;
    sw.y = 672;
    sw.w = 36;
    sw.h = 10;
    sw.color = palette[s % std::size(palette)];
    d.Add(sw);
    text(fmt::format("skill {}{}", SkillText(skills[s]),
                     skills[s] == 0   ? " (weak)"
                     : skills[s] == 1 ? " (strong)"
                                      : ""),
         x + 46, 677, 200, 20, TextAlign::Left);
  }
  backend->Present(d);
  return backend->SaveScreenshot(pngPath);
}

// Turns "3,1-4" into 1, 2, 3, 4. An empty text or an empty part between commas is refused. After a
// false return, out may hold the levels read so far and should not be used.
bool ParseLevelList(std::string_view text, std::vector<int>& out) {
  out.clear();
  std::string s(text);
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) {
    int a = 0, b = 0;
    char dash = 0;
    std::istringstream ps(part);
    // Stream extraction skips blanks, so "4 - 6" is accepted as well. A part such as "4-6-8"
    // leaves "-8" over for the check on rest and fails.
    if (!(ps >> a)) return false;
    b = a;
    if (ps >> dash) {
      if (dash != '-' || !(ps >> b)) return false;
    }
    std::string rest;
    if (ps >> rest) return false;
    if (a < 1 || b < a || b > 1000) return false;
    for (int l = a; l <= b; ++l) out.push_back(l);
  }
  std::sort(out.begin(), out.end());
  // Duplicates must go, because a level listed twice would queue two runs that share one data dir.
  // Unique drops only neighbours, hence the sort before it.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return !out.empty();
}

// Returns 2 for bad options, and 1 when the setup, a report or at least one run failed.
int RunBalance(int argc, char** argv) {
  CLI::App app{"Play levels with the autoplay bot for many seeds and report how hard they are.",
               "gridkeep balance"};
  std::string levelsText = "1-10", out = "balance", skillsText = "0,1", contentDir;
  int seeds = 20, jobs = UsableCpus();
  uint64_t firstSeed = 1;
  app.add_option("--levels", levelsText, "Levels to play, e.g. 1-10 or 1,3,5-7 (default 1-10)")
      ->type_name("LIST");
  app.add_option("--seeds", seeds, "Seeds per level and skill (default 20)")
      ->type_name("N")
      ->check(CLI::Range(1, 100000));
  app.add_option("--jobs", jobs, "Runs at once (default: the CPUs this process may use)")
      ->type_name("J")
      ->check(CLI::Range(1, 1024));
  app.add_option("--out", out, "Where balance.csv and balance.png go (default ./balance)")->type_name("DIR");
  app.add_option("--skills", skillsText,
                 "Bot skills from 0 (weak) to 1 (strong), comma separated (default 0,1)")
      ->type_name("LIST");
  app.add_option("--first-seed", firstSeed, "The first seed (default 1)")->type_name("N");
  app.add_option("--content-dir", contentDir, "Authored content (default: content/ beside the program)")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""));
  // The help case has to be caught first: CLI11 derives it from ParseError, and the second handler
  // would turn it into an error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s\n", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "gridkeep balance: %s (run 'gridkeep balance --help' for the options)\n", e.what());
    return 2;
  }
  std::vector<int> levels;
  if (!ParseLevelList(levelsText, levels)) {
    std::fprintf(stderr, "gridkeep balance: --levels: expected levels such as 1-10 or 1,3,5-7, got '%s'\n",
                 levelsText.c_str());
    return 2;
  }
  std::vector<double> skills;
  {
    std::stringstream ss(skillsText);
    std::string part;
    while (std::getline(ss, part, ',')) {
      char* end = nullptr;
      const double v = std::strtod(part.c_str(), &end);
      // The end pointer must reach the end of the part, so "0.5x" is refused. The range test is
      // written as a negation because strtod accepts "nan", which fails every comparison.
      if (part.empty() || *end || !(v >= 0 && v <= 1)) {
        std::fprintf(stderr, "gridkeep balance: --skills: expected numbers from 0 to 1, got '%s'\n",
                     skillsText.c_str());
        return 2;
      }
      skills.push_back(v);
    }
  }
  if (contentDir.empty()) contentDir = DefaultContentDir();
  std::error_code ec;
  // The kernel's link names the running binary itself, so the children run the same program
  // however this one was started.
  const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec) {
    std::fprintf(stderr, "gridkeep balance: cannot find this program: %s\n", ec.message().c_str());
    return 1;
  }
  const fs::path outDir = fs::absolute(out, ec);
  const fs::path work = outDir / "runs";
  fs::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "gridkeep balance: cannot create %s: %s\n", work.c_str(), ec.message().c_str());
    return 1;
  }

  // Each level and skill gets the same seeds, so their results can be compared seed by seed. The
  // defaults make 10 levels x 2 skills x 20 seeds = 400 jobs, in dirs such as L3-s1.00-7.
  std::vector<Job> todo;
  for (int level : levels)
    for (double skill : skills)
      for (int i = 0; i < seeds; ++i) {
        Job j;
        j.run.level = level;
        j.run.skill = skill;
        j.run.seed = firstSeed + static_cast<uint64_t>(i);
        j.dir = work / fmt::format("L{}-s{}-{}", level, SkillText(skill), j.run.seed);
        todo.push_back(j);
      }
  const bool tty = isatty(STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<BalanceRun> results;
  std::map<pid_t, Job> running;
  size_t next = 0;
  int failures = 0;
  // Fills the free slots, then blocks until one child ends, which frees a slot for the next job.
  // It is done when the queue is empty and no child is left.
  while (next < todo.size() || !running.empty()) {
    while (next < todo.size() && static_cast<int>(running.size()) < jobs) {
      Job j = todo[next++];
      std::string error;
      if (!PrepareRunDir(j.dir, j.run.level, error)) {
        std::fprintf(stderr, "%sgridkeep balance: %s: %s\n", tty ? "\n" : "", j.dir.c_str(), error.c_str());
        return 1;
      }
      // The level is not among the arguments: the child takes it from the progress that
      // PrepareRunDir stored. The trace path must match the one read back after the child ends.
      const std::vector<std::string> args = {"--headless",
                                             "--seed",
                                             std::to_string(j.run.seed),
                                             "--data-dir",
                                             j.dir.string(),
                                             "--content-dir",
                                             contentDir,
                                             "--scene",
                                             "Game",
                                             "--autoplay",
                                             "--autoplay-skill",
                                             SkillText(j.run.skill),
                                             "--autoplay-levels",
                                             "1",
                                             "--log-level",
                                             "error",
                                             "--trace",
                                             (j.dir / "trace.jsonl").string()};
      j.pid = Spawn(exe, args, j.dir / "out.txt");
      if (j.pid < 0) {
        std::fprintf(stderr, "%sgridkeep balance: cannot start %s\n", tty ? "\n" : "", exe.c_str());
        return 1;
      }
      // Keyed by pid because waitpid tells nothing else about which run has ended.
      running[j.pid] = j;
    }
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    Job j = it->second;
    running.erase(it);
    // A child killed by a signal gets 128 plus its number, as in a shell: signal 9 becomes 137.
    j.run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The child has ended by now, so its trace can no longer grow. A trace that cannot be opened
    // reads as empty text and leaves the run unfinished.
    std::ifstream in(j.dir / "trace.jsonl", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    ReadBalanceTrace(ss.str(), j.run);
    // A run that reached a board but exited with an error counts as a failure here, though not as
    // broken in its row, so the final count can exceed the table's "broke off" numbers. Failed
    // runs still go into the results.
    if (j.run.exitCode != 0 || !j.run.finished) {
      ++failures;
      // Keep what a broken run left for a look; the others go.
      if (tty) std::fprintf(stderr, "\n");
      std::fprintf(stderr, "gridkeep balance: level %d seed %llu skill %s %s (exit %d); see %s\n",
                   j.run.level, static_cast<unsigned long long>(j.run.seed), SkillText(j.run.skill).c_str(),
                   j.run.finished ? "failed" : "never reached an end board", j.run.exitCode, j.dir.c_str());
    } else {
      fs::remove_all(j.dir, ec);
    }
    results.push_back(j.run);
    if (tty) Progress(results.size(), todo.size(), elapsed());
  }
  if (tty) std::fprintf(stderr, "\n");
  // Runs were added in the order they ended, which varies with load and job count. Sorting gives
  // the CSV a stable order.
  std::sort(results.begin(), results.end(), [](const BalanceRun& a, const BalanceRun& b) {
    return std::tie(a.level, a.skill, a.seed) < std::tie(b.level, b.skill, b.seed);
  });
  // Removes only an empty directory, so run dirs kept from an earlier call survive; the error this
  // gives is ignored on purpose by passing ec.
  if (failures == 0) fs::remove(work, ec);

  const std::vector<BalanceRow> rows = SummariseBalance(results);
  const fs::path csv = outDir / "balance.csv", png = outDir / "balance.png";
  {
    std::ofstream f(csv, std::ios::binary | std::ios::trunc);
    f << BalanceCsv(results);
    if (!f) {
      std::fprintf(stderr, "gridkeep balance: cannot write %s\n", csv.c_str());
      return 1;
    }
  }
  // The plot reports its errors through the log, so log output to stderr is enabled before it is
  // drawn.
  Log::SetStderrEnabled(true);
  if (!WriteBalancePlot(rows, contentDir, png.string())) {
    std::fprintf(stderr, "gridkeep balance: cannot write %s\n", png.c_str());
    return 1;
  }
  // The results go to stdout while progress and errors use stderr, so the table can be redirected
  // on its own.
  std::printf("%s\n", BalanceTable(rows).c_str());
  std::printf("%zu runs (%zu levels x %zu skills x %d seeds) with %d jobs in %.1f s; wrote %s and %s\n",
              results.size(), levels.size(), skills.size(), seeds, jobs, elapsed(), csv.c_str(), png.c_str());
  if (failures)
    std::printf("%d runs broke off or failed; their data dirs are kept under %s\n", failures, work.c_str());
  return failures ? 1 : 0;
}

}  // namespace gk
