#pragma once
// One-shot sound playback from an object, and the global listener pause.
#include <string>

#include "platform/Object.h"

namespace gk {

class AudioSource final : public Behaviour<AudioSource> {
 public:
  std::string clip;  // clip id for Play()
  float volume = 1;
  bool mute = false;
  bool playOnAwake = false;

  void OnEnable() override;

  // Plays a clip over whatever is already playing. Silent when muted, or when
  // this source is disabled or its object inactive.
  void PlayOneShot(const std::string& clipId, float volumeScale = 1);
  void Play() { PlayOneShot(clip); }
};

// The listener's pause holds every sound; it maps onto AudioSystem::SetPaused.
struct AudioListener {
  struct PauseFlag {
    PauseFlag& operator=(bool paused);
    operator bool() const;
  };
  static inline PauseFlag pause;
};

}  // namespace gk
