#include "app/grid_certificates.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/startup.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "editing/grid_model.h"
#include "fake_main_window.h"
#include "office/certificates.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Records the job; every competitor with a lane below 90 has a certificate.
class RecordingPrinter : public CertificatePrinter {
 public:
  Calls calls;
  bool usable = true;
  bool Begin(const fs::path& path) override {
    calls.push_back("begin " + path.filename().string());
    return usable;
  }
  int32_t Fill(int32_t event_id, int32_t round, const std::string& heat, int32_t lane,
               int32_t copies) override {
    calls.push_back("fill " + std::to_string(event_id) + " r" + std::to_string(round) + " h" +
                    heat + " l" + std::to_string(lane) + " x" + std::to_string(copies));
    return lane < 90 ? 1 : 0;
  }
  void Print() override { calls.push_back("print"); }
  void End() override { calls.push_back("end"); }
};

class GridCertificatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    WorkFolder = dir_.path();
    CertificateDbPath1 = dir_.path() / "Kirokusho.docx";
    test::MakeCompetition(dir_.path() / "meet.qrl");
    db_.emplace(dir_.path() / "meet.qrl");
    for (auto [id, kind] : {std::pair{15, 0}, {21, 1}, {30, 2}}) {
      db_->Execute("INSERT INTO [マスタ_実施競技] ([ID], [種目種類]) VALUES (?, ?)", id, kind);
    }
    grid_.SetCols(60);
    grid_.SetRows(12);
    grid_.SetFixedRows(5);
  }

  // Rows 5.. with the heat text in heat_col and the lane text in lane_col; rows first..last
  // selected (the cursor on last, the selection's end on first).
  void Fill(int heat_col, int lane_col, std::vector<std::pair<const char*, const char*>> rows,
            int first, int last) {
    grid_.Clear();
    for (size_t i = 0; i < rows.size(); ++i) {
      const int r = 5 + static_cast<int>(i);
      if (heat_col >= 0) grid_.SetTextMatrix(r, heat_col, rows[i].first);
      grid_.SetTextMatrix(r, lane_col, rows[i].second);
    }
    grid_.Select(last, 0, first, 0);
  }

  test::TempDir dir_;
  std::optional<Database> db_;
  editing::GridModel grid_;
};

TEST_F(GridCertificatesTest, TheViewTabAndEventKindChooseColumnsAndRound) {
  struct Case {
    const char* node;
    const char* tab;
    int heat_col;  // -1: the field view gives no heat
    int lane_col;
    int round;
  };
  const Case cases[] = {
      {"C2000015", "K1", 3, 4, 1}, {"C2000021", "K0", 51, 52, 0}, {"C2000015", "K9", 3, 4, 9},
      {"C4000015", "K2", 3, 6, 2}, {"C4000021", "K1", 3, 5, 1},   {"C4000015", "S1", 12, 1, 1},
      {"C4000021", "S0", 9, 1, 0}, {"C5000030", "F1", -1, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.tab);
    test::ScriptedPrompter prompter;
    // Two rows of heat 2 (the heat cell as the grid shows it), the lanes 4 and 5.
    Fill(c.heat_col, c.lane_col, {{"2組", "4"}, {"", "5"}}, 5, 6);
    RecordingPrinter printer;
    Kirokusho_ClickLeft(*db_, {c.node, {"X0", c.tab}, 1}, grid_, 4, "", printer);
    const std::string heat = c.heat_col < 0 ? "" : "2";
    const std::string id = std::to_string(std::stoi(std::string(c.node).substr(2)));
    EXPECT_EQ(printer.calls,
              (Calls{"begin Kirokusho.docx",
                     "fill " + id + " r" + std::to_string(c.round) + " h" + heat + " l4 x4",
                     "fill " + id + " r" + std::to_string(c.round) + " h l5 x4", "print", "end"}));
    EXPECT_TRUE(prompter.messages.empty());
  }
}

TEST_F(GridCertificatesTest, RowsWithoutAWholeLaneAreSkippedAndNothingFilledIsTold) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> rows;
    int first, last;
    Calls fills;
    bool told;
  };
  const Case cases[] = {
      {"three rows of one heat, selected upwards",
       {{"1", "3"}, {"1", "4"}, {"1", "5"}},
       7,
       5,
       {"fill 15 r0 h1 l3 x1", "fill 15 r0 h1 l4 x1", "fill 15 r0 h1 l5 x1"},
       false},
      {"an empty lane and a lane that is no number are skipped",
       {{"1", ""}, {"1", "3a"}, {"1", "6"}},
       5,
       7,
       {"fill 15 r0 h1 l6 x1"},
       false},
      {"every row skipped", {{"1", ""}, {"1", " "}}, 5, 6, {}, true},
      {"nobody in that lane", {{"1", "95"}}, 5, 5, {"fill 15 r0 h1 l95 x1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedPrompter prompter;
    Fill(3, 6, c.rows, c.first, c.last);
    RecordingPrinter printer;
    Kirokusho_ClickLeft(*db_, {"C4000015", {"K0", "K1"}, 0}, grid_, 1, "", printer);
    Calls want{"begin Kirokusho.docx"};
    want.insert(want.end(), c.fills.begin(), c.fills.end());
    if (!c.told) want.push_back("print");
    want.push_back("end");
    EXPECT_EQ(printer.calls, want);
    ASSERT_EQ(prompter.messages.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(prompter.messages[0].text, "印刷できるものがありませんでした");
      EXPECT_EQ(prompter.messages[0].icon, MsgIcon::kExclamation);
    }
  }
}

TEST_F(GridCertificatesTest, OtherViewsAndAnUnusableTemplateDoNothingMore) {
  test::ScriptedPrompter prompter;
  Fill(3, 6, {{"1", "3"}}, 5, 5);
  for (const char* node : {"C1000003", "C6000001", "R4", ""}) {
    RecordingPrinter printer;
    Kirokusho_ClickLeft(*db_, {node, {"K0"}, 0}, grid_, 1, "", printer);
    EXPECT_TRUE(printer.calls.empty()) << node;
  }
  RecordingPrinter printer;
  printer.usable = false;
  Kirokusho_ClickLeft(*db_, {"C4000015", {"K0"}, 0}, grid_, 1, dir_.path() / "Kirokusho2.docx",
                      printer);
  EXPECT_EQ(printer.calls, Calls{"begin Kirokusho2.docx"});
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(GridCertificatesTest, TheProgramsPrinterToldOnceOfAMissingTemplateAndLeavesNoScratch) {
  test::ScriptedPrompter prompter;
  Fill(3, 6, {{"1", "3"}}, 5, 5);
  TemplateCertificatePrinter printer(*db_);
  Kirokusho_ClickLeft(*db_, {"C4000015", {"K0"}, 0}, grid_, 1, "", printer);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(prompter.messages[0].text.find("Kirokusho.docx"), std::string::npos)
      << prompter.messages[0].text;
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    EXPECT_NE(e.path().filename().string().rfind("TEMP", 0), 0u) << e.path();
  }
}

}  // namespace
}  // namespace ryvale::app
