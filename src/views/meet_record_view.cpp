#include "views/meet_record_view.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <vector>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/text_utils.h"
#include "editing/cell_values.h"
#include "views/grid_layout.h"
#include "views/master_view_support.h"
#include "views/record_remarks.h"
#include "views/table_record.h"

namespace ryvale::views {

namespace {

using editing::GridModel;
using editing::GridAlign::kLeftCenter;
using editing::GridAlign::kRightCenter;
namespace gc = gamerec_col;

const TableLayout& MeetRecordTable() {
  static const TableLayout layout{"マスタ_大会記録本体",
                                  {{"マスタID", true},
                                   {"適用部門", false},
                                   {"種目名", false},
                                   {"記録", true},
                                   {"樹立日", false},
                                   {"競技者名", false},
                                   {"所属", false},
                                   {"都道府県", false},
                                   {"リレーオーダー1", false},
                                   {"リレーオーダー2", false},
                                   {"リレーオーダー3", false},
                                   {"リレーオーダー4", false}}};
  return layout;
}

// An event of the meet by that name is run on the track and timed in seconds or minutes.
bool TimedEvent(Database& db, const std::string& event_name) {
  return db.QueryInt(
               "SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [種目名] = ?"
               " AND [種目種類] IN (0, 1) AND [タイム表示] IN (0, 1)",
               event_name)
             .value_or(0) > 0;
}

// A record is compared with the marks of the events of its name: the name is one the event
// dialog offers, or one of an event of the meet.
bool EventName(Database& db, const std::string& name) {
  return db.QueryInt("SELECT (SELECT COUNT(*) FROM [マスタ_種目] WHERE [種目名称] = ?1)"
                     "     + (SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [種目名] = ?1)",
                     name)
             .value_or(0) > 0;
}

int64_t LeadingValue(std::string_view digits) {
  int64_t v = 0;
  const char* b = digits.data();
  const char* end = b + digits.size();
  if (b != end && *b == '+') ++b;
  std::from_chars(b, end, v);
  return v;
}

}  // namespace

std::string RecordFormat(std::string_view kind, int unit, int64_t v) {
  if (kind == kFieldMarkKind) return RecordFormat("0", 0, v);
  if (kind == "0" || kind == "1") {
    if (unit == 0) return v < 10000 ? "0\\.00" : "0\\:00\\.00";
    return v < 1000 ? "0\\.0" : "0\\:00\\.0";
  }
  if (kind == "3") return v < 10000 ? "0\\:00" : "0\\:00\\:00";
  return "0";
}

std::string FormatRecord(std::string_view digits, std::string_view kind, int unit) {
  if (digits.empty()) return {};
  return editing::FormatDigits(digits, RecordFormat(kind, unit, LeadingValue(digits)));
}

namespace {

// The number of decimals typed after the last point (half- or full-width); nullopt without one.
std::optional<size_t> TypedDecimals(std::string_view typed) {
  const std::string t = Mod0000::TrimSpaces(typed);
  size_t point = t.rfind('.');
  size_t point_len = 1;
  const size_t wide = t.rfind("．");
  if (wide != std::string::npos && (point == std::string::npos || wide > point)) {
    point = wide;
    point_len = std::string_view("．").size();
  }
  if (point == std::string::npos) return std::nullopt;
  if (t.size() == point + point_len) return 0;
  return Mod0000::DigitsOnly(t.substr(point + point_len)).size();
}

size_t UnitDecimals(int unit) { return unit == 0 ? 2 : 1; }

}  // namespace

std::string RecordDigits(std::string_view typed, std::string_view kind, int unit) {
  if (kind == kFieldMarkKind) return RecordDigits(typed, "0", 0);
  const std::string digits = Mod0000::DigitsOnly(typed);
  if (digits.empty() || !(kind.empty() || kind == "0" || kind == "1")) return digits;
  const std::optional<size_t> typed_places = TypedDecimals(typed);
  const size_t places = UnitDecimals(unit);
  if (!typed_places || *typed_places >= places) return digits;
  return digits + std::string(places - *typed_places, '0');
}

std::optional<std::string> FinerThanUnit(std::string_view typed, int unit) {
  const std::optional<size_t> typed_places = TypedDecimals(typed);
  if (!typed_places || *typed_places <= UnitDecimals(unit)) return std::nullopt;
  return "記録「" + Mod0000::TrimSpaces(typed) + "」は保存できません。" +
         (unit == 0 ? "この大会記録マスタは1/100秒単位のため、小数点以下は2桁まで"
                    : "この大会記録マスタは1/10秒単位（手動計時）のため、小数点以下は1桁まで") +
         "で入力してください。";
}

void MeetRecordView::Redraw_GameRec_SetGrid() {
  TracedVoid("Frm0000.Redraw_GameRec_SetGrid", [&] {
    const SchemaSizes sizes = SizesFor(Schema());
    const std::string& nb = sizes.name_bytes;
    std::vector<GridColumn> columns = {
        {"", "", "X", "", "", "", 0, std::nullopt},
        {"SELECT", "", "X", "", "", "", 300, std::nullopt},
        {"", "", "", "", "", "", 0, std::nullopt},
        {"BUMON", "適用部門", "S", nb, "", "対象部門", 1980, kLeftCenter},
        {"SHUMOKU", "種目名", "S", nb, "", "種目", 1320, kLeftCenter},
        {"REC", "記録", "N", "6", "", "記録", 900, kRightCenter},
        {"DATE", "樹立日", "S", "16", "", "樹立日", 1320, kLeftCenter},
        {"NAME", "競技者名", "S", nb, "", "氏名", 1320, kLeftCenter},
        {"TEAM", "所属", "S", nb, "", "所属", 1320, kLeftCenter},
        {"COUNTRY", "都道府県", "S", sizes.prefecture_bytes, "", "都道府県", 800, kLeftCenter},
    };
    for (int i = 1; i <= 4; ++i) {
      const std::string n = std::to_string(i);
      columns.push_back(
          {"ORDER" + n, "リレーオーダー" + n, "S", nb, "", "オーダー" + n, 1320, kLeftCenter});
    }
    LayOutMasterGrid(
        ctx_, GridShape{editing::GridMetaRow::Count, 2, editing::GridMetaRow::Count + 1}, columns);
  });
}

void MeetRecordView::Redraw_GameRec(const std::string& node_key, bool keep) {
  TracedVoid("Frm0000.Redraw_GameRec", [&] {
    if (!BeginMasterDraw(ctx_, node_key, 7, Mod0130::kMeetRecordMasterTable)) return;
    GridModel& g = ctx_.editor.vsgGrid(0);
    const int32_t master = NodeRecordId(node_key);
    const std::optional<int64_t> unit =
        ctx_.db.QueryInt("SELECT [計測単位] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", master);
    if (!ctx_.db.QueryInt("SELECT COUNT(*) FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", master)
             .value_or(0)) {
      throw Error(errnum::kDbGeneral, "カレント レコードがありません。");
    }
    unit_ = static_cast<int>(unit.value_or(0));
    const GridPosition pos = ShowFreshGrid(ctx_, [&] { Redraw_GameRec_SetGrid(); });
    const DrawingHold hold(ctx_.window, g);

    Statement st = ctx_.db.Prepare(
        "SELECT B.[ID], B.[種目名], B.[適用部門], Q.[種類], B.[記録], B.[樹立日], B.[競技者名],"
        " B.[所属], B.[都道府県], B.[リレーオーダー1], B.[リレーオーダー2], B.[リレーオーダー3],"
        " B.[リレーオーダー4]"
        "  FROM [マスタ_大会記録本体] AS B"
        // A field event's marks are centimetres, whatever the master's unit.
        "  LEFT JOIN (SELECT [種目名] AS [種目], MIN(CASE WHEN [種目種類] = 2 AND"
        "             [タイム表示] <> 2 THEN 'F' ELSE [タイム表示] END) AS [種類]"
        "               FROM [マスタ_実施競技] GROUP BY [種目名]) AS Q"
        "    ON B.[種目名] = Q.[種目]"
        " WHERE B.[マスタID] = ? ORDER BY B.[ID]");
    st.BindAll(master);
    std::vector<std::string> lines;
    while (st.Step()) {
      const std::string kind = st.Text(3);
      std::string line = st.Text(0) + "\t\t" + kind + "\t" + st.Text(2) + "\t" + st.Text(1) + "\t" +
                         FormatRecord(st.Text(4), kind, unit_);
      for (int c = 5; c <= 12; ++c) line += "\t" + st.Text(c);
      lines.push_back(std::move(line));
    }
    FillRows(g, gc::kId, lines);
    RestorePosition(g, pos, keep);
    EndMasterDraw(ctx_.window);
  });
}

bool MeetRecordView::Update_GameRec(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_GameRec", false, [&] {
    GridModel& g = e.vsgGrid(b.grid);
    if (b.row_from > b.row_to || b.col_from > b.col_to) return true;
    Database& db = e.db();
    const int64_t master = NodeRecordId(e.view.CurrentNodeKey);
    Transaction tx(db);
    RecordStatements rs(db, MeetRecordTable());
    TableRecord rec(rs);
    NewRowIds new_rows;
    RefusedCells refused;
    for (int r = b.row_from; r <= b.row_to; ++r) {
      const std::string kind = g.TextMatrix(r, gc::kKind);
      bool changed = OpenRowRecord(rec, g.TextMatrix(r, gc::kId));
      if (!changed) rec.Set("マスタID", master);
      for (int c = b.col_from; c <= b.col_to; ++c) {
        const std::string& field = g.FieldName(c);
        if (field == "記録") {
          const std::string typed = g.TextMatrix(r, c);
          if (const std::optional<std::string> why = FinerThanUnit(typed, unit_)) {
            if (TimedEvent(db, g.TextMatrix(r, gc::kEvent))) {
              const auto* held = std::get_if<int64_t>(&rec.Get(field));
              refused.Add(r, c, held ? FormatRecord(std::to_string(*held), kind, unit_) : "", *why);
              continue;
            }
          }
          const std::string digits = RecordDigits(typed, kind, unit_);
          g.SetTextMatrix(r, c, FormatRecord(digits, kind, unit_));
          changed = true;
          rec.SetText(field, digits.empty() ? std::nullopt : std::optional<std::string>(digits));
          continue;
        }
        if (field.empty() || g.IsDisplayOnly(c)) continue;
        const std::optional<std::string> v = e.GetCellValue(b.grid, r, c);
        if (field == "種目名" && v && !EventName(db, *v)) {
          const auto* held = std::get_if<std::string>(&rec.Get(field));
          refused.Add(r, c, held ? *held : "",
                      "種目「" + *v +
                          "」は保存できません。種目の設定で選べる種目名か、この競技会の種目名を"
                          "入力してください。");
          continue;
        }
        if (!v && !changed) continue;
        changed = true;
        rec.SetText(field, v);
      }
      if (changed) new_rows.Store(rec, r);
      e.StepSaveProgress();
    }
    // The commit works the remarks of the events of these names out again: a record whose value
    // went takes its words with it.
    tx.Commit();
    refused.ShowHeld(g);
    new_rows.Show(g, gc::kId);
    if (!refused.empty()) MsgBox(refused.Said("\n"), MsgButtons::kOk, MsgIcon::kExclamation);
    return true;
  });
}

}  // namespace ryvale::views
