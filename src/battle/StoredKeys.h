#pragma once
// Every key of the stored settings, with its type and the default a missing
// key reads as. Components read and write the store directly, at the moment
// they need a value; this table only keeps the spellings and defaults in one
// place. Keys built per hero or per weapon kind have their builders here too.
#include <array>
#include <string>
#include <string_view>

#include "platform/Settings.h"

namespace gk::keys {

struct IntKey {
  const char* name;
  int def;
  int Get() const { return Settings::GetInt(name, def); }
  void Set(int v) const { Settings::SetInt(name, v); }
  bool Exists() const { return Settings::HasKey(name); }
};

struct FloatKey {
  const char* name;
  float def;
  float Get() const { return Settings::GetFloat(name, def); }
  void Set(float v) const { Settings::SetFloat(name, v); }
  bool Exists() const { return Settings::HasKey(name); }
};

struct StringKey {
  const char* name;
  bool Exists() const { return Settings::HasKey(name); }
  std::string Get() const { return Settings::GetString(name, ""); }
  void Set(const std::string& v) const { Settings::SetString(name, v); }
};

// Battle progress.
inline constexpr IntKey NextLevelIndex{"NextLevelIndex", 0};
inline constexpr IntKey ArenaIndex{"Arena_Index", 0};
inline constexpr IntKey MatchIndex{"Arena_Match_Index", 0};
inline constexpr IntKey BattlesCompleted{"battlesCompleted", 0};
// The battle's default; the lobby writes its own on a first run.
inline constexpr IntKey BattlesTotal{"battlesTotal", 10};
// Currencies: run gold of one battle, and the lobby's gold and gems.
inline constexpr IntKey Gold{"gold", 0};
inline constexpr IntKey GoldMain{"goldMain", 0};
inline constexpr IntKey Gems{"gems", 0};
// Ranking board: the player's cups and the stored board text.
inline constexpr IntKey YouCups{"youCups", 0};
inline constexpr StringKey Leaderboard{"leaderboard"};
// Tutorial.
inline constexpr IntKey TutorialFinish{"TutorialFinish", 0};
inline constexpr IntKey TutorialStart{"TutorialStart", 0};

// Player comfort, our own keys (the prefix keeps them apart from the game's).
// Volumes 0..1; mute, reduce flashes and fullscreen 0 or 1; text size 1..1.4;
// game speed 1 or 2; the window's last frame in screen pixels (absent: centred).
inline constexpr FloatKey MasterVolume{"Settings_MasterVolume", 1.0f};
inline constexpr FloatKey MusicVolume{"Settings_MusicVolume", 0.7f};
inline constexpr FloatKey EffectsVolume{"Settings_EffectsVolume", 1.0f};
inline constexpr IntKey Mute{"Settings_Mute", 0};
inline constexpr FloatKey TextSize{"Settings_TextSize", 1.0f};
inline constexpr IntKey ReduceFlashes{"Settings_ReduceFlashes", 0};
inline constexpr IntKey Fullscreen{"Settings_Fullscreen", 0};
inline constexpr IntKey GameSpeed{"Settings_GameSpeed", 1};
inline constexpr IntKey WindowX{"Settings_WindowX", 0};
inline constexpr IntKey WindowY{"Settings_WindowY", 0};
inline constexpr IntKey WindowW{"Settings_WindowW", 0};
inline constexpr IntKey WindowH{"Settings_WindowH", 0};

// The three heroes in deck-list order.
inline constexpr std::array<std::string_view, 3> kHeroNames = {"Inventor", "Wizard", "Samurai"};
// "Deck_<hero>_Active" (int, 0; exactly 1 is active) and "Hero_<hero>" (int, 0).
inline std::string DeckActiveKey(std::string_view hero) { return "Deck_" + std::string(hero) + "_Active"; }
inline std::string HeroKey(std::string_view hero) { return "Hero_" + std::string(hero); }

// Per weapon kind, by its name ("Arrow", "Axe", "Stone", "Bomb"):
// unlocked (int; 1 for Arrow, 0 otherwise; exactly 1 is unlocked),
// level (int; readers give 1) and damage (float; the weapon's own default).
inline std::string WeaponUnlockKey(std::string_view weapon) { return std::string(weapon); }
inline std::string WeaponLevelKey(std::string_view weapon) { return std::string(weapon) + "_level"; }
inline std::string WeaponDamageKey(std::string_view weapon) { return std::string(weapon) + "_Damage"; }
inline int WeaponUnlockedDefault(std::string_view weapon) { return weapon == "Arrow" ? 1 : 0; }
inline constexpr int kWeaponLevelDefault = 1;

}  // namespace gk::keys
