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
// of nobody reaches no athlete; no athlete stands twice in a round or a field event; and a result
// file leaves no relay team holding one runner twice. Where the first byte asks for a second run:
// a CSV file with lines of nothing but separators after it gives what it gives alone, word for
// word; a federation file read together with a long-jump file of another event gives what the
// two give read one after another (but for the update counters and the meet's properties, which
// the second of two runs writes again).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/cp932.h"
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

// A federation long-jump file of an event of its own, whose rows any run takes.
std::string LongJumpFile() {
  std::vector<std::string> cols = ryvale::exchange::FederationStagingColumns(3);
  std::string out = ryvale::cp932::Encode(ryvale::exchange::FederationHeaderLine(3)) + "\r\n";
  for (const char* bib : {"901", "902"}) {
    std::vector<std::string> f(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
      if (cols[i] == "クラス") f[i] = "跳躍確認";
      if (cols[i] == "種目") f[i] = "走幅跳";
      if (cols[i] == "ラウンド") f[i] = "決勝";
      if (cols[i] == "ナンバー") f[i] = bib;
      if (cols[i] == "選手名／チーム名") f[i] = std::string("跳") + bib;
      if (cols[i] == "記録") f[i] = "6.50";
    }
    std::string line;
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
    out += ryvale::cp932::Encode(line) + "\r\n";
  }
  return out;
}

// The dumped rows without those of the tables a second run writes again whatever it reads.
std::vector<std::string> WithoutRunState(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (const std::string& r : rows) {
    if (r.starts_with("マスタ_実施競技_更新回数:") || r.starts_with("マスタ_競技者M名称:") ||
        r.starts_with("マスタ_プロパティ:"))
      continue;
    out.push_back(r);
  }
  return out;
}

// Answers every error box as told and counts them; messages silently, a question as told.
class CountingOperator : public ryvale::Prompter {
 public:
  ryvale::MsgAnswer Message(const std::string&, ryvale::MsgButtons b, ryvale::MsgIcon,
                            const std::string&) override {
    if (b != ryvale::MsgButtons::kYesNo && b != ryvale::MsgButtons::kYesNoDefaultNo) {
      return ryvale::MsgAnswer::kOk;
    }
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
  const bool second_run = (data[0] / (4 * (kFederationKinds + 1))) % 2 == 1;
  db.ExecScript("SAVEPOINT fuzz_input");
  bool committed = false;
  bool entry_file = false;
  std::string errors;
  if (choice == 0) {
    CsvImport imp(db);
    committed = imp.Data_Import(bytes);
    errors = imp.ImportErrorText();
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
  if (second_run && choice == 0) {
    // A spreadsheet's empty rows after the file are no lines.
    const std::vector<std::string> first = base.dumper->Dump();
    db.ExecScript("ROLLBACK TO fuzz_input");
    base.op.boxes = 0;
    CsvImport again(db);
    const bool committed_again = again.Data_Import(bytes + "\r\n,,,,,,,,,,,,,,,,,\r\n \r\n");
    IMPORT_FUZZ_CHECK(committed_again == committed && again.ImportErrorText() == errors &&
                          base.dumper->Dump() == first,
                      "lines of nothing but separators changed what a CSV file gives");
  } else if (second_run && choice != 3) {
    // Read together, and one after another.
    db.ExecScript("ROLLBACK TO fuzz_input");
    base.op.boxes = 0;
    const bool together = base.federation.RunBytes({{choice, bytes}, {3, LongJumpFile()}});
    if (together) {
      const std::vector<std::string> read_together = WithoutRunState(base.dumper->Dump());
      db.ExecScript("ROLLBACK TO fuzz_input");
      base.federation.RunBytes({{choice, bytes}});
      IMPORT_FUZZ_CHECK(base.federation.RunBytes({{3, LongJumpFile()}}),
                        "a long-jump file of its own event was not taken");
      IMPORT_FUZZ_CHECK(WithoutRunState(base.dumper->Dump()) == read_together,
                        "files read together gave other rows than read one after another");
    }
  }
  db.ExecScript("ROLLBACK TO fuzz_input; RELEASE fuzz_input");
  IMPORT_FUZZ_CHECK(!db.InTransaction(), "a transaction was left open");
  return 0;
}
