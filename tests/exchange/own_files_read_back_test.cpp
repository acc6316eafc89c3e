// The program's own files read back: the results CSV with every option set, and the federation
// files with every option set, into the meet they came from (every table's rows as before) and
// into a fresh competition (the same results written from it).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
#include "office/certificates.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_input.h"
#include "output/results_csv.h"
#include "output/web/web_writer.h"
#include "support/build_paths.h"
#include "support/results_lines.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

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
  static void WriteCsv(Database& db, const fs::path& file, const Frm9170::ResultOptions& o) {
    SelectedEvents = {0};
    ASSERT_TRUE(Frm9170::ResultWriter(db, nullptr).OutputResultMain(file, 0, -1, o));
  }

  // The results CSV with the options of `bits` (the overall ranking, the prefectural list, the
  // names laid out, the 規格 in the event's name): into its meet it changes no row of any table;
  // into a fresh competition the results print the same.
  void ResultsCsvReadsBack(const test::OwnFilesExtras& extras, int bits, const std::string& tag) {
    Frm9170::ResultOptions o;
    o.sogo = bits & 1;
    o.ken = bits & 2;
    o.adjust = bits & 4;
    o.kikaku = bits & 8;
    SCOPED_TRACE("options " + std::to_string(bits));
    Database meet = Meet("same" + tag, true, extras);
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
  // and headings, and the entrants keep their groups.
  void FederationFilesReadBack(const test::OwnFilesExtras& extras, int option,
                               const std::string& tag) {
    const int overall = option % 3;
    const bool prefecture = option / 3 % 2;
    const bool trials = option / 6;
    SCOPED_TRACE("overall " + std::to_string(overall) + (prefecture ? " 都道府県省略時設定" : "") +
                 (trials ? " 試技内容" : ""));
    Database meet = Meet("fsame" + tag, true, extras);
    const fs::path out = dir_.path() / ("fed" + tag);
    const fs::path sheets = dir_.path() / ("sheets" + tag);
    fs::create_directories(out);
    if (trials) JudgesFilled(meet, sheets);
    std::vector<FederationImport::Input> files;
    {
      Mod3030::SelectAllEvents(meet);
      FederationOutput w(meet, nullptr);
      w.GetMstProperty();
      w.GetNewRecString();
      w.ExcelStarted = trials;
      if (prefecture) w.PrefectureDefault = "岡山";
      for (int kind = 1; kind <= 6; ++kind) {
        const std::string name = "24330123" + FederationFileSuffix(kind);
        ASSERT_TRUE(w.OutputCSV_00Main(kind, out, name, overall, sheets));
        files.push_back({kind, test::ReadBytes(out / name)});
      }
      // The long jump's rows take their trials; the shot put has no workbook.
      EXPECT_EQ(w.RunMessages, trials ? "フィールド入力シートなし:一般男子 砲丸投\r\n" : "");
    }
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
    Database fresh = Meet("ffresh" + tag, false);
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

}  // namespace
}  // namespace ryvale::exchange
