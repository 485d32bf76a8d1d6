#pragma once
namespace gk {
// Registers every scene of the game and the developer scenes by index and name.
void RegisterGameScenes();
// Adds the content validators of every subsystem to the content check.
void RegisterContentValidators();
}  // namespace gk
