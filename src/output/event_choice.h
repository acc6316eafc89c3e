#pragma once
// Frm3031, the event selection "出力種目選択" without its window: every event either in the list
// of events not chosen ("未選択種目", in display order) or in the list of chosen events
// ("選択済種目", in the order the operator chose them). OK turns the chosen list into
// SelectedEvents; cancel leaves SelectedEvents alone.

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"

namespace Frm3031 {

struct EventItem {
  int32_t id = 0;
  std::string text;  // "部門名 種目名"
};

class Choice {
 public:
  // Every event of the competition; the chosen list starts with the events of `selected` (up to
  // its first 0, each once, those that still exist), in that order.
  static Choice Load(ryvale::Database& db, const std::vector<int32_t>& selected);

  std::vector<EventItem> Unchosen() const;
  std::vector<EventItem> Chosen() const;

  // Moves the events at these rows of the unchosen list to the end of the chosen list, in the
  // order they stand there; rows out of range are passed over.
  void Choose(const std::vector<int>& unchosenRows);
  // Moves the events at these rows of the chosen list back to their place among the unchosen.
  void Unchoose(const std::vector<int>& chosenRows);

  // What OK stores in SelectedEvents: the chosen IDs in list order and one 0; {0} for none.
  std::vector<int32_t> Result() const;

 private:
  std::vector<EventItem> all_;  // display order
  std::vector<size_t> chosen_;  // indices into all_, in chosen order
};

}  // namespace Frm3031
