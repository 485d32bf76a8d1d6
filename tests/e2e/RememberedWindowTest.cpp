// The window comes back where the player left it, or on screen when that
// spot is on no display any more. Real window runs under SDL's dummy video
// driver (one 1024 x 768 display); where the window stood is read back from
// what the run stores when it ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/SqliteSettingsStore.h"
#include "tests/e2e/GameRun.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;

struct Frame {
  int x, y, w, h;
  bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Frame& f) {
  return o << f.w << "x" << f.h << " at " << f.x << "," << f.y;
}

TEST(RememberedWindow, ComesBackWhereItWasOrOnScreen) {
  const struct {
    const char* name;
    Frame stored;
    const char* args;
    Frame shown;
  } cases[] = {
      {"where it was", {100, 50, 600, 700}, "", {100, 50, 600, 700}},
      // Centred on the display instead: (1024 - 600) / 2, (768 - 700) / 2.
      {"on a display that is gone", {5000, 50, 600, 700}, "", {212, 34, 600, 700}},
      {"above every display", {100, -3000, 600, 700}, "", {212, 34, 600, 700}},
      {"too little of its title bar showing", {990, 50, 600, 700}, "", {212, 34, 600, 700}},
      {"its title bar below the display", {100, 750, 600, 700}, "", {212, 34, 600, 700}},
      // A size no window has keeps the default size, not the spot.
      {"a size out of range", {100, 50, 20, 700}, "", {100, 50, 540, 960}},
      // Centred and taller than the display: shrunk at its shape to leave room
      // for the title bar, 720 of 768 rows.
      {"too tall to centre whole", {5000, 50, 540, 960}, "", {309, 24, 405, 720}},
      {"--window wins", {100, 50, 600, 700}, "--window 400x700", {312, 34, 400, 700}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::temp_directory_path() / ("gridkeep-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "settings.sqlite3").string();
    {
      SqliteSettingsStore store(db);
      std::string error;
      ASSERT_TRUE(store.Commit({{"Settings_WindowX", c.stored.x},
                                {"Settings_WindowY", c.stored.y},
                                {"Settings_WindowW", c.stored.w},
                                {"Settings_WindowH", c.stored.h}},
                               error))
          << error;
    }
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                            Quote(fs::path(GRIDKEEP_BINARY_DIR) / "gridkeep") +
                            " --frames 3 --scene Lobby --data-dir " + Quote(dir) + " " + c.args + " > " +
                            Quote(dir / "out.txt") + " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::map<std::string, SettingValue> disk;
    std::string error;
    ASSERT_TRUE(SqliteSettingsStore(db).Load(disk, error)) << error;
    const Frame shown{DiskInt(disk, "Settings_WindowX"), DiskInt(disk, "Settings_WindowY"),
                      DiskInt(disk, "Settings_WindowW"), DiskInt(disk, "Settings_WindowH")};
    EXPECT_EQ(shown, c.shown);
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace gk::test
