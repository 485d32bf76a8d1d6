/*
 * Assembles the sound object while it is inactive, so it only switches on once its source and clip
 * list are filled.
 */
#include "content/SceneSounds.h"

#include "audio/SoundManager.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"

namespace gk {

void BuildSoundManager() {
  GameObject* soundObj = CreateGameObject("SoundManager");
  soundObj->SetActive(false);
  auto* source = soundObj->AddComponent<AudioSource>();
  auto* sounds = soundObj->AddComponent<SoundManager>();
  sounds->sfxSource = source;
  // EnemyDamage must stay the last id: one added after it gets no entry.
  for (int i = 0; i <= static_cast<int>(SoundType::EnemyDamage); ++i) {
    auto type = static_cast<SoundType>(i);
    sounds->sounds.push_back({SoundTypeName(type), type, SoundTypeName(type)});
  }
  soundObj->SetActive(true);
}

}  // namespace gk
