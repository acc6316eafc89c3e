// A whole import into an in-memory competition: the CSV import or the federation import of one
// file (the first byte chooses which, and whether the operator answers an error box with
// "continue" or "leave"). The competition is built once and kept; each input runs inside a
// savepoint that is rolled back after it, so no input sees another's rows and none pays for a
// schema. Whatever the bytes, the run either commits or leaves the competition exactly as it
// was; a run that showed an error box does not commit; nothing it commits holds a control
// character, and no two result rows of a heat share a screen position or a lane; a committed entry
// file leaves no time in a lane whose slot holds nobody (the first byte also says whether the
// operator lets it write over the entry and time the base holds); a result a committed run
// leaves as it was stays with the athlete it was for, never in a lane he left; a status on a row
// of nobody reaches no athlete; no athlete stands twice in a heat or a field event; and a result
// file leaves no relay team holding one runner twice.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "core/schema.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "import_fuzz_support.h"

namespace {

using ryvale::Database;

const char* const kTables[] = {
    "マスタ_実施競技",    "マスタ_実施競技_更新回数", "マスタ_エントリー",  "マスタ_Rエントリー",
    "マスタ_フィールド",  "マスタ_トラック記録",      "マスタ_トラック風",  "マスタ_競技者詳細",
    "マスタ_競技者M名称", "マスタ_プロパティ",        "マスタ_写真判定状況"};

// Every row of the tables an import writes, through statements prepared once.
class Dumper {
 public:
  explicit Dumper(Database& db) {
    for (const char* t : kTables) {
      tables_.push_back(t);
      queries_.push_back(db.Prepare(std::string("SELECT * FROM [") + t + "] ORDER BY rowid"));
    }
  }
  std::vector<std::string> Dump() {
    std::vector<std::string> out;
    for (size_t i = 0; i < queries_.size(); ++i) {
      ryvale::Statement& st = queries_[i];
      st.Reset();
      while (st.Step()) {
        std::string r = tables_[i] + ":";
        for (int c = 0; c < st.ColumnCount(); ++c) {
          r += (st.IsNull(c) ? "<null>" : st.Text(c)) + "\x1f";
        }
        out.push_back(std::move(r));
      }
      st.Reset();
    }
    return out;
  }

 private:
  std::vector<std::string> tables_;
  std::vector<ryvale::Statement> queries_;
};

// The relay slots of which two members hold one bib.
std::string TeamWithARunnerTwice() {
  std::string twice;
  for (int a = 1; a <= 8; ++a) {
    for (int b = a + 1; b <= 8; ++b) {
      twice += std::string(twice.empty() ? "" : " OR ") + "[ナンバー" + std::to_string(a) +
               "] = [ナンバー" + std::to_string(b) + "]";
    }
  }
  return "SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE " + twice;
}

// Answers every error box as told and counts them; messages silently, a question as told.
class CountingOperator : public ryvale::Prompter {
 public:
  ryvale::MsgAnswer Message(const std::string&, ryvale::MsgButtons b, ryvale::MsgIcon,
                            const std::string&) override {
    if (b != ryvale::MsgButtons::kYesNo) return ryvale::MsgAnswer::kOk;
    return yes ? ryvale::MsgAnswer::kYes : ryvale::MsgAnswer::kNo;
  }
  bool yes = false;
  int ErrorBox(const std::string&) override {
    ++boxes;
    return answer;
  }
  int answer = 2;
  int boxes = 0;
};

// The competition every input starts from, built once: the tables, and a competitor master with
// an event that takes from it, so that matching runs too; its final holds one entrant and his
// time.
struct Base {
  Database db{":memory:", Database::Mode::kCreate};
  std::vector<std::string> rows;
  std::map<std::string, ryvale::fuzz_import::HeldResult> held;
  CountingOperator op;
  ryvale::exchange::FederationImport federation{db};
  std::unique_ptr<Dumper> dumper;

  Base() {
    ryvale::schema::CreateTables(db);
    ryvale::schema::FillTemplateRows(db);
    db.Execute(
        "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (1, 'M', 1)");
    db.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名]) VALUES (1, 1, 'A "
        "B')");
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
        "('A', '100m', 1, 1)");
    db.Execute("UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = 8");
    Mod0120::Entry_Add0(db, 1, 2, 0, 1, 8);
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 1, [競技者名] = 'A B' WHERE [レーン] = 1");
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [記録] = 1050, [備考] = '基準'"
        " WHERE [画面表示順] = 1");
    db.Execute("UPDATE [マスタ_トラック記録] SET [失格棄権] = ? WHERE [画面表示順] = 2",
               ryvale::fuzz_import::kNobodysStatus);
    dumper = std::make_unique<Dumper>(db);
    rows = dumper->Dump();
    held = ryvale::fuzz_import::HeldResults(db);
    ryvale::SetPrompter(&op);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::exchange;
  fuzz_import::SetUpOnce();
  static Base base;
  if (size == 0 || size > 64 * 1024) return 0;
  Database& db = base.db;
  base.op.boxes = 0;
  base.op.answer = (data[0] / (kFederationKinds + 1)) % 2 == 0 ? 2 : 1;
  base.op.yes = (data[0] / (2 * (kFederationKinds + 1))) % 2 == 1;

  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int choice = data[0] % (kFederationKinds + 1);
  db.ExecScript("SAVEPOINT fuzz_input");
  bool committed = false;
  bool entry_file = false;
  if (choice == 0) {
    CsvImport imp(db);
    committed = imp.Data_Import(bytes);
    entry_file = imp.Layout() == 1;
    if (committed && imp.Layout() == 1) {
      IMPORT_FUZZ_CHECK(
          db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] AS r"
                      " WHERE r.[記録] IS NOT NULL AND NOT EXISTS (SELECT 1 FROM"
                      " [マスタ_エントリー] AS e WHERE e.[種目ID] = r.[種目ID]"
                      " AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
                      " AND e.[レーン] = r.[レーン] AND e.[ナンバー] IS NOT NULL)") == 0,
          "an entry file left a time in a lane nobody holds");
    }
  } else {
    committed = base.federation.RunBytes({{choice, bytes}});
  }
  IMPORT_FUZZ_CHECK(!(committed && base.op.boxes > 0), "a run that showed an error box committed");
  if (committed) {
    for (const std::string& row : base.dumper->Dump()) {
      for (char c : row) {
        // 0x1f separates the columns of a dumped row.
        const auto b = static_cast<unsigned char>(c);
        IMPORT_FUZZ_CHECK((b >= 0x20 && b != 0x7f) || b == 0x1f,
                          "a committed run stored a control character");
      }
    }
    IMPORT_FUZZ_CHECK(db.QueryInt("SELECT COUNT(*) FROM (SELECT 1 FROM [マスタ_トラック記録]"
                                  " GROUP BY [種目ID], [ラウンド], [組], [画面表示順]"
                                  " HAVING COUNT(*) > 1)")
                              .value_or(0) == 0,
                      "two result rows of a heat share a screen position");
    IMPORT_FUZZ_CHECK(db.QueryInt("SELECT COUNT(*) FROM (SELECT 1 FROM [マスタ_トラック記録]"
                                  " WHERE [レーン] IS NOT NULL"
                                  " GROUP BY [種目ID], [ラウンド], [組], [レーン]"
                                  " HAVING COUNT(*) > 1)")
                              .value_or(0) == 0,
                      "two result rows of a heat hold one lane");
    IMPORT_FUZZ_CHECK(
        fuzz_import::ResultsStayWithTheirAthletes(base.held, fuzz_import::HeldResults(db)),
        "a result stayed in a lane its athlete left");
    // A result file names a relay's runners by leg: a runner it names twice runs one leg of a
    // team he is a member of once.
    if (!entry_file) {
      IMPORT_FUZZ_CHECK(db.QueryInt(TeamWithARunnerTwice()).value_or(0) == 0,
                        "a relay team holds one runner twice");
    }
    IMPORT_FUZZ_CHECK(fuzz_import::NobodysStatusReachesNobody(db),
                      "the status of a row of nobody passed to an athlete");
    IMPORT_FUZZ_CHECK(fuzz_import::NobodyStandsTwice(db), "an athlete stands twice");
  } else {
    IMPORT_FUZZ_CHECK(base.dumper->Dump() == base.rows, "a run that did not commit changed rows");
  }
  db.ExecScript("ROLLBACK TO fuzz_input; RELEASE fuzz_input");
  IMPORT_FUZZ_CHECK(!db.InTransaction(), "a transaction was left open");
  return 0;
}
