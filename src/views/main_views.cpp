#include "views/main_views.h"

namespace ryvale::views {

MainViews::MainViews(Database& db, editing::GridEditor& editor, Mod0130::Lock& lock,
                     ViewWindow& window)
    : ctx_{db, editor, lock, window, lookup_, globals_},
      competitors_(ctx_),
      individual_(ctx_),
      entries_(ctx_, individual_),
      track_(ctx_),
      field_(ctx_) {}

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

  explorer::ViewDrawer field;
  field.draw = [this](const explorer::DrawRequest& r) {
    field_.Redraw_Field(r.node_key, r.sort, r.keep_position, r.kana);
  };
  views.Register(static_cast<int>(explorer::ViewKind::Field), std::move(field));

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
  savers.Register("Frm0000.Update_Field",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return field_.Update_Field(e, b);
                  });
}

void MainViews::Unregister(explorer::ViewDispatch& views, editing::SaverRegistry& savers) {
  views.Unregister(static_cast<int>(explorer::ViewKind::CompetitorMaster));
  views.Unregister(static_cast<int>(explorer::ViewKind::TrackEntry));
  views.Unregister(static_cast<int>(explorer::ViewKind::TrackResult));
  views.Unregister(static_cast<int>(explorer::ViewKind::Field));
  for (const char* name :
       {"Frm0000.Update_Competitor", "Frm0000.Update_Entry0", "Frm0000.Update_Entry3",
        "Frm0000.Update_Field"}) {
    savers.Unregister(name);
  }
}

}  // namespace ryvale::views
