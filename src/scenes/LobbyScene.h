#pragma once
// The lobby scene "Lobby": currency bar, the battle, ranking and heroes tabs,
// one page per hero, floating messages, and the developer strip under --dev.
namespace gk {

class Scene;

struct LobbySceneOptions {
  // Shows the progress tools (play, advance match, reset progress).
  static inline bool devTools = false;
};

void BuildLobbyScene(Scene& scene);

}  // namespace gk
