// Times of 100 s and more, and times carried into the hour, through every way they come in and
// go out: typed, rounded up from the detail, pasted and imported (results CSV, federation file,
// NANS, MARK5), then as the track result grid stores and shows them, as each export writes them
// (results CSV, federation track and road files, road-relay file, scoreboard) and as the
// program's own imports read those files back, with their default options. Throughout it is the
// time run, in the seconds, minutes and road forms. And one time text (minutes and seconds
// marks, a road time's tenths) read alike by the grid and every file that writes times as text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "devices/scoreboard_files.h"
#include "devices/scoreboard_settings.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/mark5_fixture.h"
#include "exchange/nans_import.h"
#include "gui/window_test_support.h"
#include "output/results_csv.h"
#include "output/road_relay_export.h"
#include "ranking/result_checks.h"
#include "support/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::test::Settle;
using ryvale::test::TypeInto;

constexpr int kSeconds = 15;  // 400m shown in seconds
constexpr int kMinutes = 16;  // 5000m shown in minutes
constexpr int kRoad = 17;     // a 20km road race, whole seconds
constexpr int kEvents[] = {kSeconds, kMinutes, kRoad};
constexpr int kRec = 7, kRec2 = 10;

// How a case's time comes in.
enum class Source { kTyped, kRounded, kPasted, kCsv, kFederation, kNans, kMark5 };

struct Case {
  int event;
  int lane;  // the row: lane and place of the final's one heat; bib event * 100 + lane
  Source source;
  const char* input;  // typed or pasted text, the file's time field; MARK5: its 記録数値
  const char* stored;
  const char* shown;   // the grid, and the scoreboard file
  const char* csv;     // the results CSV
  const char* fed;     // the federation track or road file (times starred)
  const char* ekiden;  // the road-relay file
};

// clang-format off
const Case kCases[] = {
    {kSeconds, 1, Source::kTyped, "65.12", "6512", "65.12", "65秒12", "65.12*", "00006512"},
    {kSeconds, 2, Source::kRounded, "99.995", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    // The grid's own text typed, and pasted, below a time of 100 s.
    {kSeconds, 3, Source::kTyped, "100.00", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    {kSeconds, 4, Source::kPasted, "100.00", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    // Three digits before the point are seconds; minutes typed are counted as seconds, and a
    // time typed with them is whole.
    {kSeconds, 5, Source::kRounded, "139.995", "22000", "140.00", "140秒00", "140.00*", "00022000"},
    {kSeconds, 6, Source::kRounded, "1:39.995", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    {kSeconds, 7, Source::kTyped, "1:45.30", "14530", "105.30", "105秒30", "105.30*", "00014530"},
    {kSeconds, 8, Source::kCsv, "100秒00", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    {kSeconds, 9, Source::kFederation, "100.00", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    {kSeconds, 10, Source::kNans, "100.00", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    {kSeconds, 11, Source::kMark5, "14000", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    // A second gained at a minute stays in the seconds form; an hour is counted in seconds.
    {kSeconds, 12, Source::kRounded, "59.995", "6000", "60.00", "60秒00", "60.00*", "00006000"},
    {kSeconds, 13, Source::kRounded, "3599.995", "1000000", "3600.00", "3600秒00", "3600.00*", "01000000"},
    {kSeconds, 14, Source::kTyped, "3725.40", "1020540", "3725.40", "3725秒40", "3725.40*", "01020540"},
    // Digits alone are a stored time's, five of them minutes, seconds and hundredths, whatever
    // the row above; below it they take only the places they lack.
    {kSeconds, 15, Source::kTyped, "1034", "1034", "10.34", "10秒34", "10.34*", "00001034"},
    {kSeconds, 16, Source::kTyped, "10512", "6512", "65.12", "65秒12", "65.12*", "00006512"},
    {kSeconds, 17, Source::kTyped, "10000", "6000", "60.00", "60秒00", "60.00*", "00006000"},
    {kSeconds, 18, Source::kTyped, "12345", "8345", "83.45", "83秒45", "83.45*", "00008345"},
    {kSeconds, 19, Source::kTyped, "14012", "14012", "100.12", "100秒12", "100.12*", "00014012"},
    {kSeconds, 20, Source::kTyped, "15999", "15999", "119.99", "119秒99", "119.99*", "00015999"},
    {kSeconds, 21, Source::kTyped, "20000", "20000", "120.00", "120秒00", "120.00*", "00020000"},
    {kSeconds, 22, Source::kTyped, "140.12", "22012", "140.12", "140秒12", "140.12*", "00022012"},
    {kSeconds, 23, Source::kTyped, "14000", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    {kSeconds, 24, Source::kTyped, "9950", "9950", "99.50", "99秒50", "99.50*", "00009950"},
    {kSeconds, 25, Source::kTyped, "14000", "14000", "100.00", "100秒00", "100.00*", "00014000"},
    {kSeconds, 26, Source::kTyped, "050", "14050", "100.50", "100秒50", "100.50*", "00014050"},
    // The minutes display carries into the hour and shows it.
    {kMinutes, 1, Source::kTyped, "1:40.00", "14000", "1:40.00", "1分40秒00", "1:40.00*", "00014000"},
    {kMinutes, 2, Source::kRounded, "59:59.995", "1000000", "1:00:00.00", "1時間00分00秒00", "1:00:00.00*", "01000000"},
    {kMinutes, 3, Source::kCsv, "100秒00", "14000", "1:40.00", "1分40秒00", "1:40.00*", "00014000"},
    {kMinutes, 4, Source::kTyped, "1:00:00.00", "1000000", "1:00:00.00", "1時間00分00秒00", "1:00:00.00*", "01000000"},
    // Sixty minutes typed are an hour, as a rounded-up time carries them.
    {kMinutes, 5, Source::kTyped, "62:30.00", "1023000", "1:02:30.00", "1時間02分30秒00", "1:02:30.00*", "01023000"},
    {kMinutes, 6, Source::kRounded, "59.995", "10000", "1:00.00", "1分00秒00", "1:00.00*", "00010000"},
    {kMinutes, 7, Source::kRounded, "99.995", "14000", "1:40.00", "1分40秒00", "1:40.00*", "00014000"},
    // The road form rounds up to whole seconds, carrying into the hour.
    {kRoad, 1, Source::kRounded, "59:59.5", "10000", "1:00:00", "1時間00分00秒", "1:00:00*", "00010000"},
    {kRoad, 2, Source::kTyped, "2:10:23", "21023", "2:10:23", "2時間10分23秒", "2:10:23*", "00021023"},
    {kRoad, 3, Source::kRounded, "2:10:59.5", "21100", "2:11:00", "2時間11分00秒", "2:11:00*", "00021100"},
};
// clang-format on

int Bib(const Case& c) { return c.event * 100 + c.lane; }
int GridRow(const Case& c) { return ryvale::editing::GridMetaRow::Count + c.lane - 1; }
const char* EventName(int event) {
  return event == kSeconds ? "400m" : event == kMinutes ? "5000m" : "20km";
}
int Display(int event) { return event == kSeconds ? 0 : event == kMinutes ? 1 : 3; }
std::string NodeKey(int event) { return "C40000" + std::to_string(event); }

// Result checks that find something let the run go on.
class CheckAnswers : public ryvale::CheckDialogs {
 public:
  CheckAnswers() { previous_ = ryvale::SetCheckDialogs(this); }
  ~CheckAnswers() override { ryvale::SetCheckDialogs(previous_); }
  int16_t Warning(const std::string&) override { return 0; }
  void DataCheck(const std::string&, int32_t) override {}

 private:
  ryvale::CheckDialogs* previous_ = nullptr;
};

std::vector<std::string> Split(const std::string& line, char at) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t to = line.find(at); to != std::string::npos; to = line.find(at, from)) {
    out.push_back(line.substr(from, to - from));
    from = to + 1;
  }
  out.push_back(line.substr(from));
  return out;
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines =
      Split(ryvale::cp932::Decode(ryvale::test::ReadBytes(file)), '\n');
  for (std::string& l : lines) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// bib -> [記録] of every result row of a competition whose lane holds a bib.
std::map<std::string, std::string> StoredByBib(Database& db) {
  std::map<std::string, std::string> out;
  ryvale::Statement st = db.Prepare(
      "SELECT e.[ナンバー], IFNULL(r.[記録], 'Null') FROM [マスタ_トラック記録] r"
      " JOIN [マスタ_エントリー] e ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド]"
      "  AND e.[組] = r.[組] AND e.[レーン] = r.[レーン] WHERE e.[ナンバー] IS NOT NULL");
  while (st.Step()) out[st.Text(0)] = st.Text(1);
  return out;
}

// What an import of one time stored into a competition of its own: the row's 記録 and 記録詳細
// ("Null" for none), and whether it took the line, with the row errors it gave.
struct Imported {
  bool ok = false;
  std::string errors;
  std::string time = "Null", finer = "Null";
};

// The meet of the finals of kSeconds, kMinutes and kRoad, and each import of one time into an
// empty competition beside it.
class TimeFilesTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override { selected_ = ryvale::SelectedEvents; }
  void TearDown() override {
    ryvale::SelectedEvents = selected_;
    MeetWindowTest::TearDown();
  }

  // The meet's properties and its three finals of one heat, `lanes` entrants each (bib
  // event * 100 + lane); its connection.
  Database MakeMeet(const std::map<int, int>& lanes) {
    Database db = Prepare(2400);
    for (auto [k, v] : {std::pair{"大会コード", "24330123"},
                        {"競技場名", "県営陸上競技場"},
                        {"競技場コード", "331010"},
                        {"陸協名", "岡山陸協"},
                        {"期日1", "2024/05/03"},
                        {"期日2", "2024/05/04"},
                        {"自動切り上げ", "1"}}) {
      db.Execute("INSERT OR REPLACE INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
                 k, v);
    }
    for (const auto& [event, count] : lanes) {
      db.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
          " [タイム表示], [風計測], [組数2], [レーン数2], [ラウンド呼称2], [日付2], [開始時刻2],"
          " [計測単位2]) VALUES (?, ?, '一般男子', ?, 0, ?, 0, 1, ?, '決勝', '05/04', '10:00', 0)",
          event, event, EventName(event), Display(event), count);
      db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", event);
      EXPECT_TRUE(Mod0120::Entry_Add0(db, event, 2, 0, 1, static_cast<int16_t>(count)));
      for (int lane = 1; lane <= count; ++lane) {
        const int bib = event * 100 + lane;
        db.Execute(
            "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [所属] = '岡山ＡＣ',"
            " [都道府県] = '岡山', [マスタ外] = 1 WHERE [種目ID] = ? AND [ラウンド] = 2 AND"
            " [レーン] = ?",
            bib, "選手 " + std::to_string(bib), event, lane);
      }
      // Each row holds its lane's entrant, placed in the order of the lanes.
      db.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順]"
          " WHERE [種目ID] = ?",
          event);
    }
    return db;
  }

  // An empty competition beside the meet.
  Database Fresh(const char* name) {
    const fs::path file = dir_.path() / name;
    fs::copy_file(env_.program_folder / "Shell.qrl", file, fs::copy_options::overwrite_existing);
    return Database(file);
  }

  static void ReadRow(Database& db, Imported& into) {
    ryvale::Statement st = db.Prepare(
        "SELECT IFNULL([記録], 'Null'), IFNULL([記録詳細], 'Null') FROM [マスタ_トラック記録]"
        " WHERE [記録] IS NOT NULL OR [記録詳細] IS NOT NULL");
    if (st.Step()) {
      into.time = st.Text(0);
      into.finer = st.Text(1);
    }
  }

  Imported ByCsv(int event, int bib, const std::string& input) {
    Database db = Fresh("csv_in.qrl");
    ryvale::exchange::CsvImport imp(db);
    // 部門名, 種目名, ラウンド名, 組, 着順, レーン, ナンバー, 競技者名 ... 記録 (field 14), 風力.
    std::vector<std::string> f(15);
    f[0] = "一般男子";
    f[1] = EventName(event);
    f[2] = "決勝";
    f[3] = f[4] = f[5] = "1";
    f[6] = std::to_string(bib);
    f[7] = "甲野 一";
    f[13] = input;
    Imported r;
    r.ok = imp.Data_Import(ryvale::test::Sjis({ryvale::test::Csv(f)}));
    r.errors = imp.ImportErrorText();
    ReadRow(db, r);
    return r;
  }

  // The track file; a road race's time, the road file.
  Imported ByFederation(int event, int bib, const std::string& input) {
    Database db = Fresh("fed_in.qrl");
    const int kind = event == kRoad ? 6 : 1;
    const std::vector<std::string> cols = ryvale::exchange::FederationStagingColumns(kind);
    const std::map<std::string, std::string> values = {{"競技会名", "県記録会"},
                                                       {"競技会コード", "24330123"},
                                                       {"競技場", "県営陸上"},
                                                       {"競技場コード", "331010"},
                                                       {"開催都道府県", "岡山"},
                                                       {"開催年", "2024"},
                                                       {"開催期間", "05/03-05/04"},
                                                       {"クラス", "一般男子"},
                                                       {"種目", EventName(event)},
                                                       {"ラウンド", "決勝"},
                                                       {"組", "1"},
                                                       {"レーン／試技順", "1"},
                                                       {"順位", "1"},
                                                       {"ナンバー", std::to_string(bib)},
                                                       {"選手名／チーム名", "甲野 一"},
                                                       {"記録", input}};
    std::vector<std::string> f(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
      if (auto v = values.find(cols[i]); v != values.end()) f[i] = v->second;
    }
    ryvale::exchange::FederationImport imp(db);
    Imported r;
    r.ok = imp.RunBytes({{kind, ryvale::test::Sjis({ryvale::exchange::FederationHeaderLine(kind),
                                                    ryvale::test::Csv(f)})}});
    r.errors = imp.ImportErrorText();
    ReadRow(db, r);
    return r;
  }

  // A refused file is named in a box: its text stands in the errors.
  Imported ByNans(int event, const std::string& input) {
    Database db = Fresh("nans_in.qrl");
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [組数0], [レーン数0]) VALUES (1, 1, '一般男子', ?, 0, ?, 0, 1, "
        "1)",
        EventName(event), Display(event));
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (1)");
    EXPECT_TRUE(Mod0120::Entry_Add0(db, 1, 0, 0, 1, 1));
    std::vector<std::string> f(27);
    f[4] = "1";
    f[5] = "1";
    f[22] = input;
    f[24] = "1";
    const fs::path file = dir_.path() / "nans.csv";
    std::ofstream(file, std::ios::binary) << ryvale::test::Sjis({"header", ryvale::test::Csv(f)});
    ryvale::exchange::NansOptions options;
    options.kiroku = true;
    ryvale::test::ScriptedPrompter boxes;
    Imported r;
    r.ok = ryvale::exchange::ImportNans(db, file, 1, 0, *ryvale::exchange::ReadNansEvent(db, 1),
                                        options);
    for (const auto& m : boxes.messages) r.errors += m.text;
    ReadRow(db, r);
    return r;
  }

  Imported ByMark5(const std::string& input) {
    Database db = Fresh("mark5_in.qrl");
    ryvale::test::Mark5Export files = ryvale::test::SampleExport();
    // The 100m final's winner alone, with the value MARK5 gives.
    files["記録.txt"] = {files["記録.txt"][0],
                         std::string("1,002,4,1,4,A1,,,,1:40.00,1,") + input + ",,,"};
    ryvale::exchange::Mark5Import imp(db);
    Imported r;
    r.ok = imp.Data_Import(ryvale::test::SourceOf(files));
    ReadRow(db, r);
    return r;
  }

  std::vector<int32_t> selected_;
};

class TimeRoundTripTest : public TimeFilesTest {
 protected:
  void SetUp() override {
    TimeFilesTest::SetUp();
    std::map<int, int> lanes;
    for (const Case& c : kCases) ++lanes[c.event];
    Database db = MakeMeet(lanes);
    for (const Case& c : kCases) {
      // What an import stored, as that import stores it into a competition of its own.
      std::optional<Imported> imported;
      switch (c.source) {
        case Source::kCsv:
          imported = ByCsv(c.event, Bib(c), c.input);
          break;
        case Source::kFederation:
          imported = ByFederation(c.event, Bib(c), c.input);
          break;
        case Source::kNans:
          imported = ByNans(c.event, c.input);
          break;
        case Source::kMark5:
          imported = ByMark5(c.input);
          break;
        default:
          break;
      }
      if (imported) {
        EXPECT_TRUE(imported->ok) << imported->errors;
        EXPECT_EQ(imported->time, c.stored) << "imported " << c.input;
      }
      db.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [着順] = ?, [記録] = ?"
          " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [画面表示順] = ?",
          c.lane, c.lane,
          imported && imported->time != "Null" ? std::optional<std::string>(imported->time)
                                               : std::nullopt,
          c.event, c.lane);
    }
  }
};

TEST_F(TimeRoundTripTest, TheTimeRunThroughEveryWayInAndOut) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  CheckAnswers checks;  // over the window's boxes

  // Typed, rounded and pasted, row by row as the operator goes.
  for (int event : kEvents) {
    Select(*w, NodeKey(event).c_str());
    for (const Case& c : kCases) {
      if (c.event != event) continue;
      const QString input = QString::fromUtf8(c.input);
      if (c.source == Source::kTyped) {
        TypeInto(*w, GridRow(c), kRec, input);
      } else if (c.source == Source::kRounded) {
        TypeInto(*w, GridRow(c), kRec2, input);
      } else if (c.source == Source::kPasted) {
        QGuiApplication::clipboard()->setText(input);
        w->vsgGrid0->setFocus();
        w->vsgGrid0->setCurrentIndex(w->vsgGrid0->IndexOf(GridRow(c), kRec));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(w->vsgGrid0, &press);
        Settle();
      }
    }
  }

  Database db(file_);
  const std::map<std::string, std::string> stored = StoredByBib(db);

  // Shown by the grid drawn afresh from what is stored.
  std::map<int, std::string> shown;
  for (int event : kEvents) {
    Select(*w, NodeKey(event == kSeconds ? kMinutes : kSeconds).c_str());
    Select(*w, NodeKey(event).c_str());
    for (const Case& c : kCases) {
      if (c.event == event) shown[Bib(c)] = w->Editor().vsgGrid(0).TextMatrix(GridRow(c), kRec);
    }
    ryvale::test::Shot(*w, ("times_" + std::to_string(event) + ".png").c_str());
  }

  // Every export of the meet.
  const fs::path out = dir_.path() / "out";
  fs::create_directories(out / "re");
  fs::create_directories(out / "st");
  ryvale::SelectedEvents = {0};
  ASSERT_TRUE(Frm9170::ResultWriter(db, nullptr).OutputResultMain(out / "results.csv", 0, -1, {}));
  std::map<std::string, std::string> csv;
  for (const std::string& line : Lines(out / "results.csv")) {
    const std::vector<std::string> f = Split(line, ',');
    ASSERT_EQ(f.size(), 18u) << line;
    csv[f[6]] = f[13];
  }

  Mod3030::SelectAllEvents(db);
  ryvale::exchange::FederationOutput fed_writer(db, nullptr);
  fed_writer.GetMstProperty();
  fed_writer.GetNewRecString();
  // The track file and the road file.
  constexpr int kFedKinds[] = {1, 6};
  std::map<std::string, std::string> fed;
  for (int kind : kFedKinds) {
    const std::string fed_name = "24330123" + ryvale::exchange::FederationFileSuffix(kind);
    ASSERT_TRUE(fed_writer.OutputCSV_00Main(kind, out, fed_name, 2, out / "in"));
    const std::vector<std::string> lines = Lines(out / fed_name);
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> header = Split(lines[0], ',');
    const auto column = [&](const char* name) {
      return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const size_t bib = column("ナンバー"), time = column("記録");
    ASSERT_LT(time, header.size());
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = Split(lines[i], ',');
      fed[f.at(bib)] = f.at(time);
    }
  }

  std::map<std::string, std::string> ekiden;
  for (int event : kEvents) {
    const fs::path file = out / ("ekiden" + std::to_string(event) + ".txt");
    ASSERT_TRUE(Frm9440::OutputResult(db, nullptr, file, event, 2));
    for (const std::string& line : Lines(file)) {
      ASSERT_EQ(line.size(), 24u) << line;
      EXPECT_EQ(line.substr(8, 8), line.substr(16, 8)) << line;
      ekiden[std::to_string(std::stoi(line.substr(4, 4)))] = line.substr(8, 8);
    }
  }

  namespace devices = ryvale::devices;
  const devices::ScoreboardSettings board{(out / "st").string(), (out / "re").string(), "st", "re"};
  const devices::Frm7030::Outcome written =
      devices::Frm7030::ExecOutput(db, board, devices::ScoreboardKind::kResult,
                                   {{kSeconds, 2, 1}, {kMinutes, 2, 1}, {kRoad, 2, 1}});
  ASSERT_TRUE(written.ok) << written.message;
  std::map<std::string, std::string> scoreboard;
  for (const fs::path& file : written.written) {
    const std::vector<std::string> lines = Lines(file);
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = Split(lines[i], '\t');
      scoreboard[f.at(2)] = f.at(5);
    }
  }

  // Read back by the program's own imports into empty competitions.
  Database csv_back = Fresh("csv_back.qrl");
  {
    ryvale::exchange::CsvImport imp(csv_back);
    ASSERT_TRUE(imp.Data_ImportFile(out / "results.csv"));
    EXPECT_EQ(imp.ImportErrorText(), "");
  }
  Database fed_back = Fresh("fed_back.qrl");
  {
    std::vector<ryvale::exchange::FederationImport::Input> files;
    for (int kind : kFedKinds) {
      files.push_back(
          {kind, ryvale::test::ReadBytes(
                     out / ("24330123" + ryvale::exchange::FederationFileSuffix(kind)))});
    }
    ryvale::exchange::FederationImport imp(fed_back);
    ASSERT_TRUE(imp.RunBytes(files)) << imp.ImportErrorText();
  }
  const std::map<std::string, std::string> csv_stored = StoredByBib(csv_back);
  const std::map<std::string, std::string> fed_stored = StoredByBib(fed_back);

  for (const Case& c : kCases) {
    const std::string bib = std::to_string(Bib(c));
    const auto at = [&](const std::map<std::string, std::string>& m) {
      auto it = m.find(bib);
      return it == m.end() ? std::string("<none>") : it->second;
    };
    SCOPED_TRACE(std::string(EventName(c.event)) + " lane " + std::to_string(c.lane) + " " +
                 c.input);
    EXPECT_EQ(at(stored), c.stored);
    EXPECT_EQ(shown[Bib(c)], c.shown);
    EXPECT_EQ(at(scoreboard), c.shown);
    EXPECT_EQ(at(csv), c.csv);
    EXPECT_EQ(at(fed), c.fed);
    EXPECT_EQ(at(ekiden), c.ekiden);
    EXPECT_EQ(at(csv_stored), c.stored);
    EXPECT_EQ(at(fed_stored), c.stored);
  }
  EXPECT_TRUE(prompter.error_boxes.empty());
  EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;
}

// A time text as each path that reads one reads it: typed into the grid, and read from the
// results CSV, the federation track file (a road race's: the road file) and a NANS file; MARK5
// gives its times as digits alone, no text. Every path stores the same time and finer time, or
// refuses the text naming why and stores nothing; the results CSV of the typed meet writes the
// time stored and reads it back.
struct TextCase {
  int event;
  const char* text;
  const char* stored;  // 記録; nullptr: refused
  const char* finer;   // 記録詳細
  const char* csv;     // the results CSV's 記録
  const char* why;     // what a refusal names beside the text, in every path
};

// clang-format off
const TextCase kTexts[] = {
    // ' and ′ part minutes from seconds; ", ″ and 秒 stand before the fraction.
    {kSeconds, "10\"95", "1095", "Null", "10秒95", nullptr},
    {kSeconds, "10″95", "1095", "Null", "10秒95", nullptr},
    {kSeconds, "10″951", "1096", "10951", "10秒96", nullptr},
    {kMinutes, "1'52\"34", "15234", "Null", "1分52秒34", nullptr},
    {kMinutes, "1′52″34", "15234", "Null", "1分52秒34", nullptr},
    {kMinutes, "1分52秒34", "15234", "Null", "1分52秒34", nullptr},
    {kMinutes, "1:52.34", "15234", "Null", "1分52秒34", nullptr},
    // Each pair below the highest as the two digits it stands for; seconds of 100 or more are
    // that many seconds.
    {kMinutes, "1:5.30", "10530", "Null", "1分05秒30", nullptr},
    {kMinutes, "125.30", "20530", "Null", "2分05秒30", nullptr},
    // A road time with its tenths: rounded up to the whole second, the tenths kept finer.
    {kRoad, "1:02:30.0", "10230", "Null", "1時間02分30秒", nullptr},
    {kRoad, "1:02:31.5", "10232", "102315", "1時間02分32秒", nullptr},
    {kRoad, "2:12:31.5", "21232", "212315", "2時間12分32秒", nullptr},
    {kRoad, "1:02:29.5", "10230", "102295", "1時間02分30秒", nullptr},
    {kRoad, "32:15.5", "3216", "32155", "32分16秒", nullptr},
    {kRoad, "2:10:59.5", "21100", "210595", "2時間11分00秒", nullptr},
    // Refused alike, by row, with the reason.
    {kMinutes, "1′60″12", nullptr, "Null", "", "分と秒は59まで"},
    {kRoad, "10:95", nullptr, "Null", "", "分と秒は59まで"},
    {kSeconds, "10″9x", nullptr, "Null", "", ""},
};
// clang-format on

int TextLane(const TextCase& t) {
  int lane = 0;
  for (const TextCase& c : kTexts) {
    if (c.event == t.event) ++lane;
    if (&c == &t) break;
  }
  return lane;
}

class TimeTextTest : public TimeFilesTest {};

TEST_F(TimeTextTest, OneTextIsOneTimeInEveryPathOrRefusedInEveryPath) {
  std::map<int, int> lanes;
  for (const TextCase& t : kTexts) ++lanes[t.event];
  { Database db = MakeMeet(lanes); }
  ryvale::test::ScriptedPrompter prompter;
  CheckAnswers checks;

  for (const TextCase& t : kTexts) {
    SCOPED_TRACE(std::string(EventName(t.event)) + " " + t.text);
    const int bib = t.event * 100 + TextLane(t);
    const std::pair<const char*, Imported> paths[] = {
        {"results CSV", ByCsv(t.event, bib, t.text)},
        {"federation", ByFederation(t.event, bib, t.text)},
        {"NANS", ByNans(t.event, t.text)}};
    for (const auto& [path, read] : paths) {
      SCOPED_TRACE(path);
      EXPECT_EQ(read.time, t.stored ? t.stored : "Null");
      EXPECT_EQ(read.finer, t.finer);
      if (t.stored) {
        EXPECT_TRUE(read.ok) << read.errors;
        EXPECT_EQ(read.errors, "");
      } else {
        EXPECT_NE(read.errors.find(t.why), std::string::npos) << read.errors;
        EXPECT_NE(read.errors, "");
      }
    }
  }

  // Typed from the last row up, so that no row above completes what is typed.
  auto w = Open();
  prompter.messages.clear();
  for (int event : kEvents) {
    if (!lanes.count(event)) continue;
    Select(*w, NodeKey(event).c_str());
    for (auto it = std::rbegin(kTexts); it != std::rend(kTexts); ++it) {
      if (it->event != event) continue;
      const int row = ryvale::editing::GridMetaRow::Count + TextLane(*it) - 1;
      const size_t boxes = prompter.messages.size();
      TypeInto(*w, row, kRec, QString::fromUtf8(it->text));
      SCOPED_TRACE(std::string("typed ") + it->text);
      if (it->stored) {
        EXPECT_EQ(prompter.messages.size(), boxes);
      } else {
        ASSERT_EQ(prompter.messages.size(), boxes + 1);
        EXPECT_NE(prompter.messages.back().text.find(std::string("記録「") + it->text +
                                                     "」は保存できません。" + it->why),
                  std::string::npos)
            << prompter.messages.back().text;
      }
    }
    ryvale::test::Shot(*w, ("typed_texts_" + std::to_string(event) + ".png").c_str());
  }

  Database db(file_);
  std::map<std::string, std::pair<std::string, std::string>> typed;
  {
    ryvale::Statement st = db.Prepare(
        "SELECT e.[ナンバー], IFNULL(r.[記録], 'Null'), IFNULL(r.[記録詳細], 'Null')"
        " FROM [マスタ_トラック記録] r JOIN [マスタ_エントリー] e ON e.[種目ID] = r.[種目ID]"
        " AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]");
    while (st.Step()) typed[st.Text(0)] = {st.Text(1), st.Text(2)};
  }

  // The results CSV of the typed meet, and read back into an empty one.
  const fs::path out = dir_.path() / "texts.csv";
  ryvale::SelectedEvents = {0};
  ASSERT_TRUE(Frm9170::ResultWriter(db, nullptr).OutputResultMain(out, 0, -1, {}));
  std::map<std::string, std::string> csv;
  for (const std::string& line : Lines(out)) {
    const std::vector<std::string> f = Split(line, ',');
    ASSERT_EQ(f.size(), 18u) << line;
    csv[f[6]] = f[13];
  }
  Database back = Fresh("texts_back.qrl");
  {
    ryvale::exchange::CsvImport imp(back);
    ASSERT_TRUE(imp.Data_ImportFile(out));
    EXPECT_EQ(imp.ImportErrorText(), "");
  }
  const std::map<std::string, std::string> read_back = StoredByBib(back);

  for (const TextCase& t : kTexts) {
    const std::string bib = std::to_string(t.event * 100 + TextLane(t));
    SCOPED_TRACE(std::string("typed ") + t.text);
    EXPECT_EQ(typed[bib].first, t.stored ? t.stored : "Null");
    EXPECT_EQ(typed[bib].second, t.finer);
    EXPECT_EQ(csv[bib], t.csv);
    const auto it = read_back.find(bib);
    EXPECT_EQ(it == read_back.end() ? "Null" : it->second, t.stored ? t.stored : "Null");
  }
  EXPECT_TRUE(prompter.error_boxes.empty());
}

}  // namespace
