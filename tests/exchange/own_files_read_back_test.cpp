// The program's own files read back: the results CSV with every option set, and the federation
// files with every option set, into the meet they came from (every table's rows as before) and
// into a fresh competition (the same results written from it).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/globals.h"
#include "core/selection_helpers.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/import_fixture.h"
#include "exchange/own_files_fixture.h"
#include "output/results_csv.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

// The lines of `a` missing from `b`, and those of `b` missing from `a`.
std::string Difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::multiset<std::string> left(a.begin(), a.end()), right(b.begin(), b.end());
  std::string out;
  for (const std::string& l : a) {
    auto it = right.find(l);
    if (it != right.end()) {
      right.erase(it);
    } else {
      out += "- " + l + "\n";
    }
  }
  for (const std::string& l : b) {
    auto it = left.find(l);
    if (it != left.end()) {
      left.erase(it);
    } else {
      out += "+ " + l + "\n";
    }
  }
  return out;
}

std::vector<std::string> Lines(const fs::path& p) {
  const std::string text = cp932::Decode(test::ReadBytes(p));
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  return lines;
}

class OwnFilesReadBack : public test::ImportTest {
 protected:
  // A competition of its own holding the meet.
  Database Meet(const std::string& name, bool build) {
    const fs::path file = dir_.path() / (name + ".qrl");
    schema::CreateTemplateFile(file);
    Database db(file);
    if (build) test::BuildOwnFilesMeet(db);
    return db;
  }
  static void WriteCsv(Database& db, const fs::path& file, const Frm9170::ResultOptions& o) {
    SelectedEvents = {0};
    ASSERT_TRUE(Frm9170::ResultWriter(db, nullptr).OutputResultMain(file, 0, -1, o));
  }
};

TEST_F(OwnFilesReadBack, TheResultsCsv) {
  for (int bits = 0; bits < 16; ++bits) {
    Frm9170::ResultOptions o;
    o.sogo = bits & 1;
    o.ken = bits & 2;
    o.adjust = bits & 4;
    o.kikaku = bits & 8;
    SCOPED_TRACE("options " + std::to_string(bits));
    Database meet = Meet("same" + std::to_string(bits), true);
    const fs::path file = dir_.path() / ("results" + std::to_string(bits) + ".csv");
    WriteCsv(meet, file, o);
    const std::vector<std::string> before = DumpOf(meet, false);
    {
      CsvImport imp(meet);
      ASSERT_TRUE(imp.Data_ImportFile(file));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    const std::string same = Difference(before, DumpOf(meet, false));
    EXPECT_TRUE(same.empty()) << same;
    Database fresh = Meet("fresh" + std::to_string(bits), false);
    {
      CsvImport imp(fresh);
      ASSERT_TRUE(imp.Data_ImportFile(file));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    const fs::path again = dir_.path() / ("again" + std::to_string(bits) + ".csv");
    WriteCsv(fresh, again, o);
    const std::string printed = Difference(Lines(file), Lines(again));
    EXPECT_TRUE(printed.empty()) << printed;
  }
}

}  // namespace
}  // namespace ryvale::exchange
