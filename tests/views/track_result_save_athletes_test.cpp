// Places and statuses of a heat when statuses come and go and athletes move between its rows,
// through the grid as the operator works it: pastes, typed bibs and lanes, typed, deleted and
// pasted statuses, the photo-finish device and the results CSV read back by another operator.
// Each case runs on a 100m heat and on a 4x100mR heat (the parameter) of eight lanes, the
// athlete of lane N being bib 100 + N or the team of lane N. After the last step the stored
// place and status of every athlete are compared, the grid shows what is stored, and the results
// CSV written then prints each athlete once with his place, or his status where he has one.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/update_counters.h"
#include "exchange/csv_import.h"
#include "exchange/import_fixture.h"
#include "exchange/import_staging.h"
#include "output/results_csv.h"
#include "views/record_remarks.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
namespace rc = views::result_col;
namespace rr = views::relay_result_col;

enum Action {
  kPaste,        // one line per row from `row` on: "place lane time [status]", "-" an empty
                 // cell, an empty line a blank one; the status column only where a line has it
  kPasteOrder,   // as kPaste from the athlete's column, without the place: "lane time [status]"
  kTypeRows,     // from `row` on, per row "lane time": the athlete typed, then his time
  kAthlete,      // the athlete typed: the bib of lane `text`, in a relay the lane; "" nobody
  kStatus,       // the status typed ("" types it away)
  kDelete,       // Delete on the status cell
  kPasteStatus,  // one cell pasted into the status column
  kRemark,       // the remark typed
  kDetail,       // the detailed time typed
  kTime,         // the time typed
  kReceive,      // the device sends the heat, the lanes in `text` as they crossed the line
  kCsv,          // the results CSV written, read back by another operator, the view drawn again
  kUndo,
  kRoad,    // the event made a road race (a relay stays a track race), the view drawn again
  kRecord,  // a meet record of the event, the time `text` as stored ("-": its time deleted), the
            // view drawn again
  kSwapEntries,  // another operator exchanges the entrants of the lanes `text` ("1 7") in the
                 // entries, the entry counter raised; this view is not drawn again
  kEmptySlot,    // another operator takes the entrant of lane `text` out of the entries; this
                 // view is drawn again
};

struct Step {
  Action action;
  int row = 0;  // 1.. in the heat; 0 with `of`: the row of that athlete
  std::string text = {};
  int of = 0;
  // When given, the athletes by lane right after this step, as `Case::places`.
  const char* places = nullptr;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  // By lane 1..8: the stored place ("-" for none) followed by the status, "x" for an athlete on
  // no row.
  const char* places;
  // By lane 1..8, when given: the remark stored ("-" for none).
  const char* remarks = nullptr;
};

class AthleteRowsTest : public ViewsTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool Relay() const { return GetParam(); }
  int PlaceCol() const { return rc::kChaku; }
  int AthleteCol() const { return Relay() ? rr::kLane : rc::kNumber; }
  int TimeCol() const { return Relay() ? rr::kRec : rc::kRec; }
  int StatusCol() const { return Relay() ? rr::kStatus : rc::kStatus; }
  int RemarkCol() const { return Relay() ? 8 : 9; }
  int DetailCol() const { return Relay() ? rr::kRec2 : rc::kRec2; }
  int LaneCol() const { return Relay() ? rr::kLane : rc::kLane; }

  // One heat of eight lanes, its result rows as the program makes them (each placed at its
  // screen position, no lane yet).
  void MakeHeat() {
    if (Relay()) {
      AddRelayEvent(1, 8);
      db_.Execute(
          "UPDATE [マスタ_Rエントリー] SET [チーム名] = '東高' || (100 + [レーン]),"
          " [都道府県] = '東京', [集計部門] = '一般' WHERE [種目ID] = ?",
          kEvent);
    } else {
      AddEvent(1, 8, 0);
      db_.Execute(
          "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = 100 + [レーン],"
          " [競技者名] = '選手' || (100 + [レーン]), [集計部門] = '一般'"
          " WHERE [種目ID] = ?",
          kEvent);
    }
    ShowTrack();
  }
  void ShowTrack() {
    node_ = "C4" + Id6(kEvent);
    host_.redraw = [this] { views_->track().Redraw_TrackRec(node_, true); };
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->track().Redraw_TrackRec(node_, false);
  }
  int FirstRow() { return G().FixedRows(); }
  int RowOf(int lane) {
    for (int r = FirstRow(); r < G().Rows(); ++r)
      if (T(r, LaneCol()) == std::to_string(lane)) return r;
    ADD_FAILURE() << "no row of lane " << lane;
    return FirstRow();
  }
  std::string AthleteText(const std::string& lane) const {
    return Relay() || lane.empty() ? lane : std::to_string(100 + std::stoi(lane));
  }

  void Paste(int row, const std::string& text, bool with_place = true) {
    std::vector<std::vector<std::string>> lines;
    bool with_status = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '|');) {
      std::istringstream fields(line);
      std::vector<std::string>& f = lines.emplace_back();
      if (!with_place) f.push_back("");
      for (std::string w; fields >> w;) f.push_back(w == "-" ? "" : w);
      with_status = with_status || f.size() > 3;
    }
    std::string block;
    for (std::vector<std::string>& f : lines) {
      f.resize(with_status ? 4 : 3);
      std::vector<std::string> cells;
      if (with_place) cells.push_back(f[0]);
      if (!Relay()) cells.push_back(f[1].empty() ? "" : AthleteText(f[1]));
      cells.push_back(f[1]);
      cells.push_back(f[2]);
      if (with_status) cells.push_back(f[3]);
      for (size_t i = 0; i < cells.size(); ++i) block += (i ? "\t" : "") + cells[i];
      block += "\r";
    }
    host_.clipboard = block;
    const int col = with_place ? PlaceCol() : AthleteCol();
    G().Select(row, col, row, col);
    editor_->mnuEditPaste_Click();
  }
  void PasteCell(int row, int col, const std::string& text) {
    host_.clipboard = text + "\r";
    G().Select(row, col, row, col);
    editor_->mnuEditPaste_Click();
  }
  // Lane N in 10.NN, as kInOrder has it.
  void Receive(const std::string& lanes) {
    SendHeat(lanes, [](size_t, char lane) { return "10." + std::to_string(11 * (lane - '0')); });
    ShowTrack();
  }
  // The results CSV of the round read back into the meet by another operator; this view is
  // drawn again, as its next save would be refused.
  void CsvReadBack() {
    const fs::path file = dir_.path() / "back.csv";
    ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file, kEvent, -1, {}));
    exchange::CsvImport imp(other_);
    ASSERT_TRUE(imp.Data_ImportFile(file));
    ASSERT_EQ(imp.ImportErrorText(), "");
    ShowTrack();
  }

  void Run(const Step& step) {
    const int r = step.of ? RowOf(step.of) : FirstRow() + step.row - 1;
    switch (step.action) {
      case kPaste:
        Paste(r, step.text);
        break;
      case kPasteOrder:
        Paste(r, step.text, false);
        break;
      case kTypeRows: {
        std::istringstream in(step.text);
        int row = r;
        for (std::string line; std::getline(in, line, '|'); ++row) {
          std::istringstream f(line);
          std::string lane, time;
          f >> lane >> time;
          ASSERT_TRUE(Type(row, AthleteCol(), AthleteText(lane)));
          ASSERT_TRUE(Type(row, TimeCol(), time));
        }
        break;
      }
      case kAthlete:
        ASSERT_TRUE(Type(r, AthleteCol(), AthleteText(step.text)));
        break;
      case kStatus:
        ASSERT_TRUE(Type(r, StatusCol(), step.text));
        break;
      case kDelete:
        G().Select(r, StatusCol(), r, StatusCol());
        editor_->CellClear(0);
        break;
      case kPasteStatus:
        PasteCell(r, StatusCol(), step.text);
        break;
      case kRemark:
        ASSERT_TRUE(Type(r, RemarkCol(), step.text));
        break;
      case kDetail:
        ASSERT_TRUE(Type(r, DetailCol(), step.text));
        break;
      case kTime:
        ASSERT_TRUE(Type(r, TimeCol(), step.text));
        break;
      case kReceive:
        Receive(step.text);
        break;
      case kCsv:
        CsvReadBack();
        break;
      case kUndo:
        editor_->mnuEditUndo_Click();
        break;
      case kRoad:
        db_.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = 3 WHERE [ID] = ?", kEvent);
        ShowTrack();
        break;
      case kSwapEntries: {
        std::istringstream in(step.text);
        int a = 0, b = 0;
        in >> a >> b;
        other_.Execute(
            "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + ? + ? - [レーン],"
            " [競技者名] = '選手' || (100 + ? + ? - [レーン])"
            " WHERE [種目ID] = ? AND [レーン] IN (?, ?)",
            a, b, a, b, kEvent, a, b);
        other_.Execute("UPDATE [マスタ_実施競技_更新回数] SET [" +
                           Mod0130::EntryCounterColumn(0) + "] = [" +
                           Mod0130::EntryCounterColumn(0) + "] + 1 WHERE [ID] = ?",
                       kEvent);
        break;
      }
      case kEmptySlot:
        other_.Execute(Relay()
                           ? "UPDATE [マスタ_Rエントリー] SET [チーム名] = NULL WHERE [種目ID] = ?"
                             " AND [レーン] = ?"
                           : "UPDATE [マスタ_エントリー] SET [ナンバー] = NULL, [競技者名] = NULL"
                             " WHERE [種目ID] = ? AND [レーン] = ?",
                       kEvent, std::stoi(step.text));
        ShowTrack();
        break;
      case kRecord:
        if (step.text == "-") {
          // The record's time deleted in the record master: its words leave the remarks.
          {
            Transaction tx(db_);
            db_.Execute("UPDATE [マスタ_大会記録本体] SET [記録] = NULL");
            tx.Commit();
          }
          ShowTrack();
          break;
        }
        db_.Execute(
            "INSERT INTO [マスタ_大会記録ヘッダ] ([新記録備考表示], [タイ記録備考表示])"
            " VALUES ('大会新', '大会タイ')");
        db_.Execute(
            "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
            " SELECT ?, '*', [種目名], ? FROM [マスタ_実施競技] WHERE [ID] = ?",
            db_.LastInsertId(), std::stoll(step.text), kEvent);
        ShowTrack();
        break;
    }
  }

  // Each athlete's stored place and status by lane, as Case::places writes them; and his remark.
  std::string Athletes(bool remarks = false) {
    std::map<int, std::string> by_lane;
    Statement st = other_.Prepare(
        "SELECT [レーン], IFNULL([着順], '-'), IFNULL([失格棄権], ''), IFNULL([備考], '-')"
        " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [レーン] IS NOT NULL");
    st.BindAll(kEvent);
    while (st.Step()) {
      const int lane = st.Int(0);
      EXPECT_EQ(by_lane.count(lane), 0u) << "lane " << lane << " on two rows";
      by_lane[lane] = remarks ? st.Text(3) : st.Text(1) + st.Text(2);
    }
    std::string out;
    for (int lane = 1; lane <= 8; ++lane) {
      const auto it = by_lane.find(lane);
      out += (lane > 1 ? " " : "") + (it == by_lane.end() ? std::string("x") : it->second);
    }
    return out;
  }
  // The place field of each athlete's line in the results CSV written now, by lane: a place, or
  // the status; "x" when no line names him.
  std::string Printed() {
    const fs::path file = dir_.path() / "results.csv";
    EXPECT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file, kEvent, -1, {}));
    std::map<int, std::string> by_lane;
    for (std::string line : exchange::SplitAt(cp932::Decode(ReadBytes(file)), '\n')) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::vector<std::string> f = exchange::SplitFields(line);
      if (f.size() < 18 || f[1].empty() || f[5].empty()) continue;
      EXPECT_EQ(by_lane.count(std::stoi(f[5])), 0u) << line;
      by_lane[std::stoi(f[5])] = f[4].empty() ? "-" : f[4];
    }
    std::string out;
    for (int lane = 1; lane <= 8; ++lane) {
      const auto it = by_lane.find(lane);
      out += (lane > 1 ? " " : "") + (it == by_lane.end() ? std::string("x") : it->second);
    }
    return out;
  }
  // What the results CSV prints of athletes stored as `places`: the status where he has one.
  static std::string PrintedOf(const std::string& places) {
    std::istringstream in(places);
    std::string out;
    for (std::string w; in >> w;) {
      const size_t digits = w.find_first_not_of("-0123456789");
      const std::string shown = digits == std::string::npos ? w : w.substr(digits);
      out += (out.empty() ? "" : " ") + shown;
    }
    return out;
  }

  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", kEvent);
      db_.Execute("DELETE FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", kEvent);
      db_.Execute("DELETE FROM [マスタ_エントリー] WHERE [種目ID] = ?", kEvent);
      db_.Execute("DELETE FROM [マスタ_Rエントリー] WHERE [種目ID] = ?", kEvent);
      db_.Execute("DELETE FROM [マスタ_トラック記録] WHERE [種目ID] = ?", kEvent);
      db_.Execute("DELETE FROM [マスタ_トラック風] WHERE [種目ID] = ?", kEvent);
      db_.Execute("DELETE FROM [マスタ_写真判定状況] WHERE [種目ID] = ?", kEvent);
      db_.Execute("DELETE FROM [マスタ_大会記録本体]");
      db_.Execute("DELETE FROM [マスタ_大会記録ヘッダ]");
      MakeHeat();
      for (const Step& step : c.steps) {
        SCOPED_TRACE("step " + std::to_string(&step - c.steps.data()) + ": " + step.text);
        Run(step);
        if (step.places) {
          EXPECT_EQ(Athletes(), step.places);
        }
      }
      EXPECT_EQ(Athletes(), c.places);
      if (c.remarks) {
        EXPECT_EQ(Athletes(true), c.remarks);
      }
      EXPECT_EQ(Printed(), PrintedOf(c.places));
      for (int r = FirstRow(); r < G().Rows(); ++r) {
        const std::string id = T(r, rc::kId);
        if (id.empty()) continue;
        const std::string status = Stored("マスタ_トラック記録", "失格棄権", std::stoll(id));
        const std::string place = Stored("マスタ_トラック記録", "着順", std::stoll(id));
        EXPECT_EQ(T(r, PlaceCol()), status != "(null)" || place == "(null)" ? "" : place) << r;
        EXPECT_EQ(T(r, StatusCol()), status == "(null)" ? "" : status) << r;
      }
      EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages.front().text;
      EXPECT_TRUE(prompter_.error_boxes.empty());
      prompter_.messages.clear();
    }
  }
};

// The heat of eight as the photo-finish sheet gives it, lane N crossing Nth.
constexpr const char* kInOrder =
    "1 1 10.11|2 2 10.22|3 3 10.33|4 4 10.44|5 5 10.55|6 6 10.66|7 7 10.77|8 8 10.88";

// A runner given a status and reinstated (an appeal) beside a tie: he takes the place his
// pasted place gives him, sharing it with the runner of his time, the next place skipped; only
// those behind him move.
class ReinstatedBesideATie : public AthleteRowsTest {};

TEST_P(ReinstatedBesideATie, TakesHisPlaceAndMovesOnlyThoseBehindHim) {
  const std::string tie =
      "1 1 10.11|2 2 10.22|3 3 10.33|4 4 10.44|5 5 10.55|6 6 10.66|6 7 10.66|8 8 10.88";
  const char* whole = "1 2 3 4 5 6 6 8";
  RunCases({
      {"the last runner behind the tie, typed and typed away",
       {{kPaste, 1, tie, 0, whole},
        {kStatus, 8, "失格", 0, "1 2 3 4 5 6 6 8失格"},
        {kStatus, 8, ""}},
       whole},
      {"one of the tied, typed and deleted",
       {{kPaste, 1, tie}, {kStatus, 7, "失格", 0, "1 2 3 4 5 6 6失格 7"}, {kDelete, 7}},
       whole},
      {"the other tied, pasted and pasted away",
       {{kPaste, 1, tie}, {kPasteStatus, 6, "失格", 0, "1 2 3 4 5 6失格 6 7"}, {kPasteStatus, 6, ""}},
       whole},
      {"both tied out and back in the order they went",
       {{kPaste, 1, tie},
        {kStatus, 6, "失格"},
        {kStatus, 7, "棄権", 0, "1 2 3 4 5 6失格 6棄権 6"},
        {kStatus, 6, "", 0, "1 2 3 4 5 6 6棄権 7"},
        {kDelete, 7}},
       whole},
      {"the last and one of the tied, the last back first",
       {{kPaste, 1, tie},
        {kStatus, 7, "失格"},
        {kStatus, 8, "途棄", 0, "1 2 3 4 5 6 6失格 8途棄"},
        {kStatus, 8, "", 0, "1 2 3 4 5 6 6失格 7"},
        {kStatus, 7, ""}},
       whole},
      {"a 失格 pasted with the heat, deleted",
       {{kPaste, 1, "1 1 10.11|2 2 10.22|3 3 10.33|4 4 10.44|5 5 10.55|6 6 10.66|6 7 10.66 失格|"
                    "8 8 10.88"},
        {kDelete, 7}},
       whole},
      {"a runner ahead of the tie",
       {{kPaste, 1, tie}, {kStatus, 3, "失格", 0, "1 2 3失格 3 4 5 5 7"}, {kStatus, 3, ""}},
       whole},
      // Their detailed times tell two runners of one time apart: no tie.
      {"one time, two places, the one ahead reinstated",
       {{kPaste, 1, kInOrder},
        {kPaste, 6, "6 6 10.66|7 7 10.66"},
        {kDetail, 6, "10.661"},
        {kDetail, 7, "10.664"},
        {kStatus, 6, "失格", 0, "1 2 3 4 5 6失格 6 7"},
        {kDelete, 6}},
       "1 2 3 4 5 6 7 8"},
      {"a tie pasted after the status, the runner behind reinstated",
       {{kPaste, 1, kInOrder},
        {kStatus, 8, "失格"},
        {kPaste, 6, "6 6 10.66|6 7 10.66"},
        {kStatus, 8, "", 0, "1 2 3 4 5 6 6 8"}},
       whole},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, ReinstatedBesideATie, ::testing::Bool());

// A runner of a pasted tie comes back: the places the paste gave stand as given, nobody moves
// but those behind him, and a tie skips the places it takes.
class BackBesideAPastedTie : public AthleteRowsTest {};

TEST_P(BackBesideAPastedTie, MovesNobodyAheadOfHim) {
  const std::string apart =
      "1 1 10.11|2 2 10.22|3 3 10.33|4 4 10.44|5 5 10.55|6 6 10.66|7 7 10.66|8 8 10.88";
  RunCases({
      // The photo told two runners of one time apart: the one behind holds the place ahead
      // only while the status stands, and gives it back.
      {"one of two times pasted apart, the one ahead disqualified and the status deleted",
       {{kPaste, 1, apart}, {kStatus, 6, "失格", 0, "1 2 3 4 5 6失格 6 7"}, {kDelete, 6}},
       "1 2 3 4 5 6 7 8"},
      {"the same, the 失格 pasted with the heat",
       {{kPaste, 1,
         "1 1 10.11|2 2 10.22|3 3 10.33|4 4 10.44|5 5 10.55|6 6 10.66 失格|7 7 10.66|"
         "8 8 10.88",
         0, "1 2 3 4 5 6失格 6 7"},
        {kDelete, 6}},
       "1 2 3 4 5 6 7 8"},
      {"the same, the runner ahead of them disqualified too and both back",
       {{kPaste, 1, apart},
        {kStatus, 6, "失格"},
        {kStatus, 5, "棄権", 0, "1 2 3 4 5棄権 6失格 5 6"},
        {kDelete, 6, "", 0, "1 2 3 4 5棄権 5 6 7"},
        {kStatus, 5, ""}},
       "1 2 3 4 5 6 7 8"},
      {"the same, the one behind disqualified after him and both back",
       {{kPaste, 1, apart},
        {kStatus, 6, "失格"},
        {kStatus, 7, "失格", 0, "1 2 3 4 5 6失格 7失格 6"},
        {kDelete, 6, "", 0, "1 2 3 4 5 6 7失格 7"},
        {kStatus, 7, ""}},
       "1 2 3 4 5 6 7 8"},
      // The faster of a tie of two times was not behind the slower: they stand tied again.
      {"the slower of a tie of two times disqualified and reinstated",
       {{kPaste, 1, "1 1 10.45|2 4 10.65|3 8 10.70|3 7 10.84"},
        {kStatus, 0, "失格", 7, "1 x x 2 x x 3失格 3"},
        {kStatus, 0, "", 7}},
       "1 x x 2 x x 3 3"},
      // One pasted without a place beside a tie of his time, reinstated once a runner of the
      // tie is corrected faster: he joins the tie, which then skips the places it takes; one
      // without a time comes back behind them all.
      {"a status pasted behind a tie of his time, cleared after a correction",
       {{kPaste, 1, "1 6 10.43|2 2 10.46|3 4 10.56|4 8 10.70|4 5 10.70|- 1 - 棄権|- 7 10.70 失格"},
        {kTime, 0, "10.67", 5},
        {kStatus, 0, "", 1},
        {kStatus, 0, "", 7}},
       "7 2 x 3 4 1 4 4"},
      {"the same, a runner behind them",
       {{kPaste, 1, "1 6 10.43|2 2 10.46|3 4 10.56|4 8 10.70|4 5 10.70|6 3 10.80|- 7 10.70 失格"},
        {kTime, 0, "10.67", 5},
        {kStatus, 0, "", 7}},
       "x 2 7 3 4 1 4 4"},
      // Statuses pasted beside the one runner of their place without one: when he is
      // disqualified too, those behind close up onto his place past the places they held.
      {"the last runner of a place pasted with statuses beside him disqualified",
       {{kPaste, 1,
         "1 5 10.63|2 7 10.81 途棄|2 2 10.87|2 3 11.04 失格|5 6 11.05|6 4 11.22|7 8 11.27|"
         "7 1 11.32",
         0, "7 2 2失格 6 1 5 2途棄 7"},
        {kStatus, 0, "失格", 2}},
       "4 4失格 2失格 3 1 2 2途棄 4"},
      // Two statuses pasted beside a runner of their place keep the place they crossed in,
      // counting the status ahead of them, while he moves up with the others; the status
      // ahead cleared, the heat stands as pasted.
      {"statuses pasted beside a tie behind a status no runner's place holds, the first cleared",
       {{kPaste, 1,
         "1 1 10.26 記ﾅｼ|2 5 10.40 -|2 8 10.57 -|4 4 10.61 -|5 6 10.78 欠場|5 3 10.95 欠場|"
         "5 2 11.14 -|8 7 11.19 -",
         0, "1記ﾅｼ 4 5欠場 3 1 5欠場 7 1"},
        {kStatus, 0, "", 1}},
       "1 5 5欠場 4 2 5欠場 8 2"},
      {"the same, the status ahead held a place of its own between theirs",
       {{kPaste, 1,
         "1 2 10.10 -|2 7 10.28 -|3 4 10.31 欠場|4 6 10.45 -|4 8 10.47 欠場|4 1 10.48 失格|"
         "7 5 10.62 -|8 3 10.74 -",
         0, "4失格 1 7 3欠場 6 3 2 4欠場"},
        {kStatus, 0, "", 4}},
       "4失格 1 8 3 7 4 2 4欠場"},
      // A status pasted beside the 2nd moved nobody behind up: the runner of a pasted tie 4 4
      // back from his 欠場 is 4th beside the faster one, not ahead of him.
      {"a status pasted beside a runner ahead of a pasted tie, one of the tie back",
       {{kPaste, 1,
         "1 5 11.89|2 6 11.95|2 8 12.02 失格|4 3 12.19|4 2 12.29 欠場|6 4 12.33|7 1 12.44|"
         "8 7 12.62",
         0, "7 4欠場 4 6 1 2 8 2失格"},
        {kStatus, 0, "", 2}},
       "7 4 4 6 1 2 8 2失格"},
      // The last runner back behind them all: the place the status keeps beside the 4th counts
      // among those ahead of him, so he is 8th again, behind the 7th.
      {"a status pasted beside a tie, the last runner pasted with a status back",
       {{kPaste, 1,
         "1 5 10.95|1 3 11.13|3 4 11.27|4 7 11.31|4 1 11.51 記ﾅｼ|6 6 11.53|7 2 11.73|"
         "8 8 11.80 途棄",
         0, "4記ﾅｼ 7 1 3 1 6 4 8途棄"},
        {kStatus, 0, "", 8}},
       "4記ﾅｼ 7 1 3 1 6 4 8"},
      // Two statuses of other times pasted 1st beside the 1st, the next place not skipped: the
      // runner back from the status pasted 2nd beside a faster 2nd crossed behind the 1st, and
      // stands beside the 2nd again.
      {"statuses of other times pasted beside the 1st, one beside the 2nd back",
       {{kPaste, 1,
         "1 1 11.91 棄権|1 5 12.08 記ﾅｼ|1 7 12.22|2 2 10.91|2 3 12.20 失格|3 6 12.54|4 4 12.70", 0,
         "1棄権 2 2失格 4 1記ﾅｼ 3 1 x"},
        {kStatus, 0, "", 3}},
       "1棄権 2 2 5 1記ﾅｼ 4 1 x"},
  });
}

// A competition made before the file kept whether a hidden place was held alone works on: the
// place comes back beside the runner of its time, as a tie, with no error.
TEST_P(BackBesideAPastedTie, AFileWithoutWhatItKeepsTakesThePlaceBackAsATie) {
  db_.Execute("DROP TABLE [保留_単独着順]");
  RunCases({
      {"one of two times pasted apart, the one ahead disqualified and the status deleted",
       {{kPaste, 1,
         "1 1 10.11|2 2 10.22|3 3 10.33|4 4 10.44|5 5 10.55|6 6 10.66|7 7 10.66|8 8 10.88"},
        {kStatus, 6, "失格", 0, "1 2 3 4 5 6失格 6 7"},
        {kDelete, 6}},
       "1 2 3 4 5 6 6 8"},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, BackBesideAPastedTie, ::testing::Bool());

// The official sheet pasted over athletes who hold statuses, those rows at its bottom with an
// empty place: each athlete keeps the hidden place of his own status, so that an appeal gives
// him back the place he crossed the line in, whatever another athlete left on his new row.
class HiddenPlaceOfHisOwn : public AthleteRowsTest {};

TEST_P(HiddenPlaceOfHisOwn, AnAppealGivesBackThePlaceHeCrossedTheLineIn) {
  const std::string sheet =
      "1 1 10.11|2 3 10.33|3 4 10.44|4 5 10.55|5 6 10.66|6 8 10.88|- 2 10.22 失格|"
      "- 7 10.77 失格";
  const char* after_sheet = "1 2失格 2 3 4 5 7失格 6";
  RunCases({
      {"an appeal typed",
       {{kPaste, 1, kInOrder},
        {kStatus, 2, "失格"},
        {kStatus, 7, "失格", 0, "1 2失格 2 3 4 5 7失格 6"},
        {kPaste, 1, sheet, 0, after_sheet},
        {kStatus, 0, "", 2}},
       "1 2 3 4 5 6 7失格 7"},
      {"the other appeal, deleted",
       {{kPaste, 1, kInOrder},
        {kStatus, 2, "失格"},
        {kStatus, 7, "失格"},
        {kPaste, 1, sheet},
        {kDelete, 0, "", 7}},
       "1 2失格 2 3 4 5 6 7"},
      // The results CSV lists the athletes by place: the rows follow its lines.
      {"a device heat, the results CSV read back, the sheet, an appeal pasted",
       {{kReceive, 1, "12345678"},
        {kStatus, 2, "失格"},
        {kStatus, 7, "失格"},
        {kCsv, 0, "", 0, "1 2失格 2 3 4 5 7失格 6"},
        {kPaste, 1,
         "1 1 10.11|2 3 10.33|3 4 10.44|4 5 10.55|5 6 10.66|6 8 10.88|- 7 10.77 失格|"
         "- 2 10.22 失格",
         0, after_sheet},
        {kPasteStatus, 0, "", 2}},
       "1 2 3 4 5 6 7失格 7"},
      // The tie for 1st skips 2nd: the runner who crossed 3rd comes back 3rd.
      {"a tie for 1st, the statuses at the bottom the other way round",
       {{kPaste, 1,
         "1 1 10.11|1 2 10.11|3 3 10.33|4 4 10.44|5 5 10.55|6 6 10.66|7 7 10.77|8 8 10.88"},
        {kStatus, 3, "失格"},
        {kStatus, 8, "失格", 0, "1 1 3失格 3 4 5 6 8失格"},
        {kPaste, 1,
         "1 1 10.11|1 2 10.11|3 4 10.44|4 5 10.55|5 6 10.66|6 7 10.77|- 8 10.88 失格|"
         "- 3 10.33 失格",
         0, "1 1 3失格 3 4 5 6 8失格"},
        {kStatus, 0, "", 3}},
       "1 1 3 4 5 6 7 8失格"},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, HiddenPlaceOfHisOwn, ::testing::Bool());

// The finish order corrected after a status was given, by a paste without the status column, by
// bibs or lanes typed one after the other: the status, its hidden place and the remark go with
// the athlete; the athlete who comes onto his row takes none of them; times and places stay on
// the rows they were put on, and the places close up around the statuses where they stand then.
// A status column in the block, or a status typed, holds.
class StatusGoesWithHisAthlete : public AthleteRowsTest {};

TEST_P(StatusGoesWithHisAthlete, WhicheverWayHeIsMoved) {
  const char* swapped = "1 2 8失格 4 5 6 7 3";
  const char* remarks = "- - TR17.3 - - - - -";
  RunCases({
      {"a corrected order pasted without the status column",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kRemark, 3, "TR17.3", 0, "1 2 3失格 3 4 5 6 7"},
        {kPaste, 1,
         "1 1 10.11|2 2 10.22|3 8 10.33|4 4 10.44|5 5 10.55|6 6 10.66|7 7 10.77|8 3 10.88"}},
       swapped, remarks},
      {"the order pasted closed up around him, his place empty",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kRemark, 3, "TR17.3"},
        {kPaste, 1,
         "1 1 10.11|2 2 10.22|3 8 10.33|4 4 10.44|5 5 10.55|6 6 10.66|7 7 10.77|- 3 10.88"}},
       "1 2 3失格 4 5 6 7 3",
       remarks},
      {"two rows pasted, the athletes exchanged",
       {{kPaste, 1, kInOrder}, {kStatus, 3, "失格"}, {kPaste, 3, "3 4 10.33|4 3 10.44"}},
       "1 2 4失格 3 4 5 6 7"},
      {"typed, the athlete who comes first",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kRemark, 3, "TR17.3"},
        {kAthlete, 3, "8"},
        {kAthlete, 8, "3"}},
       swapped, remarks},
      {"typed, the athlete who leaves first",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kRemark, 3, "TR17.3"},
        {kAthlete, 8, "3"},
        {kAthlete, 3, "8"}},
       swapped, remarks},
      {"typed over rows the device filled",
       {{kReceive, 1, "12345678"}, {kStatus, 3, "棄権"}, {kAthlete, 3, "8"}, {kAthlete, 8, "3"}},
       "1 2 8棄権 4 5 6 7 3"},
      {"typed back where he was",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kAthlete, 3, "8"},
        {kAthlete, 3, "3", 0, "1 2 3失格 3 4 5 6 7"}},
       "1 2 3失格 3 4 5 6 7"},
      {"the status column in the block holds",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kPaste, 1,
         "1 1 10.11|2 2 10.22|3 8 10.33 失格|3 4 10.44 -|4 5 10.55 -|5 6 10.66 -|6 7 10.77 -|"
         "7 3 10.88 -"}},
       "1 2 7 3 4 5 6 3失格"},
      {"typed, the athlete who comes first, undone",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kAthlete, 3, "8"},
        {kAthlete, 8, "3"},
        {kUndo},
        {kUndo}},
       "1 2 3失格 3 4 5 6 7"},
      {"typed, the athlete who leaves first, undone step by step",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kAthlete, 8, "3"},
        {kAthlete, 3, "8"},
        {kUndo},
        {kUndo, 0, "", 0, "1 2 3失格 3 4 5 6 7"},
        {kAthlete, 8, "3"},
        {kAthlete, 3, "8"}},
       swapped},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, StatusGoesWithHisAthlete, ::testing::Bool());

// A remark typed for an athlete goes with him when a paste over the place column moves him onto
// a row of nobody, also where the time pasted there earns a meet record: the record word is his
// time's, shown after his remark, and no remark typed on that row for whoever comes onto it. One
// typed there holds.
class RemarkBesideARecordWord : public AthleteRowsTest {};

TEST_P(RemarkBesideARecordWord, GoesWithTheAthleteOntoARowOfNobody) {
  RunCases({
      {"moved onto a row of nobody by a pasted sheet",
       {{kRecord, 0, "1050"},
        {kPaste, 1, "1 1 12.55"},
        {kRemark, 1, "参考記録"},
        {kPaste, 1, "1 7 10.11|2 1 10.22"}},
       "2 x x x x x 1 x",
       "参考記録 大会新 x x x x x 大会新 x"},
      {"with his status, the block's status column empty",
       {{kRecord, 0, "1050"},
        {kPaste, 1, "- 1 12.55 欠場"},
        {kRemark, 1, "参考記録"},
        {kPaste, 1, "1 7 10.11 -|2 8 10.22 -|3 1 10.33 -"}},
       "3 x x x x x 1 2",
       "参考記録 大会新 x x x x x 大会新 大会新"},
      {"onto a row of nobody whose time earned the record before",
       {{kRecord, 0, "1050"},
        {kPaste, 1, "1 1 12.55|- - 10.30"},
        {kRemark, 1, "参考記録"},
        {kPaste, 1, "1 7 10.11|2 1 10.22"}},
       "2 x x x x x 1 x",
       "参考記録 大会新 x x x x x 大会新 x"},
      {"onto a row of nobody with a remark typed on it",
       {{kRecord, 0, "1050"},
        {kPaste, 1, "1 1 12.55"},
        {kRemark, 1, "参考記録"},
        {kRemark, 2, "追参"},
        {kPaste, 1, "1 7 10.11|2 1 10.22"}},
       "2 x x x x x 1 x",
       "追参 大会新 x x x x x 大会新 x"},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, RemarkBesideARecordWord, ::testing::Bool());

// A row the official sheet leaves blank holds nobody and no place: a status typed on it, then
// its athlete, moves nobody else.
class StatusOnARowOfNobody : public AthleteRowsTest {};

TEST_P(StatusOnARowOfNobody, MovesOnlyTheAthleteTypedOnIt) {
  const std::string typed = "1 10.11|2 10.22|3 10.33|4 10.44|5 10.55|6 10.66|7 10.77";
  const std::string sheet = "1 1 10.11|2 2 10.22||3 4 10.44|4 5 10.55|5 6 10.66|6 7 10.77";
  const char* stood = "1 2 3棄権 3 4 5 6 x";
  RunCases({
      {"the sheet without the status column",
       {{kTypeRows, 1, typed},
        {kStatus, 3, "棄権", 0, stood},
        {kPaste, 1, sheet, 0, "1 2 x 3 4 5 6 x"},
        {kStatus, 3, "棄権", 0, "1 2 x 3 4 5 6 x"},
        {kAthlete, 3, "3"}},
       stood},
      {"the sheet with the status column",
       {{kTypeRows, 1, typed},
        {kStatus, 3, "棄権"},
        {kPaste, 1, sheet + " -", 0, "1 2 x 3 4 5 6 x"},
        {kStatus, 3, "棄権"},
        {kAthlete, 3, "3"}},
       stood},
      {"a results CSV read back in between",
       {{kTypeRows, 1, typed},
        {kStatus, 3, "棄権"},
        {kCsv, 0, "", 0, stood},
        {kPaste, 1, sheet, 0, "1 2 x 3 4 5 6 x"},
        {kStatus, 3, "棄権"},
        {kAthlete, 3, "3"}},
       stood},
      {"the athlete typed before the status",
       {{kTypeRows, 1, typed},
        {kStatus, 3, "棄権"},
        {kPaste, 1, sheet},
        {kAthlete, 3, "3"},
        {kStatus, 3, "棄権"}},
       stood},
  });
}

// A lane whose slot names nobody, with the time the device sent for it, holds its place among the
// runners: a status typed there gives it up as a runner's would, and the results CSV read back
// keeps the places.
TEST_P(StatusOnARowOfNobody, OnALaneThatNamesNobodyGivesUpItsPlace) {
  RunCases({
      {"the device's heat, lane 3 out of the entries",
       {{kEmptySlot, 0, "3"},
        {kReceive, 1, "12345678", 0, "1 2 3 4 5 6 7 8"},
        {kStatus, 3, "失格", 0, "1 2 3失格 3 4 5 6 7"},
        {kCsv}},
       "1 2 3失格 3 4 5 6 7"},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, StatusOnARowOfNobody, ::testing::Bool());

// A runner with a remark pasted onto a row of nobody whose pasted time is a meet record: his
// remark goes with him, the record words of the time after it; they are not words typed on the
// row of nobody for whoever comes onto it.
class RemarkOntoARowOfNobody : public AthleteRowsTest {};

TEST_P(RemarkOntoARowOfNobody, GoesWithHisAthleteBesideTheRecordWords) {
  RunCases({
      {"the order pasted over the place column",
       {{kRecord, 0, "1040"},
        {kTypeRows, 1, "1 10.51|2 10.62"},
        {kRemark, 2, "TR17.3"},
        {kPaste, 1, "1 1 10.21|2 3 10.32|3 2 10.35"}},
       "1 3 2 x x x x x",
       "大会新 TR17.3 大会新 大会新 x x x x x"},
  });
}

// Typed off his row while his time there earned 大会新: what he takes aside is his own remark,
// not the words of that time; the record deleted and he pasted back, he says nothing.
TEST_P(RemarkOntoARowOfNobody, WhatHeTakesAsideIsHisOwnRemarkWithoutRecordWords) {
  RunCases({
      {"typed off beside a record, the record deleted, pasted back",
       {{kRecord, 0, "1060"},
        {kTypeRows, 1, "1 10.37|2 10.62"},
        {kRemark, 1, "大会新 TR17.3"},
        {kAthlete, 1, "3"},
        {kRecord, 0, "-"},
        {kPaste, 1, "1 3 10.37|2 2 10.62|3 1 10.70"}},
       "3 2 1 x x x x x",
       "TR17.3 - - x x x x x"},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, RemarkOntoARowOfNobody, ::testing::Bool());

// A whole heat typed down the grid, or its order pasted without the place column, over rows
// where athletes with statuses stood: whoever comes onto a row takes its place, the statuses
// go with their athletes, and the places close up around them where they stand afterwards
// (ties share a place and skip the next; a status holds none).
class HeatRetypedOverStatuses : public AthleteRowsTest {};

TEST_P(HeatRetypedOverStatuses, PlacesCloseUpAroundTheStatusesWhereTheyStand) {
  RunCases({
      // The rows of nobody behind the first moved up with its status; its athlete typed
      // elsewhere, they move back down before the next finishers are typed onto them.
      {"the first row's athlete disqualified, the heat typed with him 4th",
       {{kAthlete, 1, "8"},
        {kStatus, 1, "失格"},
        {kTypeRows, 1, "3 10.10|6 10.16|2 10.16|8 10.26|1 10.38|4 10.53|5 10.67|7 10.71"}},
       "4 3 1 5 6 2 7 4失格"},
      // Every time one (a road race's whole seconds): each runner typed onto a row ties with
      // the one of its place. The 欠場 brought onto the first row held its place alone, so the
      // row the 途棄 is brought onto next crossed 2nd, not beside him.
      {"three statuses pasted, one time for all, the heat typed in another order",
       {{kPasteOrder, 1,
         "8 21.21|5 21.33 記ﾅｼ|7 21.37 欠場|2 21.45|4 21.49 途棄|6 21.65|3 21.69|1 21.85"},
        {kTypeRows, 1, "8 22.00|5 22.00|7 22.00|2 22.00|4 22.00|6 22.00|3 22.00|1 22.00"},
        {kAthlete, 1, "7"},
        {kAthlete, 2, "6"},
        {kAthlete, 3, "2"},
        {kAthlete, 4, "4"},
        {kAthlete, 5, "8"},
        {kAthlete, 6, "3"},
        {kAthlete, 7, "5"},
        {kAthlete, 8, "1"}},
       "5 2 3 2途棄 7記ﾅｼ 1 1欠場 3"},
      // The disqualified runner pasted onto a row of nobody below the others: the runner who
      // comes onto the row the 途棄 left takes it back, and those behind him move down.
      {"a corrected order pasted without the place, the disqualified runner last",
       {{kTypeRows, 1, "7 10.13|3 10.31|1 10.35|2 10.51"},
        {kStatus, 2, "失格"},
        {kPaste, 1, "1 3 11.67|2 1 11.87|3 4 12.01|4 7 12.05|5 2 12.15"},
        {kStatus, 0, "途棄", 1, "2途棄 3 1失格 1 x x 2 x"},
        {kPasteOrder, 1, "1 11.98|4 12.06|2 12.26|7 12.44|8 12.63|3 12.72"}},
       "1途棄 2 6失格 1 x x 3 4"},
      // Off his row, or onto another, he leaves his row his time and the place he crossed in,
      // which the results CSV read back keeps.
      {"the disqualified runner typed off his row",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kAthlete, 3, "", 0, "1 2 x 3 4 5 6 7"},
        {kCsv}},
       "1 2 x 3 4 5 6 7"},
      {"the disqualified runner typed onto the row ahead, his own row emptied",
       {{kPaste, 1, kInOrder},
        {kStatus, 3, "失格"},
        {kAthlete, 2, "3"},
        {kAthlete, 3, "", 0, "1 x 2失格 2 3 4 5 6"},
        {kCsv}},
       "1 x 2失格 2 3 4 5 6"},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, HeatRetypedOverStatuses, ::testing::Bool());

// Runners tied in a pasted place, then moved by an order pasted without the place column while
// statuses come and go around them: a tie holds as many places as it has runners, and nobody
// who comes back beside it takes one of them.
class PlacesAroundAPastedTie : public AthleteRowsTest {};

TEST_P(PlacesAroundAPastedTie, EveryRunnerKeepsAPlaceOfHisOwn) {
  RunCases({
      // The tie in 3rd gains two statuses while the row behind it loses its own: that row
      // comes back after the tie, not inside it.
      {"an order pasted over a tie, three statuses moved with their athletes",
       {{kPaste, 1,
         "1 5 11.28|2 7 11.46|- 3 11.60 失格|3 4 11.77|3 2 11.80|5 6 11.93 失格|- 8 11.94 失格|"
         "5 1 12.03"},
        {kPasteOrder, 1, "7 12.74|8 12.88|5 13.07|3 13.27|6 13.32|2 13.40|4 13.41|1 13.44"}},
       "5 3 4失格 4 2 5失格 1 2失格"},
      // The first row's place emptied beside a status: the rows of nobody behind it move up,
      // so that the finishers pasted onto them next are placed from 1 on.
      {"a status pasted with an empty place on the first row, an order pasted after it",
       {{kPaste, 1, "- 4 10.45 棄権"},
        {kPasteOrder, 1, "3 10.16|6 10.25 欠場|4 10.39|7 10.49|2 10.50"}},
       "x 4 1 2 x 2欠場 3 x"},
      // Statuses pasted beside runners keep free places among theirs: a runner ahead of them
      // given a status later crossed in the paste's place, the places they keep counted once.
      {"statuses pasted beside runners, two runners given statuses after",
       {{kPaste, 1,
         "1 2 10.90|2 1 10.97|2 6 11.09 失格|4 5 11.14|5 4 11.19|5 7 11.21 欠場|7 8 11.35 途棄|"
         "7 3 11.38",
         0, "2 1 7 5 4 2失格 5欠場 7途棄"},
        {kStatus, 0, "棄権", 2},
        {kStatus, 0, "棄権", 5}},
       "1 1棄権 5 3 4棄権 2失格 5欠場 7途棄"},
      // A status pasted again with an empty place, his row holding one before: the rows of
      // nobody behind move up, but onto no runner's place; the next runner typed onto one is 6th.
      {"a status pasted with an empty place, the rows of nobody behind the runners",
       {{kPaste, 1, "- 4 10.65 記ﾅｼ|1 2 10.68|2 6 10.86|3 7 10.97|4 3 11.06|5 5 11.16"},
        {kPaste, 1, "1 3 10.90|2 6 11.03|2 5 11.04|- 4 11.22 棄権|4 2 11.35|5 7 11.38"},
        {kAthlete, 7, "8"}},
       "x 4 1 -棄権 2 2 5 6"},
      // A road race's row column is the bib's: the undo puts the athletes back by their bibs,
      // each with his own status.
      {"an order pasted over a road race's status taken back",
       {{kRoad},
        {kAthlete, 1, "3"},
        {kStatus, 1, "欠場"},
        {kPasteOrder, 1, "8 22|3 22|7 22|6 22|2 23"},
        {kUndo}},
       "x x 1欠場 x x x x x"},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, PlacesAroundAPastedTie, ::testing::Bool());

// A heat pasted again with its places but without the status column, the statuses staying with
// their athletes: the places they move are shown as stored, and a status then typed as a time
// and undone leaves the heat as it was.
class PlacesPastedBesideKeptStatuses : public AthleteRowsTest {};

TEST_P(PlacesPastedBesideKeptStatuses, AreShownAsStoredAndUndoneWhole) {
  const std::string first =
      "1 1 11.26 失格|2 6 11.36|3 5 11.49 棄権|4 4 11.68|5 3 11.69|6 8 11.86|7 7 11.88|8 2 12.06";
  const std::string again =
      "1 1 10.27|2 8 10.31|3 5 10.34|4 7 10.49|5 4 10.64|6 3 10.75|7 6 10.87|7 2 11.07";
  const char* moved = "1失格 5 4 3 3棄権 5 2 1";
  RunCases({
      {"pasted again", {{kPaste, 1, first}, {kPaste, 1, again}}, moved},
      {"pasted again, a status typed as a time, undone",
       {{kPaste, 1, first},
        {kPaste, 1, again, 0, moved},
        {kTime, 6, "DNS", 0, "1失格 4 6欠場 3 3棄権 4 2 1"},
        {kUndo}},
       moved},
  });
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, PlacesPastedBesideKeptStatuses, ::testing::Bool());

// Another operator exchanges two entrants' lanes in the entries while this grid, drawn before,
// still shows each on his old row: the bib typed there as it shows is looked up in the entries
// as they are now, and the row takes his new lane, as any bib typed does; no lane is left on two
// rows and none on no row.
class BibTypedOnAStaleGrid : public AthleteRowsTest {};

TEST_P(BibTypedOnAStaleGrid, TakesTheLaneTheEntriesGiveHimNow) {
  RunCases({
      {"both typed again where the grid shows them",
       {{kPaste, 1, kInOrder},
        {kSwapEntries, 0, "1 7"},
        {kAthlete, 1, "1"},
        {kAthlete, 7, "7"}},
       "7 2 3 4 5 6 1 8"},
      {"one typed again where the grid shows him, the other elsewhere",
       {{kPaste, 1, kInOrder}, {kSwapEntries, 0, "1 7"}, {kAthlete, 7, "7"}, {kAthlete, 1, "1"}},
       "7 2 3 4 5 6 1 8"},
  });
}

// A relay's results name the team by its lane, which the row keeps itself.
INSTANTIATE_TEST_SUITE_P(Individual, BibTypedOnAStaleGrid, ::testing::Values(false));

}  // namespace
}  // namespace ryvale::test
