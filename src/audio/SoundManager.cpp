/*
 * Turns a sound id into a clip id and plays it on the effects source. Awake builds the id-to-clip
 * map from the list of sounds, and PlaySound reads that map, so a call before Awake finds nothing
 * and logs a warning.
 */
#include "audio/SoundManager.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace gk {

const char* SoundTypeName(SoundType t) {
  static const char* kNames[] = {"Card",  "Fire",    "Shoot",   "Heal",        "Win",       "Reward",
                                 "Click", "Upgrade", "NewCard", "StartBattle", "EnemyKill", "EnemyDamage"};
  int i = static_cast<int>(t);
  // Keeps a cast value such as 12 or -1 from indexing outside the table.
  return i >= 0 && i < 12 ? kNames[i] : "Unknown";
}

void SoundManager::Awake() {
  if (Instance && Instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  Instance = this;
  BuildDictionary();
}

void SoundManager::BuildDictionary() {
  soundDict.clear();
  for (const SoundData& s : sounds) soundDict.emplace(s.type, s.clip);  // the first record of an id wins
}

void SoundManager::PlaySound(SoundType type) {
  auto it = soundDict.find(type);
  if (it == soundDict.end() || it->second.empty()) {
    Log::Warning(std::string("Sound not found: ") + SoundTypeName(type));
    return;
  }
  if (sfxSource) sfxSource->PlayOneShot(it->second);
}

}  // namespace gk
