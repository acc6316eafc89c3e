// The program's own files read back: the results CSV with every option set, and the federation
// files with every option set, into the meet they came from (every table's rows as before) and
// into a fresh competition (the same results written from it).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/globals.h"
#include "core/selection_helpers.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/import_fixture.h"
#include "exchange/own_files_fixture.h"
#include "exchange/own_files_io.h"
#include "office/certificates.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_input.h"
#include "output/results_csv.h"
#include "output/web/web_writer.h"
#include "setup/competition_settings.h"
#include "support/build_paths.h"
#include "support/results_lines.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using test::FederationFiles;
using test::FederationLines;
using test::WriteCsv;

std::string Difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return test::LinesMissing(a, b);
}

// The results CSV's printed lines, without what the federation files do not carry.
std::vector<std::string> Printed(const fs::path& p, bool federation) {
  return test::PrintedResults(test::ReadBytes(p), federation,
                              {"ハーフマラソン", "クロスカントリー", "10000m"});
}

// The round headings of the results web page, in the order of their text: the event, its round
// with the qualification of its heats, and the round's day (written without the blank before
// it when the round has no day of its own and the meet's first day stands in).
std::vector<std::string> Headings(Database& db) {
  Mod3030::SelectAllEvents(db);
  Frm6120::Params p;
  p.pmintKbn = Frm6120::kResult;
  p.pmlngRound = -1;
  std::string page;
  EXPECT_TRUE(Frm6120::Writer(db, p).WritePage(page));
  std::vector<std::string> out;
  const std::string text = cp932::Decode(page);
  for (size_t at = text.find("<H2>"); at != std::string::npos; at = text.find("<H2>", at + 1)) {
    std::string h = text.substr(at, text.find("</H2>", at) - at);
    for (size_t a = h.find("<A Name="); a != std::string::npos; a = h.find("<A Name=")) {
      h.erase(a, h.find('>', a) + 1 - a);
    }
    for (size_t a = h.find("</A>"); a != std::string::npos; a = h.find("</A>")) h.erase(a, 4);
    for (size_t a = h.find(" &lt;"); a != std::string::npos; a = h.find(" &lt;")) h.erase(a, 1);
    out.push_back(h);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The ranking groups of a meet's entrants: event, bib (a relay: team) and group, once each.
std::vector<std::string> Groups(Database& db) {
  std::vector<std::string> out;
  Statement st = db.Prepare(
      "SELECT DISTINCT e.[部門名] || ' ' || e.[種目名] || ' ' || IFNULL(s.[ナンバー], s.[チーム名])"
      " || ' ' || s.[集計部門] FROM (SELECT [種目ID], [ナンバー], NULL AS [チーム名], [集計部門]"
      " FROM [マスタ_エントリー] UNION ALL SELECT [種目ID], [ナンバー], NULL, [集計部門]"
      " FROM [マスタ_フィールド] UNION ALL SELECT [種目ID], NULL, [チーム名], [集計部門]"
      " FROM [マスタ_Rエントリー]) AS s JOIN [マスタ_実施競技] AS e ON e.[ID] = s.[種目ID]"
      " WHERE TRIM(IFNULL(s.[集計部門], '')) <> '' AND (s.[ナンバー] IS NOT NULL"
      " OR s.[チーム名] IS NOT NULL)");
  while (st.Step()) out.push_back(st.Text(0));
  std::sort(out.begin(), out.end());
  return out;
}

class OwnFilesReadBack : public test::ImportTest {
 protected:
  // A competition of its own holding the meet.
  Database Meet(const std::string& name, bool build, const test::OwnFilesExtras& extras = {}) {
    const fs::path file = dir_.path() / (name + ".qrl");
    schema::CreateTemplateFile(file);
    Database db(file);
    if (build) test::BuildOwnFilesMeet(db, extras);
    return db;
  }
  // The long jump's field-input workbook as the judges filled it in: the winner's wind-aided best
  // and her best legal trial, the second's one trial, 記録なし typed over the third's best cell.
  static void JudgesFilled(Database& db, const fs::path& folder) {
    fs::create_directories(folder);
    ProgressPanel panel;
    const int32_t jump = static_cast<int32_t>(
        db.QueryInt("SELECT [ID] FROM [マスタ_実施競技] WHERE [種目名] = '走幅跳'").value_or(0));
    ASSERT_EQ(Frm9290::OutputField(db, panel, folder, jump, 0, false), 1);
    const fs::path book = folder / "24330123_一般女子 走幅跳.xlsx";
    xlsx::Workbook wb = xlsx::Workbook::Open(book);
    xlsx::Sheet& s = wb.sheet(wb.ActiveSheet());
    s.SetNumber(5, 9, 6.90);
    s.SetNumber(5, 10, 1.8);
    s.SetNumber(5, 11, 6.98);
    s.SetNumber(5, 12, 2.1);
    s.SetNumber(6, 9, 6.50);
    s.SetNumber(6, 10, 1.0);
    s.SetText(7, 9, "×");
    s.SetText(7, 21, "記録なし");
    wb.Save(book);
  }
  // The meet holds every row as `before` did, and its results CSV written now prints what
  // `file`, written before, did.
  static void ExpectAsBefore(Database& meet, const std::vector<std::string>& before,
                             const fs::path& file) {
    const std::string stored = Difference(before, DumpOf(meet, false));
    EXPECT_TRUE(stored.empty()) << stored;
    const fs::path again = file.parent_path() / (file.stem().string() + "_again.csv");
    WriteCsv(meet, again, {});
    const std::string printed = Difference(Printed(file, false), Printed(again, false));
    EXPECT_TRUE(printed.empty()) << printed;
  }

  // The results CSV with the options of `bits` (the overall ranking, the prefectural list, the
  // names laid out, the 規格 in the event's name): into its meet it changes no row of any table;
  // into a fresh competition the results print the same. `alter` changes the meet before.
  void ResultsCsvReadsBack(const test::OwnFilesExtras& extras, int bits, const std::string& tag,
                           const std::function<void(Database&)>& alter = {}) {
    Frm9170::ResultOptions o;
    o.sogo = bits & 1;
    o.ken = bits & 2;
    o.adjust = bits & 4;
    o.kikaku = bits & 8;
    SCOPED_TRACE("options " + std::to_string(bits));
    Database meet = Meet("same" + tag, true, extras);
    if (alter) alter(meet);
    const fs::path file = dir_.path() / ("results" + tag + ".csv");
    WriteCsv(meet, file, o);
    const std::vector<std::string> before = DumpOf(meet, false);
    {
      CsvImport imp(meet);
      ASSERT_TRUE(imp.Data_ImportFile(file));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    const std::string same = Difference(before, DumpOf(meet, false));
    EXPECT_TRUE(same.empty()) << same;
    Database fresh = Meet("fresh" + tag, false);
    {
      CsvImport imp(fresh);
      ASSERT_TRUE(imp.Data_ImportFile(file));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    const fs::path again = dir_.path() / ("again" + tag + ".csv");
    WriteCsv(fresh, again, o);
    const std::string printed = Difference(Printed(file, false), Printed(again, false));
    EXPECT_TRUE(printed.empty()) << printed;
  }

  // The six federation files with an option set: the overall rows never, unless one heat,
  // always (option % 3: 0, 1, 2); with or without the prefecture written for a competitor who
  // has none (option / 3 % 2); with or without the long jump's trials taken from the judges'
  // workbook (option / 6). Into their meet they change nothing but what the prefecture option
  // writes (read back as the competitor's prefecture, which the file cannot tell from one the
  // meet held); into a fresh competition the results print the same but for what the files do
  // not carry (affiliation readings, a road race's runner positions), under the same events
  // and headings, and the entrants keep their groups; without `fresh`, only into their meet.
  void FederationFilesReadBack(const test::OwnFilesExtras& extras, int option,
                               const std::string& tag, bool fresh_too = true,
                               const std::function<void(Database&)>& alter = {}) {
    const int overall = option % 3;
    const bool prefecture = option / 3 % 2;
    const bool trials = option / 6;
    SCOPED_TRACE("overall " + std::to_string(overall) + (prefecture ? " 都道府県省略時設定" : "") +
                 (trials ? " 試技内容" : ""));
    Database meet = Meet("fsame" + tag, true, extras);
    if (alter) alter(meet);
    const fs::path out = dir_.path() / ("fed" + tag);
    const fs::path sheets = dir_.path() / ("sheets" + tag);
    fs::create_directories(out);
    if (trials) JudgesFilled(meet, sheets);
    const std::vector<FederationImport::Input> files =
        FederationFiles(meet, out, overall, prefecture, trials ? sheets : fs::path());
    if (prefecture) {
      for (const char* table : {"マスタ_エントリー", "マスタ_フィールド", "マスタ_競技者詳細"}) {
        meet.Execute(std::string("UPDATE [") + table +
                     "] SET [都道府県] = '岡山' WHERE IFNULL([都道府県], '') = ''"
                     " AND [競技者名] IS NOT NULL");
      }
    }
    const std::vector<std::string> before = DumpOf(meet, false);
    {
      FederationImport imp(meet);
      ASSERT_TRUE(imp.RunBytes(files));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    const std::string same = Difference(before, DumpOf(meet, false));
    EXPECT_TRUE(same.empty()) << same;
    if (!fresh_too) return;
    Database fresh = Meet("ffresh" + tag, false);
    // No file carries the excluded division: the operator gives the new competition the meet's.
    if (extras.groups && std::string(extras.excluded) != "オープン") {
      setup::CompetitionSettingsForm settings(fresh);
      ASSERT_TRUE(settings.Form_Load());
      settings.SetValue("集計除外部門", extras.excluded);
      ASSERT_TRUE(settings.cmdOK_Click());
    }
    {
      FederationImport imp(fresh);
      ASSERT_TRUE(imp.RunBytes(files));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    const fs::path a = dir_.path() / ("fa" + tag + ".csv"), b = dir_.path() / ("fb" + tag + ".csv");
    WriteCsv(meet, a, {});
    WriteCsv(fresh, b, {});
    const std::string printed = Difference(Printed(a, true), Printed(b, true));
    EXPECT_TRUE(printed.empty()) << printed;
    const std::string headed = Difference(Headings(meet), Headings(fresh));
    EXPECT_TRUE(headed.empty()) << headed;
    const std::string grouped = Difference(Groups(meet), Groups(fresh));
    EXPECT_TRUE(grouped.empty()) << grouped;
  }
};

// Who stands where in an event's round, and with what: heat, lane (trial order), bib (team),
// time or mark, place (none beside a status) and status, one row each.
std::string Standing(Database& db, const char* event, int round) {
  const int64_t id =
      db.QueryInt("SELECT [ID] FROM [マスタ_実施競技] WHERE [種目名] = ?", event).value_or(0);
  const int kind = static_cast<int>(
      db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", id).value_or(0));
  const std::string result =
      " || ':' || IFNULL(r.[記録], '') || ':' || IIF(r.[失格棄権] IS NULL, IFNULL(r.%, ''), '')"
      " || ':' || IFNULL(r.[失格棄権], '')";
  auto with = [&](const char* place) {
    std::string sql = result;
    sql.replace(sql.find('%'), 1, place);
    return sql;
  };
  std::string sql;
  if (kind == 2) {
    sql = "SELECT r.[試技順] || ':' || r.[ナンバー]" + with("[順位]") +
          " FROM [マスタ_フィールド] AS r WHERE r.[種目ID] = ?1 AND r.[ナンバー] IS NOT NULL"
          " ORDER BY r.[試技順]";
  } else {
    sql = std::string("SELECT r.[組] || ':' || r.[レーン] || ':' || ") +
          (kind == 1 ? "e.[チーム名]" : "e.[ナンバー]") + with("[着順]") +
          " FROM [マスタ_トラック記録] AS r JOIN " +
          (kind == 1 ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
          " AS e USING ([種目ID], [ラウンド], [組], [レーン]) WHERE r.[種目ID] = ?1"
          " AND r.[ラウンド] = ?2 ORDER BY r.[組], r.[レーン]";
  }
  Statement st = db.Prepare(sql);
  if (kind == 2) {
    st.BindAll(id);
  } else {
    st.BindAll(id, round);
  }
  std::string out;
  while (st.Step()) out += st.Text(0) + " ";
  return out;
}

// The results CSV with all sixteen option sets.
TEST_F(OwnFilesReadBack, TheResultsCsv) {
  for (int bits = 0; bits < 16; ++bits) ResultsCsvReadsBack({}, bits, std::to_string(bits));
}

// The six federation files with every option set.
TEST_F(OwnFilesReadBack, TheFederationFiles) {
  excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  for (int option = 0; option < 12; ++option) {
    FederationFilesReadBack({}, option, std::to_string(option));
  }
  excel::SetTemplateFolderForTesting({});
}

// A legal (公認) mark the operator left beside a best whose wind is legal prints beside it, short
// of the best or, the best corrected since, equal to it or past it; the files carry it where no
// judges' workbook gives the trials, and a fresh competition prints it as stored.
TEST_F(OwnFilesReadBack, ALegalMarkLeftBesideALegalBest) {
  excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  for (const char* offset : {"- 42", "+ 0", "+ 69"}) {
    auto left = [offset](Database& db) {
      ASSERT_EQ(
          db.Execute(std::string("UPDATE [マスタ_フィールド] SET [公認記録] = [記録] ") + offset +
                     ", [公認風] = -11"
                     " WHERE [ID] = (SELECT f.[ID] FROM [マスタ_フィールド] AS f JOIN"
                     " [マスタ_実施競技] AS e ON e.[ID] = f.[種目ID] WHERE e.[種目名] ="
                     " '走幅跳' AND f.[風] <= 20 AND f.[記録] > 100 ORDER BY f.[試技順]"
                     " LIMIT 1)"),
          1);
    };
    for (int option : {0, 4}) {
      SCOPED_TRACE(std::string(offset) + " option " + std::to_string(option));
      FederationFilesReadBack({}, option,
                              std::string("l") + std::to_string(offset[2] - '0') +
                                  (offset[0] == '-' ? "s" : "p") + std::to_string(option),
                              true, left);
    }
  }
  excel::SetTemplateFolderForTesting({});
}

// A meet with ranking groups, with relay reserves, with road races whose names do not tell them:
// its own files read back change no event, round, entry, reserve, result or competitor, and
// into a fresh competition they give its events and groups, printed as before.
TEST_F(OwnFilesReadBack, GroupsReservesAndRoadRaces) {
  excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  struct Case {
    const char* what;
    test::OwnFilesExtras extras;
  };
  const Case cases[] = {
      {"集計部門", {.groups = true}},
      {"集計除外部門 高校", {.groups = true, .excluded = "高校"}},
      {"補欠", {.reserves = true}},
      {"ロード", {.road_races = true}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int bits : {0, 15}) ResultsCsvReadsBack(c.extras, bits, "x" + std::to_string(++n));
    for (int option : {0, 10}) FederationFilesReadBack(c.extras, option, "x" + std::to_string(++n));
  }
  excel::SetTemplateFolderForTesting({});
}

// Entrants drawn where nothing is run yet: a heat of the 400m's 予選 whose rows hold nobody, and a
// lane of its run heat without a result row. The files cannot name them (the results CSV writes
// such a heat's rows without a lane or bib, the federation files leave them out), so a read-back
// keeps each in his lane and changes nothing. (A fresh competition gets no heat from the
// federation files for a heat they list nobody in.)
TEST_F(OwnFilesReadBack, EntrantsWithoutAResultRowKeepTheirLanes) {
  excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  const test::OwnFilesExtras extras{.drawn = true};
  {
    Database meet = Meet("drawn", true, extras);
    ASSERT_EQ(meet.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] AS e JOIN [マスタ_実施競技]"
                            " AS v ON v.[ID] = e.[種目ID] WHERE v.[種目名] = '400m'"
                            " AND e.[ナンバー] IS NOT NULL"),
              7);
  }
  int n = 0;
  for (int bits : {0, 15}) ResultsCsvReadsBack(extras, bits, "d" + std::to_string(++n));
  for (int option : {0, 10}) {
    FederationFilesReadBack(extras, option, "d" + std::to_string(++n), false);
  }
  excel::SetTemplateFolderForTesting({});
}

// The device's time for a lane whose slot names nobody, the first row of the 100m final: the
// results CSV writes its line after the athletes', and read back every row stays where it stood
// on the screen.
TEST_F(OwnFilesReadBack, ARowOfALaneThatNamesNobodyStaysWhereItStood) {
  const auto empty_lane = [](Database& meet) {
    meet.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = NULL, [競技者名] = NULL, [競技者名カナ] = "
        "NULL,"
        " [学年] = NULL, [所属] = NULL, [所属カナ] = NULL, [都道府県] = NULL WHERE [ラウンド] = 2"
        " AND [組] = 1 AND [レーン] = 2"
        " AND [種目ID] = (SELECT [ID] FROM [マスタ_実施競技] WHERE [種目名] = '100m')");
  };
  for (const int bits : {0, 9})
    ResultsCsvReadsBack({}, bits, "n" + std::to_string(bits), empty_lane);
}

// Field events stored with heat and trial-order counts of 0 beside their trial orders: the files
// name no trial order the events lack, so a read-back leaves the counts as they are.
TEST_F(OwnFilesReadBack, FieldEventsStoredWithoutCountsKeepThem) {
  excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  const test::OwnFilesExtras extras{.uncounted_field = true};
  int n = 0;
  for (int bits : {0, 15}) ResultsCsvReadsBack(extras, bits, "u" + std::to_string(++n));
  for (int option : {0, 10}) {
    FederationFilesReadBack(extras, option, "u" + std::to_string(++n), false);
  }
  excel::SetTemplateFolderForTesting({});
}

// Two relay teams of one name (岡山ＡＣ, the winner in 41.23 and the other disqualified in 41.80),
// in one heat or in two: each is known by its slot, so the program's own results CSV and
// federation files read back change nothing, its status, time, place and runners staying its
// own, and into a fresh competition they print the same.
TEST_F(OwnFilesReadBack, TwoRelayTeamsOfOneNameKeepTheirOwnResults) {
  excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  int n = 0;
  for (const int namesakes : {1, 2}) {
    SCOPED_TRACE(namesakes == 1 ? "one heat" : "two heats");
    const test::OwnFilesExtras extras{.namesakes = namesakes};
    {
      Database meet = Meet("namesakes" + std::to_string(namesakes), true, extras);
      ASSERT_EQ(Standing(meet, "4×100mR", 2),
                namesakes == 1
                    ? "1:1:岡山ＡＣ:4180::失格 1:2:岡山ＡＣ:4123:1: 1:3:広島大学:4200:2: "
                    : "1:2:岡山ＡＣ:4123:1: 1:3:広島大学:4200:2: 2:1:岡山ＡＣ:4180::失格 ");
    }
    for (int bits : {0, 15}) ResultsCsvReadsBack(extras, bits, "n" + std::to_string(++n));
    for (int option : {0, 10}) FederationFilesReadBack(extras, option, "n" + std::to_string(++n));
  }
  excel::SetTemplateFolderForTesting({});
}

// The entrants' copies of the competitor master (individual, field and relay members), by row.
std::vector<std::string> Entrants(Database& db) {
  std::vector<std::string> out;
  auto dump = [&](const std::string& sql) {
    Statement st = db.Prepare(sql);
    while (st.Step()) {
      std::string row;
      for (int i = 0; i < st.ColumnCount(); ++i) row += "|" + st.Text(i);
      out.push_back(row);
    }
  };
  const std::string person =
      "[ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], [マスタ外]";
  dump("SELECT 'E', [ID], " + person + " FROM [マスタ_エントリー] ORDER BY [ID]");
  dump("SELECT 'F', [ID], " + person + " FROM [マスタ_フィールド] ORDER BY [ID]");
  std::string members;
  for (int n = 1; n <= 8; ++n) {
    const std::string k = std::to_string(n);
    members += ", [ナンバー" + k + "], [競技者名" + k + "], [競技者名カナ" + k + "], [学年" + k +
               "], [マスタ外" + k + "]";
  }
  dump("SELECT 'R', [ID], [チーム名]" + members + " FROM [マスタ_Rエントリー] ORDER BY [ID]");
  return out;
}

// An entrant whose master row no longer holds his bib (the bib given to one already taken, which
// disables the row, or the row deleted) keeps his entries whatever output refreshes them from
// the master first: the federation files, the results CSV, the certificates. The files print him.
TEST_F(OwnFilesReadBack, OutputsLeaveAnEntrantWithoutHisMasterRow) {
  struct Output {
    const char* what;
    std::function<void(Database&, const fs::path&)> write;
  };
  const Output outputs[] = {
      {"陸連申請データ",
       [](Database& db, const fs::path& folder) {
         Mod3030::SelectAllEvents(db);
         FederationOutput w(db, nullptr);
         w.GetMstProperty();
         w.GetNewRecString();
         for (int kind = 1; kind <= 6; ++kind) {
           ASSERT_TRUE(w.OutputCSV_00Main(kind, folder, "24330123" + FederationFileSuffix(kind), 0,
                                          folder));
         }
         const std::string track =
             cp932::Decode(test::ReadBytes(folder / ("24330123" + FederationFileSuffix(1))));
         EXPECT_NE(track.find(",104,田中 四郎,,ﾀﾅｶ ｼﾛｳ,岡山工業,"), std::string::npos) << track;
         EXPECT_NE(track.find(",106,渡辺 六郎,,ﾜﾀﾅﾍﾞ ﾛｸﾛｳ,津山高校,"), std::string::npos) << track;
       }},
      {"結果CSV",
       [](Database& db, const fs::path& folder) {
         WriteCsv(db, folder / "results.csv", {});
         const std::string text = cp932::Decode(test::ReadBytes(folder / "results.csv"));
         EXPECT_NE(text.find(",104,田中 四郎,ﾀﾅｶ ｼﾛｳ,4,岡山工業,"), std::string::npos) << text;
       }},
      {"記録証",
       [](Database& db, const fs::path& folder) {
         Statement events = db.Prepare("SELECT [ID] FROM [マスタ_実施競技] ORDER BY [ID]");
         while (events.Step()) {
           Mod6090::OutputKirokusho(nullptr, db, folder / "scratch.db",
                                    static_cast<int32_t>(events.Int64(0)), -1, "", 0, 1);
         }
         std::string names;
         for (const office::CertificateRow& r : Mod6090::ReadRows(folder / "scratch.db")) {
           for (const auto& [k, v] : r.values) names += v + ",";
         }
         EXPECT_NE(names.find("田中 四郎"), std::string::npos) << names;
       }},
  };
  int n = 0;
  for (const Output& o : outputs) {
    SCOPED_TRACE(o.what);
    const std::string tag = std::to_string(++n);
    Database meet = Meet("master" + tag, true);
    // 104 given bib 101, which 山田 holds (the competitor view saves such a row disabled); 106's
    // row deleted.
    meet.Execute(
        "UPDATE [マスタ_競技者詳細] SET [ナンバー] = 101, [無効] = 1 WHERE [ナンバー] = 104");
    meet.Execute("DELETE FROM [マスタ_競技者詳細] WHERE [ナンバー] = 106");
    meet.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1");
    const std::vector<std::string> before = Entrants(meet);
    const fs::path folder = dir_.path() / ("out" + tag);
    fs::create_directories(folder);
    o.write(meet, folder);
    const std::string changed = Difference(before, Entrants(meet));
    EXPECT_TRUE(changed.empty()) << changed;
  }
}

// The program's own results CSV, or federation track file, read back with heat 2's 105 written
// as 102, who runs in heat 1: the line is refused, naming both lines, and writes nothing; 102
// stands once, and 105 keeps his lane and his time. The meet is as before, stored and printed.
TEST_F(OwnFilesReadBack, AnAthleteNamedInTwoHeatsOfARoundIsRefusedByRow) {
  for (const bool csv : {true, false}) {
    SCOPED_TRACE(csv ? "結果CSV" : "陸連01");
    const std::string tag = csv ? "hc" : "hf";
    Database meet = Meet(tag, true);
    const fs::path file = dir_.path() / (tag + ".csv");
    WriteCsv(meet, file, {});
    std::string bytes;
    if (csv) {
      std::string text;
      for (std::string line : test::CrLfLines(test::ReadBytes(file))) {
        if (line.starts_with("一般男子,100m,予選,2,2,1,105,伊藤 五郎,")) {
          line.replace(line.find("105,伊藤 五郎"), std::string("105,伊藤 五郎").size(),
                       "102,鈴木 一郎");
        }
        text += line + "\r\n";
      }
      bytes = cp932::Encode(text);
    } else {
      const fs::path out = dir_.path() / (tag + "out");
      fs::create_directories(out);
      FederationLines lines(1, FederationFiles(meet, out)[0].bytes);
      const FederationLines::Values of105 = {
          {"種目", "100m"}, {"ラウンド", "予選"}, {"ナンバー", "105"}};
      lines.Set(of105, "選手名／チーム名", "鈴木 一郎");
      lines.Set(
          {{"種目", "100m"}, {"ラウンド", "予選"}, {"選手名／チーム名", "鈴木 一郎"}, {"組", "2"}},
          "ナンバー", "102");
      bytes = lines.Bytes();
    }
    const std::string stands = Standing(meet, "100m", 0);
    ASSERT_EQ(stands,
              "1:1:102:1080:2: 1:2:101:1052:1: 1:3:103:1100:3: 2:1:105:1110:2: 2:2:106:1095::失格 "
              "2:3:104:1090:1: ");
    const std::vector<std::string> before = DumpOf(meet, false);
    std::string errors;
    if (csv) {
      CsvImport imp(meet);
      ASSERT_TRUE(imp.Data_Import(bytes));
      errors = imp.ImportErrorText();
    } else {
      FederationImport imp(meet);
      ASSERT_TRUE(imp.RunBytes({{1, bytes}}));
      errors = imp.ImportErrorText();
    }
    EXPECT_EQ(errors, "●行5 ナンバー102が行2と重複しています\r\n");
    EXPECT_EQ(Standing(meet, "100m", 0), stands);
    ExpectAsBefore(meet, before, file);
  }
}

// A results CSV saved again by a spreadsheet ends in lines of nothing but separators, or blank
// lines, after its last event, the 1500m whose final is drawn but not run: read back into its
// meet it changes nothing and says nothing, and the results CSV written afterwards is the same.
// A relay team whose second leg nobody runs has a line of nothing for that leg: its third and
// fourth runners keep their legs.
TEST_F(OwnFilesReadBack, LinesOfNothingButSeparatorsAtTheEndOfAResultsCsvAreSkipped) {
  const struct {
    const char* what;
    const char* end;
  } cases[] = {
      {"a line of commas", ",,,,,,,,,,,,,,,,,\r\n"},
      {"two blank lines", "\r\n\r\n"},
      {"commas and blanks", ",, , ,,,,,,,,,,,,,\r\n  \r\n,,,,,,,,,,,,,,,,,\r\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = "end" + std::to_string(++n);
    Database meet = Meet(tag, true);
    meet.Execute("UPDATE [マスタ_Rエントリー] SET [走順2] = NULL WHERE [チーム名] = '岡山ＡＣ'");
    const fs::path file = dir_.path() / (tag + ".csv");
    WriteCsv(meet, file, {});
    const std::vector<std::string> written = test::CrLfLines(test::ReadBytes(file));
    ASSERT_TRUE(written.back().starts_with("一般男子,1500m,決勝,")) << written.back();
    ASSERT_EQ(std::count(written.begin(), written.end(), ",,,,,,,,,,,,,,,,,"), 1);
    std::ofstream(file, std::ios::binary | std::ios::app) << c.end;
    const std::vector<std::string> before = DumpOf(meet, false);
    {
      CsvImport imp(meet);
      ASSERT_TRUE(imp.Data_ImportFile(file));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    ExpectAsBefore(meet, before, file);
  }
}

// The federation files of one export, one of them changed where the meet holds otherwise, are
// read alone and with the other files of the export (all six ticked together): each of
// its lines puts its result on the athlete it names, and the files read together give the same
// meet, stored and as the results CSV written afterwards prints it. The 100m final's third, 102,
// holds 失格.
TEST_F(OwnFilesReadBack, FilesReadTogetherGiveWhatTheChangedFileGivesAlone) {
  struct Case {
    const char* what;
    int kind;
    std::function<void(FederationLines&)> change;
    const char* event;
    int round;
    const char* stands;
  };
  using V = FederationLines::Values;
  const V final_of = {{"種目", "100m"}, {"ラウンド", "決勝"}};
  auto in_final = [&](const char* bib) {
    V v = final_of;
    v.emplace_back("ナンバー", bib);
    return v;
  };
  const Case cases[] = {
      {"two athletes exchanging lanes", 1,
       [&](FederationLines& f) { f.Exchange(in_final("102"), in_final("104"), "レーン／試技順"); },
       "100m", 2, "1:1:104:1060:2: 1:2:101:1040:1: 1:3:102:1070::失格 "},
      {"another athlete in a lane", 1,
       [&](FederationLines& f) {
         f.Set(in_final("104"), "選手名／チーム名", "新井 十郎");
         f.Set(in_final("104"), "ナンバー", "110");
       },
       "100m", 2, "1:1:102:1070::失格 1:2:101:1040:1: 1:3:110:1060:2: "},
      {"a team renamed", 2,
       [&](FederationLines& f) {
         f.Set({{"選手名／チーム名", "岡山ＡＣ"}}, "選手名／チーム名", "岡山ＡＣＢ");
       },
       "4×100mR", 2, "1:1:倉敷大学:4180::失格 1:2:岡山ＡＣＢ:4123:1: 1:3:広島大学:4200:2: "},
      {"another athlete in a trial order", 3,
       [&](FederationLines& f) {
         f.Set({{"ナンバー", "202"}}, "選手名／チーム名", "新井 恵");
         f.Set({{"ナンバー", "202"}}, "ナンバー", "205");
       },
       "走幅跳", 2, "1:201:698:1: 2:205:650:2: 3:203:::記ﾅｼ 4:204::: "},
      {"two athletes exchanging heats", 1,
       [&](FederationLines& f) {
         f.Exchange({{"種目", "100m"}, {"ラウンド", "予選"}, {"ナンバー", "103"}},
                    {{"種目", "100m"}, {"ラウンド", "予選"}, {"ナンバー", "104"}}, "組");
       },
       "100m", 0,
       "1:1:102:1080:2: 1:2:101:1052:1: 1:3:104:1090:1: 2:1:105:1110:2: 2:2:106:1095::失格 "
       "2:3:103:1100:3: "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = "t" + std::to_string(++n);
    Database alone = Meet("alone" + tag, true), together = Meet("together" + tag, true);
    for (Database* db : {&alone, &together}) {
      db->Execute(
          "UPDATE [マスタ_トラック記録] SET [失格棄権] = '失格' WHERE [ラウンド] = 2 AND [レーン] "
          "= 1"
          " AND [種目ID] = (SELECT [ID] FROM [マスタ_実施競技] WHERE [種目名] = '100m')");
    }
    // Written from each meet, as writing the files brings a meet's entries up to date from its
    // competitor master.
    std::vector<FederationImport::Input> files;
    for (Database* db : {&together, &alone}) {
      const fs::path out = dir_.path() / ("export" + tag + (db == &alone ? "a" : "t"));
      fs::create_directories(out);
      files = FederationFiles(*db, out);
    }
    FederationLines changed(c.kind, files[static_cast<size_t>(c.kind - 1)].bytes);
    c.change(changed);
    files[static_cast<size_t>(c.kind - 1)].bytes = changed.Bytes();
    {
      FederationImport imp(alone);
      ASSERT_TRUE(imp.RunBytes({files[static_cast<size_t>(c.kind - 1)]}));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    {
      FederationImport imp(together);
      ASSERT_TRUE(imp.RunBytes(files));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    EXPECT_EQ(Standing(alone, c.event, c.round), c.stands);
    EXPECT_EQ(Standing(together, c.event, c.round), c.stands);
    const std::string stored = Difference(DumpOf(alone, false), DumpOf(together, false));
    EXPECT_TRUE(stored.empty()) << stored;
    const fs::path a = dir_.path() / ("a" + tag + ".csv"), b = dir_.path() / ("b" + tag + ".csv");
    WriteCsv(alone, a, {});
    WriteCsv(together, b, {});
    const std::string printed = Difference(Printed(a, false), Printed(b, false));
    EXPECT_TRUE(printed.empty()) << printed;
  }
}

}  // namespace
}  // namespace ryvale::exchange
