// The CSV import's reader: any bytes are read into lines or refused whole (UTF-8 as UTF-8); the
// fields of a line join back to it; the layout is 1 or 2; the same lines with LF, CR LF or lone
// CR ends stage the same rows, one per line, numbered from 1.

#include <optional>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/error.h"
#include "core/utf8.h"
#include "exchange/csv_import.h"
#include "exchange/import_staging.h"
#include "import_fuzz_support.h"

namespace {

// The staged rows of the lines, every column as text ("<null>" for Null), with the [ID].
std::vector<std::string> Staged(const std::string& bytes, const char* table) {
  using ryvale::exchange::StagingColumn;
  const std::vector<StagingColumn>& cols = ryvale::exchange::StagingColumns(table);
  ryvale::exchange::StagedRows rows(table);
  ryvale::exchange::Cp932LineReader reader(bytes);
  std::string line;
  while (reader.Next(line)) rows.Add(static_cast<int64_t>(reader.LineNumber()), line);
  std::vector<std::string> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string r = std::to_string(rows.Id(i));
    for (size_t c = 0; c < cols.size(); ++c) {
      const int col = static_cast<int>(c);
      if (cols[c].type == StagingColumn::Type::kText) {
        const std::string_view v = rows.Text(i, col);
        r += "\x1f" + (v.empty() ? std::string("<null>") : std::string(v));
      } else {
        const std::optional<int64_t> v = rows.Int(i, col);
        r += "\x1f" + (v ? std::to_string(*v) : std::string("<null>"));
      }
    }
    out.push_back(r);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::exchange;
  fuzz_import::SetUpOnce();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Well-formed UTF-8 with a character of three bytes or more, or a byte order mark, is refused as
  // UTF-8, and nothing else is.
  bool is_utf8 = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
  if (!is_utf8) {
    bool wide = false, valid = true;
    for (size_t i = 0; i < bytes.size() && valid;) {
      char32_t cp = 0;
      const size_t len = utf8::Sequence(bytes, i, cp);
      valid = len > 0;
      wide = wide || len > 2;
      i += len;
    }
    is_utf8 = valid && wide;
  }
  std::vector<std::string> lines;
  try {
    lines = ReadCp932Lines(bytes);
  } catch (const LineRefusal& e) {
    IMPORT_FUZZ_CHECK(is_utf8 == (e.line == 0 && e.why == kUtf8FileError),
                      "a UTF-8 file taken, or another refused as UTF-8");
    return 0;  // refused whole: not Shift-JIS
  } catch (const Error&) {
    IMPORT_FUZZ_CHECK(!is_utf8, "a UTF-8 file refused for another reason");
    return 0;
  }
  IMPORT_FUZZ_CHECK(!is_utf8, "a UTF-8 file read");
  for (const std::string& line : lines) {
    IMPORT_FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, "a line holds a line end");
    std::string joined;
    const std::vector<std::string> fields = SplitFields(line);
    for (size_t i = 0; i < fields.size(); ++i) joined += (i ? "," : "") + fields[i];
    IMPORT_FUZZ_CHECK(joined == line, "fields do not join back to the line");
    IMPORT_FUZZ_CHECK(cp932::Encode(line).size() <= kMaxLineBytes, "a line past the limit read");
  }
  const int layout = Get_Rayout(lines.empty() ? std::string() : lines[0]);
  IMPORT_FUZZ_CHECK(layout == 1 || layout == 2, "layout out of range");
  const char* table = layout == 1 ? kCsvEntryTable : kCsvResultTable;

  std::vector<std::string> sjis;
  for (const std::string& l : lines) sjis.push_back(cp932::Encode(l));
  const std::vector<std::string> lf = Staged(fuzz_import::Joined(sjis, "\n"), table);
  IMPORT_FUZZ_CHECK(lf.size() == lines.size(), "not one staged row per line");
  IMPORT_FUZZ_CHECK(Staged(fuzz_import::Joined(sjis, "\r\n"), table) == lf,
                    "CR LF stages other rows");
  IMPORT_FUZZ_CHECK(Staged(fuzz_import::Joined(sjis, "\r"), table) == lf,
                    "lone CR stages other rows");
  return 0;
}
