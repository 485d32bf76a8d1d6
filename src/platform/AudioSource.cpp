/*
 * Turns an object's playback requests into AudioSystem calls; the pause flag stores nothing
 * itself, so reads and writes go straight through.
 */
#include "platform/AudioSource.h"

#include <algorithm>

#include "platform/Audio.h"

namespace gk {

void AudioSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::PlayOneShot(const std::string& clipId, float volumeScale) {
  if (mute || clipId.empty() || !isActiveAndEnabled()) return;
  // The product is clamped, not each factor: volume 0.5 with scale 3 plays at 1.
  AudioSystem::Play(clipId, std::clamp(volume * volumeScale, 0.0f, 1.0f));
}

AudioListener::PauseFlag& AudioListener::PauseFlag::operator=(bool paused) {
  AudioSystem::SetPaused(paused);
  return *this;
}

AudioListener::PauseFlag::operator bool() const { return AudioSystem::paused(); }

}  // namespace gk
