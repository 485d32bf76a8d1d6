#pragma once
// The enemy kinds the game can draw, by template name, with their sprite and
// size: the battle's data loader checks names against it and the templates are
// built from it, so neither has to reach into the other.
#include <array>
#include <string_view>

namespace gk {

struct EnemyLook {
  std::string_view name;
  const char* sprite;
  float size;  // world units
};

inline constexpr std::array<EnemyLook, 5> kEnemyLooks = {{
    {"Brute", "enemies/brute.svg", 0.8f},
    {"Goblin", "enemies/goblin.svg", 0.55f},
    {"Orc", "enemies/orc.svg", 0.65f},
    {"Shadow", "enemies/shadow.svg", 0.6f},
    {"Skeleton", "enemies/skeleton.svg", 0.6f},
}};

constexpr const EnemyLook* FindEnemyLook(std::string_view name) {
  for (const EnemyLook& l : kEnemyLooks)
    if (l.name == name) return &l;
  return nullptr;
}

}  // namespace gk
