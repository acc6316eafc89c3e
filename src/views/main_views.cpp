#include "views/main_views.h"

namespace ryvale::views {

MainViews::MainViews(Database& db, editing::GridEditor& editor, Mod0130::Lock& lock,
                     ViewWindow& window)
    : ctx_{db, editor, lock, window, lookup_, globals_},
      competitors_(ctx_),
      individual_(ctx_),
      entries_(ctx_, individual_),
      track_(ctx_) {}

void MainViews::Register(explorer::ViewDispatch& views, editing::SaverRegistry& savers) {
  explorer::ViewDrawer competitor;
  competitor.draw = [this](const explorer::DrawRequest& r) {
    competitors_.Redraw_Competitor(r.node_key, r.keep_position);
  };
  views.Register(static_cast<int>(explorer::ViewKind::CompetitorMaster), std::move(competitor));

  explorer::ViewDrawer entry;
  entry.draw = [this](const explorer::DrawRequest& r) {
    entries_.Redraw_Entry(r.node_key, r.keep_position);
  };
  entry.draw_grid = [this](const explorer::GridRequest& r) {
    entries_.DrawGrid(r.routine, r.keep_position);
  };
  views.Register(static_cast<int>(explorer::ViewKind::TrackEntry), std::move(entry));

  explorer::ViewDrawer track;
  track.draw = [this](const explorer::DrawRequest& r) {
    track_.Redraw_TrackRec(r.node_key, r.keep_position);
  };
  track.draw_grid = [this](const explorer::GridRequest& r) {
    track_.DrawGrid(r.routine, r.keep_position);
  };
  views.Register(static_cast<int>(explorer::ViewKind::TrackResult), std::move(track));

  savers.Register("Frm0000.Update_Competitor",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return competitors_.Update_Competitor(e, b);
                  });
  savers.Register("Frm0000.Update_Entry0",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return individual_.Update_Entry0(e, b);
                  });
  savers.Register("Frm0000.Update_Entry3",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return individual_.Update_Entry3(e, b);
                  });
  savers.Register("Frm0000.Update_TRec0",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return track_.Update_TRec0(e, b);
                  });
  savers.Register("Frm0000.Update_TRec1",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return track_.Update_TRec1(e, b);
                  });
  savers.Register("Frm0000.Update_TRecW",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return track_.Update_TRecW(e, b);
                  });
}

void MainViews::Unregister(explorer::ViewDispatch& views, editing::SaverRegistry& savers) {
  views.Unregister(static_cast<int>(explorer::ViewKind::CompetitorMaster));
  views.Unregister(static_cast<int>(explorer::ViewKind::TrackEntry));
  views.Unregister(static_cast<int>(explorer::ViewKind::TrackResult));
  for (const char* name :
       {"Frm0000.Update_Competitor", "Frm0000.Update_Entry0", "Frm0000.Update_Entry3",
        "Frm0000.Update_TRec0", "Frm0000.Update_TRec1", "Frm0000.Update_TRecW"}) {
    savers.Unregister(name);
  }
}

}  // namespace ryvale::views
