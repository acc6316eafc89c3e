#pragma once
// clsHistry: the ring of node keys behind the main window's back and forward commands.
//
// Slot RingPosition - 1 holds the view on screen, older entries lie before it and entries that
// forward steps reach again after it, each run ending at an empty slot. One slot always stays
// empty, so a ring of MaxCount slots reaches MaxCount - 1 keys.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ryvale::explorer {

class clsHistry {
 public:
  static constexpr int32_t kDefaultCount = 10;

  clsHistry() { SetMaxCount(kDefaultCount); }

  int32_t MaxCount() const { return static_cast<int32_t>(key_ring_.size()); }
  // Sets the number of slots and empties the history; CurrentKey keeps its value. The ring
  // arithmetic needs three slots at least, so a smaller count gets three.
  void SetMaxCount(int32_t count);

  bool BakEnabled() const { return bak_enabled_; }
  bool FwdEnabled() const { return fwd_enabled_; }
  const std::string& CurrentKey() const { return current_key_; }

  // Records a newly shown view and drops every forward entry.
  void StackAdd(std::string Key);
  // One step back / forward; the key reached is CurrentKey. Only while the direction is enabled.
  void StackBack();
  void StackFoward();

  // A step back (forward) that passes over entries whose node is gone, as exists() tells. True
  // when it reached an existing entry. When none is left in that direction the position stays
  // where it was, that direction is disabled and false comes back.
  bool StepBack(const std::function<bool(const std::string&)>& exists);
  bool StepForward(const std::function<bool(const std::string&)>& exists);

  // The ring as stored (for tests and the error log).
  const std::vector<std::string>& Ring() const { return key_ring_; }
  int16_t RingPosition() const { return ring_position_; }

 private:
  int32_t Slot(int32_t offset) const;

  std::vector<std::string> key_ring_;
  int16_t ring_position_ = 0;
  bool bak_enabled_ = false;
  bool fwd_enabled_ = false;
  std::string current_key_;
};

}  // namespace ryvale::explorer
