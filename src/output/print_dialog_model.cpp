#include "output/print_dialog_model.h"

#include "core/error_handling.h"
#include "core/round_counts.h"
#include "office/office_service.h"

namespace Frm3070 {

ryvale::ItemList HeatItems(ryvale::Database& db, int32_t eventId, int32_t round) {
  ryvale::ItemList list;
  ryvale::TracedVoid("Frm3070.Set_lstKumi", [&] {
    list.items.clear();
    if (round < 0 || round > 2) return;
    ryvale::Statement st = db.Prepare(
        "SELECT [種目種類], [組数0], [組数1], [組数2] FROM [マスタ_実施競技] WHERE [ID] = ?");
    st.BindAll(eventId);
    if (!st.Step() || st.Int64(0) == 2) return;
    const int heats = ryvale::rounds::HeatCount(st.OptInt64(1 + round));
    for (int h = 1; h <= heats; ++h) {
      list.items.push_back({std::to_string(h) + "組", static_cast<int32_t>(h)});
    }
    list.items.push_back({kOverallItem, 0});
  });
  return list;
}

bool OrderSheetAllowed(const Choice& c) { return !c.results && c.event_kind == 1; }
bool TrialOrderAllowed(const Choice& c) { return c.results && c.event_kind == 2; }
bool HeatListAllowed(const Choice& c) { return c.event_kind != 2; }

Frm9460::Params Params(const Choice& c, int32_t eventId, int32_t round) {
  Frm9460::Params p;
  if (c.results) {
    p.pmintKbn = Frm9460::kResult;
    p.pmstrTitle = "競技結果";
  } else if (c.order_sheet && OrderSheetAllowed(c)) {
    p.pmintKbn = Frm9460::kOrder;
    p.pmstrTitle = "オーダー";
  } else {
    p.pmintKbn = Frm9460::kStartList;
    p.pmstrTitle = "スタートリスト";
  }
  p.pmstrFileName = "";
  p.pmlngEventID = eventId;
  p.pmlngRound = c.event_kind == 2 ? 2 : round;
  p.pmblnKaiPage = false;
  p.pmblnBest8 = false;
  ryvale::output::ApplyTicks(c.ticks, p);
  p.pmintAfterAction = c.preview ? ryvale::office::kPreview : ryvale::office::kPrint;
  p.pmintShigijun = c.trial_order && TrialOrderAllowed(c);
  p.pmblnSogo = true;
  p.pmstrFilter.clear();
  if (HeatListAllowed(c) && !c.heats.empty()) {
    bool overall = false;
    for (int h : c.heats) {
      if (!p.pmstrFilter.empty()) p.pmstrFilter += ",";
      p.pmstrFilter += std::to_string(h);
      if (h == 0) overall = true;
    }
    p.pmblnSogo = overall;
  }
  p.pmintBusu = c.copies;
  p.pmblnNextDisp = false;
  p.pmbytTeamChk = c.team_check ? 1 : 3;
  p.pmblnSepRound = false;
  p.pmblnDspTime = false;
  p.pmblnField = false;
  p.printer = ryvale::PrinterName;
  return p;
}

}  // namespace Frm3070
