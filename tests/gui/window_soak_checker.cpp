// The window soak's heat/lane checker: a lane clicked, and a lane clicked off and on again, which
// leaves its heat as it was where the checker puts it back on the row it took it from.

#include <QApplication>

#include "gui/window_soak.h"
#include "views/heat_checker.h"
#include "views/main_views.h"
#include "views/track_result_view.h"

namespace ryvale::test::window_soak {

using ryvale::Database;

bool WindowSoak::ClickChecker(Frm0000& w, int heat, const std::string& lane) {
  namespace cc = ryvale::views::checker_col;
  if (!w.vsgChecker->isVisible()) return false;
  ryvale::editing::GridModel& c = w.Views().track().checker();
  for (int r = c.FixedRows(); r < c.Rows(); ++r) {
    if (c.TextMatrix(r, cc::kGroup) != std::to_string(heat) + "組" ||
        c.TextMatrix(r, cc::kLane) != lane)
      continue;
    const QModelIndex at = w.vsgChecker->model()->index(r - c.FixedRows(), cc::kLane);
    w.vsgChecker->scrollTo(at);
    ClickAt(w.vsgChecker->viewport(), w.vsgChecker->visualRect(at).center());
    return true;
  }
  return false;
}

bool WindowSoak::OffAndOn(Frm0000& w, const Action& a, std::set<soak::AthleteKey>& touched,
                          std::string& why) {
  // A cell an earlier action left open is finished first, as the operator would before.
  ryvale::gui::GridView* open = w.vsgGrid0->OpenEditor() ? w.vsgGrid0 : w.vsgGrid1;
  if (open->OpenEditor()) {
    KeyQueue keys;
    keys.Type("\r");
    KeyQueue::Drain();
    Settle();
    // Judged on what the Enter stored: the clicks below may then move that very lane.
    KeepWhatClosedCellsStored();
  }
  const int event = EventOfNode(a.Node());
  const int round = RoundOfTab(a.tab);
  const bool judged = OnFirstFreeRowWhenOff(event, round, a.heat, a.typed);
  const std::string before = Heat(event, round, a.heat);
  touched.insert(soak::TrackKey(event, round, a.heat, std::stoll(a.typed)));
  // His status follows him to every row that holds him.
  const auto his_rows = [&] {
    for (const int64_t lane : LanesOfItsAthlete(event, round, a.heat, std::stoll(a.typed)))
      touched.insert(soak::TrackKey(event, round, a.heat, lane));
  };
  his_rows();
  if (ClickChecker(w, a.heat, a.typed)) ClickChecker(w, a.heat, a.typed);
  KeyQueue::Drain();
  Settle();
  his_rows();
  if (judged && !rebuilt_.count({event, round})) {
    ++tally_.checks["a lane off and on leaves the heat"];
    const std::string after = Heat(event, round, a.heat);
    if (after != before) {
      why = "lane " + a.typed + " off and on: the heat was " + before + "and is " + after;
      return false;
    }
  }
  return true;
}

}  // namespace ryvale::test::window_soak
