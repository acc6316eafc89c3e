#pragma once
// Frm1050 without its widgets: the display orders ([表示順]) of the competitor masters, the
// events or the meet-record masters. The operator moves rows from the current order (upper
// list) into a new order (lower list); Apply numbers every row of the table 0, 1, 2, ... in one
// transaction: first the new order, then the rows left in the current order.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "setup/master_window.h"

namespace ryvale::setup {

// pmintSelect.
inline constexpr int16_t kOrderCompetitorMasters = 0;
inline constexpr int16_t kOrderEvents = 1;
inline constexpr int16_t kOrderMeetRecordMasters = 2;

inline constexpr const char* kDisplayOrderDesignCaption = "表示順序変更";
inline constexpr const char* kCurrentOrderLabel = "現在の順序";
inline constexpr const char* kNewOrderLabel = "新しい順序";

// The window caption for pmintSelect; the design caption for a value without a table.
std::string_view DisplayOrderCaption(int16_t select);

// Where an item belongs in the current order: by display order (a row without one first), then
// by [ID]. Both parts are 64-bit, so any stored order and ID keep their place.
struct OrderKey {
  std::optional<int64_t> order;  // [表示順]
  int64_t id = 0;                // [ID]
  auto operator<=>(const OrderKey&) const = default;
};

struct OrderItem {
  std::string text;
  OrderKey key;
  bool selected = false;
  bool operator==(const OrderItem&) const = default;
};

// Set_ListBox0/1/2: the rows of the table in display order (equal orders by [ID]); the text is
// [マスタ名称], or [部門名] + " " + [種目名] for an event. Throws DbError.
std::vector<OrderItem> ReadOrderItems(const Database& db, int16_t select);

// Writes [表示順] = 0, 1, 2, ... to the rows of the items in the order given, in one
// transaction. When rows of items are gone (another user deleted them since the lists were
// read), nothing is written and those items are put into `gone`. False when nothing was written.
bool WriteDisplayOrder(Database& db, int16_t select, const std::vector<OrderItem>& items,
                       std::vector<OrderItem>& gone);

// The refusal of an order that lists rows another user deleted, naming them.
std::string RowsGoneMessage(int16_t select, const std::vector<OrderItem>& gone);

class DisplayOrderForm {
 public:
  // window may be null (no tree branch is redrawn).
  DisplayOrderForm(Database& db, MasterWindow* window, int16_t pmintSelect);

  // Caption and the upper list.
  void Form_Load();
  std::string_view Caption() const { return DisplayOrderCaption(select_); }

  // cmdUp ("↓"): the selected items of the upper list, in their order there, go to the end of
  // the lower list.
  void cmdUp_Click();
  // cmdDown ("↑"): each selected item of the lower list goes back before the first upper item
  // with a greater key (to the end when there is none).
  void cmdDown_Click();
  // Saves the order, reads the upper list again, empties the lower list and redraws the tree
  // branch of the table. False when the save was left, or refused because another user deleted
  // rows the lists hold: the operator is told which, and the lists are drawn again from what is
  // stored, the lower list keeping the rows still there in their new order.
  bool cmdApply_Click();
  // An Apply has saved an order since the dialog opened.
  bool Saved() const { return saved_; }
  // The last Apply was refused for rows another user deleted.
  bool RowsGone() const { return rows_gone_; }

  std::vector<OrderItem> List1;  // upper: the current order
  std::vector<OrderItem> List2;  // lower: the new order

 private:
  void FillUpperList();
  void DrawAgain();
  void Redraw_Tree();
  Database& db_;
  MasterWindow* window_;
  int16_t select_;
  bool saved_ = false;
  bool rows_gone_ = false;
};

}  // namespace ryvale::setup
