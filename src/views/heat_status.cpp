#include "views/heat_status.h"

#include <cmath>

#include "core/error_handling.h"
#include "core/schema.h"
#include "views/grid_layout.h"

namespace ryvale::views {

HeatState HeatStateOf(int digit) {
  if (digit & HeatStatusFlag::kRecorded) return HeatState::kRecorded;
  if (digit & HeatStatusFlag::kReceived) return HeatState::kReceived;
  if (digit & HeatStatusFlag::kEntryDone) return HeatState::kEntryDone;
  return HeatState::kNone;
}

bool RoundStatus::Complete() const {
  if (heats.empty()) return false;
  for (HeatState s : heats) {
    if (s != HeatState::kRecorded) return false;
  }
  return true;
}

RoundStatus ParseRoundStatus(std::string_view flags) {
  RoundStatus status;
  for (char c : flags) status.heats.push_back(HeatStateOf(c >= '0' && c <= '9' ? c - '0' : 0));
  return status;
}

RoundStatus ReadRoundStatus(Database& db, int32_t event_id, int round) {
  const std::optional<std::string> flags = db.QueryText(
      "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?"
      " ORDER BY [ID]",
      event_id, round);
  return ParseRoundStatus(flags.value_or(""));
}

uint32_t HeatCellColor(HeatState state) {
  switch (state) {
    case HeatState::kRecorded:
      return 0x80FF80;  // #80FF80
    case HeatState::kReceived:
      return 0x80FFFF;  // #FFFF80
    case HeatState::kEntryDone:
      return 0xFFC0C0;  // #C0C0FF
    case HeatState::kNone:
      break;
  }
  return 0xC8D0D4;  // #D4D0C8
}

uint32_t TitleColor(TitleState state) {
  switch (state) {
    case TitleState::kComplete:
      return 0x00C000;
    case TitleState::kReceived:
      return 0x80FFFF;
    case TitleState::kEntryDone:
      return 0xFFC0C0;
    case TitleState::kPending:
      break;
  }
  return 0x808080;
}

TitleState FieldTitleState(int digit) {
  switch (HeatStateOf(digit)) {
    case HeatState::kRecorded:
      return TitleState::kComplete;
    case HeatState::kReceived:
      return TitleState::kReceived;
    case HeatState::kEntryDone:
      return TitleState::kEntryDone;
    case HeatState::kNone:
      break;
  }
  return TitleState::kPending;
}

int HeatFirstRow(int fixed_rows, int data_rows, int heats, int heat) {
  // Callers pass heats > 0: an empty [状況] paints no cell instead of dividing by zero.
  const int per_heat = static_cast<int>(std::nearbyint(static_cast<double>(data_rows) / heats));
  return fixed_rows + (heat - 1) * per_heat;
}

void PaintRoundStatus(ViewContext& ctx, int32_t event_id, int round, int col) {
  TracedVoid("Frm0000.Redraw_GroupStatus", [&] {
    ctx.window.SetTitleBackColor(TitleColor(TitleState::kPending));
    const RoundStatus status = ReadRoundStatus(ctx.db, event_id, round);
    editing::GridModel& g = ctx.editor.vsgGrid(0);
    const int n = static_cast<int>(status.heats.size());
    for (int i = 1; i <= n; ++i) {
      const int row = HeatFirstRow(g.FixedRows(), g.Rows() - g.FixedRows(), n, i);
      if (row >= g.FixedRows() && row < g.Rows() && col < g.Cols()) {
        g.SetCellBackColor(row, col, row, col, HeatCellColor(status.heats[i - 1]));
      }
    }
    if (status.Complete()) ctx.window.SetTitleBackColor(TitleColor(TitleState::kComplete));
  });
}

void Redraw_GroupStatus2(ViewContext& ctx, int32_t event_id, int round) {
  TracedVoid("Frm0000.Redraw_GroupStatus2", [&] {
    const bool complete = ReadRoundStatus(ctx.db, event_id, round).Complete();
    ctx.window.SetTitleBackColor(
        TitleColor(complete ? TitleState::kComplete : TitleState::kPending));
  });
}

void Redraw_GroupStatus_Field(ViewContext& ctx, int32_t event_id) {
  TracedVoid("Frm0000.Redraw_GroupStatus_Field", [&] {
    ctx.window.SetTitleBackColor(TitleColor(TitleState::kPending));
    // A competition of a schema dated before 2008 keeps no recorded state for field events.
    if (!schema::Keeps(ctx.db, schema::LaterPart::kRecordedMark)) return;
    Statement st = ctx.db.Prepare("SELECT [記録済状況] FROM [マスタ_実施競技] WHERE [ID] = ?");
    st.BindAll(event_id);
    if (!st.Step()) return;
    ctx.window.SetTitleBackColor(TitleColor(FieldTitleState(LeadingNumber(st.Text(0)))));
  });
}

void Redraw_GroupStatus_Current(ViewContext& ctx) {
  const std::string& key = ctx.editor.view.CurrentNodeKey;
  const int32_t event_id = NodeRecordId(key);
  const std::string tab = ctx.window.SelectedTabKey();
  // A selected tab without a key stands for the final round.
  const int round = tab.empty() ? 2 : LeadingNumber(tab.substr(1));
  const char kind = key.size() > 1 ? key[1] : ' ';
  if (kind == '2') {
    PaintRoundStatus(ctx, event_id, round, ctx.globals.CurrentEventKind == 1 ? 51 : 3);
  } else if (kind == '4') {
    if (tab.rfind("S", 0) == 0) {
      Redraw_GroupStatus2(ctx, event_id, round);
    } else {
      PaintRoundStatus(ctx, event_id, round, 3);
    }
  } else if (kind == '5') {
    Redraw_GroupStatus_Field(ctx, event_id);
  }
}

}  // namespace ryvale::views
