#pragma once
// What the two photo-finish dialogs show and write, without a window: the running order of the
// event rounds of a straight (Frm5010) and the received mark of each heat (Frm5020).

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale::devices {

// Frm5010: one item per status row of the straight, in running order.
class RunningOrder {
 public:
  struct Item {
    std::string text;
    int64_t id = 0;  // [マスタ_写真判定状況].[ID]
  };
  explicit RunningOrder(Database& db) : db_(db) {}

  // Frm5010.ListRefresh: tab 0 home straight, 1 back straight.
  void ListRefresh(int tab);
  const std::vector<Item>& items() const { return items_; }
  // Frm5010.List1_Click: which of "↑" and "↓" may be pressed with item k selected (-1 none).
  struct Buttons {
    bool up = false;
    bool down = false;
  };
  Buttons ButtonsFor(int k) const;
  // Returns the new index of the moved item.
  int MoveUp(int k);
  int MoveDown(int k);
  // Frm5010.cmdAutoSort_Click after the operator said yes: by date and start time.
  void AutoSort();
  // Frm5010.cmdApply_Click: [順序] = 0, 1, 2, ... for the items of this tab, in one transaction.
  void Apply();

 private:
  Database& db_;
  std::vector<Item> items_;
};

// Frm5020: one line per heat of the track and relay rounds of a straight.
class ReceptionStatus {
 public:
  struct Line {
    std::string text;
    int64_t id = 0;  // status row
    int heat = 0;    // 1-based position in [状況]
  };
  static constexpr const char* kReceivedMarker = "受信済 ";
  static constexpr const char* kPendingMarker = "　　　 ";

  explicit ReceptionStatus(Database& db) : db_(db) {}
  // Frm5020.RefreshScreen.
  void RefreshScreen(int tab);
  const std::vector<Line>& lines() const { return lines_; }
  // Frm5020.JokyoSet: flag 1 sets the Received bit of the selected lines' heats, 0 clears it;
  // each line re-reads its row, so heats of one round accumulate. One transaction.
  void JokyoSet(const std::vector<int>& selected, int flag);

 private:
  Database& db_;
  std::vector<Line> lines_;
};

}  // namespace ryvale::devices
