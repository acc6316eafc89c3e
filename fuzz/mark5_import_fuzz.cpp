// The MARK5 import with one of its eleven files (the first byte chooses which) made of the fuzzed
// bytes, the others from a small valid export.
//
// Staging, with an operator who continues past every error box: every line after the header is
// either staged, each field equal to its cleaned field as its column holds it, or refused with one
// error box; a line that breaks no rule is staged. Then the whole import into a competition with
// an operator who leaves at every error box: it commits, or leaves the competition as it was, and
// leaves no two result rows of a heat in one lane; a result it leaves as it was (that of an
// athlete the heat holds already) stays with him; and the status of a row of nobody reaches no
// athlete the file puts there.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error.h"
#include "core/schema.h"
#include "core/text_utils.h"
#include "exchange/import_staging.h"
#include "exchange/mark5_import.h"
#include "exchange/mark5_staging.h"
#include "import_fuzz_support.h"

namespace {

using namespace ryvale;
using namespace ryvale::exchange;

const std::vector<std::pair<std::string, std::vector<std::string>>>& Sample() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> kSample = {
      {"競技会情報.txt", {"h", "県記録会,3301234,県営,1,陸協,33,協会"}},
      {"クラス.txt", {"h", "1,一般男子"}},
      {"種目.txt", {"h", "002,100m,1,", "073,走幅跳,9,", "603,4×400mR,7,9:59.99"}},
      {"選手.txt", {"h", "A1,101,山田 太郎,,3,S1,33", "A2,102,鈴木 一郎,,2,S1,33"}},
      {"所属.txt", {"h", "S1,岡山ＡＣ"}},
      {"都道府県.txt", {"h", "33,岡山"}},
      {"スケジュール.txt",
       {"h", "2009/05/03,1,002,1,予選,1,8,2,2,10:00,09:40", "2009/05/03,1,073,4,決勝,1,8,,,,",
        "2009/05/03,1,603,4,決勝,1,8,,,,"}},
      {"記録.txt",
       {"h", "1,002,1,1,4,A1,,,,10.50,1,1050,,,+1.2", "1,073,4,1,0,A2,,,,6.20,1,620,,,+2.4",
        "1,603,4,1,3,,岡山ＡＣ,,33,3:15.00,1,31500,,,"}},
      {"リレー詳細.txt", {"h", "1,603,4,1,3,1,1,A1"}},
      {"幅投詳細.txt", {"h", "1,073,4,1,0,1,610,+1.0"}},
      {"審判.txt", {"h", "1,審判長,山本 一郎"}},
  };
  return kSample;
}

std::optional<std::string> SampleFile(const std::string& name) {
  for (const auto& [n, lines] : Sample()) {
    if (n == name) {
      std::string out;
      for (const std::string& l : lines) out += cp932::Encode(l) + "\r\n";
      return out;
    }
  }
  return std::nullopt;
}

// Continues past every error box and counts them.
class ContinuingOperator : public Prompter {
 public:
  MsgAnswer Message(const std::string&, MsgButtons b, MsgIcon, const std::string&) override {
    return b == MsgButtons::kYesNo ? MsgAnswer::kNo : MsgAnswer::kOk;
  }
  int ErrorBox(const std::string&) override {
    ++boxes;
    return 1;
  }
  int boxes = 0;
};

bool SameValue(const Statement& st, int col, const DbValue& want) {
  if (std::holds_alternative<std::monostate>(want)) return st.IsNull(col);
  if (st.IsNull(col)) return false;
  if (const int64_t* n = std::get_if<int64_t>(&want)) return st.Int64(col) == *n;
  if (const std::string* t = std::get_if<std::string>(&want)) return st.Text(col) == *t;
  return false;
}

bool UniqueCodes(const Mark5FileLayout& f) {
  for (const char* b : {"クラス", "種目", "選手", "所属", "都道府県", "リレー詳細"}) {
    if (f.base == b) return true;
  }
  return false;
}

// The rules a line may break; a line that breaks none is staged (codes aside).
bool BreaksNoRule(const Mark5FileLayout& f, const std::string& line) {
  if (static_cast<size_t>(Mod0000::LenAnsi(line)) > kMark5MaxLineBytes) return false;
  for (unsigned char c : line) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  const auto fields = Mark5Fields(line);
  if (fields.size() < f.columns.size()) return false;
  for (size_t i = 0; i < f.columns.size(); ++i) {
    if (!Mark5Value(f.columns[i].type, fields[i])) return false;
  }
  return true;
}

std::vector<std::string> Dump(Database& db) {
  std::vector<std::string> out;
  for (const char* t : {"マスタ_実施競技", "マスタ_実施競技_更新回数", "マスタ_エントリー",
                        "マスタ_Rエントリー", "マスタ_フィールド", "マスタ_トラック記録",
                        "マスタ_トラック風", "マスタ_プロパティ", "マスタ_写真判定状況"}) {
    for (std::string& r :
         fuzz_import::Rows(db, std::string("SELECT * FROM [") + t + "] ORDER BY rowid")) {
      out.push_back(std::string(t) + ":" + r);
    }
  }
  return out;
}

Database Competition() {
  Database db(":memory:", Database::Mode::kCreate);
  schema::CreateTables(db);
  schema::FillTemplateRows(db);
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID], [種目種類],"
      " [組数0], [レーン数0], [ラウンド呼称0]) VALUES ('一般男子', '100m', 1, 0, 0, 1, 8, '予選')");
  db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('競技会名', 'X')");
  // The heat holds an athlete of its own in lane 2, with his time, which the sample leaves alone.
  Mod0120::Entry_Add0(db, 1, 0, 0, 1, 8);
  db.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 999, [競技者名] = '基準' WHERE [レーン] = 2");
  db.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = 2, [記録] = 1234, [着順] = 2"
      " WHERE [画面表示順] = 2");
  db.Execute("UPDATE [マスタ_トラック記録] SET [失格棄権] = ? WHERE [画面表示順] = 1",
             fuzz_import::kNobodysStatus);
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_import::SetUpOnce();
  if (size == 0 || size > 64 * 1024) return 0;
  const std::vector<Mark5FileLayout>& files = Mark5Files();
  const Mark5FileLayout& target = files[data[0] % files.size()];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Mark5Source source = [&](const std::string& name) -> std::optional<std::string> {
    if (name == target.FileName()) return bytes;
    return SampleFile(name);
  };

  // Staging, continuing past every refusal.
  {
    ContinuingOperator op;
    Prompter* previous = SetPrompter(&op);
    Database db = Competition();
    Mark5Import imp(db);
    imp.Read_Text(source, {});
    SetPrompter(previous);
    std::vector<std::string> lines;
    bool decoded = true;
    try {
      lines = ReadCp932Lines(bytes);
    } catch (const Error&) {
      decoded = false;
    }
    Statement st = imp.staging().db().Prepare("SELECT * FROM [" + target.Table() +
                                              "]"
                                              " ORDER BY [行]");
    const int line_col = static_cast<int>(target.columns.size());
    size_t staged = 0;
    std::vector<bool> taken(lines.size() + 1, false);
    while (st.Step()) {
      ++staged;
      const int64_t line_no = st.Int64(line_col);
      IMPORT_FUZZ_CHECK(decoded && line_no >= 2 && line_no <= static_cast<int64_t>(lines.size()),
                        "a staged row names no data line");
      taken[line_no - 1] = true;
      const std::string& line = lines[line_no - 1];
      IMPORT_FUZZ_CHECK(BreaksNoRule(target, line), "a line breaking a rule was staged");
      const auto fields = Mark5Fields(line);
      for (size_t i = 0; i < target.columns.size(); ++i) {
        const std::optional<DbValue> want = Mark5Value(target.columns[i].type, fields[i]);
        IMPORT_FUZZ_CHECK(want && SameValue(st, static_cast<int>(i), *want),
                          "a staged field differs from its cleaned field");
      }
    }
    if (!decoded) {
      IMPORT_FUZZ_CHECK(op.boxes == 1 && staged == 0, "an undecodable file was not refused whole");
    } else {
      const size_t data_lines = lines.empty() ? 0 : lines.size() - 1;
      IMPORT_FUZZ_CHECK(staged + static_cast<size_t>(op.boxes) == data_lines,
                        "a data line was neither staged nor refused");
      if (!UniqueCodes(target)) {
        for (size_t i = 1; i < lines.size(); ++i) {
          IMPORT_FUZZ_CHECK(taken[i] || !BreaksNoRule(target, lines[i]),
                            "a line breaking no rule was refused");
        }
      }
    }
  }

  // The whole import, leaving at every error box.
  {
    Database db = Competition();
    const std::vector<std::string> before = Dump(db);
    const std::map<std::string, fuzz_import::HeldResult> held = fuzz_import::HeldResults(db);
    Mark5Import imp(db);
    const bool committed = imp.Data_Import(source);
    IMPORT_FUZZ_CHECK(!db.InTransaction(), "a transaction was left open");
    if (!committed) IMPORT_FUZZ_CHECK(Dump(db) == before, "a run that did not commit changed rows");
    IMPORT_FUZZ_CHECK(db.QueryInt("SELECT COUNT(*) FROM (SELECT 1 FROM [マスタ_トラック記録]"
                                  " WHERE [レーン] IS NOT NULL GROUP BY [種目ID], [ラウンド],"
                                  " [組], [レーン] HAVING COUNT(*) > 1)")
                              .value_or(0) == 0,
                      "two result rows of a heat hold one lane");
    if (committed) {
      IMPORT_FUZZ_CHECK(
          fuzz_import::ResultsStayWithTheirAthletes(held, fuzz_import::HeldResults(db)),
          "a result stayed in a lane its athlete left");
      IMPORT_FUZZ_CHECK(fuzz_import::NobodysStatusReachesNobody(db),
                        "the status of a row of nobody passed to an athlete");
      IMPORT_FUZZ_CHECK(fuzz_import::NobodyStandsTwice(db), "an athlete stands twice");
    }
  }
  return 0;
}
