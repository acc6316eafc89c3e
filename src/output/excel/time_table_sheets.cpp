#include "output/excel/time_table_sheets.h"

#include <cmath>
#include <vector>

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/round_counts.h"
#include "core/text_utils.h"
#include "output/excel/excel_templates.h"
#include "output/output_dialog_frame.h"
#include "ranking/result_checks.h"

namespace fs = std::filesystem;
namespace xlsx = ryvale::xlsx;
using ryvale::Database;
using ryvale::Statement;

namespace {

constexpr const char* kRunningOrder =
    " ORDER BY [順序] DESC, [日付], [開始時刻], [判定順序], [招集時刻], [表示順], [ラウンド]";
constexpr const char* kTrackRounds = "[種目種類] IN (0, 1) AND [レーン数] > 0 AND [組数] > 0";
constexpr const char* kFieldFinals = "[種目種類] = 2 AND [ラウンド] = 2 AND [タイム表示] <> 2";
constexpr const char* kWindRounds =
    "[種目種類] = 0 AND [風計測] <> 0 AND [レーン数] > 0 AND [組数] > 0";

std::string TimeTableFrom(const Database& db) {
  return "SELECT * FROM (" + Mod0200::TimeTableQuery(db) + ")";
}

std::vector<std::string> Days(Database& db, const std::string& condition) {
  Statement st = db.Prepare("SELECT DISTINCT IFNULL([日付], '') FROM (" +
                            Mod0200::TimeTableQuery(db) + ") WHERE " + condition + " ORDER BY 1");
  std::vector<std::string> days;
  while (st.Step()) days.push_back(st.Text(0));
  return days;
}

int64_t CountOf(Database& db, const std::string& condition) {
  return db
      .QueryInt("SELECT COUNT(*) FROM (" + Mod0200::TimeTableQuery(db) + ") WHERE " + condition)
      .value_or(0);
}

std::string Time5(const std::string& time) { return Mod0000::FormatDateText(time, "h:mm", 5); }

int RowOf(const xlsx::Sheet& s, const char* marker) {
  const std::vector<xlsx::CellRef> found = s.Find(marker, false);
  if (found.empty()) {
    throw xlsx::XlsxError("シート「" + s.Name() + "」に「" + std::string(marker) +
                          "」がありません。");
  }
  return found.front().row;
}

void ReplaceInRow(xlsx::Sheet& s, int row, const std::string& marker, const std::string& value) {
  s.Replace(marker, value, xlsx::Range{row, 1, row, xlsx::kMaxCol});
}

int Percent(double done, double total, double scale) {
  return static_cast<int>(std::nearbyint(done / total * scale));
}

}  // namespace

namespace Frm3120 {

std::string QualificationText(int round, std::optional<int64_t> by_place,
                              std::optional<int64_t> by_time) {
  if (round == 2) return {};
  const bool plus = by_time && *by_time > 0;
  if (by_place && *by_place == 0) return plus ? "タイムレース" : "";
  const std::string place = by_place ? std::to_string(*by_place) : "";
  return plus ? place + "着+" + std::to_string(*by_time) : place + "着";
}

bool StartTimeCheck(Database& db) {
  ryvale::CheckMessages.clear();
  if (Mod4060::NoTime_Check(db)) return true;
  ryvale::ShowWarningBox();
  return ryvale::WarningAnswer != 1;
}

bool ExecExcel(Database& db, ryvale::ProgressPanel& progress, const fs::path& file) {
  return ryvale::Traced("Frm3120.ExecExcel", false, [&]() -> bool {
    progress.SetMsg("タイムテーブル出力中...");
    progress.SetFileName(file.string());
    progress.SetProgressValue(0);
    progress.Refresh();
    return ryvale::excel::OutputBook(progress, [&] {
      xlsx::Workbook wb = ryvale::excel::OpenTemplate(
          ryvale::excel::kTemplateBook, {"タイムテーブル1", ryvale::excel::kDummySheet});
      const std::string both = std::string("(") + kTrackRounds + ") OR (" + kFieldFinals + ")";
      const int64_t total = CountOf(db, both);
      std::vector<std::string> pages;
      double written = 0;
      int n = 0;
      for (const std::string& day : Days(db, both)) {
        const int pattern = wb.SheetIndex("タイムテーブル1");
        const int index = wb.CopySheet(pattern, pattern);
        wb.RenameSheet(index, "Page" + std::to_string(++n));
        pages.push_back(wb.sheet(index).Name());
        xlsx::Sheet& s = wb.sheet(index);
        s.Replace("<日付>", Mod0000::FormatDateText(day, "m月d日", 0));
        // A block: its rows copied from the pattern row, then each row's markers replaced.
        auto block = [&](const char* condition, const char* row_marker, bool track) {
          Statement st = db.Prepare(TimeTableFrom(db) + " WHERE " + condition +
                                    " AND IFNULL([日付], '') = ?" + kRunningOrder);
          st.BindAll(day);
          struct Line {
            std::string division, name, kikaku, round_name, heats, qualification, start, call;
          };
          std::vector<Line> lines;
          while (st.Step()) {
            lines.push_back(
                {st.Text("部門名"), st.Text("種目名"), st.Text("規格"), st.Text("ラウンド呼称"),
                 st.IsNull("組数")
                     ? ""
                     : std::to_string(ryvale::rounds::HeatCount(st.OptInt64("組数"))) + "組",
                 QualificationText(st.Int("ラウンド"), st.OptInt64("通過着"),
                                   st.OptInt64("通過プラス")),
                 Time5(st.Text("開始時刻")), Time5(st.Text("招集時刻"))});
          }
          if (lines.empty()) return false;
          const int first = RowOf(s, row_marker);
          if (lines.size() > 1) {
            s.InsertRowCopies(first, first, first + 1, static_cast<int>(lines.size()) - 1);
          }
          for (size_t i = 0; i < lines.size(); ++i) {
            const int row = first + static_cast<int>(i);
            const Line& l = lines[i];
            ReplaceInRow(s, row, row_marker, "");
            ReplaceInRow(s, row, "<順序番号>", std::to_string(i + 1));
            ReplaceInRow(s, row, "<部門>", l.division);
            ReplaceInRow(s, row, "<種目>", l.name);
            ReplaceInRow(s, row, "<規格>", l.kikaku);
            ReplaceInRow(s, row, "<ラウンド>", l.round_name);
            if (track) {
              ReplaceInRow(s, row, "<組数>", l.heats);
              ReplaceInRow(s, row, "<進出条件>", l.qualification);
            }
            ReplaceInRow(s, row, "<開始時刻>", l.start);
            ReplaceInRow(s, row, "<招集時刻>", l.call);
            ++written;
            progress.SetProgressValue(Percent(written, static_cast<double>(total), 90));
          }
          progress.Refresh();
          return true;
        };
        if (block(kTrackRounds, "<D1>", true)) {
          s.Replace("<トラック>", "トラック");
        } else {
          s.DeleteRows(RowOf(s, "<トラック>"), RowOf(s, "<フィールド>") - 1);
        }
        if (block(kFieldFinals, "<D2>", false)) {
          s.Replace("<フィールド>", "フィールド");
        } else {
          s.DeleteRows(RowOf(s, "<フィールド>"), RowOf(s, "<D2>"));
        }
      }
      if (total <= 0) return false;
      ryvale::excel::KeepAndSave(wb, pages, file);
      return true;
    });
  });
}

}  // namespace Frm3120

namespace Frm3130 {

std::string SheetDateText(const std::string& meet_day, const std::string& date) {
  if (date.empty()) return Mod0000::FormatDateText(meet_day, "yyyy年m月d日", 0);
  return Mod0000::FormatDateText(meet_day, "yyyy年", 0) +
         Mod0000::FormatDateText(date, "m月d日", 0);
}

bool OutputWind(Database& db, ryvale::ProgressPanel& progress, const fs::path& file) {
  return ryvale::Traced("Frm3130.OutputWind", false, [&]() -> bool {
    progress.SetMsg("トラック風速記録用紙出力...");
    progress.SetFileName(file.string());
    progress.SetProgressValue(0);
    progress.Refresh();
    return ryvale::excel::OutputBook(progress, [&] {
      xlsx::Workbook wb = ryvale::excel::OpenTemplate(ryvale::excel::kTemplateBook,
                                                      {"トラック風速", ryvale::excel::kDummySheet});
      const int64_t total = CountOf(db, kWindRounds);
      const std::string meet_name = Mod0140::Get_Property(db, "競技会名");
      const std::string meet_day = Mod0140::Get_Property(db, "期日1");
      std::vector<std::string> pages;
      double done = 0;
      int n = 0;
      for (const std::string& day : Days(db, kWindRounds)) {
        const int pattern = wb.SheetIndex("トラック風速");
        const int index = wb.CopySheet(pattern, pattern);
        wb.RenameSheet(index, "Page" + std::to_string(++n));
        pages.push_back(wb.sheet(index).Name());
        xlsx::Sheet& s = wb.sheet(index);
        s.Replace("<競技会名>", meet_name);
        s.Replace("<日付>", SheetDateText(meet_day, day));
        Statement st = db.Prepare(TimeTableFrom(db) + " WHERE " + kWindRounds +
                                  " AND IFNULL([日付], '') = ?" + kRunningOrder);
        st.BindAll(day);
        struct Round {
          std::string division, name, kikaku, round_name, start;
          int heats;
        };
        std::vector<Round> rounds;
        int lines = 0;
        while (st.Step()) {
          rounds.push_back({st.Text("部門名"), st.Text("種目名"), st.Text("規格"),
                            st.Text("ラウンド呼称"), Time5(st.Text("開始時刻")),
                            ryvale::rounds::HeatCount(st.OptInt64("組数"))});
          lines += std::max(1, rounds.back().heats);
        }
        const int first = RowOf(s, "<D1>");
        if (lines > 1) s.InsertRowCopies(first, first, first + 1, lines - 1);
        int row = first;
        for (const Round& r : rounds) {
          for (int heat = 1; heat <= std::max(1, r.heats); ++heat, ++row) {
            const bool head = heat == 1;
            ReplaceInRow(s, row, "<D1>", "");
            ReplaceInRow(s, row, "<部門>", head ? r.division : "");
            ReplaceInRow(s, row, "<種目>", head ? r.name : "");
            ReplaceInRow(s, row, "<規格>", head ? r.kikaku : "");
            ReplaceInRow(s, row, "<ラウンド>", head ? r.round_name : "");
            ReplaceInRow(s, row, "<組>", std::to_string(heat));
            ReplaceInRow(s, row, "<開始時刻>", head ? r.start : "");
          }
          ++done;
          progress.SetProgressValue(Percent(done, static_cast<double>(total), 90));
          progress.Refresh();
        }
      }
      if (total <= 0) return false;
      ryvale::excel::KeepAndSave(wb, pages, file);
      return true;
    });
  });
}

}  // namespace Frm3130
