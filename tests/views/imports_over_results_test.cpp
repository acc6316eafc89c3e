// Every import read over results that hold a status and a meet record typed on the screen: a
// 100m final, a 4x100mR final, a long jump and a high jump are placed, the winner's time or mark
// is typed and earns 大会新, a file is made of the results (the program's own results CSV and
// federation files, or a file of MARK5, NANS or the field input workbook with its places), then
// 失格 is typed for the third (in a field event also for the winner), and the file is imported. The
// file lists the athletes in the order of their places, the screen in the order of the lanes and
// trial orders.
//
// After each import, on the stored rows and on the results CSV written afterwards: the rows
// without a status are placed 1..n in the order of their marks, no status row prints a place,
// nobody holds a status that neither the operator nor the file gave him (the file gave none: a
// line that places the athlete or gives his mark gives the file's status, none, and its places
// stand; an import that keeps the operator's status, the NANS field file and the workbook with
// places alone, keeps it with its athlete), and 大会新 stands beside the winning mark alone,
// unless the winner keeps a status. The status typed is 失格, or 棄権 or 欠場 (an athlete who
// then ran after all).
//
// Variants: the file puts the disqualified athlete in another lane or trial order (exchanged
// with the athlete there): a status kept goes with him; the status is typed on a row of nobody
// (the athlete in lane 6 never typed on the screen, which the file then brings): it reaches
// nobody; the relay teams have short names with half-width letters (東高A), which the reader
// widens: each keeps its status. And a file naming one athlete on two lines: the second is
// refused by row, nobody is stored twice and nobody vanishes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/cp932.h"
#include "core/selection_helpers.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/import_fixture.h"
#include "exchange/import_staging.h"
#include "exchange/mark5_fixture.h"
#include "exchange/nans_fixture.h"
#include "exchange/nans_import.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_input.h"
#include "output/results_csv.h"
#include "support/build_paths.h"
#include "views/field_result_view.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
namespace rc = views::result_col;
namespace rr = views::relay_result_col;
namespace fc = views::field_col;

constexpr int kTrack = 31, kRelay = 32, kJump = 33, kHigh = 34;

enum class Format { kCsv, kFederation, kMark5, kNans, kWorkbook };

struct Case {
  const char* name;
  Format format;
  int event;
  int round;   // of the track and relay finals: the round the format's file reads into
  bool kept;   // the import keeps the status typed: the file's lines do not state it
  int dq = 1;  // the lane (trial order) 失格 is typed for: the third, or the winner
  // The lane (trial order) the file leaves out, 0 for none: every import leaves him his entry
  // and his result.
  int left_out = 0;
  // The lane (trial order) the file puts the athlete of `dq` in, exchanging him with its
  // athlete; 0 for none.
  int moved = 0;
  // 失格 is typed on a row of nobody instead (dq 0): the row the athlete of kNobody's lane would
  // have held, never typed.
  bool nobody = false;
  // Relay teams named 東高A to 東高F.
  bool short_names = false;
  // The line of the athlete in lane (trial order) twice_at names the athlete of twice_of.
  int twice_at = 0, twice_of = 0;
  // The status typed.
  const char* status = "失格";
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// One athlete of an event: its lane (trial order in a field event) and its mark, the time in
// hundredths or the mark in centimetres. The screen lists them by lane; their places are 3 1 5 2
// 6 4, the winner's mark beats the meet record, and 失格 is typed for the third (lane 1) or, in
// a field event, for the winner.
struct Athlete {
  int lane;
  int mark;
};
const std::vector<Athlete> kRunners = {{1, 1060}, {2, 1030}, {3, 1080},
                                       {4, 1050}, {5, 1090}, {6, 1070}};
const std::vector<Athlete> kTeams = {{1, 4060}, {2, 4030}, {3, 4080},
                                     {4, 4050}, {5, 4090}, {6, 4070}};
const std::vector<Athlete> kJumps = {{1, 720}, {2, 760}, {3, 700}, {4, 740}, {5, 710}};
const std::vector<Athlete> kHighJumps = {{1, 190}, {2, 205}, {3, 180}, {4, 195}, {5, 185}};
constexpr int kWinner = 2;
// The athlete whose row a nobody case leaves empty on the screen.
constexpr int kNobody = 6;

bool Field(int event) { return event == kJump || event == kHigh; }
const std::vector<Athlete>& AthletesOf(int event) {
  return event == kTrack   ? kRunners
         : event == kRelay ? kTeams
         : event == kJump  ? kJumps
                           : kHighJumps;
}
// Better first: the shorter time, the longer mark.
bool Better(int event, int a, int b) { return Field(event) ? a > b : a < b; }
int PlaceOf(int event, int lane) {
  int mark = 0;
  for (const Athlete& a : AthletesOf(event))
    if (a.lane == lane) mark = a.mark;
  int place = 1;
  for (const Athlete& a : AthletesOf(event))
    if (Better(event, a.mark, mark)) ++place;
  return place;
}
int Bib(int event, int lane) { return event * 10 + lane; }
// "10.30", "40.30", "7.60".
std::string MarkText(int mark) {
  std::string s = std::to_string(mark);
  return s.substr(0, s.size() - 2) + "." + s.substr(s.size() - 2);
}

// One row as stored or as the results CSV prints it.
struct Row {
  std::string place;  // digits, a status word or empty
  std::string status;
  std::string remark;
  std::string who = {};  // as printed: the bib (a relay: the team) and the time or mark
};

class ImportsOverResults : public ViewsTest, public ::testing::WithParamInterface<Case> {
 protected:
  static std::string Name(int event, int lane) {
    if (event == kRelay && GetParam().short_names) return "東高" + std::string(1, char('@' + lane));
    return (event == kRelay ? "チーム" : "選手") + std::to_string(Bib(event, lane));
  }
  // The lane (trial order) the file gives the athlete of `lane`.
  static int FileLane(int lane) {
    const Case& c = GetParam();
    if (c.moved == 0) return lane;
    return lane == c.dq ? c.moved : lane == c.moved ? c.dq : lane;
  }

  void SetUp() override {
    ViewsTest::SetUp();
    excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
    for (auto [k, v] : {std::pair{"競技会名", "県記録会"},
                        {"大会コード", "24330123"},
                        {"競技場名", "県営陸上競技場"},
                        {"競技場コード", "331010"},
                        {"陸協名", "岡山陸協"},
                        {"期日1", "2024/05/03"}}) {
      db_.Execute("INSERT OR REPLACE INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
                  k, v);
    }
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [新記録備考表示], [タイ記録備考表示],"
        " [風力考慮なし], [計測単位]) VALUES ('大会記録', '大会新', '大会タイ', 0, 0)");
    const int64_t header = db_.LastInsertId();
    for (auto [name, mark] :
         {std::pair{"100m", 1045}, {"4×100mR", 4045}, {"走幅跳", 750}, {"走高跳", 200}}) {
      db_.Execute(
          "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
          " VALUES (?, '*', ?, ?)",
          header, name, mark);
    }
    const int round = GetParam().round;
    const std::string r = std::to_string(round);
    const char* round_name = round == 0 ? "予選" : "決勝";
    auto event = [&](int id, int order, const char* name, int kind, int wind, int lanes) {
      const std::string d = kind == 2 ? "2" : r;
      db_.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
          " [タイム表示], [風計測], [使用マスタID], [組数" +
              d + "], [レーン数" + d + "], [ラウンド呼称" + d + "], [計測単位" + d +
              "]) VALUES (?, ?, '男子', ?, ?, 0, ?, 0, 1, ?, ?, 0)",
          id, order, name, kind, wind, lanes, kind == 2 ? "決勝" : round_name);
      db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
      if (kind != 2) {
        ASSERT_TRUE(Mod0120::Entry_Add0(db_, id, round, kind, 1, lanes));
      }
    };
    event(kTrack, 1, "100m", 0, 1, 6);
    event(kRelay, 2, "4×100mR", 1, 0, 6);
    event(kJump, 3, "走幅跳", 2, 1, 5);
    event(kHigh, 4, "走高跳", 2, 0, 5);
    // The results as typed and placed, the winner's mark aside: it is typed on the screen.
    for (int ev : {kTrack, kRelay}) {
      for (const Athlete& a : AthletesOf(ev)) {
        const int64_t bib = Bib(ev, a.lane);
        if (ev == kTrack) {
          db_.Execute(
              "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?,"
              " [所属] = '岡山ＡＣ', [マスタ外] = 1"
              " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = 1 AND [レーン] = ?",
              bib, Name(ev, a.lane), ev, round, a.lane);
        } else {
          db_.Execute(
              "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = '岡山'"
              " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = 1 AND [レーン] = ?",
              Name(ev, a.lane), ev, round, a.lane);
          for (int leg = 1; leg <= 4; ++leg) {
            const std::string n = std::to_string(leg);
            db_.Execute("UPDATE [マスタ_Rエントリー] SET [走順" + n + "] = ?, [ナンバー" + n +
                            "] = ?, [競技者名" + n + "] = ?, [マスタ外" + n +
                            "] = 1 WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = 1"
                            " AND [レーン] = ?",
                        leg, bib * 10 + leg, "走者" + std::to_string(bib * 10 + leg), ev, round,
                        a.lane);
          }
        }
        db_.Execute(
            "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [着順] = ?, [記録] = ?"
            " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = 1 AND [画面表示順] = ?",
            a.lane, PlaceOf(ev, a.lane),
            a.lane == kWinner ? std::nullopt : std::optional<int>(a.mark), ev, round, a.lane);
      }
    }
    db_.Execute("UPDATE [マスタ_トラック風] SET [風] = 10 WHERE [種目ID] = ?", kTrack);
    for (int ev : {kJump, kHigh}) {
      for (const Athlete& a : AthletesOf(ev)) {
        db_.Execute(
            "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名],"
            " [所属], [記録], [風], [順位], [マスタ外]) VALUES (?, ?, ?, ?, '岡山ＡＣ',"
            " ?, ?, ?, 1)",
            ev, a.lane, Bib(ev, a.lane), Name(ev, a.lane),
            a.lane == kWinner ? std::nullopt : std::optional<int>(a.mark),
            ev == kJump ? std::optional<int>(10) : std::nullopt, PlaceOf(ev, a.lane));
      }
    }
    for (int ev : {kTrack, kRelay, kJump, kHigh}) {
      SCOPED_TRACE(ev);
      const int mark = AthletesOf(ev)[kWinner - 1].mark;
      ASSERT_TRUE(TypeOn(ev, kWinner, Mark, ev == kJump ? "760+10" : std::to_string(mark)));
      ASSERT_EQ(Stored(ev)[kWinner].remark, "大会新");
    }
  }
  void TearDown() override {
    SelectedEvents.clear();
    excel::SetTemplateFolderForTesting({});
    ViewsTest::TearDown();
  }

  enum Column { Mark, Status };
  // Types into the row of the athlete in `lane` (trial order) of the event, as the operator does;
  // lane 0 is a track row of nobody.
  bool TypeOn(int ev, int lane, Column column, const std::string& text) {
    const std::string shown = lane == 0 ? "" : std::to_string(lane);
    if (Field(ev)) {
      node_ = "C5" + Id6(ev);
      editor_->view.CurrentNodeKey = node_;
      host_.redraw = [this] { views_->field().Redraw_Field(node_, 0, true, true); };
      views_->field().Redraw_Field(node_, 0, false, true);
      const views::FieldGridColumns& c = views_->field().Columns();
      for (int r = G().FixedRows(); r < G().Rows(); ++r) {
        if (T(r, fc::kShigi) == shown) return Type(r, column == Mark ? c.REC : c.SK, text);
      }
    } else {
      node_ = "C4" + Id6(ev);
      editor_->view.CurrentNodeKey = node_;
      host_.redraw = [this] { views_->track().Redraw_TrackRec(node_, true); };
      window_.selected.clear();
      views_->track().Redraw_TrackRec(node_, false);
      const bool relay = ev == kRelay;
      const int lane_col = relay ? rr::kLane : rc::kLane;
      const int col =
          column == Mark ? (relay ? rr::kRec : rc::kRec) : (relay ? rr::kStatus : rc::kStatus);
      for (int r = G().FixedRows(); r < G().Rows(); ++r) {
        if (T(r, lane_col) == shown) return Type(r, col, text);
      }
    }
    ADD_FAILURE() << "no row of " << lane << " in event " << ev;
    return false;
  }

  // The rows of the event by lane (trial order), as stored.
  std::map<int, Row> Stored(int ev) {
    std::map<int, Row> out;
    Statement st = other_.Prepare(
        Field(ev)
            ? "SELECT [試技順], IFNULL([順位], ''), IFNULL([失格棄権], ''), IFNULL([備考], '')"
              " FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [競技者名] IS NOT NULL"
            : "SELECT [レーン], IFNULL([着順], ''), IFNULL([失格棄権], ''), IFNULL([備考], '')"
              " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [レーン] IS NOT NULL");
    st.BindAll(ev);
    while (st.Step()) out[st.Int(0)] = Row{st.Text(1), st.Text(2), st.Text(3)};
    return out;
  }
  // The event's lines of the results CSV written now, by lane (trial order): the place field
  // (a place, or the status word), the status none, the remark.
  std::map<int, Row> Printed(int ev) {
    const fs::path file = dir_.path() / "results.csv";
    Frm9170::ResultWriter w(db_, nullptr);
    EXPECT_TRUE(w.OutputResultMain(file, ev, -1, {}));
    std::map<int, Row> out;
    for (std::string line : exchange::SplitAt(cp932::Decode(ReadBytes(file)), '\n')) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::vector<std::string> f = exchange::SplitFields(line);
      if (f.size() < 18 || f[1].empty()) continue;  // a relay's runner lines
      if (f[5].empty()) {
        // A row of nobody prints nothing but its screen position.
        EXPECT_EQ(f[7] + f[10] + f[13] + f[17], "") << line;
        continue;
      }
      out[std::stoi(f[5])] = Row{f[4], "", f[17], (ev == kRelay ? f[10] : f[6]) + ":" + f[13]};
    }
    return out;
  }

  // The file of the case, made of the results as they stand.
  void MakeFile() {
    const Case& c = GetParam();
    const fs::path folder = dir_.path() / "files";
    fs::create_directories(folder);
    switch (c.format) {
      case Format::kCsv:
        file_ = folder / "results.csv";
        ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file_, c.event, -1, {}));
        break;
      case Format::kFederation: {
        Mod3030::SelectAllEvents(db_);
        exchange::FederationOutput w(db_, nullptr);
        w.GetMstProperty();
        w.GetNewRecString();
        kind_ = c.event == kTrack ? 1 : c.event == kRelay ? 2 : c.event == kJump ? 3 : 4;
        const std::string name = "24330123" + exchange::FederationFileSuffix(kind_);
        ASSERT_TRUE(w.OutputCSV_00Main(kind_, folder, name, 0, ""));
        file_ = folder / name;
        break;
      }
      case Format::kMark5:
        mark5_ = Mark5Files(c.event, c.left_out);
        break;
      case Format::kNans:
        file_ = folder / "nans.csv";
        std::ofstream(file_, std::ios::binary) << Sjis(NansLines(c.event, c.left_out));
        break;
      case Format::kWorkbook: {
        ProgressPanel panel;
        ASSERT_EQ(Frm9290::OutputField(db_, panel, folder, c.event, 0, true), 1);
        for (const auto& e : fs::directory_iterator(folder)) {
          if (e.path().extension() == ".xlsx") file_ = e.path();
        }
        // The judges wrote the places alone.
        xlsx::Workbook wb = xlsx::Workbook::Open(file_);
        xlsx::Sheet& s = wb.sheet(wb.ActiveSheet());
        for (const Athlete& a : AthletesOf(c.event))
          s.SetNumber(4 + a.lane, xlsx::ParseCell("W1")->col, PlaceOf(c.event, a.lane));
        wb.Save(file_);
        break;
      }
    }
    if (c.left_out != 0) LeaveOut(c.left_out);
    if (c.twice_at != 0 && c.format != Format::kMark5) {
      const bool csv = c.format == Format::kCsv;
      const bool relay = c.event == kRelay;
      const size_t at = csv ? 5 : FederationField("レーン／試技順");
      // A relay team's line names the team (the results CSV in its affiliation column); its
      // runners stay its own.
      const size_t bib = relay ? at : csv ? 6 : FederationField("ナンバー");
      const size_t name = csv ? (relay ? 10 : 7) : FederationField("選手名／チーム名");
      EditLines([&](std::vector<std::string>& f) {
        if (f.size() <= std::max({at, bib, name}) || f[at] != std::to_string(c.twice_at)) return;
        if (!relay) f[bib] = std::to_string(Bib(c.event, c.twice_of));
        f[name] = Name(c.event, c.twice_of);
      });
    }
    if (c.moved != 0) {
      const size_t at = c.format == Format::kCsv ? 5 : FederationField("レーン／試技順");
      EditLines([&](std::vector<std::string>& f) {
        if (f.size() <= at || f[at].empty() ||
            f[at].find_first_not_of("0123456789") != std::string::npos)
          return;
        f[at] = std::to_string(FileLane(std::stoi(f[at])));
      });
    }
  }

  size_t FederationField(const char* name) const {
    const std::vector<std::string> cols = exchange::FederationStagingColumns(kind_);
    return static_cast<size_t>(std::find(cols.begin(), cols.end(), name) - cols.begin());
  }
  // Rewrites the fields of every line of the file.
  void EditLines(const std::function<void(std::vector<std::string>&)>& edit) {
    std::string kept;
    for (std::string line : exchange::SplitAt(cp932::Decode(ReadBytes(file_)), '\n')) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      std::vector<std::string> f = exchange::SplitFields(line);
      edit(f);
      line.clear();
      for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
      kept += line + "\r\n";
    }
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << cp932::Encode(kept);
  }

  // Takes the lines of the athlete in `lane` (trial order) out of the results CSV or federation
  // file: his line, and a relay team's runner lines under it.
  void LeaveOut(int lane) {
    const Case& c = GetParam();
    if (c.format != Format::kCsv && c.format != Format::kFederation) return;
    size_t lane_field = 5;
    if (c.format == Format::kFederation) {
      const std::vector<std::string> cols = exchange::FederationStagingColumns(kind_);
      lane_field =
          static_cast<size_t>(std::find(cols.begin(), cols.end(), "レーン／試技順") - cols.begin());
    }
    std::string kept;
    bool dropping = false;
    for (const std::string& line : exchange::SplitAt(cp932::Decode(ReadBytes(file_)), '\n')) {
      if (line.empty()) continue;
      const std::vector<std::string> f = exchange::SplitFields(line);
      // A results CSV runner line continues the team line above it.
      const bool continued = c.format == Format::kCsv && f.size() > 1 && f[1].empty();
      if (!continued) dropping = f.size() > lane_field && f[lane_field] == std::to_string(lane);
      if (!dropping) kept += line + "\n";
    }
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << cp932::Encode(kept);
  }

  bool Import() {
    const Case& c = GetParam();
    switch (c.format) {
      case Format::kCsv: {
        exchange::CsvImport imp(db_);
        const bool ok = imp.Data_ImportFile(file_);
        EXPECT_EQ(imp.ImportErrorText(), "");
        return ok;
      }
      case Format::kFederation: {
        exchange::FederationImport imp(db_);
        const bool ok = imp.RunBytes({{kind_, ReadBytes(file_)}});
        EXPECT_EQ(imp.ImportErrorText(), "");
        return ok;
      }
      case Format::kMark5:
        return exchange::Mark5Import(db_).Data_Import(SourceOf(mark5_));
      case Format::kNans: {
        exchange::NansOptions o;
        o.kiroku = true;
        return exchange::ImportNans(db_, file_, c.event, 2, *exchange::ReadNansEvent(db_, c.event),
                                    o);
      }
      case Format::kWorkbook:
        prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
        return Frm9430::ImportExcelSheet(db_, file_, {}) == c.event;
    }
    return false;
  }

  // A MARK5 export of the event's results in the order of their places.
  static Mark5Export Mark5Files(int ev, int left_out) {
    Mark5Export files = {
        {"競技会情報.txt",
         {"印刷競技会名称,競技会コード,競技場名,競技場コード,主管陸協名称,主管陸協コード,"
          "主催団体名",
          "県記録会,3301234,県営陸上競技場,331010,岡山陸協,33,岡山陸上競技協会"}},
        {"クラス.txt", {"クラスコード,クラス名", "1,男子"}},
        {"種目.txt",
         {"種目コード,種目名,種目種類,記録最大", "002,100m,1,99.99", "601,4×100mR,7,99.99",
          "073,走幅跳,9,"}},
        {"所属.txt", {"所属コード,所属名", "S1,岡山ＡＣ"}},
        {"都道府県.txt", {"都道府県コード,都道府県名", "33,岡山"}},
        {"審判.txt", {"審判番号,日本語審判名称,日本語審判氏名"}},
        {"幅投詳細.txt", {"クラスコード,種目コード,ラウンド番号,組,試技順,試技番号,記録数値,風"}},
    };
    const char* code = ev == kTrack ? "002" : ev == kRelay ? "601" : "073";
    std::vector<std::string> people = {
        "選手コード,ナンバー,選手名,選手名カナ,学年,所属コード,都道府県コード"};
    std::vector<std::string> records = {
        "クラスコード,種目コード,ラウンド番号,組,レーン,選手コード,チーム名,チーム名カナ,"
        "都道府県コード,記録,順位,記録数値,事由印字,新印字,風向風速"};
    std::vector<std::string> legs = {
        "クラスコード,種目コード,ラウンド番号,組,レーン,走者番号,オーダー,選手コード"};
    for (const Athlete& a : AthletesOf(ev)) {
      if (a.lane == left_out) continue;
      const std::string lane = std::to_string(FileLane(a.lane));
      const int named = a.lane == GetParam().twice_at ? GetParam().twice_of : a.lane;
      const std::string bib = std::to_string(Bib(ev, named));
      const std::string remark = a.lane == kWinner ? "大会新" : "";
      if (ev == kRelay) {
        for (int leg = 1; leg <= 4; ++leg) {
          const std::string runner = std::to_string(Bib(ev, a.lane) * 10 + leg);
          people.push_back("R" + runner + "," + runner + ",走者" + runner + ",,,S1,33");
          legs.push_back(std::string("1,") + code + ",4,1," + lane + "," + std::to_string(leg) +
                         "," + std::to_string(leg) + ",R" + runner);
        }
        records.push_back(std::string("1,") + code + ",4,1," + lane + ",," + Name(ev, named) +
                          ",,33," + MarkText(a.mark) + "," + std::to_string(PlaceOf(ev, a.lane)) +
                          "," + std::to_string(a.mark) + ",," + remark + ",");
      } else {
        if (a.lane != GetParam().twice_at)
          people.push_back("P" + bib + "," + bib + "," + Name(ev, a.lane) + ",,,S1,33");
        records.push_back(std::string("1,") + code + ",4,1," + lane + ",P" + bib + ",,,," +
                          MarkText(a.mark) + "," + std::to_string(PlaceOf(ev, a.lane)) + "," +
                          std::to_string(a.mark) + ",," + remark + ",+1.0");
      }
    }
    files["選手.txt"] = people;
    files["記録.txt"] = records;
    files["リレー詳細.txt"] = legs;
    files["スケジュール.txt"] = {
        "競技日,クラスコード,種目コード,ラウンド番号,ラウンド名,組数,レーン数,基準１,基準２,"
        "開始時刻,招集時刻",
        std::string("2024/05/03,1,") + code + ",4,決勝,1," + (ev == kJump ? "5" : "6") +
            ",,,10:00,09:40"};
    return files;
  }

  // NANS lines of the event's results, in the order of their places.
  static std::vector<std::string> NansLines(int ev, int left_out) {
    std::vector<Athlete> by_place;
    for (const Athlete& a : AthletesOf(ev))
      if (a.lane != left_out) by_place.push_back(a);
    std::sort(by_place.begin(), by_place.end(),
              [&](const Athlete& a, const Athlete& b) { return Better(ev, a.mark, b.mark); });
    std::vector<std::string> lines = {NansCsv({})};
    for (const Athlete& a : by_place) {
      std::map<int, std::string> f = {{4, "1"},
                                      {5, std::to_string(a.lane)},
                                      {9, std::to_string(Bib(ev, a.lane))},
                                      {10, Name(ev, a.lane)},
                                      {22, MarkText(a.mark)},
                                      {23, ev == kRelay ? "0" : "+1.0"},
                                      {24, std::to_string(PlaceOf(ev, a.lane))},
                                      {25, "0"}};
      if (ev == kRelay) f[7] = Name(ev, a.lane);
      lines.push_back(NansCsv(f));
    }
    return lines;
  }

  // What the case must leave, stored or printed.
  void Check(const std::map<int, Row>& rows, bool printed) {
    const Case& c = GetParam();
    // An athlete the file leaves out keeps his lane and his result, whatever the import.
    const std::vector<Athlete> athletes = AthletesOf(c.event);
    ASSERT_EQ(rows.size(), athletes.size());
    std::vector<std::pair<int, int>> placed;  // mark, place
    std::set<int> statuses;
    for (const Athlete& a : athletes) {
      const Row& r = rows.at(FileLane(a.lane));
      const bool digits =
          !r.place.empty() && r.place.find_first_not_of("0123456789") == std::string::npos;
      const bool status = printed ? !r.place.empty() && !digits : !r.status.empty();
      if (status) {
        statuses.insert(FileLane(a.lane));
        if (printed) {
          EXPECT_EQ(r.place, c.status) << a.lane;
        }
      } else {
        ASSERT_TRUE(digits) << a.lane << " " << r.place;
        placed.emplace_back(a.mark, std::stoi(r.place));
      }
      // The meet record stands beside the winning mark, unless it is no result.
      const bool earns = a.lane == kWinner && !status;
      EXPECT_EQ(r.remark.find("大会新") != std::string::npos, earns) << a.lane << " " << r.remark;
    }
    EXPECT_EQ(statuses, c.kept && !c.nobody ? std::set<int>{FileLane(c.dq)} : std::set<int>{});
    std::sort(placed.begin(), placed.end(),
              [&](const auto& a, const auto& b) { return Better(c.event, a.first, b.first); });
    for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].second, int(i + 1)) << i;
  }

  fs::path file_;
  int kind_ = 0;
  Mark5Export mark5_;
};

TEST_P(ImportsOverResults, EachAthleteKeepsHisPlaceStatusAndRecordRemark) {
  const Case& c = GetParam();
  MakeFile();
  if (c.nobody) {
    // A heat typed without the athlete of kNobody: his row holds nobody.
    other_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = NULL, [記録] = NULL, [着順] = [画面表示順]"
        " WHERE [種目ID] = ? AND [レーン] = ?",
        c.event, kNobody);
    ASSERT_TRUE(TypeOn(c.event, 0, Status, c.status));
    ASSERT_EQ(other_.QueryText("SELECT [失格棄権] FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
                               " AND [レーン] IS NULL",
                               c.event),
              c.status);
  } else {
    ASSERT_TRUE(TypeOn(c.event, c.dq, Status, c.status));
    ASSERT_EQ(Stored(c.event)[c.dq].status, c.status);
  }
  ASSERT_TRUE(Import());
  // No result row holds a lane, time, place or status where nobody stands.
  EXPECT_EQ(
      other_.QueryInt(
          Field(c.event)
              ? "SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ?"
                " AND [ナンバー] IS NULL AND [競技者名] IS NULL AND ([記録] IS NOT NULL"
                " OR [順位] IS NOT NULL OR [失格棄権] IS NOT NULL)"
              : "SELECT COUNT(*) FROM [マスタ_トラック記録] AS r WHERE r.[種目ID] = ?"
                " AND (r.[レーン] IS NOT NULL OR r.[記録] IS NOT NULL"
                " OR r.[失格棄権] IS NOT NULL) AND NOT EXISTS (SELECT 1 FROM"
                " [マスタ_エントリー] AS e WHERE e.[種目ID] = r.[種目ID]"
                " AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
                " AND (e.[ナンバー] IS NOT NULL OR e.[競技者名] IS NOT NULL)) AND NOT EXISTS"
                " (SELECT 1 FROM [マスタ_Rエントリー] AS e WHERE e.[種目ID] = r.[種目ID]"
                " AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
                " AND e.[チーム名] IS NOT NULL)",
          c.event),
      0);
  {
    SCOPED_TRACE("stored");
    Check(Stored(c.event), false);
  }
  {
    SCOPED_TRACE("printed");
    Check(Printed(c.event), true);
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A file that names one athlete, or one relay team, on two lines of a heat or field event (the
// line of lane, or trial order, 5 names the athlete of 3; a relay team's line names the team of 3
// over its own runners): the line that would enter him twice is refused by row, naming both
// lines, and writes nothing; nobody is stored twice and nobody vanishes. A field event keeps its
// rows the file does not write: the line naming him where he stands is kept, whichever comes
// first; in a heat the file fills afresh, the later line is refused and the athlete of the lane
// it named keeps his entry and his result there, stored and printed. MARK5 stops at its error
// box and keeps nothing.
class OneAthleteOnTwoLines : public ImportsOverResults {};

TEST_P(OneAthleteOnTwoLines, IsEnteredOnce) {
  const Case& c = GetParam();
  MakeFile();
  const bool relay = c.event == kRelay;
  const std::string bib =
      relay ? Name(c.event, c.twice_of) : std::to_string(Bib(c.event, c.twice_of));
  const std::string named = relay ? "「" + bib + "」" : "ナンバー" + bib;
  // The bib (a relay: the team) and mark of the athlete the lane (trial order) holds.
  auto held = [&](int lane) {
    const std::optional<std::string> v =
        Field(c.event)
            ? other_.QueryText(
                  "SELECT [ナンバー] || ':' || IFNULL([記録], '') FROM [マスタ_フィールド]"
                  " WHERE [種目ID] = ? AND [試技順] = ?",
                  c.event, lane)
            : other_.QueryText(
                  std::string("SELECT ") + (relay ? "e.[チーム名]" : "e.[ナンバー]") +
                      " || ':' || IFNULL(r.[記録], '') FROM " +
                      (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
                      " AS e LEFT JOIN [マスタ_トラック記録] AS r ON r.[種目ID] = e.[種目ID] AND"
                      " r.[ラウンド] = e.[ラウンド] AND r.[組] = e.[組] AND r.[レーン] = e.[レーン]"
                      " WHERE e.[種目ID] = ? AND e.[ラウンド] = ? AND e.[組] = 1 AND e.[レーン] = "
                      "?",
                  c.event, c.round, lane);
    return v.value_or("");
  };
  const std::string at_before = held(c.twice_at), of_before = held(c.twice_of);
  if (c.format == Format::kMark5) {
    prompter_.ExpectErrorBoxes();
    EXPECT_FALSE(exchange::Mark5Import(db_).Data_Import(SourceOf(mark5_)));
    ASSERT_EQ(prompter_.error_boxes.size(), 1u);
    EXPECT_TRUE(std::regex_search(
        prompter_.error_boxes[0],
        std::regex("記録\\.txt [0-9]+行目: " + named + "が[0-9]+行目と重複しています")))
        << prompter_.error_boxes[0];
    EXPECT_EQ(held(c.twice_at), at_before);
    EXPECT_EQ(held(c.twice_of), of_before);
    return;
  }
  std::string errors;
  if (c.format == Format::kCsv) {
    exchange::CsvImport imp(db_);
    ASSERT_TRUE(imp.Data_ImportFile(file_));
    errors = imp.ImportErrorText();
  } else {
    exchange::FederationImport imp(db_);
    ASSERT_TRUE(imp.RunBytes({{kind_, ReadBytes(file_)}}));
    errors = imp.ImportErrorText();
  }
  // One row error, naming the refused line and the kept one; a results CSV names the runner
  // lines of a relay team with its line.
  std::string expected = "●行([0-9]+) " + named + "が行([0-9]+)と重複しています\r\n";
  for (int runner = 2; runner <= 4 && relay && c.format == Format::kCsv; ++runner)
    expected += "●行[0-9]+ " + named + "が行\\2と重複しています\r\n";
  std::smatch m;
  ASSERT_TRUE(std::regex_match(errors, m, std::regex(expected))) << errors;
  EXPECT_NE(m[1], m[2]);
  // He stands once, where his own line puts him, with his own mark.
  const std::string his_mark = bib + ":" + std::to_string(AthletesOf(c.event)[c.twice_of - 1].mark);
  EXPECT_EQ(held(c.twice_of), his_mark);
  EXPECT_EQ(other_.QueryInt(Field(c.event) ? "SELECT COUNT(*) FROM [マスタ_フィールド] WHERE"
                                             " [種目ID] = ? AND [ナンバー] = ?"
                            : relay ? "SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE"
                                      " [種目ID] = ? AND [チーム名] = ?"
                                    : "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE"
                                      " [種目ID] = ? AND [ナンバー] = ?",
                            c.event, bib),
            1);
  // The athlete of the lane (trial order) whose line named him keeps it, with his own mark.
  EXPECT_EQ(held(c.twice_at), at_before);
  if (!Field(c.event)) {
    const std::map<int, Row> printed = Printed(c.event);
    // "10秒30", "40秒90".
    const auto mark = [&](int lane) {
      const std::string t = MarkText(AthletesOf(c.event)[lane - 1].mark);
      return t.substr(0, t.find('.')) + "秒" + t.substr(t.find('.') + 1);
    };
    ASSERT_TRUE(printed.count(c.twice_at) && printed.count(c.twice_of));
    EXPECT_EQ(printed.at(c.twice_of).who, bib + ":" + mark(c.twice_of));
    EXPECT_EQ(printed.at(c.twice_at).who,
              (relay ? Name(c.event, c.twice_at) : std::to_string(Bib(c.event, c.twice_at))) + ":" +
                  mark(c.twice_at));
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryImport, OneAthleteOnTwoLines,
                         ::testing::Values(Case{.name = "CsvIndividual",
                                                .format = Format::kCsv,
                                                .event = kTrack,
                                                .round = 0,
                                                .kept = false,
                                                .twice_at = 5,
                                                .twice_of = 3},
                                           Case{.name = "CsvField",
                                                .format = Format::kCsv,
                                                .event = kJump,
                                                .round = 0,
                                                .kept = false,
                                                .twice_at = 5,
                                                .twice_of = 3},
                                           Case{.name = "Federation01",
                                                .format = Format::kFederation,
                                                .event = kTrack,
                                                .round = 2,
                                                .kept = true,
                                                .twice_at = 5,
                                                .twice_of = 3},
                                           Case{.name = "Federation03",
                                                .format = Format::kFederation,
                                                .event = kJump,
                                                .round = 2,
                                                .kept = true,
                                                .twice_at = 5,
                                                .twice_of = 3},
                                           Case{.name = "Mark5Track",
                                                .format = Format::kMark5,
                                                .event = kTrack,
                                                .round = 2,
                                                .kept = true,
                                                .twice_at = 5,
                                                .twice_of = 3},
                                           Case{.name = "Mark5Field",
                                                .format = Format::kMark5,
                                                .event = kJump,
                                                .round = 2,
                                                .kept = true,
                                                .twice_at = 5,
                                                .twice_of = 3},
                                           Case{.name = "CsvRelay",
                                                .format = Format::kCsv,
                                                .event = kRelay,
                                                .round = 0,
                                                .kept = false,
                                                .twice_at = 5,
                                                .twice_of = 3},
                                           Case{.name = "Federation02",
                                                .format = Format::kFederation,
                                                .event = kRelay,
                                                .round = 2,
                                                .kept = true,
                                                .twice_at = 5,
                                                .twice_of = 3},
                                           Case{.name = "Mark5Relay",
                                                .format = Format::kMark5,
                                                .event = kRelay,
                                                .round = 2,
                                                .kept = true,
                                                .twice_at = 5,
                                                .twice_of = 3}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(
    EveryImport, ImportsOverResults,
    ::testing::Values(
        Case{"CsvIndividual", Format::kCsv, kTrack, 0, false},
        Case{"CsvRelay", Format::kCsv, kRelay, 0, false},
        Case{"CsvField", Format::kCsv, kJump, 0, false},
        Case{"Federation01", Format::kFederation, kTrack, 2, false},
        Case{"Federation02", Format::kFederation, kRelay, 2, false},
        Case{"Federation03", Format::kFederation, kJump, 2, false},
        Case{"Federation04", Format::kFederation, kHigh, 2, false},
        Case{"Mark5Track", Format::kMark5, kTrack, 2, false},
        Case{"Mark5Relay", Format::kMark5, kRelay, 2, false},
        Case{"Mark5Field", Format::kMark5, kJump, 2, false},
        Case{"NansTrack", Format::kNans, kTrack, 2, false},
        Case{"NansRelay", Format::kNans, kRelay, 2, false},
        Case{"NansField", Format::kNans, kJump, 2, true},
        Case{"WorkbookPlaces", Format::kWorkbook, kJump, 2, true},
        Case{"CsvFieldWinner", Format::kCsv, kJump, 0, false, kWinner},
        Case{"Federation03Winner", Format::kFederation, kJump, 2, false, kWinner},
        Case{"NansFieldWinner", Format::kNans, kJump, 2, true, kWinner},
        Case{"WorkbookPlacesWinner", Format::kWorkbook, kJump, 2, true, kWinner},
        Case{"CsvIndividualLeftOut", Format::kCsv, kTrack, 0, false, 1, 6},
        Case{"CsvRelayLeftOut", Format::kCsv, kRelay, 0, false, 1, 6},
        Case{"CsvFieldLeftOut", Format::kCsv, kJump, 0, false, 1, 5},
        Case{"Federation01LeftOut", Format::kFederation, kTrack, 2, false, 1, 6},
        Case{"Federation02LeftOut", Format::kFederation, kRelay, 2, false, 1, 6},
        Case{"Federation03LeftOut", Format::kFederation, kJump, 2, false, 1, 5},
        Case{"Mark5TrackLeftOut", Format::kMark5, kTrack, 2, false, 1, 6},
        Case{"Mark5RelayLeftOut", Format::kMark5, kRelay, 2, false, 1, 6},
        Case{"NansTrackLeftOut", Format::kNans, kTrack, 2, false, 1, 6},
        Case{"NansRelayLeftOut", Format::kNans, kRelay, 2, false, 1, 6},
        Case{"NansFieldLeftOut", Format::kNans, kJump, 2, true, 1, 5},
        // The file moves the disqualified athlete to lane (trial order) 3.
        Case{"Federation01Moved", Format::kFederation, kTrack, 2, false, 1, 0, 3},
        Case{"Federation02Moved", Format::kFederation, kRelay, 2, false, 1, 0, 3},
        Case{"Federation03Moved", Format::kFederation, kJump, 2, false, 1, 0, 3},
        Case{"Federation04Moved", Format::kFederation, kHigh, 2, false, 1, 0, 3},
        Case{"Mark5TrackMoved", Format::kMark5, kTrack, 2, false, 1, 0, 3},
        Case{"Mark5RelayMoved", Format::kMark5, kRelay, 2, false, 1, 0, 3},
        Case{"Mark5FieldMoved", Format::kMark5, kJump, 2, false, 1, 0, 3},
        Case{"CsvIndividualMoved", Format::kCsv, kTrack, 0, false, 1, 0, 3},
        // 失格 typed on a row of nobody.
        Case{"Federation01Nobody", Format::kFederation, kTrack, 2, false, 0, 0, 0, true},
        Case{"Federation02Nobody", Format::kFederation, kRelay, 2, false, 0, 0, 0, true},
        Case{"Mark5TrackNobody", Format::kMark5, kTrack, 2, false, 0, 0, 0, true},
        Case{"Mark5RelayNobody", Format::kMark5, kRelay, 2, false, 0, 0, 0, true},
        Case{"CsvIndividualNobody", Format::kCsv, kTrack, 0, false, 0, 0, 0, true},
        Case{"NansTrackNobody", Format::kNans, kTrack, 2, false, 0, 0, 0, true},
        // Short team names the reader widens.
        Case{"Federation02Short", Format::kFederation, kRelay, 2, false, 1, 0, 0, false, true},
        Case{"Federation02ShortMoved", Format::kFederation, kRelay, 2, false, 1, 0, 3, false, true},
        Case{"Federation02ShortLeftOut", Format::kFederation, kRelay, 2, false, 1, 6, 0, false,
             true},
        Case{"CsvRelayShort", Format::kCsv, kRelay, 0, false, 1, 0, 0, false, true},
        // 棄権 or 欠場 typed for an athlete who then ran: the file places him.
        Case{.name = "Federation01Withdrawn",
             .format = Format::kFederation,
             .event = kTrack,
             .round = 2,
             .kept = false,
             .status = "棄権"},
        Case{.name = "Federation02Absent",
             .format = Format::kFederation,
             .event = kRelay,
             .round = 2,
             .kept = false,
             .status = "欠場"},
        Case{.name = "Mark5TrackAbsent",
             .format = Format::kMark5,
             .event = kTrack,
             .round = 2,
             .kept = false,
             .status = "欠場"},
        Case{.name = "Mark5FieldWithdrawn",
             .format = Format::kMark5,
             .event = kJump,
             .round = 2,
             .kept = false,
             .status = "棄権"},
        Case{.name = "CsvIndividualAbsent",
             .format = Format::kCsv,
             .event = kTrack,
             .round = 0,
             .kept = false,
             .status = "欠場"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ryvale::test
