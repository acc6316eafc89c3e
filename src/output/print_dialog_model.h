#pragma once
// Frm3070, the print dialog "印刷", without its window: the heats it offers and the writer
// parameters of what the operator chose.

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/selection_helpers.h"
#include "output/output_options.h"
#include "output/programme_docx.h"

namespace Frm3070 {

// The overall entry of the heat list; it stands as heat 0 in the heat filter.
inline constexpr const char* kOverallItem = "総合";

// The heats of the round of a track or relay event ("1組" ... , code = heat) followed by the
// overall entry (code 0); nothing for a field event.
ryvale::ItemList HeatItems(ryvale::Database& db, int32_t eventId, int32_t round);

struct Choice {
  bool results = true;       // 競技結果 (else スタートリスト)
  int event_kind = 0;        // [種目種類]: 0 track, 1 relay, 2 field
  bool order_sheet = false;  // "オーダー確認表" (a relay's start list)
  std::vector<int> heats;    // the selected heat codes in list order; none = every heat
  bool trial_order = false;  // "試技順で出力" (field results)
  bool team_check = false;   // "所属重複チェック"
  ryvale::output::OptionTicks ticks;
  bool preview = false;
  int copies = 1;
};

// The .docx writer's parameters for the event and round: results (2), start list (3) or the
// relay order list (5) with its title, the heats as a comma list with the overall ranking only
// when no heat or the overall entry is selected, and the printer PrinterName.
Frm9460::Params Params(const Choice& choice, int32_t eventId, int32_t round);

// Whether a box of the dialog can be used for the choice.
bool OrderSheetAllowed(const Choice& choice);
bool TrialOrderAllowed(const Choice& choice);
bool HeatListAllowed(const Choice& choice);

}  // namespace Frm3070
