#pragma once
namespace gk {
// Adds the "battle" validator: enemy kinds, levels, prices, and the rules that
// tie them to the weapon catalogue (reachable table entries, rewards per wave).
void RegisterBattleContentCheck();
}  // namespace gk
