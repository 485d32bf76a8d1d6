#pragma once
// Every scene of the game by name and build index, in one table: registration,
// every scene change and the first scene read it, so a name is typed once.
// A new scene gets a row here and a builder file in src/scenes/.
#include <array>
#include <string>
#include <string_view>

namespace gk {

enum class SceneId { Startup, Tutorial, Loading, Game, Lobby, UiGallery, AttackGallery };

struct SceneRow {
  SceneId id;
  std::string_view name;
  // -1: reachable by name only (developer scenes).
  int buildIndex;
};

inline constexpr std::array<SceneRow, 7> kSceneTable = {{
    {SceneId::Startup, "Startup", 0},
    {SceneId::Tutorial, "Tutorial", 1},
    {SceneId::Loading, "Loading", 2},
    {SceneId::Game, "Game", 3},
    {SceneId::Lobby, "Lobby", 4},
    {SceneId::UiGallery, "UiGallery", -1},
    {SceneId::AttackGallery, "AttackGallery", -1},
}};

constexpr const SceneRow& SceneEntry(SceneId id) {
  for (const SceneRow& r : kSceneTable)
    if (r.id == id) return r;
  return kSceneTable[0];
}
constexpr std::string_view SceneName(SceneId id) { return SceneEntry(id).name; }
constexpr int SceneBuildIndex(SceneId id) { return SceneEntry(id).buildIndex; }

// The scene a run starts in when the command line names none.
inline constexpr SceneId kFirstScene = SceneId::Startup;

// Queues a scene change by the table's name (end of frame, like SceneManager).
void LoadScene(SceneId id);

}  // namespace gk
