// Every import of results writes its lines through one writer, whatever the file: what a file
// does not name is kept, what an athlete owns goes with him, and a newcomer takes nothing of the
// row he comes onto. One table: the results CSV, the federation files 01-03, MARK5 and NANS, each
// with a file of part of a round, one that swaps two athletes (or teams) of whom one holds a
// remark, and one that puts a newcomer into an athlete's lane or trial order; judged by the
// stored rows and by the results CSV written afterwards.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "exchange/csv_import.h"
#include "exchange/federation_import.h"
#include "exchange/four_imports_fixture.h"
#include "exchange/import_fixture.h"
#include "exchange/mark5_fixture.h"
#include "exchange/mark5_import.h"
#include "exchange/nans_fixture.h"
#include "exchange/nans_import.h"
#include "exchange/own_files_fixture.h"
#include "exchange/own_files_io.h"
#include "support/results_lines.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using test::FileLines;
using test::Name;
using test::Via;

// The athletes a case moves: the 100m's runners, the relay's teams, the shot put's putters.
enum class Who { kRunners, kTeams, kPutters };
enum class Change { kPart, kSwap, kNewcomer };

// A line of the meet's own results CSV: its round, heat and lane (trial order).
struct Spot {
  const char* round;
  int heat, lane;
};

struct Case {
  const char* what;
  Who who;
  Change change;
  // The lines the file holds: part of the meet's own; a swap exchanges the lanes (trial orders)
  // of the first two, a newcomer takes the first.
  std::vector<Spot> lines;
  // The round the case writes, as it stands afterwards, in screen order: heat:lane:athlete:
  // time (/finer time):place (hidden beside a status):status:remark; for the shot put trial
  // order:athlete:mark:place (none beside a status):status:remark.
  const char* stands;
  // The newcomer (a bib, a team), and the remark the results CSV prints for him: the record
  // words his time earns, never the remark of the athlete whose lane he took.
  const char* newcomer = "";
  const char* newcomer_remark = "";
  // What the meet holds besides the fixture's (SQL run on it before the files are written).
  const char* before = "";
};

const char* EventName(Who w) {
  return w == Who::kRunners ? "100m" : w == Who::kTeams ? "4×100mR" : "砲丸投";
}

// The columns a case finds and edits a line of a file by.
struct Columns {
  const char *event, *round, *heat, *lane, *bib, *name, *reading, *grade, *affiliation, *prefecture,
      *remark, *record_words;
};
const Columns kCsvColumns = {"種目名",     "ラウンド名", "組",   "レーン",   "ナンバー", "競技者名",
                             "競技者カナ", "学年",       "所属", "都道府県", "備考",     nullptr};
const Columns kFederationColumns = {
    "種目",         "ラウンド", "組",   "レーン／試技順", "ナンバー", "選手名／チーム名",
    "氏名フリガナ", "学年",     "所属", "登録都道府県",   "備考",     "新記録"};

using test::PlainMark;

class EveryImportTest : public test::ImportTest {
 protected:
  void Meet() {
    Fresh();
    ids_ = test::BuildOwnFilesMeet(db_);
  }
  int64_t Event(Who w) const {
    return w == Who::kRunners ? ids_.m100 : w == Who::kTeams ? ids_.relay : ids_.shot;
  }

  // The event's rows of a round as they stand (see Case::stands).
  std::string Stands(Who w, int round) {
    std::string sql;
    if (w == Who::kPutters) {
      sql =
          "SELECT r.[試技順] || ':' || IFNULL(r.[ナンバー], '') || ':' || IFNULL(r.[記録], '') ||"
          " ':' || IIF(r.[失格棄権] IS NULL, IFNULL(r.[順位], ''), '') || ':' ||"
          " IFNULL(r.[失格棄権], '') || ':' || IFNULL(r.[備考], '') FROM [マスタ_フィールド] AS r"
          " WHERE r.[種目ID] = ?1 AND r.[ナンバー] IS NOT NULL AND ?2 = ?2 ORDER BY r.[試技順]";
    } else {
      sql = std::string("SELECT r.[組] || ':' || IFNULL(r.[レーン], '') || ':' || IFNULL(") +
            (w == Who::kTeams ? "e.[チーム名]" : "e.[ナンバー]") +
            ", '') || ':' || IFNULL(r.[記録], '') || IFNULL('/' || r.[記録詳細], '') || ':' ||"
            " IFNULL(r.[着順], '') || ':' || IFNULL(r.[失格棄権], '') || ':' ||"
            " IFNULL(r.[備考], '') FROM [マスタ_トラック記録] AS r LEFT JOIN " +
            (w == Who::kTeams ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
            " AS e USING ([種目ID], [ラウンド], [組], [レーン]) WHERE r.[種目ID] = ?1"
            " AND r.[ラウンド] = ?2 ORDER BY r.[組], r.[画面表示順]";
    }
    std::string out;
    Statement st = db_.Prepare(sql);
    st.BindAll(Event(w), round);
    while (st.Step()) out += st.Text(0) + "\n";
    return out;
  }

  std::string ResultsCsv(const std::string& name) {
    const fs::path file = dir_.path() / name;
    test::WriteCsv(db_, file);
    return test::ReadBytes(file);
  }

  // A competitor of the meet's master: bib, name, reading, grade, affiliation, its reading,
  // prefecture.
  std::vector<std::string> Person(const std::string& bib) {
    Statement st = db_.Prepare(
        "SELECT [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県]"
        " FROM [マスタ_競技者詳細] WHERE [マスタID] = 1 AND [ナンバー] = ?");
    st.BindAll(bib);
    std::vector<std::string> p;
    if (st.Step()) {
      for (int i = 0; i < 7; ++i) p.push_back(st.Text(i));
    }
    return p;
  }

  // The case's change to a file's lines (or to the meet's results CSV, with `file` false: the
  // newcomer then holds the remark his time earns, and the reading of his affiliation only
  // where the import has it: `reading`).
  void Change(FileLines& f, const Columns& c, const Case& k, bool file, bool reading = true) {
    const auto at = [&](const Spot& s) {
      FileLines::Values v = {
          {c.event, EventName(k.who)}, {c.round, s.round}, {c.lane, std::to_string(s.lane)}};
      // The federation's field files leave the heat empty.
      if (k.who != Who::kPutters || c.record_words == nullptr) {
        v.emplace_back(c.heat, std::to_string(s.heat));
      }
      return v;
    };
    if (file && k.change != Change::kNewcomer) {
      std::vector<FileLines::Values> kept;
      for (const Spot& s : k.lines) kept.push_back(at(s));
      f.Cut(kept);
    }
    if (k.change == Change::kSwap) f.Exchange(at(k.lines[0]), at(k.lines[1]), c.lane);
    if (k.change != Change::kNewcomer) return;
    const FileLines::Values line = at(k.lines[0]);
    if (file) f.Cut({line});
    if (k.who == Who::kTeams) {
      const std::string team = k.newcomer;
      // The results CSV names a team in its affiliation, the federation's relay file by name.
      f.Set(line, c.record_words ? c.name : c.affiliation, team);
      f.Set(line, c.record_words ? c.reading : "所属カナ", reading ? "ﾂﾔﾏｺｳｺｳ" : "");
    } else {
      const std::vector<std::string> p = Person(k.newcomer);
      f.Set(line, c.bib, p[0]);
      f.Set(line, c.name, p[1]);
      f.Set(line, c.reading, p[2]);
      f.Set(line, c.grade, p[3]);
      f.Set(line, c.affiliation, p[4]);
      if (!c.record_words) f.Set(line, "所属カナ", reading ? p[5] : "");
      f.Set(line, c.prefecture, p[6]);
    }
    f.Set(line, c.remark, file ? "" : k.newcomer_remark);
    if (c.record_words) f.Set(line, c.record_words, "");
  }

  // The file of the case for the import, made from the meet's own results CSV (MARK5 and NANS
  // from its lines), and the import run.
  void Import(Via via, const Case& k, const std::string& csv) {
    if (via == Via::kFederation) {
      const fs::path out = dir_.path() / "federation";
      fs::create_directories(out);
      const int kind = k.who == Who::kRunners ? 1 : k.who == Who::kTeams ? 2 : 3;
      test::FederationLines lines(
          kind, test::FederationFiles(db_, out)[static_cast<size_t>(kind - 1)].bytes);
      Change(lines, kFederationColumns, k, true);
      FederationImport imp(db_);
      ASSERT_TRUE(imp.RunBytes({{kind, lines.Bytes()}}));
      EXPECT_EQ(imp.ImportErrorText(), "");
      return;
    }
    test::ResultsCsvLines lines(csv);
    Change(lines, kCsvColumns, k, true);
    if (via == Via::kCsv) {
      CsvImport imp(db_);
      ASSERT_TRUE(imp.Data_Import(lines.Bytes()));
      EXPECT_EQ(imp.ImportErrorText(), "");
    } else if (via == Via::kMark5) {
      Mark5(k, lines);
    } else {
      Nans(k, lines);
    }
  }

  // A MARK5 export of the lines, with the meet's schedule of the event and every competitor.
  void Mark5(const Case& k, const FileLines& lines) {
    const char* code = k.who == Who::kRunners ? "002" : k.who == Who::kTeams ? "601" : "100";
    test::Mark5Export files = test::SampleExport();
    files["クラス.txt"] = {files["クラス.txt"][0], "1,一般男子"};
    files["種目.txt"] = {files["種目.txt"][0], "002,100m,1,99.99", "601,4×100mR,6,99.99",
                         "100,砲丸投,10,"};
    std::map<std::string, std::string> affiliations;
    files["選手.txt"].resize(1);
    Statement st = db_.Prepare(
        "SELECT [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [都道府県]"
        " FROM [マスタ_競技者詳細] WHERE [マスタID] = 1 ORDER BY [ナンバー]");
    while (st.Step()) {
      auto [a, added] =
          affiliations.try_emplace(st.Text(4), "S" + std::to_string(affiliations.size() + 1));
      files["選手.txt"].push_back("A" + st.Text(0) + "," + st.Text(0) + "," + st.Text(1) + "," +
                                  st.Text(2) + "," + st.Text(3) + "," + a->second + "," +
                                  (st.Text(5) == "広島" ? "34" : "33"));
    }
    files["所属.txt"].resize(1);
    for (const auto& [name, c] : affiliations) files["所属.txt"].push_back(c + "," + name);
    files["スケジュール.txt"] = {files["スケジュール.txt"][0],
                                 std::string("2024/05/04,1,") + code + ",4,決勝,1," +
                                     (k.who == Who::kPutters ? "2" : "3") + ",,,10:00,"};
    if (k.who == Who::kRunners) {
      files["スケジュール.txt"].insert(files["スケジュール.txt"].begin() + 1,
                                       "2024/05/03,1,002,1,予選,2,3,1,1,10:00,");
    }
    files["記録.txt"].resize(1);
    files["リレー詳細.txt"].resize(1);
    files["幅投詳細.txt"].resize(1);
    std::string slot;
    int leg = 0;
    for (size_t i = 0; i < lines.Fields().size(); ++i) {
      const std::vector<std::string>& f = lines.Fields()[i];
      const auto get = [&](const char* column) { return lines.Get(f, column); };
      const bool team_line = k.who == Who::kTeams && !get("種目名").empty();
      if (team_line) {
        slot = "1," + std::string(code) + ",4," + get("組") + "," + get("レーン");
        leg = 0;
      }
      if (k.who == Who::kTeams) {
        // The team's line names its first runner, the lines under it the others.
        const std::string n = std::to_string(++leg);
        files["リレー詳細.txt"].push_back(slot + "," + n + "," + n + ",A" + get("ナンバー"));
        if (!team_line) continue;
      }
      const std::string round = get("ラウンド名") == "予選" ? "1" : "4";
      const std::string place = get("着順");
      const bool status = place.find_first_not_of("0123456789") != std::string::npos;
      const std::string time = PlainMark(get("記録"));
      std::string number;
      for (char ch : time) {
        if (ch >= '0' && ch <= '9') number += ch;
      }
      const bool team = k.who == Who::kTeams;
      files["記録.txt"].push_back("1," + std::string(code) + "," + round + "," + get("組") + "," +
                                  get("レーン") + "," + (team ? "" : "A" + get("ナンバー")) + "," +
                                  (team ? get("所属") : "") + "," + (team ? get("所属カナ") : "") +
                                  "," + (team ? "33" : "") + "," + time + "," +
                                  (status ? "" : place) + "," + number + "," +
                                  (status ? place : "") + ",," + PlainMark(get("風力")));
    }
    Mark5Import imp(db_);
    ASSERT_TRUE(imp.Data_Import(test::SourceOf(files)));
  }

  // The NANS file of the lines, read into the event's round with エントリー, リレーオーダー and
  // 記録 ticked.
  void Nans(const Case& k, const FileLines& lines) {
    std::vector<std::string> file = {"header"};
    int round = 2;
    std::map<int, std::string> fields;
    int runner = 0;
    const auto flush = [&] {
      if (!fields.empty()) file.push_back(test::NansCsv(fields, 90));
      fields.clear();
      runner = 0;
    };
    for (const std::vector<std::string>& f : lines.Fields()) {
      const auto get = [&](const char* column) { return lines.Get(f, column); };
      if (!get("種目名").empty()) {
        flush();
        round = get("ラウンド名") == "予選" ? 0 : 2;
        fields = test::NansFieldsOf(lines, f);
        if (k.who != Who::kTeams) continue;
        fields.erase(9);
        fields.erase(10);
        fields[7] = get("所属");
        fields[18] = get("都道府県");
      }
      // A runner of the team: its line names the first, the lines under it the others.
      const int base = 17 * ++runner;
      fields[base + 16] = get("ナンバー");
      fields[base + 17] = get("競技者名");
      fields[base + 18] = get("競技者カナ");
      fields[base + 20] = get("学年");
    }
    flush();
    NansOptions o;
    o.entry = true;
    o.order = k.who == Who::kTeams;
    o.kiroku = true;
    const fs::path path = dir_.path() / "nans.csv";
    std::ofstream(path, std::ios::binary) << test::Sjis(file);
    const std::optional<NansEvent> ev = ReadNansEvent(db_, Event(k.who));
    ASSERT_TRUE(ImportNans(db_, path, Event(k.who), round, ev.value(), o));
  }

  test::OwnFilesMeet ids_;
};

const Case kCases[] = {
    {"one lane of the 予選's first heat",
     Who::kRunners,
     Change::kPart,
     {{"予選", 1, 3}},
     "1:2:101:1052:1::\n1:1:102:1080:2::\n1:3:103:1100:3::\n2:3:104:1090:1::\n"
     "2:1:105:1110:2::\n2:2:106:1095:3:失格:\n"},
    {"the disqualified runner of the 予選's second heat and its second exchanging lanes",
     Who::kRunners,
     Change::kSwap,
     {{"予選", 2, 2}, {"予選", 2, 1}},
     "1:2:101:1052:1::\n1:1:102:1080:2::\n1:3:103:1100:3::\n2:3:104:1090:1::\n"
     "2:2:105:1110/11093:2::\n2:1:106:1095:3:失格:\n",
     "",
     "",
     "UPDATE [マスタ_トラック記録] SET [記録詳細] = 11093 WHERE [記録] = 1110"},
    {"the final's winner, with his remark, and its third exchanging lanes",
     Who::kRunners,
     Change::kSwap,
     {{"決勝", 1, 2}, {"決勝", 1, 1}},
     "1:1:101:1040:1::追参 大会新\n1:3:104:1060:2::\n1:2:102:1070:3::\n"},
    {"a newcomer in the final's winner's lane",
     Who::kRunners,
     Change::kNewcomer,
     {{"決勝", 1, 2}},
     "1:2:105:1040:1::大会新\n1:3:104:1060:2::\n1:1:102:1070:3::\n",
     "105",
     "大会新"},
    {"one team of the final",
     Who::kTeams,
     Change::kPart,
     {{"決勝", 1, 2}},
     "1:2:岡山ＡＣ:4123:1::\n1:3:広島大学:4200:2::追参\n1:1:倉敷大学:4180::失格:オーバーゾーン\n"},
    {"the winners and the second, with its remark, exchanging lanes",
     Who::kTeams,
     Change::kSwap,
     {{"決勝", 1, 2}, {"決勝", 1, 3}},
     "1:3:岡山ＡＣ:4123:1::\n1:2:広島大学:4200:2::追参\n1:1:倉敷大学:4180::失格:オーバーゾーン\n"},
    {"a new team in the second's lane",
     Who::kTeams,
     Change::kNewcomer,
     {{"決勝", 1, 3}},
     "1:2:岡山ＡＣ:4123:1::\n1:3:津山高校:4200:2::\n1:1:倉敷大学:4180::失格:オーバーゾーン\n",
     "津山高校"},
    {"the first putter alone",
     Who::kPutters,
     Change::kPart,
     {{"決勝", 1, 1}},
     "1:104:1523:1::\n2:106:1410:2::参考記録\n"},
    {"the winner and the second, with his remark, exchanging trial orders",
     Who::kPutters,
     Change::kSwap,
     {{"決勝", 1, 1}, {"決勝", 1, 2}},
     "1:106:1410:2::参考記録\n2:104:1523:1::\n"},
    {"a newcomer in the second's trial order",
     Who::kPutters,
     Change::kNewcomer,
     {{"決勝", 1, 2}},
     "1:104:1523:1::\n2:105:1410:2::\n",
     "105"},
};

TEST_F(EveryImportTest, AFileChangesOnlyWhatItNamesAndARemarkStaysWithItsAthlete) {
  for (const Via via : {Via::kCsv, Via::kFederation, Via::kMark5, Via::kNans}) {
    for (const Case& k : kCases) {
      SCOPED_TRACE(std::string(Name(via)) + ": " + k.what);
      Meet();
      if (*k.before) db_.Execute(k.before);
      const std::string before = ResultsCsv("before.csv");
      const int round = k.lines[0].round == std::string("予選") ? 0 : 2;
      const std::string other = Stands(k.who, 2 - round);
      Import(via, k, before);
      EXPECT_EQ(Stands(k.who, round), k.stands);
      // A round the file does not write stays as it was.
      if (k.who == Who::kRunners) {
        EXPECT_EQ(Stands(k.who, 2 - round), other);
      }
      test::ResultsCsvLines expected(before);
      // A newcomer's affiliation reading comes from a file that carries it (the results CSV, a
      // MARK5 team's line) or the event's competitor master (which holds no team, and which a
      // MARK5 file leaves the event without).
      const bool teams = k.who == Who::kTeams;
      Change(expected, kCsvColumns, k, false,
             via == Via::kCsv || (via == Via::kMark5 ? teams : !teams));
      EXPECT_EQ(test::LinesMissing(test::PrintedResults(expected.Bytes(), false),
                                   test::PrintedResults(ResultsCsv("after.csv"), false)),
                "");
    }
  }
}

}  // namespace
}  // namespace ryvale::exchange
