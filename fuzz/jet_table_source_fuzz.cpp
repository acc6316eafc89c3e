// A Jet file of arbitrary bytes read through libmdb (mdb_open_buffer): it is refused or read,
// never written, every value is of its column's kind and reads the same by chosen columns as in
// the whole rows, and the old-system conversion of what it holds either makes a whole competition
// that passes integrity_check and holds only UTF-8 text or makes nothing, the old file untouched.
// The same bytes as one text value of Jet 4 (UTF-16, plain or compressed) and of Jet 3 (CP932):
// no "?" appears that the bytes did not hold, a text that decodes to UTF-8 encodes back to the
// bytes, well-formed UTF-16 always decodes to UTF-8, and the compressed form reads as the plain.
// The row layout: rows made of the bytes by the fixture writer, one of them then given a layout
// that contradicts itself (a column count of none or above the table's, a text's offset past the
// row, texts out of order): the table is refused, naming it, the page and the row, whichever
// columns are read, and the rows before it read as written; never as Nulls.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "core/cp932.h"
#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/table_source.h"
#include "fuzz_support.h"
#include "import_fuzz_support.h"
#include "maintenance/old_system.h"
#include "maintenance/value_fit.h"
#include "support/jet_writer.h"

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
      // Text that is no UTF-16 (or CP932) reads as no UTF-8, for the columns to refuse.
      return std::holds_alternative<std::string>(v);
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

// UTF-8 as UTF-16LE, apart from the program's decoder.
std::string Utf16Of(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    long c = test::NextUtf8(utf8, i);
    auto unit = [&](long u) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    };
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// Whether UTF-16LE bytes are well-formed: an even count, every surrogate in a pair.
bool WellFormedUtf16(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return false;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    const int u = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                             << 8;
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return false;
      const int next =
          static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3]) << 8;
      if (next < 0xDC00 || next > 0xDFFF) return false;
      i += 2;
    }
  }
  return true;
}

// The compressed form of UTF-16LE bytes (FF FE, one byte a character whose high byte is 0, each
// 00 switching to two bytes and back); nothing when a character holds a 00 byte it cannot carry.
std::optional<std::string> CompressedOf(std::string_view utf16) {
  std::string out = "\xFF\xFE";
  bool one_byte = true;
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const char lo = utf16[i], hi = utf16[i + 1];
    const bool small = hi == 0 && lo != 0;
    if (!small && (lo == 0 || hi == 0)) return std::nullopt;
    if (small != one_byte) {
      out += '\0';
      one_byte = small;
    }
    out += lo;
    if (!small) out += hi;
  }
  return out;
}

void CheckTextDecoding(const std::string& bytes) {
  const auto questions = [](std::string_view s) { return std::count(s.begin(), s.end(), '?'); };
  const bool compressed = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  const std::string jet4 = detail::Jet4Text(bytes);
  FUZZ_CHECK(questions(jet4) <= questions(bytes), "a \"?\" the Jet 4 text did not hold");
  if (!compressed) {
    FUZZ_CHECK(fuzz::IsValidUtf8(jet4) == WellFormedUtf16(bytes),
               "UTF-16 read as no UTF-8, or no UTF-16 read as UTF-8");
    if (fuzz::IsValidUtf8(jet4)) {
      FUZZ_CHECK(Utf16Of(jet4) == bytes, "a Jet 4 text that does not encode back to its bytes");
    }
    if (const std::optional<std::string> c = CompressedOf(bytes); c && bytes.size() % 2 == 0) {
      FUZZ_CHECK(detail::Jet4Text(*c) == jet4, "the compressed form read otherwise than the plain");
    }
  }
  const std::string jet3 = detail::Jet3Text(bytes);
  FUZZ_CHECK(questions(jet3) <= questions(bytes), "a \"?\" the Jet 3 text did not hold");
  // CP932 gives some characters two codes, so only the kind of what comes back is checked.
  FUZZ_CHECK(fuzz::IsValidUtf8(jet3) == cp932::TryEncode(jet3).has_value(),
             "a Jet 3 text read as UTF-8 that CP932 cannot hold, or the other way round");
}

void CheckRowLayout(const std::string& input) {
  if (input.size() < 4) return;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(input[i]); };
  // Rows of an ID, two texts of letters taken from the bytes (the first never empty, so that
  // the texts' offsets differ) and a number.
  test::JetTable table{"T",
                       {{"ID", test::JetType::kLong},
                        {"A", test::JetType::kText, 40},
                        {"B", test::JetType::kText, 40},
                        {"N", test::JetType::kInteger}},
                       {}};
  const int rows = 1 + byte(1) % 12;
  size_t at = 4;
  auto letters = [&](size_t most) {
    std::string text;
    while (at < input.size() && text.size() < most)
      text += static_cast<char>('a' + byte(at++) % 26);
    return text;
  };
  std::vector<std::vector<TableValue>> written;
  for (int r = 0; r < rows; ++r) {
    const std::string a = "x" + letters(byte(2) % 30);
    const std::string b = letters(byte(3) % 30);
    const test::JetValue second = r % 3 == 1 ? test::JetValue() : test::JetValue(b);
    table.rows.push_back({int64_t{r + 1}, a, second, int64_t{r * 7}});
    written.push_back(
        {int64_t{r + 1}, a, r % 3 == 1 ? TableValue() : TableValue(b), int64_t{r * 7}});
  }
  std::vector<test::JetTablePages> pages;
  std::string bytes = test::JetFileBytes({table}, &pages);
  if (pages[0].data.size() != 1) return;
  const int damaged = byte(0) / 4 % rows;
  const int page = pages[0].data[0];
  switch (byte(0) % 4) {
    case 0: {
      // A column count of none, or above the table's four.
      const int count = byte(1) % 2 == 0 ? 0 : 5 + byte(2) % 251;
      const test::JetRowSpan span = test::RowSpan(bytes, page, damaged);
      bytes[span.start] = static_cast<char>(count);
      bytes[span.start + 1] = 0;
      break;
    }
    case 1:
      test::DamageRow(bytes, page, damaged, test::RowDamage::kOneColumnMore);
      break;
    case 2:
      test::DamageRow(bytes, page, damaged, test::RowDamage::kFirstTextPastTheEnd);
      break;
    default:
      test::DamageRow(bytes, page, damaged, test::RowDamage::kTextsOutOfOrder);
      break;
  }
  const std::string told = "T のページ " + std::to_string(page) + " の行 " +
                           std::to_string(damaged + 1) + " が壊れています（";
  const auto source = OpenJetTableSourceBytes(bytes);
  for (const std::vector<size_t>& positions :
       std::vector<std::vector<size_t>>{{0, 1, 2, 3}, {3}, {2, 0}}) {
    size_t read = 0;
    bool refused = false;
    try {
      source->ReadColumns("T", positions, [&](const std::vector<TableValue>& row) {
        FUZZ_CHECK(static_cast<int>(read) < damaged, "a row read past the damaged one");
        for (size_t i = 0; i < positions.size(); ++i) {
          FUZZ_CHECK(row[i] == written[read][positions[i]], "a row read otherwise than written");
        }
        ++read;
        return true;
      });
    } catch (const SourceDamaged& e) {
      refused = std::string(e.what()).rfind(told, 0) == 0;
    }
    FUZZ_CHECK(refused, "a row whose layout contradicts itself read, or refused unnamed");
    FUZZ_CHECK(static_cast<int>(read) == damaged, "a sound row before the damaged one not read");
  }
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
  CheckTextDecoding(input.substr(0, 512));
  CheckRowLayout(input.substr(0, 1024));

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
    FUZZ_CHECK(fuzz_import::TextIsUtf8(db), "a converted file holding text that is no UTF-8");
  }
  for (const auto& e : fs::directory_iterator(meets)) {
    const std::string name = e.path().filename().string();
    FUZZ_CHECK(name == "old.mdb" || name == "new.qrl", "a work file left beside the target");
  }
  return 0;
}
