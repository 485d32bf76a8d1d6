#pragma once
namespace gk {
// The scene's SoundManager with one clip per sound id, synthesised from the
// content/sounds recipes of the same name.
void BuildSoundManager();
}  // namespace gk
