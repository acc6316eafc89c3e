#include "explorer/view_history.h"

namespace ryvale::explorer {

void clsHistry::SetMaxCount(int32_t count) {
  // Below three slots the back step would index outside the ring.
  if (count < 3) count = 3;
  key_ring_.assign(static_cast<size_t>(count), std::string());
  ring_position_ = 0;
  bak_enabled_ = false;
  fwd_enabled_ = false;
}

int32_t clsHistry::Slot(int32_t offset) const {
  const int32_t n = MaxCount();
  return ((ring_position_ + offset) % n + n) % n;
}

void clsHistry::StackAdd(std::string Key) {
  bak_enabled_ = !key_ring_[Slot(-1)].empty();
  key_ring_[Slot(0)] = std::move(Key);
  ring_position_ = static_cast<int16_t>(Slot(1));
  key_ring_[Slot(0)].clear();
  fwd_enabled_ = false;
}

void clsHistry::StackBack() {
  ring_position_ = static_cast<int16_t>(Slot(-3));
  bak_enabled_ = !key_ring_[Slot(0)].empty();
  ring_position_ = static_cast<int16_t>(Slot(1));
  current_key_ = key_ring_[Slot(0)];
  ring_position_ = static_cast<int16_t>(Slot(1));
  fwd_enabled_ = true;
}

void clsHistry::StackFoward() {
  current_key_ = key_ring_[Slot(0)];
  ring_position_ = static_cast<int16_t>(Slot(1));
  bak_enabled_ = true;
  fwd_enabled_ = !key_ring_[Slot(0)].empty();
}

bool clsHistry::StepBack(const std::function<bool(const std::string&)>& exists) {
  if (!bak_enabled_) return false;
  const int16_t position = ring_position_;
  const bool fwd = fwd_enabled_;
  const std::string current = current_key_;
  do {
    StackBack();
    if (exists(current_key_)) return true;
  } while (bak_enabled_);
  ring_position_ = position;
  fwd_enabled_ = fwd;
  current_key_ = current;
  bak_enabled_ = false;
  return false;
}

bool clsHistry::StepForward(const std::function<bool(const std::string&)>& exists) {
  if (!fwd_enabled_) return false;
  const int16_t position = ring_position_;
  const bool bak = bak_enabled_;
  const std::string current = current_key_;
  do {
    StackFoward();
    if (exists(current_key_)) return true;
  } while (fwd_enabled_);
  ring_position_ = position;
  bak_enabled_ = bak;
  current_key_ = current;
  fwd_enabled_ = false;
  return false;
}

}  // namespace ryvale::explorer
