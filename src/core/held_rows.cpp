#include "core/held_rows.h"

namespace ryvale {

bool HeldRows::HoldsMoreThan(const HeldRows& agreed) const {
  for (const auto& [row, values] : held) {
    const auto it = agreed.held.find(row);
    if (it == agreed.held.end() || it->second != values) return true;
  }
  return false;
}

}  // namespace ryvale
