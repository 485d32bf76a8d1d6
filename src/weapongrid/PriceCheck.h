#pragma once
// The rewards of a battle and the prices of the weapon phase, and the holder
// every reader reaches them through.
#include <vector>

#include "platform/Object.h"

namespace gk {

struct PriceSO {
  int WinCoin = 0;
  std::vector<int> WaweCoins;
  int BuyPrice = 0;
  int ShufflePrice = 0;
  int RerollPrice = 0;
  int DecreaseCooldownPrice = 0;
  int UnlockSlotPrice = 0;
};

class PriceCheck final : public Behaviour<PriceCheck> {
 public:
  static inline Ref<PriceCheck> instance;
  const PriceSO* priceSO = nullptr;  // owned by the content catalogue
  void Awake() override;
};

}  // namespace gk
