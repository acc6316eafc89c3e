#pragma once
// The meet's own files as the exchange tests read them back: its results CSV and its six
// federation files written (their lines edited by exchange/file_lines.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/globals.h"
#include "core/selection_helpers.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/file_lines.h"
#include "exchange/import_fixture.h"
#include "output/results_csv.h"

namespace ryvale::test {

// The six federation files of the meet, written into `out`: the overall rows as `overall`
// says, the prefecture written for a competitor without one, the trials of the field-input
// workbooks in `sheets` (none without).
inline std::vector<exchange::FederationImport::Input> FederationFiles(
    Database& meet, const std::filesystem::path& out, int overall = 0, bool prefecture = false,
    const std::filesystem::path& sheets = {}) {
  std::vector<exchange::FederationImport::Input> files;
  Mod3030::SelectAllEvents(meet);
  exchange::FederationOutput w(meet, nullptr);
  w.GetMstProperty();
  w.GetNewRecString();
  w.ExcelStarted = !sheets.empty();
  if (prefecture) w.PrefectureDefault = "岡山";
  for (int kind = 1; kind <= 6; ++kind) {
    const std::string name = "24330123" + exchange::FederationFileSuffix(kind);
    EXPECT_TRUE(w.OutputCSV_00Main(kind, out, name, overall, sheets));
    files.push_back({kind, ReadBytes(out / name)});
  }
  // The long jump's rows take their trials; the shot put has no workbook.
  EXPECT_EQ(w.RunMessages, sheets.empty() ? "" : "フィールド入力シートなし:一般男子 砲丸投\r\n");
  return files;
}
inline void WriteCsv(Database& db, const std::filesystem::path& file,
                     const Frm9170::ResultOptions& o = {}) {
  SelectedEvents = {0};
  ASSERT_TRUE(Frm9170::ResultWriter(db, nullptr).OutputResultMain(file, 0, -1, o));
}

}  // namespace ryvale::test
