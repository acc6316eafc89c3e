#pragma once
// The .doc writers' tests: the competition of output_fixture.h, the writers' bodies and single
// sections, and golden work files kept in tests/output/word_golden/ (Shift-JIS, CR LF, byte for
// byte as the work file holds them; RYVALE_UPDATE_GOLDEN=1 rewrites them after a deliberate
// change, to be read through before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/cp932.h"
#include "office/docx_package.h"
#include "office/word_html.h"
#include "output/output_fixture.h"
#include "output/word_affiliation.h"
#include "output/word_programme.h"
#include "ranking/ranking_wiring.h"
#include "support/build_paths.h"

namespace ryvale::test {

class WordWriterTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    InstallRankingHooks();
  }

  std::string Body(const Frm6100::Params& p) {
    Frm6100::Writer w(db_, p);
    std::string out;
    EXPECT_TRUE(w.WriteBody(out));
    return out;
  }

  // One section routine from a page fill; the page fill after it in *fill.
  std::string Section(const std::string& routine, int32_t event, int round, double pageFill,
                      const Frm6100::Params& p = {}, double* fill = nullptr,
                      const std::string& heading = "見出し") {
    Frm6100::Writer w(db_, p);
    const std::string out = w.SectionForTesting(routine, event, round, pageFill, heading);
    if (fill) *fill = w.msngPageFill;
    return out;
  }

  // A relay slot with its four runners in running order.
  void AddRelay(int32_t event, int round, int heat, int lane, const std::string& team, int firstBib,
                const std::string& reference = "") {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], "
        "[都道府県],"
        " [参考記録], [ナンバー1], [競技者名1], [学年1], [ナンバー2], [競技者名2], [学年2],"
        " [ナンバー3], [競技者名3], [学年3], [ナンバー4], [競技者名4], [学年4], [走順1], [走順2],"
        " [走順3], [走順4]) VALUES (?, ?, ?, ?, ?, '東京', ?, ?, '一 走', '1', ?, '二 走', '2', ?,"
        " '三 走', '3', ?, '四 走', '1', 1, 2, 3, 4)",
        event, round, heat, lane, team.empty() ? std::optional<std::string>() : team,
        reference.empty() ? std::optional<std::string>() : reference, firstBib, firstBib + 1,
        firstBib + 2, firstBib + 3);
  }

  void AddWind(int32_t event, int round, int heat, int wind) {
    db_.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, ?)",
        event, round, heat, wind);
  }

  void SetProperty(const std::string& name, const std::string& value) {
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }

  // The bytes as the work file holds them (Shift-JIS) against the golden file of that name.
  static void ExpectGolden(const std::string& name, const std::string& utf8) {
    const std::string bytes = cp932::Encode(utf8);
    const std::filesystem::path file =
        std::filesystem::path(RYVALE_SOURCE_DIR) / "tests/output/word_golden" / name;
    if (std::getenv("RYVALE_UPDATE_GOLDEN")) {
      std::filesystem::create_directories(file.parent_path());
      Mod6001::WriteFileBytes(file, bytes);
      return;
    }
    std::string golden;
    try {
      golden = Mod6001::ReadFileBytes(file);
    } catch (const std::exception&) {
      ADD_FAILURE() << "no golden file " << file;
      return;
    }
    if (golden == bytes) return;
    // The first line that differs, readable.
    std::istringstream a(cp932::Decode(golden)), b(utf8);
    std::string la, lb;
    int line = 0;
    while (true) {
      ++line;
      const bool ga = static_cast<bool>(std::getline(a, la));
      const bool gb = static_cast<bool>(std::getline(b, lb));
      if (!ga && !gb) break;
      if (la != lb || ga != gb) {
        ADD_FAILURE() << name << " line " << line << "\n golden: " << la << "\n actual: " << lb;
        return;
      }
    }
    ADD_FAILURE() << name << " differs";
  }

  // The rows of each table of a body, in order.
  static std::vector<int> RowsPerTable(const std::string& body) {
    std::vector<int> rows;
    size_t pos = 0;
    while ((pos = body.find("<table", pos)) != std::string::npos) {
      const size_t end = body.find("</table>", pos);
      rows.push_back(Count(body.substr(pos, end - pos), "<tr>"));
      pos = end;
    }
    return rows;
  }
};

}  // namespace ryvale::test
