// A whole import into an in-memory competition: the CSV import or the federation import of one
// file (the first byte chooses which), answered "leave" at every error box. Whatever the bytes,
// the run either commits or leaves the competition exactly as it was.

#include <string>
#include <vector>

#include "core/database.h"
#include "core/schema.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "import_fuzz_support.h"

namespace {

std::vector<std::string> Dump(ryvale::Database& db) {
  std::vector<std::string> out;
  for (const char* t :
       {"マスタ_実施競技", "マスタ_実施競技_更新回数", "マスタ_エントリー", "マスタ_Rエントリー",
        "マスタ_フィールド", "マスタ_トラック記録", "マスタ_トラック風", "マスタ_競技者詳細",
        "マスタ_競技者M名称", "マスタ_プロパティ", "マスタ_写真判定状況"}) {
    for (std::string& r :
         ryvale::fuzz_import::Rows(db, std::string("SELECT * FROM [") + t + "] ORDER BY rowid")) {
      out.push_back(std::string(t) + ":" + r);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::exchange;
  fuzz_import::SetUpOnce();
  if (size == 0 || size > 64 * 1024) return 0;
  Database db(":memory:", Database::Mode::kCreate);
  schema::CreateTables(db);
  schema::FillTemplateRows(db);
  // A competitor master and an event that takes from it, so that matching runs too.
  db.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (1, 'M', 1)");
  db.Execute(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名]) VALUES (1, 1, 'A B')");
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES ('A', "
      "'100m', 1, 1)");
  const std::vector<std::string> before = Dump(db);

  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int choice = data[0] % (kFederationKinds + 1);
  bool committed = false;
  if (choice == 0) {
    CsvImport imp(db);
    committed = imp.Data_Import(bytes);
  } else {
    FederationImport imp(db);
    committed = imp.RunBytes({{choice, bytes}});
  }
  IMPORT_FUZZ_CHECK(!db.InTransaction(), "a transaction was left open");
  if (!committed) IMPORT_FUZZ_CHECK(Dump(db) == before, "a run that did not commit changed rows");
  return 0;
}
