#include "setup/display_orders.h"

#include <algorithm>

#include "core/error_handling.h"
#include "core/prompter.h"

namespace ryvale::setup {

namespace {

struct OrderTable {
  const char* read_sql;
  const char* update_sql;
  const char* exists_sql;
  const char* trace_name;
  const char* row_noun;  // what the operator calls a row
};

const OrderTable* TableOf(int16_t select) {
  static const OrderTable kTables[] = {
      {"SELECT [ID], [表示順], [マスタ名称] FROM [マスタ_競技者M名称] ORDER BY [表示順], [ID]",
       "UPDATE [マスタ_競技者M名称] SET [表示順] = ? WHERE [ID] = ?",
       "SELECT 1 FROM [マスタ_競技者M名称] WHERE [ID] = ?", "Frm1050.Set_ListBox0", "競技者マスタ"},
      {"SELECT [ID], [表示順], [部門名], [種目名] FROM [マスタ_実施競技] ORDER BY [表示順], [ID]",
       "UPDATE [マスタ_実施競技] SET [表示順] = ? WHERE [ID] = ?",
       "SELECT 1 FROM [マスタ_実施競技] WHERE [ID] = ?", "Frm1050.Set_ListBox1", "種目"},
      {"SELECT [ID], [表示順], [マスタ名称] FROM [マスタ_大会記録ヘッダ] ORDER BY [表示順], [ID]",
       "UPDATE [マスタ_大会記録ヘッダ] SET [表示順] = ? WHERE [ID] = ?",
       "SELECT 1 FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", "Frm1050.Set_ListBox2",
       "大会記録マスタ"},
  };
  if (select < 0 || select > 2) return nullptr;
  return &kTables[select];
}

}  // namespace

std::string_view DisplayOrderCaption(int16_t select) {
  switch (select) {
    case kOrderCompetitorMasters:
      return "競技者マスタの表示順序変更";
    case kOrderEvents:
      return "種目の表示順序変更";
    case kOrderMeetRecordMasters:
      return "大会記録の表示順序変更";
    default:
      return kDisplayOrderDesignCaption;
  }
}

std::vector<OrderItem> ReadOrderItems(const Database& db, int16_t select) {
  std::vector<OrderItem> items;
  const OrderTable* table = TableOf(select);
  if (!table) return items;
  Statement st = db.Prepare(table->read_sql);
  while (st.Step()) {
    OrderItem item;
    item.key = OrderKey{st.OptInt64(1), st.Int64(0)};
    item.text = select == kOrderEvents ? st.Text(2) + " " + st.Text(3) : st.Text(2);
    items.push_back(std::move(item));
  }
  return items;
}

bool WriteDisplayOrder(Database& db, int16_t select, const std::vector<OrderItem>& items,
                       std::vector<OrderItem>& gone) {
  gone.clear();
  const OrderTable* table = TableOf(select);
  if (!table) return false;
  try {
    bool written = false;
    // One transaction: an order left half-written would mix old and new numbers.
    Step([&] {
      gone.clear();
      Transaction t(db);
      // Looked for under the write lock, so that no row can go between the look and the write.
      Statement exists = db.Prepare(table->exists_sql);
      for (const OrderItem& item : items) {
        exists.Reset();
        exists.BindAll(item.key.id);
        if (!exists.Step()) gone.push_back(item);
      }
      if (!gone.empty()) return;
      Statement update = db.Prepare(table->update_sql);
      int64_t counter = 0;
      for (const OrderItem& item : items) {
        Step([&] {
          update.Reset();
          update.BindAll(counter, item.key.id);
          update.Run();
        });
        ++counter;
      }
      t.Commit();
      written = true;
    });
    return written;
  } catch (const LeaveProcedure&) {
    return false;
  }
}

std::string RowsGoneMessage(int16_t select, const std::vector<OrderItem>& gone) {
  const OrderTable* table = TableOf(select);
  std::string names;
  for (const OrderItem& item : gone) names += (names.empty() ? "「" : "、「") + item.text + "」";
  return std::string(table ? table->row_noun : "") + names +
         "はほかのユーザによって削除されました\n\n表示順序は保存しませんでした。一覧を読み直し"
         "ましたので、順序を確かめてもう一度保存してください。";
}

// ---- Frm1050 ------------------------------------------------------------------------------------

DisplayOrderForm::DisplayOrderForm(Database& db, MasterWindow* window, int16_t pmintSelect)
    : db_(db), window_(window), select_(pmintSelect) {}

void DisplayOrderForm::FillUpperList() {
  const OrderTable* table = TableOf(select_);
  if (!table) return;
  TracedVoid(table->trace_name, [&] {
    std::vector<OrderItem> items = ReadOrderItems(db_, select_);
    // An empty table leaves the list as it was.
    if (!items.empty()) List1 = std::move(items);
  });
}

void DisplayOrderForm::Form_Load() {
  TracedVoid("Frm1050.Form_Load", [&] {
    List1.clear();
    List2.clear();
    FillUpperList();
  });
}

void DisplayOrderForm::cmdUp_Click() {
  TracedVoid("Frm1050.cmdUp_Click", [&] {
    std::vector<OrderItem> staying;
    for (OrderItem& item : List1) {
      if (item.selected) {
        item.selected = false;
        List2.push_back(std::move(item));
      } else {
        staying.push_back(std::move(item));
      }
    }
    List1 = std::move(staying);
  });
}

void DisplayOrderForm::cmdDown_Click() {
  TracedVoid("Frm1050.cmdDown_Click", [&] {
    std::vector<OrderItem> staying;
    for (OrderItem& item : List2) {
      if (!item.selected) {
        staying.push_back(std::move(item));
        continue;
      }
      item.selected = false;
      auto at = std::find_if(List1.begin(), List1.end(),
                             [&](const OrderItem& upper) { return upper.key > item.key; });
      List1.insert(at, std::move(item));
    }
    List2 = std::move(staying);
  });
}

bool DisplayOrderForm::cmdApply_Click() {
  rows_gone_ = false;
  return Traced("Frm1050.cmdApply_Click", false, [&] {
    std::vector<OrderItem> order = List2;
    order.insert(order.end(), List1.begin(), List1.end());
    if (!TableOf(select_)) return false;
    std::vector<OrderItem> gone;
    if (!order.empty() && !WriteDisplayOrder(db_, select_, order, gone)) {
      if (gone.empty()) return false;
      rows_gone_ = true;
      MsgBox(RowsGoneMessage(select_, gone), MsgButtons::kOk, MsgIcon::kExclamation);
      DrawAgain();
      Redraw_Tree();
      return false;
    }
    saved_ = true;
    FillUpperList();
    List2.clear();
    for (OrderItem& item : List1) item.selected = false;
    Redraw_Tree();
    return true;
  });
}

void DisplayOrderForm::DrawAgain() {
  // As stored now: what other users added or renamed shows too.
  std::vector<OrderItem> upper = ReadOrderItems(db_, select_);
  std::vector<OrderItem> lower;
  for (const OrderItem& item : List2) {
    const auto it = std::find_if(upper.begin(), upper.end(), [&](const OrderItem& stored) {
      return stored.key.id == item.key.id;
    });
    if (it == upper.end()) continue;
    lower.push_back(std::move(*it));
    upper.erase(it);
  }
  List1 = std::move(upper);
  List2 = std::move(lower);
}

void DisplayOrderForm::Redraw_Tree() {
  if (!window_) return;
  switch (select_) {
    case kOrderCompetitorMasters:
      window_->Redraw_Tree_Cmpt();
      break;
    case kOrderEvents:
      window_->Redraw_Tree_Shmk();
      break;
    case kOrderMeetRecordMasters:
      window_->Redraw_Tree_GameRec();
      break;
  }
}

}  // namespace ryvale::setup
