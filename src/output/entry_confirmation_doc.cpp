#include "output/entry_confirmation_doc.h"

#include <fstream>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/master_propagation.h"
#include "core/properties.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "office/word_exec.h"
#include "office/word_html.h"
#include "output/affiliation_lists.h"
#include "views/grid_layout.h"

namespace Frm9330 {

namespace {

namespace fs = std::filesystem;
using Mod6000::FitWidthSpan;
using Mod6000::HtmlText;
using ryvale::Statement;

constexpr const char* kTableStart =
    "<table border=0 cellspacing=0 cellpadding=0 style='border-collapse:collapse; "
    "mso-padding-alt:0mm 0mm 0mm 0mm'>";
constexpr const char* kColumnBreak = "<br clear=all style='mso-column-break-before:always'>";
constexpr const char* kSectionBreak =
    "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>";
constexpr const char* kPageBreak =
    "<br clear=all style='mso-special-character:line-break;page-break-before:always'>";
constexpr const char* kMiniLine = "<p class=clsMiniLine><o:p></o:p></p>";
constexpr const char* kFontSpan = "<span style='font-family:\"ＭＳ ゴシック\"'>";

// Layout numbers: a table row takes 14, a column holds 768, a new page or column starts at 51,
// the heading of a block that shares its page adds 37.
constexpr int kRowHeight = 14;
constexpr int kColumnHeight = 768;
constexpr int kNewColumn = 51;
constexpr int kSharedHeading = 37;

std::string Trim(std::string_view s) { return Mod0000::TrimSpaces(s); }

std::string CompetitorRow(const std::string& bib, const std::string& kana, const std::string& name,
                          const std::string& grade, bool wide) {
  std::string row = "<tr>";
  row += wide ? "<td nowrap style='width:8.0mm'><p class=clsNumber>"
              : "<td nowrap><p class=clsNumber>";
  row += FitWidthSpan(HtmlText(bib), 11, 8.0, 0) + "</p></td>";
  row += wide ? "<td nowrap style='width:20.0mm'>" : "<td nowrap>";
  row += "<p class=clsNameRuby>" +
         FitWidthSpan(HtmlText(Mod0000::KanaNameNormalize(kana)), 5, 20.0, 0) + "</p>";
  row += "<p class=clsName10pt>" + std::string(kFontSpan) +
         FitWidthSpan(HtmlText(Mod0000::AlignName(name, 10)), 10, 20.0, 0) + "</span></p></td>";
  row +=
      wide ? "<td nowrap style='width:4.0mm'><p class=clsGrade>" : "<td nowrap><p class=clsGrade>";
  row += std::string(kFontSpan) + FitWidthSpan(HtmlText(grade), 11, 4.0, 0) + "</span></p></td>";
  row += wide ? "<td nowrap style='width:8.0mm'><p class=clsName><o:p></o:p></p></td>"
              : "<td nowrap><p class=clsName><o:p></o:p></p></td>";
  return row;
}

std::string EventRow(const std::string& event, bool wide) {
  std::string row = "<tr>";
  row += wide ? "<td nowrap style='width:8.0mm'><p class=clsName><o:p></o:p></p></td>"
              : "<td nowrap><p class=clsName><o:p></o:p></p></td>";
  row += wide ? "<td nowrap colspan=3 style='width:32.0mm'><p class=MsoNormal>"
              : "<td nowrap colspan=3><p class=MsoNormal>";
  const bool men = event.find("男") != std::string::npos;
  const bool women = event.find("女") != std::string::npos;
  const char* colour = men && !women ? "blue" : women && !men ? "red" : "green";
  row += "<span style='color:" + std::string(colour) + "'>" +
         FitWidthSpan(HtmlText(event), 11, 32.0, 0) + "</span>";
  row += "</p></td></tr>";
  return row;
}

// One competitor's rows: the competitor row and an event row for each event; the wide form (the
// widths of the columns) in the competitor row and the first event row.
struct Competitor {
  std::string bib, kana, name, grade;
  std::vector<std::string> events;
  bool wide = false;
};

std::string Rows(const Competitor& c) {
  std::string rows = CompetitorRow(c.bib, c.kana, c.name, c.grade, c.wide);
  for (size_t i = 0; i < c.events.size(); ++i) rows += EventRow(c.events[i], c.wide && i == 0);
  return rows;
}

// "<column> COLLATE JET IN (?, ...)" for the chosen affiliations.
std::string TeamIn(const std::string& column, size_t n) {
  std::string s = column + " COLLATE JET IN (";
  for (size_t i = 0; i < n; ++i) s += i ? ",?" : "?";
  return s + ")";
}

}  // namespace

RunOutcome ExecWord(const WordStepCall& call) {
  const ryvale::office::ActionResult r = Mod6000::ExecWord(
      call.owner, Mod6000::WordJob{call.work_file, call.file_name, call.after_action, call.copies,
                                   call.title, call.page_start, call.printer, call.waiting});
  RunOutcome o;
  o.written = r.ok;
  o.stopped = r.stopped;
  o.after_action_ok = r.ok || r.stopped;
  if (!r.stopped) o.message = r.message;
  if (r.ok && (call.after_action == 0 || call.after_action == 1)) o.file = call.file_name;
  return o;
}

fs::path HeadTemplatePath() { return Mod6000::HeadTemplatePath(); }

Writer::Writer(ryvale::Database& db, Params params) : db_(db), p_(std::move(params)) {}

void Writer::Line(std::string_view text) {
  out_->append(text);
  out_->append("\r\n");
}

void Writer::SyncProgress() { ryvale::SyncOwnerProgress(own_progress_, p_.pmOwnerProgress); }

std::string Writer::ShumokuCount(const std::string& affiliation) {
  return ryvale::Traced("Frm9330.ShumokuCount", std::string(), [&] {
    const int64_t individual =
        db_.QueryInt(
               "SELECT (SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ラウンド] <= 2"
               " AND [競技者名] IS NOT NULL AND IFNULL([所属], '') = ? COLLATE JET)"
               " + (SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [競技者名] IS NOT NULL"
               " AND IFNULL([所属], '') = ? COLLATE JET)",
               affiliation, affiliation)
            .value_or(0);
    const int64_t relay = db_.QueryInt(
                                 "SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [ラウンド] <= 2"
                                 " AND [チーム名] IS NOT NULL AND IFNULL([集計所属名], '') = ?"
                                 " COLLATE JET",
                                 affiliation)
                              .value_or(0);
    return "個人種目:" + std::to_string(individual) + " リレー種目:" + std::to_string(relay);
  });
}

void Writer::KaiPage(const std::string& shown, const std::string& stored, int32_t column,
                     uint8_t firstHeading, bool newPage) {
  if (column % 4 > 0) {
    Line("</table>");
    Line(kColumnBreak);
    Line(kMiniLine);
    Line(kTableStart);
    return;
  }
  if (firstHeading != 0) {
    Line("</table>");
    Line("</div>");
    Line(kSectionBreak);
    if (newPage) Line(kPageBreak);
  }
  Line("<div class=Header3New>");
  if (newPage || firstHeading == 0) Line("<p class=clsRecord>" + competition_line_ + "</p>");
  Line("<p class=clsShmk>" + HtmlText(shown) + "</p>");
  Line("<p class=clsRecord>" + HtmlText(ShumokuCount(stored)) + "</p>");
  Line("</div>");
  Line(kSectionBreak);
  Line("<div class=DetailR3New>");
  Line(kMiniLine);
  Line(kTableStart);
}

bool Writer::MakeBody(const std::vector<std::string>& teams, std::string& out) {
  const size_t mark = out.size();
  out_ = &out;
  teams_ = teams;
  return ryvale::Traced("Frm9330.OutputTempHTML", false, [&] {
    out.resize(mark);
    if (refresh_) Mod0190::ReNewEntryRank(db_);
    ryvale::views::ReadSnapshot snapshot(db_);
    const std::string filter = teams_.empty() ? "" : " WHERE " + TeamIn("[所属]", teams_.size());
    {
      Statement count =
          db_.Prepare("SELECT COUNT(*) FROM (SELECT IFNULL([所属], '') AS [所属] FROM (" +
                      Frm9470::Writer::GetCheckEntrySQL() + "))" + filter);
      for (size_t i = 0; i < teams_.size(); ++i) count.Bind(static_cast<int>(i + 1), teams_[i]);
      const int64_t total = count.Step() ? count.Int64(0) : 0;
      if (total > 0) own_progress_.SetMax(static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
    }
    Statement rows = db_.Prepare(
        "SELECT * FROM (" + Frm9470::Writer::GetCheckSQL(Frm9470::Writer::CheckRows::kInTheMaster) +
        ")" + filter +
        " ORDER BY [件数], [所属] COLLATE JET, [部門ID], [ナンバー],"
        " [学年] COLLATE JET, [競技者名] COLLATE JET, [表示順],"
        " [部門名] COLLATE JET, [種目名] COLLATE JET");
    for (size_t i = 0; i < teams_.size(); ++i) rows.Bind(static_cast<int>(i + 1), teams_[i]);
    const int cCount = rows.ColumnIndex("件数"), cTeam = rows.ColumnIndex("所属"),
              cBib = rows.ColumnIndex("ナンバー"), cName = rows.ColumnIndex("競技者名"),
              cKana = rows.ColumnIndex("競技者名カナ"), cGrade = rows.ColumnIndex("学年"),
              cDivision = rows.ColumnIndex("部門名"), cEvent = rows.ColumnIndex("種目名");

    const std::string day1 = Mod0140::Get_Property(db_, "期日1");
    const std::string day2 = Mod0140::Get_Property(db_, "期日2");
    const std::string dates = day2.empty() ? day1 : day1 + " - " + day2;
    competition_line_ = FitWidthSpan(HtmlText(Mod0140::Get_Property(db_, "競技会名") + "[" + dates +
                                              " " + Mod0140::Get_Property(db_, "競技場名") + "]"),
                                     11, 172.0, 0);

    Line("<body lang=JA style='tab-interval:42.0pt;text-justify-trim:punctuation'>");
    std::optional<std::string> team;  // the affiliation of the current block, as shown
    std::string storedTeam;
    std::optional<std::tuple<std::string, std::string, std::string>> key;
    std::optional<Competitor> pending;  // the current competitor, not yet written
    int pendingLines = 0;
    int used = 0;
    int32_t column = 0;
    int onPage = 1;
    uint8_t firstHeading = 0;
    bool wide = false;
    int done = 0;
    // A competitor who no longer fits moves to the next column (or page) whole. Its rows carry
    // the widths there: the column's table may hold no other row to take them from.
    auto movePendingIfFull = [&] {
      if (used + pendingLines * kRowHeight <= kColumnHeight) return;
      KaiPage(*team, storedTeam, column, firstHeading, true);
      used = kNewColumn;
      if (pending) pending->wide = true;
      ++column;
    };
    while (rows.Step()) {
      const std::string rowStored = rows.Text(cTeam);
      const std::string rowTeam = ryvale::widthkana::ToWide(Trim(rowStored));
      const std::string name = ryvale::widthkana::ToWide(rows.Text(cName));
      auto rowKey = std::make_tuple(rowTeam, rows.Text(cBib), name);
      if (!key || rowKey != *key) {
        key = rowKey;
        movePendingIfFull();
        Line(pending ? Rows(*pending) : "");
        used += pendingLines * kRowHeight;
        pendingLines = 1;
        if (!team || rowTeam != *team) {
          if (column % 4 > 0) {
            Line("</table>");
            Line(kColumnBreak);
          }
          const int64_t entries = rows.Int64(cCount);
          if ((entries <= 2 && onPage < 8) || (entries <= 4 && onPage < 4) ||
              (entries <= 8 && onPage < 2)) {
            ++onPage;
            KaiPage(rowTeam, rowStored, 0, firstHeading, false);
            used += kSharedHeading;
          } else {
            onPage = 1;
            KaiPage(rowTeam, rowStored, 0, firstHeading, true);
            used = kNewColumn;
          }
          column = 1;
          team = rowTeam;
          storedTeam = rowStored;
          firstHeading = 255;
          wide = true;
        }
        pending = Competitor{rows.Text(cBib), rows.Text(cKana), name, rows.Text(cGrade), {}, wide};
        wide = false;
      }
      pending->events.push_back(rows.Text(cDivision) + " " + rows.Text(cEvent));
      ++pendingLines;
      own_progress_.SetProgressValue(++done);
      SyncProgress();
    }
    if (team) {
      movePendingIfFull();
      Line(Rows(*pending));
      Line("</table>");
      Line("</div>");
    }
    Line("</body>");
    return true;
  });
}

bool Writer::OutputTempHTML(const std::vector<std::string>& teams, const fs::path& work) {
  std::string body;
  if (!MakeBody(teams, body)) return false;
  const fs::path head = p_.head_file.empty() ? HeadTemplatePath() : p_.head_file;
  if (Mod0000::CopyFileChecked(head, work) != 0) return false;
  return ryvale::Traced("Frm9330.OutputTempHTML", false, [&] {
    std::ofstream f(work, std::ios::binary | std::ios::app);
    f << ryvale::cp932::EncodeLossy(body);
    f.flush();
    if (!f) throw ryvale::Error(75, "作業用ファイルに書き込めません: " + work.string());
    return true;
  });
}

RunOutcome Writer::Timer1_Timer() {
  RunOutcome outcome;
  ryvale::WriterProgress progress(own_progress_);
  progress.pmOwnerProgress = p_.pmOwnerProgress;
  progress.Start();
  progress.Msg("出力しています...");
  progress.FileName(p_.pmstrFileName);
  // The affiliations of the list: the names chosen, empty ones passed over; none (all) when the
  // first is empty or nothing was ever chosen.
  std::vector<std::string> teams;
  if (!p_.pmstrSelTeam.empty() && !p_.pmstrSelTeam[0].empty()) {
    for (const std::string& t : p_.pmstrSelTeam) {
      if (!t.empty()) teams.push_back(t);
    }
  }
  fs::path work;
  const bool made = ryvale::Traced("Frm9330.Timer1_Timer", false, [&] {
    work = Mod0000::NewTempFileName("HTM");
    return true;
  });
  if (made && OutputTempHTML(teams, work)) {
    WordStepCall call;
    call.owner = p_.pmOwnerProgress;
    call.work_file = work;
    call.file_name = p_.pmstrFileName;
    call.after_action = p_.pmintAfterAction;
    call.copies = p_.pmintBusu;
    call.title = kDocTitle;
    call.page_start = -1;
    call.printer = p_.printer;
    call.waiting = p_.waiting;
    outcome = p_.word_step ? p_.word_step(call) : ExecWord(call);
  }
  std::error_code ec;
  if (!work.empty()) fs::remove(work, ec);
  progress.Msg(outcome.stopped ? "処理を中止しました" : "処理が終了しました");
  return outcome;
}

}  // namespace Frm9330

namespace Frm9320 {

std::vector<std::string> Combo_Set(ryvale::Database& db) {
  std::vector<std::string> out;
  ryvale::TracedVoid("Frm9320.Combo_Set", [&] {
    out.clear();
    ryvale::Statement st = db.Prepare(
        "SELECT [所属] COLLATE JET FROM [マスタ_競技者詳細] WHERE IFNULL([所属], '') <> ''"
        " UNION SELECT [所属] FROM [マスタ_エントリー] WHERE IFNULL([所属], '') <> ''"
        " UNION SELECT [集計所属名] FROM [マスタ_Rエントリー] WHERE IFNULL([集計所属名], '') <> ''"
        " ORDER BY 1 COLLATE JET");
    while (st.Step()) out.push_back(st.Text(0));
  });
  return out;
}

std::string DefaultFileName(const std::string& team) { return "エントリー確認-" + team; }

Frm9330::Params ParamsFor(const std::string& team, const std::string& file,
                          ryvale::ProgressPanel* owner) {
  Frm9330::Params p;
  p.pmintKbn = ryvale::output::kTeamCheckList;
  p.pmstrFileName = file;
  p.pmintAfterAction = 0;
  p.pmintBusu = 1;
  p.pmstrSelTeam = team.empty() ? ryvale::SelectedTeams : std::vector<std::string>{team, ""};
  p.pmOwnerProgress = owner;
  p.printer = ryvale::PrinterName;
  return p;
}

}  // namespace Frm9320
