// The NANS result import on any bytes, for each event kind and set of options (the first two
// bytes): the lines the reader hands on have at least 27 fields and come in file order; the import
// commits or leaves the competition as it was; it writes only the chosen event's round and what
// the settle of the event's rounds writes by rule, which in the settled meet every input starts
// from is nothing outside that round (the other events and the competitor master stay as they
// were, and so do the event's other rounds); every number it stores fits a
// Long column; the result rows of the heat, which hold their lanes and a status, keep their
// screen positions among them, each lane's athlete writing his own row, and no two of them end in
// one lane; a result the import leaves as it was (a lane, a status, a field mark) stays with the
// athlete it was for, whoever the file puts in his lane or trial order.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/schema.h"
#include "exchange/import_staging.h"
#include "exchange/nans_import.h"
#include "fuzz_support.h"
#include "import_fuzz_support.h"
#include "views/round_settle.h"

namespace {

using namespace ryvale;
using namespace ryvale::exchange;

// The rows of every table an import may write; with `outside`, only those outside round 0 of the
// event (a field event's rows have no round; the field import writes no round table).
std::vector<std::string> Dump(Database& db, bool outside, int64_t event, bool field) {
  std::vector<std::string> out;
  for (const char* t : {"マスタ_エントリー", "マスタ_Rエントリー", "マスタ_フィールド",
                        "マスタ_トラック記録", "マスタ_トラック風"}) {
    const bool field_table = std::string(t) == "マスタ_フィールド";
    std::string where = "1";
    if (outside && field_table) {
      where = field ? "[種目ID] <> " + std::to_string(event) : "1";
    } else if (outside) {
      where = field ? "1" : "[種目ID] <> " + std::to_string(event) + " OR [ラウンド] <> 0";
    }
    for (std::string& r : fuzz_import::Rows(
             db, std::string("SELECT * FROM [") + t + "] WHERE " + where + " ORDER BY rowid")) {
      out.push_back(std::string(t) + ":" + r);
    }
  }
  for (const char* t : {"マスタ_実施競技", "マスタ_競技者詳細"}) {
    for (std::string& r :
         fuzz_import::Rows(db, std::string("SELECT * FROM [") + t + "] ORDER BY rowid")) {
      out.push_back(std::string(t) + ":" + r);
    }
  }
  return out;
}

Database& Competition() {
  static Database db = [] {
    Database d(":memory:", Database::Mode::kCreate);
    schema::CreateTables(d);
    schema::FillTemplateRows(d);
    d.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名]) VALUES (1, 5, '名')");
    for (int id = 1; id <= 4; ++id) {
      // Events 1 to 3 take the imports by kind; event 4 is the one nothing may touch.
      const int kind = id == 4 ? 0 : id - 1;
      d.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [種目種類], [使用マスタID], [風計測]) VALUES (?, "
          "?, "
          "1, 1)",
          id, kind);
      d.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
      for (int round : {0, 1}) {
        for (int lane = 1; lane <= 3; ++lane) {
          // Each lane held by an athlete (a team), whose result its row holds.
          if (kind == 1) {
            d.Execute(
                "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], "
                "[チーム名])"
                " VALUES (?, ?, 1, ?, ?)",
                id, round, lane, "T" + std::to_string(lane));
          } else {
            d.Execute(
                "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー])"
                " VALUES (?, ?, 1, ?, ?)",
                id, round, lane, lane + 4);
          }
          d.Execute(
              "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], "
              "[レーン],"
              " [失格棄権]) VALUES (?, ?, 1, ?, ?, ?)",
              id, round, lane, 4 - lane,
              lane == 2 ? std::optional<std::string>("失格") : std::nullopt);
          // A field event has no rounds: one jumper per trial order.
          if (round == 0) {
            d.Execute(
                "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [記録]) VALUES"
                " (?, ?, ?, ?)",
                id, lane, lane + 4, 600 + lane);
          }
        }
        d.Execute("INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組]) VALUES (?, ?, 1)",
                  id, round);
      }
    }
    // Settled, as every writer leaves a meet: the settle of a round the import does not name
    // then finds nothing to write there.
    for (int id = 1; id <= 4; ++id) {
      for (const int16_t round : {int16_t{0}, int16_t{1}}) views::SettleRound(d, id, round);
    }
    return d;
  }();
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_import::SetUpOnce();
  if (size < 2 || size > 64 * 1024) return 0;
  const int kind = data[0] % 3;
  const int64_t event = kind + 1;
  NansOptions o;
  o.entry = data[1] & 1;
  o.order = data[1] & 2;
  o.kiroku = data[1] & 4;
  o.konsei = data[1] & 8;
  o.number = data[1] & 16;
  o.fuken = data[1] & 32;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  // The reader alone.
  try {
    size_t last = 1;
    for (const NansLine& l : ParseNansLines(bytes)) {
      IMPORT_FUZZ_CHECK(l.fields.size() >= 27, "a short line was handed on");
      IMPORT_FUZZ_CHECK(l.number > last, "lines out of file order");
      last = l.number;
    }
  } catch (const NansLineError& e) {
    // Only a UTF-8 file is refused as a whole, without a line.
    IMPORT_FUZZ_CHECK(e.line >= 1 || e.why == exchange::kUtf8FileError,
                      "a refused file names no line");
  }

  Database& db = Competition();
  db.Execute("SAVEPOINT fuzz");
  // Round 0 of the event is imported: round 1 and the other events must stay.
  const std::vector<std::string> untouched = Dump(db, true, event, kind == 2);
  const std::vector<std::string> before = Dump(db, false, event, kind == 2);
  const std::map<std::string, fuzz_import::HeldResult> held = fuzz_import::HeldResults(db);
  const std::filesystem::path file = fuzz::TempFolder() / "nans.csv";
  fuzz::WriteFile(file, bytes);
  NansEvent ev;
  ev.master_id = 1;
  ev.kind = kind;
  ev.wind_measured = true;
  const bool committed = ImportNans(db, file, event, 0, ev, o);
  if (!committed) {
    IMPORT_FUZZ_CHECK(Dump(db, false, event, kind == 2) == before, "a failed import changed rows");
  }
  IMPORT_FUZZ_CHECK(Dump(db, true, event, kind == 2) == untouched,
                    "the import wrote outside its round");
  for (const char* sql :
       {"SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE ABS([記録]) > 2147483647 OR ABS([着順]) "
        "> "
        "2147483647",
        "SELECT COUNT(*) FROM [マスタ_フィールド] WHERE ABS([記録]) > 2147483647 OR ABS([風]) > "
        "2147483647 OR ABS([順位]) > 2147483647",
        "SELECT COUNT(*) FROM [マスタ_トラック風] WHERE ABS([風]) > 2147483647"}) {
    IMPORT_FUZZ_CHECK(db.QueryInt(sql).value_or(0) == 0, "a number beyond a Long column");
  }
  IMPORT_FUZZ_CHECK(db.QueryText("SELECT GROUP_CONCAT([画面表示順]) FROM (SELECT [画面表示順]"
                                 " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = 0"
                                 " ORDER BY [画面表示順])",
                                 event)
                            .value_or("") == "1,2,3",
                    "the screen positions of a heat were not kept");
  IMPORT_FUZZ_CHECK(db.QueryInt("SELECT COUNT(*) FROM (SELECT 1 FROM [マスタ_トラック記録]"
                                " WHERE [レーン] IS NOT NULL GROUP BY [種目ID], [ラウンド], [組],"
                                " [レーン] HAVING COUNT(*) > 1)")
                            .value_or(0) == 0,
                    "two result rows of a heat hold one lane");
  if (committed) {
    IMPORT_FUZZ_CHECK(fuzz_import::ResultsStayWithTheirAthletes(held, fuzz_import::HeldResults(db)),
                      "a result stayed in a lane its athlete left");
    IMPORT_FUZZ_CHECK(fuzz_import::NobodyStandsTwice(db), "an athlete stands twice");
  }
  db.Execute("ROLLBACK TO fuzz");
  db.Execute("RELEASE fuzz");
  return 0;
}
