// A Jet file of arbitrary bytes read through libmdb (mdb_open_buffer): it is refused or read,
// never written, every value is of its column's kind (texts well-formed UTF-8) and reads the
// same by chosen columns as in the whole rows, and the old-system conversion of what it holds
// either makes a whole competition that passes integrity_check or makes nothing, the old file
// untouched.

#include <cstring>
#include <filesystem>
#include <string>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/table_source.h"
#include "fuzz_support.h"
#include "import_fuzz_support.h"
#include "maintenance/old_system.h"
#include "maintenance/value_fit.h"

namespace {

using namespace ryvale;

bool OfKind(const TableValue& v, ColumnKind kind) {
  if (std::holds_alternative<std::monostate>(v)) return true;
  switch (kind) {
    case ColumnKind::kInteger:
      return std::holds_alternative<int64_t>(v);
    case ColumnKind::kReal:
      return std::holds_alternative<double>(v);
    case ColumnKind::kText:
      return std::holds_alternative<std::string>(v) && fuzz::IsValidUtf8(std::get<std::string>(v));
    case ColumnKind::kDate: {
      if (!std::holds_alternative<TableDate>(v)) return false;
      const TableDate& d = std::get<TableDate>(v);
      return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour < 24 &&
             d.minute < 60 && d.second < 60;
    }
    case ColumnKind::kOther:
      return false;
  }
  return false;
}

class Window : public maintenance::ConversionWindow {
 public:
  explicit Window(std::string target) : target_(std::move(target)) {}
  ProgressPanel& Progress() override { return panel_; }
  std::optional<std::string> AskTarget(const maintenance::TargetDialog&) override {
    return target_;
  }

 private:
  ProgressPanel panel_;
  std::string target_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  fuzz_import::SetUpOnce();
  const std::string input(reinterpret_cast<const char*>(data), size);

  bool has_old_class = false;
  try {
    std::unique_ptr<TableSource> source = OpenJetTableSourceBytes(input);
    for (const std::string& table : source->TableNames()) {
      FUZZ_CHECK(fuzz::IsValidUtf8(table), "a table name that is no UTF-8");
      const std::vector<SourceColumn> columns = *source->Columns(table);
      for (const SourceColumn& c : columns) {
        FUZZ_CHECK(fuzz::IsValidUtf8(c.name), "a column name that is no UTF-8");
      }
      has_old_class = has_old_class || SameName(table, "A_Mst_Class");
      size_t rows = 0;
      std::vector<std::vector<TableValue>> kept;
      bool whole = true;
      try {
        source->ReadRows(table, [&](const std::vector<TableValue>& row) {
          FUZZ_CHECK(row.size() == columns.size(), "a row of another width than its table");
          for (size_t i = 0; i < row.size(); ++i) {
            FUZZ_CHECK(OfKind(row[i], columns[i].kind), "a value not of its column's kind");
          }
          if (kept.size() < 2000) kept.push_back(row);
          return ++rows < 20000;
        });
      } catch (const SourceDamaged&) {
        whole = false;
      }
      // The columns read in reverse give the same values as the whole rows, row for row.
      std::vector<size_t> positions;
      for (size_t i = columns.size(); i-- > 0;) positions.push_back(i);
      size_t at = 0;
      try {
        source->ReadColumns(table, positions, [&](const std::vector<TableValue>& part) {
          if (at >= kept.size()) return false;
          for (size_t i = 0; i < positions.size(); ++i) {
            FUZZ_CHECK(part[i] == kept[at][positions[i]],
                       "a column read alone that differs from the whole row");
          }
          ++at;
          return true;
        });
        FUZZ_CHECK(at == kept.size(), "fewer rows read by columns than whole");
      } catch (const SourceDamaged&) {
        FUZZ_CHECK(!whole, "rows read whole that fail by columns");
      }
    }
  } catch (const SourceDamaged&) {
  }
  FUZZ_CHECK(std::memcmp(input.data(), data, size) == 0, "the bytes read were written to");
  if (!has_old_class) return 0;

  // The conversion of what was read.
  const auto [program, meets] = fuzz_import::FreshMeetFolders();
  const fs::path old = meets / "old.mdb";
  fuzz::WriteFile(old, input);
  const fs::path target = meets / "new.qrl";
  Mod0070::ResetForTesting();
  {
    Window window(target.string());
    maintenance::OldSystemConversion conversion(window, program);
    conversion.mstrReadFile = old.string();
    conversion.Timer1_Timer();
    FUZZ_CHECK(conversion.mstrWriteFile.empty() != fs::exists(target),
               "a conversion that says otherwise than the file it left");
    for (const std::string& line : conversion.LeftOut()) {
      FUZZ_CHECK(fuzz::IsValidUtf8(line) && !maintenance::HasControlCharacter(line),
                 "a line of what was left out that is not printable");
    }
  }
  FUZZ_CHECK(fuzz::ReadFile(old) == input, "the old file was written to");
  if (fs::exists(target)) {
    Database db(target, Database::Mode::kReadOnly);
    FUZZ_CHECK(db.QueryText("PRAGMA integrity_check") == "ok", "a converted file that is damaged");
  }
  for (const auto& e : fs::directory_iterator(meets)) {
    const std::string name = e.path().filename().string();
    FUZZ_CHECK(name == "old.mdb" || name == "new.qrl", "a work file left beside the target");
  }
  return 0;
}
