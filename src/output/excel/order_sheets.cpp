#include "output/excel/order_sheets.h"

#include <vector>

#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/round_counts.h"
#include "core/text_utils.h"
#include "output/excel/excel_templates.h"
#include "output/output_dialog_frame.h"

namespace Frm3100 {

namespace fs = std::filesystem;
namespace xlsx = ryvale::xlsx;
using ryvale::Database;
using ryvale::Statement;

namespace {

struct Event {
  int32_t id = 0;
  int32_t master_id = 0;
  std::string title;
  std::array<std::string, 3> round_names;
  std::array<bool, 3> has_heats{};
};

std::vector<Event> Events(Database& db, int32_t event_id) {
  Statement st = ryvale::excel::EventsInOrder(
      db,
      "SELECT [ID], [使用マスタID], [部門名], [種目名], [ラウンド呼称0], [ラウンド呼称1],"
      " [ラウンド呼称2], [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2]"
      "  FROM [マスタ_実施競技] WHERE [種目種類] = 1",
      event_id);
  std::vector<Event> out;
  while (st.Step()) {
    Event e;
    e.id = st.Int(0);
    e.master_id = static_cast<int32_t>(st.OptInt64(1).value_or(0));
    e.title = st.Text(2) + " " + st.Text(3);
    for (int r = 0; r < 3; ++r) {
      e.round_names[static_cast<size_t>(r)] = st.Text(4 + r);
      e.has_heats[static_cast<size_t>(r)] = ryvale::rounds::HeatCount(st.OptInt64(7 + r)) *
                                                ryvale::rounds::LaneCount(st.OptInt64(10 + r), r) >
                                            0;
    }
    out.push_back(std::move(e));
  }
  return out;
}

// The rounds printed of an event.
std::vector<int> Rounds(const Event& e, bool first_round) {
  if (!first_round) return {0, 1, 2};
  for (int r = 0; r < 3; ++r) {
    if (e.has_heats[static_cast<size_t>(r)]) return {r};
  }
  return {2};
}

}  // namespace

int ColourIndex(const std::string& title) {
  if (title.find("男女") != std::string::npos) return 10;
  if (title.find("男") != std::string::npos) return 1;
  if (title.find("女") != std::string::npos) return 3;
  return 10;
}

int32_t CountTeams(Database& db, int32_t event_id, bool first_round) {
  int32_t n = 0;
  for (const Event& e : Events(db, event_id)) {
    for (int r : Rounds(e, first_round)) {
      n += static_cast<int32_t>(
          db.QueryInt("SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [チーム名] IS NOT NULL"
                      " AND [種目ID] = ? AND [ラウンド] = ?",
                      e.id, r)
              .value_or(0));
    }
  }
  return n;
}

FormPlace FormAt(int index) {
  FormPlace p;
  const int page = index / 4, position = index % 4;
  p.base = kPageRows * page + (position < 2 ? 0 : 17);
  const int offset = position % 2 == 0 ? 0 : 12;  // the right forms stand 12 columns on
  p.bib = 2 + offset;
  p.name = 3 + offset;
  p.grade = 4 + offset;
  p.heat = 6 + offset;
  return p;
}

bool OutputField(Database& db, ryvale::ProgressPanel& progress, const fs::path& file,
                 int32_t event_id, const Options& o) {
  return ryvale::Traced("Frm3100.OutputField", false, [&]() -> bool {
    const ryvale::excel::FullProgressAtEnd done(progress);
    const int32_t teams = CountTeams(db, event_id, o.first_round);
    if (teams == 0) {
      ryvale::MsgBox(ryvale::output::kNoData, ryvale::MsgButtons::kOk,
                     ryvale::MsgIcon::kInformation);
      return false;
    }
    const int pages = (teams + 3) / 4;
    progress.SetMax(teams);
    progress.SetProgressValue(0);
    try {
      xlsx::Workbook wb = ryvale::excel::OpenTemplate(ryvale::excel::kTemplateBook,
                                                      {"オーダー用紙", ryvale::excel::kDummySheet});
      xlsx::Sheet& s = wb.SheetNamed("オーダー用紙");
      if (pages > 1) {
        s.InsertRowCopies(1, kPageRows, kPageRows + 1, kPageRows * (pages - 1));
        for (int i = 1; i <= pages; ++i) s.AddRowBreak(kPageRows * i + 1);
      }
      int written = 0;
      for (const Event& e : Events(db, event_id)) {
        // Excel's colour index n is entry n + 7 of the workbook's palette.
        const int colour = ColourIndex(e.title) + 7;
        for (int r : Rounds(e, o.first_round)) {
          Mod0190::EntryCmptUpdate(db, e.id, static_cast<int16_t>(r), e.master_id, 1);
          Statement st = db.Prepare(
              "SELECT * FROM [マスタ_Rエントリー] WHERE [チーム名] IS NOT NULL"
              " AND [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [レーン]");
          st.BindAll(e.id, r);
          while (st.Step() && written < teams) {
            const FormPlace f = FormAt(written);
            const int b = f.base;
            s.SetText(b + 2, f.name, e.title + " " + e.round_names[static_cast<size_t>(r)]);
            s.SetText(b + 3, f.name, st.Text("チーム名"));
            s.SetText(b + 5, f.heat, st.Text("組") + "組");
            s.SetText(b + 7, f.heat, st.Text("レーン") + "ﾚｰﾝ");
            for (int n = 1; n <= 8; ++n) {
              const std::string k = std::to_string(n);
              s.SetText(b + 4 + n, f.bib, st.Text("ナンバー" + k));
              s.SetText(b + 4 + n, f.name, Mod0000::AlignName(st.Text("競技者名" + k), 10));
              s.SetText(b + 4 + n, f.grade, st.Text("学年" + k));
            }
            for (int k = 1; k <= 4; ++k) {
              s.SetText(b + 12 + k, f.bib, o.remarks[static_cast<size_t>(k - 1)]);
            }
            auto paint = [&](int r1, int c1, int r2, int c2) {
              for (int row = r1; row <= r2; ++row) {
                for (int col = c1; col <= c2; ++col) {
                  s.SetStyle(
                      row, col,
                      wb.StyleWithFont(s.Style(row, col), std::nullopt, std::nullopt, colour));
                }
              }
            };
            paint(b + 2, f.name, b + 3, f.name);
            paint(b + 5, f.heat, b + 7, f.heat);
            paint(b + 5, f.bib, b + 12, f.grade);
            if (o.remarks[3] != "監督署名") {
              for (int col : {f.bib, f.name}) {
                const int plain = wb.StyleWithBottomBorder(s.Style(b + 16, col), "");
                s.SetStyle(b + 16, col, wb.StyleWithFont(plain, "ＭＳ 明朝", 9, std::nullopt));
              }
            }
            ++written;
            progress.SetProgressValue(written);
            progress.Refresh();
          }
        }
      }
      ryvale::excel::KeepAndSave(wb, {"オーダー用紙"}, file);
      return true;
    } catch (const xlsx::XlsxError& e) {
      ryvale::MsgBox(e.what(), ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical);
    }
    return false;
  });
}

}  // namespace Frm3100
