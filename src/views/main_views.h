#pragma once
// The views of the main window built so far, with what they share (the competitor lookup and
// the properties of the event or master on screen), registered with the navigation's view
// dispatch and the grid editor's saver registry.

#include "explorer/navigation.h"
#include "views/competitor_master_view.h"
#include "views/entry_view.h"
#include "views/ground_condition_view.h"
#include "views/field_result_view.h"
#include "views/individual_entry_grid.h"
#include "views/relay_entry_grid.h"
#include "views/track_result_view.h"
#include "views/meet_record_view.h"
#include "views/time_table_view.h"
#include "views/view_context.h"

namespace ryvale::views {

class MainViews {
 public:
  MainViews(Database& db, editing::GridEditor& editor, Mod0130::Lock& lock, ViewWindow& window);
  MainViews(const MainViews&) = delete;
  MainViews& operator=(const MainViews&) = delete;

  // Draw routines by view digit, savers by the names RouteSave gives.
  void Register(explorer::ViewDispatch& views, editing::SaverRegistry& savers);
  void Unregister(explorer::ViewDispatch& views, editing::SaverRegistry& savers);

  ViewGlobals& globals() { return globals_; }
  clsCmptADO& CmptLookup() { return lookup_; }
  ViewContext& context() { return ctx_; }
  CompetitorMasterView& competitors() { return competitors_; }
  IndividualEntryGrid& individual() { return individual_; }
  RelayEntryGrid& relay() { return relay_; }
  EntryView& entries() { return entries_; }
  TrackResultView& track() { return track_; }
  TimeTableView& time_table() { return time_table_; }
  MeetRecordView& meet_records() { return meet_records_; }
  GroundConditionView& conditions() { return conditions_; }
  FieldResultView& field() { return field_; }

 private:
  void RegisterTimesAndRecords(explorer::ViewDispatch& views, editing::SaverRegistry& savers);
  ViewGlobals globals_;
  clsCmptADO lookup_;
  ViewContext ctx_;
  CompetitorMasterView competitors_;
  IndividualEntryGrid individual_;
  RelayEntryGrid relay_;
  EntryView entries_;
  TrackResultView track_;
  TimeTableView time_table_;
  MeetRecordView meet_records_;
  GroundConditionView conditions_;
  FieldResultView field_;
};

}  // namespace ryvale::views
