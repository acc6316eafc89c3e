#include "views/main_views.h"

#include "views/row_commands.h"

namespace ryvale::views {

MainViews::MainViews(Database& db, editing::GridEditor& editor, Mod0130::Lock& lock,
                     ViewWindow& window)
    : ctx_{db, editor, lock, window, lookup_, globals_},
      competitors_(ctx_),
      individual_(ctx_),
      relay_(ctx_),
      entries_(ctx_, individual_, relay_),
      track_(ctx_),
      time_table_(ctx_),
      meet_records_(ctx_),
      conditions_(ctx_),
      field_(ctx_) {}

void MainViews::Register(explorer::ViewDispatch& views, editing::SaverRegistry& savers) {
  explorer::ViewDrawer competitor;
  competitor.draw = [this](const explorer::DrawRequest& r) {
    competitors_.Redraw_Competitor(r.node_key, r.keep_position);
  };
  views.Register(static_cast<int>(explorer::ViewKind::CompetitorMaster), std::move(competitor));

  explorer::ViewDrawer entry;
  entry.draw = [this](const explorer::DrawRequest& r) {
    entries_.Redraw_Entry(r.node_key, r.keep_position, r.keep_tab);
  };
  entry.draw_grid = [this](const explorer::GridRequest& r) {
    entries_.DrawGrid(r.routine, r.keep_position);
  };
  views.Register(static_cast<int>(explorer::ViewKind::TrackEntry), std::move(entry));

  explorer::ViewDrawer track;
  track.draw = [this](const explorer::DrawRequest& r) {
    track_.Redraw_TrackRec(r.node_key, r.keep_position, r.keep_tab);
  };
  track.draw_grid = [this](const explorer::GridRequest& r) {
    track_.DrawGrid(r.routine, r.keep_position);
  };
  views.Register(static_cast<int>(explorer::ViewKind::TrackResult), std::move(track));

  RegisterTimesAndRecords(views, savers);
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
  const struct {
    const char* name;
    bool (RelayEntryGrid::*save)(editing::GridEditor&, const editing::SaveBlock&);
  } relay_savers[] = {{"Frm0000.Update_Entry1", &RelayEntryGrid::Update_Entry1},
                      {"Frm0000.Update_Entry2", &RelayEntryGrid::Update_Entry2},
                      {"Frm0000.Update_Entry4", &RelayEntryGrid::Update_Entry4}};
  for (const auto& s : relay_savers) {
    savers.Register(s.name,
                    [this, save = s.save](editing::GridEditor& e, const editing::SaveBlock& b) {
                      return (relay_.*save)(e, b);
                    });
  }
  savers.Register("Frm0000.Update_Field",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return field_.Update_Field(e, b);
                  });
  // Undo of a typed new row in a list of free records takes away the record it created.
  for (const char* name :
       {"Frm0000.Update_Competitor", "Frm0000.Update_Entry3", "Frm0000.Update_Entry4",
        "Frm0000.Update_Field", "Frm0000.Update_GameRec", "Frm0000.Update_Condition"}) {
    savers.RegisterRemover(name, [this](editing::GridEditor&, int first_row, int last_row) {
      return RemoveCreatedRows(ctx_, first_row, last_row);
    });
  }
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
  for (const auto kind : {explorer::ViewKind::TimeTable, explorer::ViewKind::MeetRecordMaster,
                          explorer::ViewKind::Condition, explorer::ViewKind::Field}) {
    views.Unregister(static_cast<int>(kind));
  }
  for (const char* name :
       {"Frm0000.Update_Competitor", "Frm0000.Update_Entry0", "Frm0000.Update_Entry3",
        "Frm0000.Update_TimeTable", "Frm0000.Update_GameRec", "Frm0000.Update_Condition",
        "Frm0000.Update_Entry1", "Frm0000.Update_Entry2", "Frm0000.Update_Entry4",
        "Frm0000.Update_Field", "Frm0000.Update_TRec0", "Frm0000.Update_TRec1",
        "Frm0000.Update_TRecW"}) {
    savers.Unregister(name);
  }
}

void MainViews::RegisterTimesAndRecords(explorer::ViewDispatch& views,
                                        editing::SaverRegistry& savers) {
  explorer::ViewDrawer time_table;
  time_table.draw = [this](const explorer::DrawRequest& r) {
    time_table_.Redraw_TimeTable(r.node_key, r.keep_position);
  };
  views.Register(static_cast<int>(explorer::ViewKind::TimeTable), std::move(time_table));
  explorer::ViewDrawer records;
  records.draw = [this](const explorer::DrawRequest& r) {
    meet_records_.Redraw_GameRec(r.node_key, r.keep_position);
  };
  views.Register(static_cast<int>(explorer::ViewKind::MeetRecordMaster), std::move(records));
  explorer::ViewDrawer conditions;
  conditions.draw = [this](const explorer::DrawRequest& r) {
    conditions_.Redraw_Condition(r.keep_position);
  };
  views.Register(static_cast<int>(explorer::ViewKind::Condition), std::move(conditions));

  savers.Register("Frm0000.Update_TimeTable",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return time_table_.Update_TimeTable(e, b);
                  });
  savers.Register("Frm0000.Update_GameRec",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return meet_records_.Update_GameRec(e, b);
                  });
  savers.Register("Frm0000.Update_Condition",
                  [this](editing::GridEditor& e, const editing::SaveBlock& b) {
                    return conditions_.Update_Condition(e, b);
                  });
}

}  // namespace ryvale::views
