#pragma once
// What the photo-finish dialogs show and write, without a window: the running order of the
// event rounds of a straight (Frm5010), the received mark of each heat (Frm5020) and the
// recorded or entries-done marks of the heats of one event round (Frm5040).

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/properties.h"
#include "core/selection_helpers.h"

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

// One line of a heat list: a marker telling whether the heat has the dialog's bit, then the label.
struct HeatLine {
  std::string text;
  int64_t id = 0;  // status row; the event for a field event's line
  int heat = 0;    // 1-based position in [状況]
  std::string label;
};

// A track or relay round run on a straight, with its [状況] (one digit per heat) and its name
// "部門名 種目名 ラウンド呼称 ".
struct StraightRound {
  int64_t status_id = 0;
  int32_t event_id = 0;
  int round = 0;
  std::string flags;
  std::string name;
};
// The rounds of straight 0 (home) or 1 (back) in running order ([順序]).
std::vector<StraightRound> StraightRounds(Database& db, int straight);

// Frm5020: one line per heat of the track and relay rounds of a straight.
class ReceptionStatus {
 public:
  using Line = HeatLine;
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

// Frm5040: the recorded (flag 0) or entries-done (flag 1) marks of the heats of one event round;
// a field event is one line, its mark kept in [記録済状況].
class HeatMarkSetting {
 public:
  HeatMarkSetting(Database& db, int flag) : db_(db), flag_(flag) {}

  int Bit() const { return flag_ == 1 ? HeatStatusFlag::EntryDone : HeatStatusFlag::Recorded; }
  const char* Caption() const { return flag_ == 1 ? "エントリー済み設定" : "記録済み設定"; }
  const char* SetCaption() const { return flag_ == 1 ? "ｴﾝﾄﾘ済にする" : "記録済にする"; }
  // The marker of a heat that has the bit; same width as the blank one in a fixed-pitch font.
  const char* Marker() const { return flag_ == 1 ? "ｴﾝﾄﾘ済 " : "記録済 "; }

  // Every event round; the one of EventRoundCode(event_id, round) is selected when listed.
  ItemList Rounds(int32_t event_id, int32_t round);
  // The heats of the event round `code` (EventRoundCode); none when the round has no status.
  void RefreshHeats(int32_t code);
  const std::vector<HeatLine>& lines() const { return lines_; }
  // Sets (on) or clears the bit of the selected lines' heats, each re-read before it changes, in
  // one transaction; every bit newly set gets a check-date line.
  void Mark(const std::vector<int>& selected, bool on);

 private:
  Database& db_;
  int flag_;
  int32_t event_id_ = 0;
  int round_ = 0;
  bool field_ = false;
  std::vector<HeatLine> lines_;
};

}  // namespace ryvale::devices
