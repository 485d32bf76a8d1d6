/*
 * Declares the sound ids and the component that plays them. The list in sounds is the source and
 * soundDict is the lookup built from it, so a later change to sounds has no effect until
 * BuildDictionary runs again. The Play methods named after an id are shorthands that all go
 * through PlaySound.
 */
#pragma once
// Short sound effects by id, played once on the effects source.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/AudioSource.h"
#include "platform/Object.h"

namespace gk {

// The values index the name table in SoundTypeName, so a new id needs a name at the same position
// and a higher bound there.
enum class SoundType : int32_t {
  Card = 0,
  Fire = 1,
  Shoot = 2,
  Heal = 3,
  Win = 4,
  Reward = 5,
  Click = 6,
  Upgrade = 7,
  NewCard = 8,
  StartBattle = 9,
  EnemyKill = 10,
  EnemyDamage = 11,
};

const char* SoundTypeName(SoundType t);

class SoundManager final : public Behaviour<SoundManager> {
 public:
  struct SoundData {
    std::string name;  // a label for authors
    SoundType type = SoundType::Card;
    std::string clip;  // clip id
  };

  static inline Ref<SoundManager> Instance;
  Ref<AudioSource> sfxSource;
  std::vector<SoundData> sounds;
  std::map<SoundType, std::string> soundDict;

  void Awake() override;

  void PlaySound(SoundType type);
  void BuildDictionary();
  void Play() {}

  void PlayCard() { PlaySound(SoundType::Card); }
  void PlayFire() { PlaySound(SoundType::Fire); }
  void PlayHeal() { PlaySound(SoundType::Heal); }
  void PlayWin() { PlaySound(SoundType::Win); }
  void PlayReward() { PlaySound(SoundType::Reward); }
  void PlayClick() { PlaySound(SoundType::Click); }
  void PlayUpgrade() { PlaySound(SoundType::Upgrade); }
  void PlayNewCard() { PlaySound(SoundType::NewCard); }
  void PlayStartBattle() { PlaySound(SoundType::StartBattle); }
  void PlayEnemyKill() { PlaySound(SoundType::EnemyKill); }
  void PlayEnemyDamage() { PlaySound(SoundType::EnemyDamage); }
};

}  // namespace gk
