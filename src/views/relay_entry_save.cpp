// Update_Entry1, Update_Entry2 and Update_Entry4: edited rows of the relay entry grids written
// back to [マスタ_Rエントリー].

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "views/grid_layout.h"
#include "views/grid_support.h"
#include "views/relay_entry_grid.h"
#include "views/round_settle.h"
#include "views/table_record.h"
#include "views/track_result_save_athletes.h"

namespace ryvale::views {
namespace {

using editing::GridModel;

const TableLayout& RelayEntryTable() {
  // The numbered member columns need names that live as long as the layout.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const char* stem :
         {"マスタ外", "ナンバー", "競技者名", "競技者名カナ", "学年", "走順"}) {
      for (int n = 1; n <= 8; ++n) v.push_back(stem + std::to_string(n));
    }
    return v;
  }();
  static const TableLayout layout = [] {
    TableLayout l{"マスタ_Rエントリー",
                  {{"種目ID", true},
                   {"ラウンド", true},
                   {"組", true},
                   {"レーン", true},
                   {"チーム名", false},
                   {"チーム名カナ", false},
                   {"都道府県", false},
                   {"集計部門", false},
                   {"参考記録", false},
                   {"順位", true}}};
    for (size_t i = 0; i < names.size(); ++i) {
      const bool numeric = i < 16 || i >= 40;  // マスタ外, ナンバー, 走順
      l.columns.push_back({names[i].c_str(), numeric});
    }
    return l;
  }();
  return layout;
}

// A leg is one of the four a relay team runs, or nothing for a reserve; anything else typed into
// the leg column (a bib typed one column too far left) is no leg.
bool IsLeg(std::string_view typed) {
  if (Mod0000::TrimSpaces(typed).empty()) return true;
  const std::string digits = Mod0000::DigitsOnly(typed);
  return digits.size() == 1 && digits[0] >= '1' && digits[0] <= '4';
}

}  // namespace

bool RelayEntryGrid::Update_Entry1(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_Entry1", false, [&] {
    GridModel& g = e.vsgGrid(b.grid);
    const BlockBounds k = BoundsOf(b);
    Transaction tx(e.db());
    RecordStatements rs(e.db(), RelayEntryTable());
    TableRecord rec(rs);
    // Roll-call cells are coloured once the rows are stored, so a failed save leaves none.
    struct Paint {
      int row;
      uint32_t color;
    };
    std::vector<Paint> paints;
    for (int r = k.top; r <= k.bottom; ++r) {
      LoadOrFail(rec, g.TextMatrix(r, relay_col::kId));
      for (int c = k.left; c <= k.right; ++c) {
        const std::string field = g.FieldName(c);
        if (!field.empty() && !g.IsDisplayOnly(c)) {
          if (field.find("マスタ外") != std::string::npos) {
            rec.Set(field, int64_t{g.TextMatrix(r, c).empty() ? 0 : 1});
          } else {
            rec.SetText(field, e.GetCellValue(b.grid, r, c));
          }
        }
        if (field == "参考記録") {
          const std::string word = Mod0000::ParseAttendance(g.TextMatrix(r, c));
          if (!word.empty()) {
            rec.Set("参考記録", word);
            g.SetTextMatrix(r, c, word);
          }
          const std::optional<uint32_t> color = RollCallColor(g.TextMatrix(r, c));
          paints.push_back(
              {r, color ? *color
                        : HeatBandColor(LeadingNumber(g.TextMatrix(r, relay_col::kKumi)))});
        }
      }
      rec.Store();
      e.StepSaveProgress();
    }
    // The commit settles the rounds whose teams or ranking groups the block changed.
    tx.Commit();
    for (const Paint& p : paints) {
      g.SetCellBackColor(p.row, relay_col::kRollCall, p.row, relay_col::kRollCall, p.color);
    }
    // A team's ranking group corrected after the race may change who goes on.
    e.TellAfterSave([&] { TellNextRound(e.db()); });
    return true;
  });
}

bool RelayEntryGrid::Update_Entry2(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_Entry2", false, [&] {
    GridModel& m = e.vsgGrid(1);
    GridModel& t = e.vsgGrid(0);
    const int team_row = t.Row();
    if (team_row < t.FixedRows() || t.Cols() < relay_col::kCount) {
      throw Error(errnum::kDbGeneral, "カレント レコードがありません。");
    }
    clsCmptADO& lookup = ctx_.CmptLookup;
    const bool undo = b.undo_mode != 0;
    const BlockBounds k = BoundsOf(b);
    Transaction tx(e.db());
    RecordStatements rs(e.db(), RelayEntryTable());
    TableRecord rec(rs);
    LoadOrFail(rec, t.TextMatrix(team_row, relay_col::kId));

    // The team row's mirror of its members, changed on screen only once the record is stored.
    std::vector<std::string> mirror(relay_col::kCount);
    for (int c = relay_col::kOutMst1; c < relay_col::kSelect; ++c) {
      mirror[c] = t.TextMatrix(team_row, c);
    }
    struct Fore {
      int row;
      uint32_t color;
    };
    std::vector<Fore> fores;
    std::vector<std::string> refused_legs;

    for (int r = std::max(k.top, member_col::kFirstRunnerRow); r <= std::min(k.bottom, 12); ++r) {
      const int n = r - 4;
      const std::string num = std::to_string(n);
      const auto store_names = [&] {
        for (int c2 = member_col::kName; c2 <= member_col::kGrade; ++c2) {
          rec.SetText(m.FieldName(c2) + num, e.GetCellValue(1, r, c2));
        }
      };
      const auto put_lookup = [&] {
        m.SetTextMatrix(r, member_col::kName, lookup.CmptName());
        m.SetTextMatrix(r, member_col::kNameKana, lookup.CmptNameKana());
        m.SetTextMatrix(r, member_col::kGrade, lookup.Grade());
      };
      for (int c = k.left; c <= k.right; ++c) {
        const std::string& field = m.FieldName(c);
        if (field.empty() || m.IsDisplayOnly(c)) continue;
        const std::string column = field + num;
        if (!undo && field == "走順" && !IsLeg(m.TextMatrix(r, c))) {
          // The stored leg stays and is shown again.
          refused_legs.push_back(m.TextMatrix(r, c));
          m.SetTextMatrix(r, c, mirror[relay_col::kOrder1 + n - 1]);
          continue;
        }
        const std::optional<std::string> value = e.GetCellValue(1, r, c);
        const bool changed = !rec.SameText(column, value);
        rec.SetText(column, value);
        const bool marked = !m.TextMatrix(r, member_col::kOutMst).empty();

        if (field == "ナンバー" && k.right < member_col::kName) {
          if (undo) {
            if (!marked) {
              lookup.Cmpt_NumberGet(value.value_or(""));
              put_lookup();
              store_names();
            }
          } else if (changed) {
            lookup.Cmpt_NumberGet(value.value_or(""));
            if (!(lookup.NoMatch() && marked)) {
              m.SetTextMatrix(r, member_col::kOutMst, "");
              put_lookup();
              store_names();
            }
          }
        } else if (!undo && changed && field != "走順") {
          m.SetTextMatrix(r, member_col::kOutMst, "×");
          store_names();
        }

        const bool out = m.TextMatrix(r, member_col::kOutMst) == "×";
        rec.Set("マスタ外" + num, int64_t{out ? 1 : 0});
        fores.push_back({r, out ? editing::GridColor::kRed : editing::GridColor::kBlue});
        mirror[relay_col::kOutMst1 + n - 1] = out ? "×" : "";
        mirror[relay_col::kNumber1 + n - 1] = m.TextMatrix(r, member_col::kNumber);
        mirror[relay_col::kName1 + n - 1] = m.TextMatrix(r, member_col::kName);
        mirror[relay_col::kGrade1 + n - 1] = m.TextMatrix(r, member_col::kGrade);
        mirror[relay_col::kOrder1 + n - 1] = m.TextMatrix(r, member_col::kOrder);
        mirror[relay_col::kNameKana1 + n - 1] = m.TextMatrix(r, member_col::kNameKana);
      }
    }
    std::string orders;
    for (int n = 0; n < 8; ++n) orders += mirror[relay_col::kOrder1 + n];
    rec.Store();
    tx.Commit();

    for (int c = relay_col::kOutMst1; c < relay_col::kSelect; ++c) {
      t.SetTextMatrix(team_row, c, mirror[c]);
    }
    t.SetTextMatrix(team_row, relay_col::kSelect, OrderCheckMark(orders));
    for (const Fore& f : fores) {
      m.SetCellForeColor(f.row, member_col::kName, f.row, member_col::kGrade, f.color);
    }
    if (!refused_legs.empty()) {
      std::string said;
      for (const std::string& legs : refused_legs) said += (said.empty() ? "" : ", ") + legs;
      MsgBox("走順は1～4で入力してください。\n保存しなかった入力: " + said, MsgButtons::kOk,
             MsgIcon::kExclamation);
    }
    return true;
  });
}

bool RelayEntryGrid::Update_Entry4(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_Entry4", false, [&] {
    GridModel& g = e.vsgGrid(b.grid);
    const BlockBounds k = BoundsOf(b);
    Transaction tx(e.db());
    RecordStatements rs(e.db(), RelayEntryTable());
    TableRecord rec(rs);
    std::vector<NewRow> new_rows;
    for (int r = k.top; r <= k.bottom; ++r) {
      const std::string id_text = g.TextMatrix(r, relay_pool_col::kId);
      if (id_text.empty()) {
        rec.New();
        rec.Set("種目ID", int64_t{NodeRecordId(e.view.CurrentNodeKey)});
        rec.Set("ラウンド", int64_t{9});
        rec.Set("組", int64_t{1});
        g.SetTextMatrix(r, relay_pool_col::kKumi, "1");
        const int above = r > 0 ? LeadingNumber(g.TextMatrix(r - 1, relay_pool_col::kLane)) : 0;
        g.SetTextMatrix(r, relay_pool_col::kLane, std::to_string(above + 1));
        rec.Set("レーン", int64_t{above + 1});
      } else {
        LoadOrFail(rec, id_text);
      }
      for (int c = k.left; c <= k.right; ++c) {
        const std::string& field = g.FieldName(c);
        if (field.empty() || g.IsDisplayOnly(c)) continue;
        rec.SetText(field, e.GetCellValue(b.grid, r, c));
      }
      const bool was_new = rec.IsNew();
      rec.Store();
      if (was_new) new_rows.push_back({r, rec.Id()});
      e.StepSaveProgress();
    }
    tx.Commit();
    ShowNewRows(g, relay_pool_col::kId, new_rows);
    return true;
  });
}

}  // namespace ryvale::views
