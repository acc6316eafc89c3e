#pragma once
// A competition with one competitor master and one individual 100m event, shown through the
// main window's views on a headless grid editor; the window records what it was asked to do.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/update_counters.h"
#include "devices/frame_parser.h"
#include "devices/photo_finish.h"
#include "editing/grid_editor.h"
#include "editing/grid_test_view.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/main_views.h"
#include "views/round_settle.h"

namespace ryvale::test {

class RecordingViewWindow : public views::ViewWindow {
 public:
  std::vector<std::string> calls;
  views::RoundTabs tabs;
  std::string selected;
  std::map<std::string, bool> shown;
  std::map<std::string, bool> enabled;
  std::map<std::string, bool> checked;
  uint32_t title_color = 0;
  std::string title = "(untouched)";
  std::string sub_title;
  bool order_buttons = false;
  int16_t event_kind = 0;

  void MenuSetView(int digit) override { calls.push_back("MenuSet" + std::to_string(digit)); }
  std::string SelectedTabKey() const override { return selected; }
  void SetRoundTabs(const views::RoundTabs& t, const std::string& sel) override {
    tabs = t;
    selected = sel;
  }
  void SetCurrentEventKind(int16_t kind) override { event_kind = kind; }
  void ShowControl(std::string_view name, bool visible) override {
    shown[std::string(name)] = visible;
  }
  void SetTitleBackColor(uint32_t bgr) override { title_color = bgr; }
  void SetTitleText(const std::string& text) override { title = text; }
  void SetSubGridTitle(const std::string& text) override { sub_title = text; }
  void ShowOrderButtons(bool visible) override { order_buttons = visible; }
  void SizeControls() override {}
  void SetCommandEnabled(std::string_view item, bool on) override {
    enabled[std::string(item)] = on;
  }
  void SetCommandChecked(std::string_view item, bool on) override {
    checked[std::string(item)] = on;
  }
};

// A view of the meet on a connection of its own, as the other operator or a reopen has it.
struct OtherOperator {
  explicit OtherOperator(const std::filesystem::path& path) : db(path) {
    views.Register(dispatch, editor.savers());
  }
  Database db;
  Mod0130::Lock lock;
  RecordingHost host;
  RecordingViewWindow window;
  explorer::ViewDispatch dispatch;
  editing::GridEditor editor{db, lock, host};
  views::MainViews views{db, editor, lock, window};
};

struct Person {
  int bib;
  const char* name;
  const char* kana;
  const char* grade;
  const char* team;
  const char* team_kana;
  const char* pref;
  bool invalid = false;
};

class ViewsTest : public ::testing::Test {
 protected:
  static constexpr int kMaster = 3;
  static constexpr int kEvent = 15;

  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    saved_schema_ = SchemaVersion;
    saved_font_ = GridFontSize;
    WorkFolder = dir_.path();
    SchemaVersion = schema::kCurrentSchemaDate;
    GridFontSize = 9;
    path_ = dir_.path() / "meet.qrl";
    schema::CreateTemplateFile(path_);
    db_ = Database(path_);
    other_ = Database(path_);
    db_.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (?, ?, ?)",
                kMaster, "高校", 1);
    editor_ = std::make_unique<editing::GridEditor>(db_, lock_, host_);
    views_ = std::make_unique<views::MainViews>(db_, *editor_, lock_, window_);
    views_->Register(dispatch_, editor_->savers());
    host_.redraw = [this] { Redraw(true); };
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
    SchemaVersion = saved_schema_;
    GridFontSize = saved_font_;
  }

  static std::optional<std::string> Opt(const char* s) {
    return s ? std::optional<std::string>(s) : std::nullopt;
  }
  int64_t AddPerson(const Person& p, int master = kMaster) {
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ], "
        "[学年],"
        " [所属], [所属カナ], [都道府県], [無効]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        master, p.bib, Opt(p.name), Opt(p.kana), Opt(p.grade), Opt(p.team), Opt(p.team_kana),
        Opt(p.pref), p.invalid ? 1 : 0);
    return db_.LastInsertId();
  }

  // The event with its slots of round 0 (heats x lanes) and its counter row.
  void AddEvent(int heats, int lanes, int time_display = 1, int id = kEvent) {
    AddTrackEvent(0, "100m", heats, lanes, time_display, id);
  }
  // A 4x100mR the same way, with wind, on the home straight.
  void AddRelayEvent(int heats, int lanes, int time_display = 0, int id = kEvent) {
    AddTrackEvent(1, "4x100mR", heats, lanes, time_display, id);
    db_.Execute("UPDATE [マスタ_実施競技] SET [風計測] = 1, [バック0] = 0 WHERE [ID] = ?", id);
  }
  void AddTrackEvent(int kind, const char* name, int heats, int lanes, int time_display, int id) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (?, 1, '男子', ?, ?, ?, ?, ?, ?, '予選')",
        id, name, kind, time_display, kMaster, heats, lanes);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, id, 0, static_cast<int16_t>(kind),
                                    static_cast<int16_t>(heats), static_cast<int16_t>(lanes)));
  }

  // The 100m's 予選 of two heats of four timed runners (101-104 and 201-204; heat 1 in 10.00,
  // 10.10, 10.25, 10.30, heat 2 in 10.01, 10.11, 10.28, 10.40), of which the first 2 of each heat
  // and the 2 fastest others go into a final of 6, not built.
  void TwoHeatsIntoAFinalOfSix() {
    AddEvent(2, 8, 0);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = 6, [通過着0] = 2,"
        " [通過プラス0] = 2, [ラウンド呼称2] = '決勝' WHERE [ID] = ?",
        kEvent);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 2, 0, 1, 6));
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]), [所属] = '陸上部'"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [レーン] <= 4",
        kEvent);
    const int times[2][4] = {{1000, 1010, 1025, 1030}, {1001, 1011, 1028, 1040}};
    for (int heat = 1; heat <= 2; ++heat) {
      for (int lane = 1; lane <= 4; ++lane) {
        db_.Execute(
            "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ?, [着順] = ?"
            " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = ? AND [画面表示順] = ?",
            lane, times[heat - 1][lane - 1], lane, kEvent, heat, lane);
      }
    }
  }

  // TwoHeatsIntoAFinalOfSix with the wind measured (+1.0 in both heats), every runner 一般 and
  // the final built from 一般; a meet-record master (大会新, 大会タイ, judged with the wind)
  // holding `records` (group, event name, time). Nothing settled yet.
  void OneGroupIntoAFinalOfSix(
      const std::vector<std::tuple<const char*, const char*, int>>& records) {
    TwoHeatsIntoAFinalOfSix();
    db_.Execute("UPDATE [マスタ_実施競技] SET [風計測] = 1, [番編対象部門] = '一般' WHERE [ID] = ?",
                kEvent);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [集計部門] = '一般' WHERE [種目ID] = ? AND"
        " [ラウンド] = 0 AND [レーン] <= 4",
        kEvent);
    db_.Execute("UPDATE [マスタ_トラック風] SET [風] = 10 WHERE [種目ID] = ?", kEvent);
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [新記録備考表示],"
        " [タイ記録備考表示], [風力考慮なし], [計測単位]) VALUES (1, '大会', 1, '大会新',"
        " '大会タイ', 0, 0)");
    for (const auto& [group, event, mark] : records) {
      db_.Execute(
          "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
          " VALUES (1, ?, ?, ?)",
          group, event, mark);
    }
  }
  // The rounds (event, round) settled in one transaction, as their writers leave them.
  void Settled(const std::vector<std::pair<int32_t, int16_t>>& rounds) {
    Transaction tx(db_);
    for (const auto& [event, round] : rounds) views::SettleRound(db_, event, round);
    tx.Commit();
  }

  // A heat of the event (the first unless said) as the photo-finish device sends it: the lanes in
  // the order they crossed the line, the i-th in the time time_of(i, lane) gives ("10.11").
  void SendHeat(const std::string& lanes, const std::function<std::string(size_t, char)>& time_of,
                int heat = 1) {
    // The heats before it received: the device sends the first heat still to come.
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [種目ID] = ?",
                std::string(static_cast<size_t>(heat - 1), '1') + "0", kEvent);
    std::string frames = "S\n";
    for (size_t i = 0; i < lanes.size(); ++i) {
      frames += "R," + std::to_string(i + 1) + "," + lanes[i] + ",," + time_of(i, lanes[i]) + "\n";
    }
    devices::LineFrameParser p;
    p.Feed(frames + "E," + std::to_string(lanes.size()) + "\n");
    devices::ReceivedBlock block;
    ASSERT_TRUE(p.TakeBlock(block));
    devices::PhotoFinishLink(db_).ctlSlitVideo1_DataGet(block);
  }

  void ShowMaster() {
    node_ = "C1" + Id6(kMaster);
    editor_->view.CurrentNodeKey = node_;
    views_->competitors().Redraw_Competitor(node_, false);
  }
  void ShowEntries(int id = kEvent) {
    node_ = "C2" + Id6(id);
    editor_->view.CurrentNodeKey = node_;
    views_->entries().Redraw_Entry(node_, false);
    editor_->view.RoundTabKey = window_.selected;
  }
  // The event's heats in the track results view, which the grid's redraw then follows.
  void ShowHeats() {
    host_.redraw = [this] { views_->track().Redraw_TrackRec(node_, true); };
    node_ = "C4" + Id6(kEvent);
    editor_->view.CurrentNodeKey = node_;
    window_.selected = "K0";
    views_->track().Redraw_TrackRec(node_, false);
  }
  // A click on a round tab.
  void ClickTab(const std::string& key) {
    window_.selected = key;
    editor_->view.RoundTabKey = key;
    views_->entries().DrawGrid(key == "K9" ? 2 : 0, false);
  }
  void Redraw(bool keep) {
    if (node_.rfind("C1", 0) == 0) {
      views_->competitors().Redraw_Competitor(node_, keep);
    } else if (window_.selected == "K9") {
      views_->individual().Redraw_EntryGrid2(keep);
    } else {
      views_->individual().Redraw_EntryGrid0(keep);
    }
  }

  // Types text into a cell as the operator does: counter checked, undo kept, saver called.
  bool Type(int row, int col, const std::string& text) {
    editing::GridModel& g = G();
    g.Select(row, col, row, col);
    editor_->EditBlock[0] = {row, col, row, col};
    return editor_->CommitEdit(0, row, col, text);
  }

  static std::string Id6(int id) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06d", id);
    return buf;
  }

  editing::GridModel& G() { return editor_->vsgGrid(0); }
  std::string T(int row, int col) { return G().TextMatrix(row, col); }
  // A column of the database row as text ("(null)" for NULL), read on the other connection.
  std::string Stored(const char* table, const char* column, int64_t id) {
    const std::string sql = std::string("SELECT IFNULL([") + column + "], '(null)') FROM [" +
                            table + "] WHERE [ID] = ?";
    return other_.QueryText(sql, id).value_or("(no row)");
  }

  TempDir dir_;
  std::filesystem::path path_;
  std::filesystem::path saved_folder_;
  std::string saved_schema_;
  int32_t saved_font_ = 9;
  ScriptedPrompter prompter_;
  Database db_;
  Database other_;
  Mod0130::Lock lock_;
  RecordingHost host_;
  RecordingViewWindow window_;
  explorer::ViewDispatch dispatch_;
  std::unique_ptr<editing::GridEditor> editor_;
  std::unique_ptr<views::MainViews> views_;
  std::string node_;
};

}  // namespace ryvale::test
