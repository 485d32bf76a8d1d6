/*
 * Maps attack types to and from names by position in kAttackTypeNames; the reverse lookup is an
 * exact, case-sensitive scan that gives nullopt for unknown names.
 */
#include "attacks/CardSO.h"

namespace gk {

std::string_view AttackTypeName(AttackType t) {
  int i = static_cast<int>(t);
  return i >= 0 && i < kAttackTypeCount ? kAttackTypeNames[static_cast<size_t>(i)] : std::string_view{};
}

std::optional<AttackType> ParseAttackType(std::string_view name) {
  for (int i = 0; i < kAttackTypeCount; ++i)
    if (kAttackTypeNames[static_cast<size_t>(i)] == name) return static_cast<AttackType>(i);
  return std::nullopt;
}

}  // namespace gk
