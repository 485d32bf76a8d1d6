// Record a real run of the program and play it back: the replay must give the
// recorded run's trace byte for byte, and refuse files it cannot play.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/reliability/GameProcess.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Dir {
  fs::path path;
  explicit Dir(const std::string& tag)
      : path(fs::temp_directory_path() / ("gridkeep-rec-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Dir() { fs::remove_all(path); }
};

// Runs the program with `args`; stdout and stderr go to `out`.
int RunGame(const std::string& env, const std::string& args, const fs::path& out) {
  const std::string cmd = "SDL_AUDIODRIVER=dummy " + env + " " +
                          Quote(fs::path(GRIDKEEP_BINARY_DIR) / "gridkeep") + " " + args + " > " +
                          Quote(out) + " 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Script(const std::string& name) {
  return Quote(fs::path(GRIDKEEP_SOURCE_DIR) / "tests/e2e/scripts" / name);
}

// Plays `rec` headless in the empty dir `fresh`: it must exit with `code`
// (the recorded run's) and give the recorded trace.
void ExpectReplayGives(const fs::path& rec, const fs::path& fresh, const std::string& recorded,
                       int code = 0) {
  ASSERT_EQ(RunGame("",
                    "--headless --data-dir " + Quote(fresh) + " --replay " + Quote(rec) + " --trace " +
                        Quote(fresh / "b.jsonl"),
                    fresh / "b.txt"),
            code)
      << ReadAll(fresh / "b.txt");
  EXPECT_TRUE(ReadAll(fresh / "b.jsonl") == recorded) << "the replay's trace differs";
}

// The recorded run has a window (SDL's dummy video driver: wall-clock frame
// deltas, events polled from the backend) and starts from stored progress:
// level 1 won earlier in the same data dir, so level 2 opens with the
// tutorial's hints, which the script clicks through. The replay runs headless
// in a fresh dir and must still play level 2 with the same frames.
TEST(RecordReplay, AWindowedRunReplaysHeadlessToTheSameTrace) {
  Dir played("played"), fresh("fresh");
  const fs::path& d = played.path;
  ASSERT_EQ(RunGame("",
                    "--headless --seed 1 --scene Game --data-dir " + Quote(d / "data") + " --script " +
                        Script("win_level1.jsonl"),
                    d / "win.txt"),
            0)
      << ReadAll(d / "win.txt");
  ASSERT_EQ(RunGame("SDL_VIDEODRIVER=dummy",
                    "--seed 4 --scene Game --data-dir " + Quote(d / "data") + " --script " +
                        Script("replay_level2.jsonl") + " --trace " + Quote(d / "a.jsonl") + " --record " +
                        Quote(d / "run.rec"),
                    d / "a.txt"),
            0)
      << ReadAll(d / "a.txt");
  const std::string recorded = ReadAll(d / "a.jsonl");
  ASSERT_NE(recorded.find("\"text\":\"Lvl 2\""), std::string::npos) << "the stored progress was not used";
  ASSERT_NE(recorded.find("EnemyDamage"), std::string::npos) << "the run never got to the fight";

  ExpectReplayGives(d / "run.rec", fresh.path, recorded);
  EXPECT_FALSE(fs::exists(fresh.path / "settings.sqlite3")) << "a replay must not touch the stored settings";
}

// The bot acts only through pointer events: were it to reach into the game,
// the replay (which plays the recorded input without any bot) would differ.
TEST(RecordReplay, TheBotsRunReplaysToTheSameTrace) {
  Dir played("bot"), fresh("bot-replay");
  const fs::path& d = played.path;
  ASSERT_EQ(RunGame("",
                    "--headless --seed 3 --scene Game --autoplay --autoplay-skill 0.5 --data-dir " +
                        Quote(d / "data") + " --trace " + Quote(d / "a.jsonl") + " --record " +
                        Quote(d / "run.rec"),
                    d / "a.txt"),
            0)
      << ReadAll(d / "a.txt");
  const std::string recorded = ReadAll(d / "a.jsonl");
  ASSERT_NE(recorded.find("Board\",\"shown\":true"), std::string::npos)
      << "the bot never got to an end board";
  ExpectReplayGives(d / "run.rec", fresh.path, recorded);
}

// Ctrl-C or a kill ends a recorded run after its last whole frame; the
// replay must end there the same way: the signal's log line, its exit code.
TEST(RecordReplay, ARunStoppedByASignalReplaysToTheSameEnd) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    Dir played("signal-" + std::to_string(sig)), fresh("signal-replay-" + std::to_string(sig));
    const fs::path& d = played.path;
    {
      // A day of game time: only the signal ends it.
      GameProcess game(
          {"--headless", "--seed", "5", "--scene", "Game", "--seconds", "86400", "--data-dir",
           (d / "data").string(), "--trace", (d / "a.jsonl").string(), "--record", (d / "run.rec").string()},
          (d / "a.txt").string());
      ASSERT_TRUE(GameProcess::WaitFor(
          [&] { return ReadAll(d / "run.rec").find("{\"f\":30,") != std::string::npos; }, 30))
          << ReadAll(d / "a.txt");
      game.Signal(sig);
      ASSERT_EQ(game.Wait(30), 128 + sig) << ReadAll(d / "a.txt");
    }
    const std::string recorded = ReadAll(d / "a.jsonl");
    ASSERT_NE(recorded.find("Stopped by signal " + std::to_string(sig) + "."), std::string::npos);
    ASSERT_TRUE(recorded.ends_with("\"ev\":\"quit\",\"code\":" + std::to_string(128 + sig) + "}\n"))
        << recorded.substr(recorded.size() - 300);
    ExpectReplayGives(d / "run.rec", fresh.path, recorded, 128 + sig);
  }
}

TEST(RecordReplay, FilesItCannotPlayStopWithAClearMessage) {
  Dir dir("refused");
  const fs::path& d = dir.path;
  ASSERT_EQ(RunGame("",
                    "--headless --seed 2 --scene Game --frames 30 --data-dir " + Quote(d / "data") +
                        " --record " + Quote(d / "run.rec"),
                    d / "rec.txt"),
            0);
  std::string bytes = ReadAll(d / "run.rec");
  const size_t frame10 = bytes.find("{\"f\":10,");
  ASSERT_NE(frame10, std::string::npos);
  const struct {
    const char* name;
    std::string bytes;
    const char* fault;
  } cases[] = {
      {"damaged", bytes.substr(0, frame10) + "{\"f\":10,\"dt\":oops}\n" + bytes.substr(frame10),
       "line 11: not JSON"},
      {"other-version", std::string(bytes).replace(bytes.find(GRIDKEEP_VERSION), 1, "7"),
       "recorded by gridkeep 7"},
      {"not-a-recording", "{\"t\":0.0,\"f\":0,\"ev\":\"flush\"}\n", "not a gridkeep recording"},
  };
  for (const auto& c : cases) {
    const fs::path file = d / (std::string(c.name) + ".rec");
    std::ofstream(file, std::ios::binary) << c.bytes;
    const fs::path out = d / (std::string(c.name) + ".txt");
    EXPECT_EQ(RunGame("", "--headless --data-dir " + Quote(d / "data") + " --replay " + Quote(file), out), 2)
        << c.name;
    const std::string said = ReadAll(out);
    EXPECT_NE(said.find("cannot replay " + file.string()), std::string::npos) << said;
    EXPECT_NE(said.find(c.fault), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace gk::test
