// The federation import's reader: a header holding "競技会名" has a kind, by its field count (any
// count it does not know being track individual), and no other line has one; a file's data lines
// stage one row each into the staging table of any kind, the same with LF or CR LF ends. A line
// read as a remark gives back a remark that names no status and reads as itself, and the status
// word the federation output leads a remark with gives that status and leaves that remark.

#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/error.h"
#include "core/result_values.h"
#include "exchange/federation_format.h"
#include "exchange/import_staging.h"
#include "exchange/import_support.h"
#include "import_fuzz_support.h"

namespace {

std::vector<std::string> Staged(const std::string& bytes, const std::string& table) {
  ryvale::exchange::StagingDb s;
  s.StageLines(table, ryvale::exchange::ReadCp932Lines(bytes), 1);
  return ryvale::fuzz_import::Rows(s.db(), "SELECT * FROM [" + table + "] ORDER BY [ID]");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::exchange;
  fuzz_import::SetUpOnce();
  if (size == 0) return 0;
  // The first byte picks the staging table, so that every kind sees every input.
  const int kind = 1 + data[0] % kFederationKinds;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> lines;
  try {
    lines = ReadCp932Lines(bytes);
  } catch (const Error&) {
    return 0;
  }
  if (!lines.empty()) {
    const std::optional<int> k = FederationKindOfHeader(lines[0]);
    IMPORT_FUZZ_CHECK(k.has_value() == (lines[0].find("競技会名") != std::string::npos),
                      "a kind without 競技会名, or a header with it and no kind");
    if (k) IMPORT_FUZZ_CHECK(*k >= 1 && *k <= kFederationKinds, "kind out of range");
  }
  for (const std::string& l : lines) {
    const RemarkReading read = ReadRemark(l);
    const RemarkReading again = ReadRemark(read.rest);
    IMPORT_FUZZ_CHECK(again.status.empty() && again.rest == read.rest,
                      "a remark's rest names a status or reads as another");
    for (std::string_view code :
         {result_status::kNoRecord, result_status::kDisqualified, result_status::kDidNotFinish,
          result_status::kWithdrawn, result_status::kAbsent}) {
      const RemarkReading led = ReadRemark(Mod0000::StatusDisplayText(code) + " " + read.rest);
      IMPORT_FUZZ_CHECK(led.status == code && led.rest == read.rest,
                        "the status word leading a remark gives another status or remark");
    }
  }
  std::vector<std::string> sjis;
  for (const std::string& l : lines) sjis.push_back(cp932::Encode(l));
  const std::string table = FederationStagingTable(kind);
  const std::vector<std::string> crlf = Staged(fuzz_import::Joined(sjis, "\r\n"), table);
  IMPORT_FUZZ_CHECK(crlf.size() == (lines.empty() ? 0 : lines.size() - 1),
                    "not one staged row per data line");
  IMPORT_FUZZ_CHECK(Staged(fuzz_import::Joined(sjis, "\n"), table) == crlf, "LF stages other rows");
  return 0;
}
