#pragma once
// One operator of the soak: a connection of his own to the meet file, the main window's views
// on a headless grid editor, and what he does at the keyboard (a view shown, a cell typed, a
// block pasted, undo). Two operators on one file are two of these.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/update_counters.h"
#include "editing/grid_editor.h"
#include "editing/grid_test_view.h"
#include "explorer/navigation.h"
#include "views/main_views.h"
#include "views/view_window.h"

namespace ryvale::soak {

// The window around the views: it keeps the round tabs and the tab selected, nothing more.
class SoakWindow : public views::ViewWindow {
 public:
  views::RoundTabs tabs;
  std::string selected;

  void MenuSetView(int) override {}
  std::string SelectedTabKey() const override { return selected; }
  void SetRoundTabs(const views::RoundTabs& t, const std::string& sel) override {
    tabs = t;
    selected = sel;
  }
  void SetCurrentEventKind(int16_t) override {}
  void ShowControl(std::string_view, bool) override {}
  void SetTitleText(const std::string&) override {}
  void SetTitleBackColor(uint32_t) override {}
  void SizeControls() override {}
  void SetCommandEnabled(std::string_view, bool) override {}
};

class Operator {
 public:
  explicit Operator(const std::filesystem::path& file);
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;

  Database& db() { return db_; }
  editing::GridEditor& editor() { return *editor_; }
  views::MainViews& views() { return *views_; }
  editing::GridModel& Grid(int grid = 0) { return editor_->vsgGrid(grid); }
  std::string Cell(int row, int col) { return Grid().TextMatrix(row, col); }

  // A click on the event's node and then on a round tab: results "K0".."K2" (overall "S0".."S2"),
  // entries "K0".."K2", the field view in trial order.
  void ShowTrack(int32_t event, const std::string& tab);
  void ShowEntries(int32_t event, const std::string& tab);
  void ShowField(int32_t event);
  // The meet-record master's view (a node under 大会記録).
  void ShowMeetRecords(int64_t master);
  // The competitor master's view (a node under 競技者マスタ).
  void ShowCompetitors(int64_t master);
  // A click on a team row of the relay entry grid: its runners in the grid beside it.
  void ChooseTeam(int row);
  // F5: the view on screen drawn again from the file, on the same tab.
  void Redraw();
  const std::string& NodeKey() const { return node_; }
  const std::string& Tab() const { return window_.selected; }

  // The grid row holding the record `id` (column 0), -1 when none does.
  int RowOfId(int64_t id, int grid = 0);
  // The grid's first row without a record and the last data row.
  int FirstDataRow(int grid = 0) { return Grid(grid).FixedRows(); }

  // Types `text` into a cell and closes the editor, as Enter does. False when the edit was
  // cancelled before any save.
  bool Type(int row, int col, const std::string& text, int grid = 0);
  // The clipboard holds `text` (cells split by TAB, rows by CR), the cursor on (row, col), Ctrl+V.
  void Paste(int row, int col, const std::string& text, int grid = 0);
  void Undo();
  // Delete on a block of cells.
  void Clear(int row, int col, int row_sel, int col_sel, int grid = 0);

 private:
  void Draw();

  Database db_;
  Mod0130::Lock lock_;
  test::RecordingHost host_;
  SoakWindow window_;
  explorer::ViewDispatch dispatch_;
  std::unique_ptr<editing::GridEditor> editor_;
  std::unique_ptr<views::MainViews> views_;
  std::string node_;
};

// "C4" and the event's [ID] in six digits.
std::string NodeKey(char view_digit, int32_t event);

}  // namespace ryvale::soak
