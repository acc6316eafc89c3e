#include "output/affiliation_lists.h"

#include <array>
#include <tuple>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "core/vb_format.h"
#include "core/width_kana.h"
#include "office/docx_text.h"
#include "output/programme_docx.h"
#include "views/grid_layout.h"

namespace Frm9470 {

using ryvale::Database;
using ryvale::Statement;

namespace {

constexpr double kColumnHeight = 775;
constexpr int kBodyWidth = 10093;
constexpr const char* kPageBreakRun = "<w:r><w:br w:type=\"page\"/></w:r>";
constexpr const char* kGapCell = "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>";
constexpr const char* kCellStart = "<w:tc><w:tcPr><w:noWrap/></w:tcPr>";
// A right column left unused when the next affiliation starts a page: a cell ends with a
// paragraph, and a table without rows is refused by the word processors.
constexpr const char* kFillerCell = "<w:tc><w:p/></w:tc>";
constexpr const char* kEmptyCell =
    "<w:tc><w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr></w:p></w:tc>";
constexpr const char* kResultWidths = "200,220,1010,240,190,530,240,240,240,1890";
constexpr const char* kEntryWidths = "240,240,240,240,990,240,240,880,1560";
constexpr const char* kCheckOuterWidths = "2368,207,2368,207,2368,207,2368";
constexpr const char* kCheckWidths = "460,1120,240,460";

// Trims half-width spaces only.
std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The affiliation as the heads show it: trimmed and full-width.
std::string TeamText(std::string_view stored) { return ryvale::widthkana::ToWide(Trim(stored)); }

// The last n characters of text.
std::string LastChars(std::string_view text, size_t n) {
  std::u32string u = ryvale::cp932::ToU32(text);
  if (u.size() > n) u = u.substr(u.size() - n);
  return ryvale::cp932::ToUtf8(u);
}

// A cell of the given grid span appended to `to`; the cell properties in the order of the schema.
void AppendCell(std::string& to, std::string_view content, int span) {
  to += "<w:tc><w:tcPr>";
  if (span != 0) {
    to += "<w:gridSpan w:val=\"";
    to += std::to_string(span);
    to += "\"/>";
  }
  to += "<w:noWrap/></w:tcPr>";
  to += content;
  to += "</w:tc>";
}

std::string Cell(std::string_view content, int span) {
  std::string out;
  AppendCell(out, content, span);
  return out;
}

std::string Para(std::string_view style, std::string_view text, double points, int width,
                 std::string_view properties = "") {
  return Mod6001::MakeParagraph(style, Mod6001::MakeRun(text, points, width, 0), properties);
}

// A number right-aligned in two characters: " 3", "12", "123".
std::string Right2(const std::string& text) { return text.size() < 2 ? " " + text : text; }

// IIF on the round: the column ending in 0, 1 or 2.
std::string ByRound(std::string_view round, std::string_view column) {
  const std::string c(column);
  return "IIF(" + std::string(round) + " = 0, S.[" + c + "0], IIF(" + std::string(round) +
         " = 1, S.[" + c + "1], S.[" + c + "2]))";
}

// Columns name1..name8 of `source` (NULL or 0 when source is empty).
std::string Members(std::string_view source, std::string_view name, std::string_view none) {
  std::string out;
  for (int n = 1; n <= 8; ++n) {
    const std::string col = std::string(name) + std::to_string(n);
    out += ", ";
    out += source.empty() ? std::string(none) : std::string(source) + ".[" + col + "]";
    out += " AS [" + col + "]";
  }
  return out;
}

bool OldSchema() { return ryvale::SchemaVersion <= "2006/01/26"; }

// The member (1 to 8) who runs each leg 1 to 4 of a relay row, 0 for none, from its running
// orders [走順1] to [走順8] at columns order1.. (Mod0160's rule: the lowest member of the leg).
std::array<int, 5> LegMembers(const Statement& row, int order1) {
  std::array<int, 5> member{};
  for (int m = 8; m >= 1; --m) {
    const int64_t leg = row.OptInt64(order1 + m - 1).value_or(0);
    if (leg >= 1 && leg <= 4) member[leg] = m;
  }
  return member;
}

// Ends a statement's read at the end of a scope.
struct EndRead {
  Statement& st;
  ~EndRead() { sqlite3_reset(st.handle()); }
};

}  // namespace

// ---- the page frame ----------------------------------------------------------------------

void KaiFrame::Line(std::string_view text) {
  out_.append(text);
  out_.append("\r\n");
}

void KaiFrame::KaiPage(const std::string& team, int32_t col) {
  if (col % 2 == 1) {
    Line("</w:tbl>");
    Line("<w:p/>");
    Line("</w:tc>");
    Line(kGapCell);
    Line(kCellStart);
    Line(Mod6001::MakeTableStart("T03", widths_));
    return;
  }
  std::string pb;
  if (page_open_) {
    if (frame_open_) {
      Line("</w:tbl>");
      Line("<w:p/>");
      Line("</w:tc>");
      Line("</w:tr>");
      Line("</w:tbl>");
    }
    pb = kPageBreakRun;
  }
  Line(Mod6001::MakeParagraph("P01", pb + Mod6001::MakeRun(team, 18, kBodyWidth, 0), ""));
  Line(Para("P0A", "競技会名：" + heads_.competition, 18, kBodyWidth));
  Line(Para("P0A", "期　　日：" + heads_.dates, 18, kBodyWidth));
  Line(Para("P0A", "競技場名：" + heads_.venue, 18, kBodyWidth));
  Line(Mod6001::MakeTableStart("T01", "5020,53,5020"));
  Line("<w:tr>");
  Line(kCellStart);
  Line(Mod6001::MakeTableStart("T03", widths_));
  frame_open_ = true;
}

void KaiFrame::NewAffiliation(const std::string& team) {
  if (frame_open_ && column % 2 == 1) {
    Line("</w:tbl>");
    Line("<w:p/>");
    Line("</w:tc>");
    Line(kGapCell);
    Line(kFillerCell);
    Line("</w:tr>");
    Line("</w:tbl>");
    frame_open_ = false;
  }
  team_ = team;
  KaiPage(team, 0);
  height = 65;
  column = 1;
  page_open_ = true;
}

bool KaiFrame::Affiliation(const std::string& team) {
  if (column != 0 && team == team_) return false;
  NewAffiliation(team);
  return true;
}

void KaiFrame::MakeRoom(double need) {
  if (height + need <= kColumnHeight) return;
  KaiPage(team_, column);
  height = 65;
  ++column;
}

void KaiFrame::End() {
  if (column == 0) return;
  Line("</w:tbl>");
  Line("<w:p/>");
  Line("</w:tc>");
  if (column % 2 == 1) {
    Line(Mod6001::MakeCell("<w:p/>", 0));
    Line(Mod6001::MakeCell("<w:p/>", 0));
  }
  Line("</w:tr>");
  Line("</w:tbl>");
}

// ---- the writer --------------------------------------------------------------------------

bool Writer::JetLess::operator()(const std::string& a, const std::string& b) const {
  return ryvale::cp932::CompareJet(a, b) < 0;
}

Writer::Writer(Database& db, Params params) : db_(db), p_(std::move(params)) {}

void Writer::Line(std::string_view text) {
  out_->append(text);
  out_->append("\r\n");
}

void Writer::SyncProgress() { ryvale::SyncOwnerProgress(own_progress_, p_.pmOwnerProgress); }

void Writer::StartProgress(int64_t rows) {
  if (rows > 0) own_progress_.SetMax(rows > INT32_MAX ? INT32_MAX : static_cast<int>(rows));
  SyncProgress();
}

void Writer::Reserve(int64_t rows, size_t bytesPerRow) {
  // Room for the whole list at once: growing a long document copies it again and again.
  out_->reserve(out_->size() + static_cast<size_t>(rows) * bytesPerRow + 65536);
}

void Writer::RowDone(int64_t done) {
  // The bar moves in steps of a two-hundredth: mirroring and painting every row of a large
  // meet would cost more than writing it.
  const int max = own_progress_.Max();
  const int value = done > max ? max : static_cast<int>(done);
  const int64_t step = max / 200 + 1;
  own_progress_.SetProgressValue(value);
  if (value % step == 0 || value == max) SyncProgress();
  if (deflater_) deflater_->Offer(*out_);
}

void Writer::ReadHeads() {
  const std::string day1 = Mod0140::Get_Property(db_, "期日1");
  const std::string day2 = Mod0140::Get_Property(db_, "期日2");
  heads_.dates = day2.empty() ? day1 : day1 + " - " + day2;
  heads_.competition = Mod0140::Get_Property(db_, "競技会名");
  heads_.venue = Mod0140::Get_Property(db_, "競技場名");
}

std::string Writer::TeamIn(std::string_view column) const {
  if (p_.pmstrSelTeam.empty()) return "";
  std::string s = std::string(column) + " COLLATE JET IN (";
  for (size_t i = 0; i < p_.pmstrSelTeam.size(); ++i) s += i ? ",?" : "?";
  return s + ")";
}

std::string Writer::TeamFilter(std::string_view column, std::string_view otherwise) const {
  if (p_.pmstrSelTeam.empty()) return std::string(otherwise);
  return " WHERE " + TeamIn(column);
}

void Writer::BindTeams(Statement& st, int first) const {
  for (size_t i = 0; i < p_.pmstrSelTeam.size(); ++i) {
    st.Bind(first + static_cast<int>(i), p_.pmstrSelTeam[i]);
  }
}

int64_t Writer::CountRows(const std::string& sql) {
  Statement count = db_.Prepare(sql);
  BindTeams(count, 1);
  return count.Step() ? count.Int64(0) : 0;
}

bool Writer::ListBody(std::string_view trace, const std::function<bool()>& body) {
  const size_t mark = out_->size();
  return ryvale::Traced(trace, false, [&] {
    out_->resize(mark);  // a retry starts the body over
    if (deflater_) deflater_->Rewind(mark);
    // Places and overall ranks must be current.
    if (refresh_) Mod0190::ReNewEntryRank(db_);
    ryvale::views::ReadSnapshot snapshot(db_);
    ReadHeads();
    return body();
  });
}

bool Writer::MakeXML_document(std::string& out) {
  out_ = &out;
  // The affiliations chosen: the names of SelectedTeams up to its end, empty ones skipped; none
  // when its first element is empty.
  p_.pmstrSelTeam.clear();
  const auto& teams = ryvale::SelectedTeams;
  if (!teams.empty() && !teams[0].empty()) {
    for (const std::string& t : teams) {
      if (!t.empty()) p_.pmstrSelTeam.push_back(t);
    }
  }
  return ryvale::Traced("Frm9470.MakeXML_document", false, [&] {
    out.append(Frm9460::DocumentProlog());
    bool ok = true;
    switch (p_.pmintKbn) {
      case kResult:
        ok = OutResult(p_.pmbytNoDNS);
        break;
      case kEntry:
        ok = OutEntry();
        break;
      case kCheck:
        ok = OutCheck();
        break;
      default:
        break;
    }
    // A body left early through the error handler is not a document.
    if (!ok) return false;
    out.append(Frm9460::DocumentEpilog(false, -1));
    return true;
  });
}

RunOutcome Writer::Timer1_Timer() {
  return ryvale::output::RunDocxJob(ryvale::output::JobOf("Frm9470.Timer1_Timer", p_),
                                    own_progress_,
                                    [this](std::string& out, Mod6001::PartDeflater& deflater) {
                                      deflater_ = &deflater;
                                      struct Release {
                                        Mod6001::PartDeflater*& held;
                                        ~Release() { held = nullptr; }
                                      } release{deflater_};
                                      return MakeXML_document(out);
                                    });
}

// ---- results by affiliation ----------------------------------------------------------------

std::string Writer::GetResultSQL() {
  const std::string round = ByRound("R.[ラウンド]", "ラウンド呼称") + " AS [ラウンド呼称], " +
                            ByRound("R.[ラウンド]", "日付") + " AS [日付]";
  const std::string unit = ByRound("R.[ラウンド]", "計測単位") + " AS [計測単位]";
  const char* statusJoin = " LEFT JOIN [マスタ_失格棄権] AS F ON R.[失格棄権] = F.[失格棄権コード]";
  const char* slotJoin =
      " ON R.[レーン] = E.[レーン] AND R.[組] = E.[組] AND R.[ラウンド] = E.[ラウンド]"
      " AND R.[種目ID] = E.[種目ID]";
  std::string track =
      "SELECT S.[表示順] AS [表示順], S.[部門名] AS [部門名], S.[種目名] AS [種目名],"
      " R.[ラウンド] AS [ラウンド], " +
      round +
      ", R.[組] AS [組], R.[着順] AS [着順], R.[レーン] AS [レーン], E.[ナンバー] AS [ナンバー],"
      " E.[競技者名] AS [競技者名], E.[学年] AS [学年], E.[所属] AS [所属],"
      " E.[都道府県] AS [都道府県], R.[記録] AS [記録],"
      " IIF(R.[記録] IS NULL, NULL, W.[風]) AS [風速], R.[失格棄権] AS [失格棄権],"
      " R.[備考] AS [備考], R.[総合順位] AS [総合順位], E.[集計部門] AS [集計部門],"
      " NULL AS [リレーチーム]" +
      Members("", "ナンバー", "NULL") + Members("", "競技者名", "NULL") +
      Members("", "学年", "NULL") + Members("", "走順", "0") +
      ", 0 AS [リレー], 0 AS [フィールド], S.[タイム表示] AS [タイム表示], " + unit +
      ", F.[失棄表示順] AS [失棄表示順]"
      " FROM [マスタ_実施競技] AS S INNER JOIN [マスタ_トラック記録] AS R ON S.[ID] = R.[種目ID]"
      " LEFT JOIN [マスタ_エントリー] AS E" +
      slotJoin +
      " LEFT JOIN [マスタ_トラック風] AS W ON R.[組] = W.[組] AND R.[ラウンド] = W.[ラウンド]"
      " AND R.[種目ID] = W.[種目ID]" +
      statusJoin + " WHERE S.[種目種類] = 0 AND R.[レーン] IS NOT NULL";
  std::string field =
      "SELECT S.[表示順], S.[部門名], S.[種目名], 2, S.[ラウンド呼称2], S.[日付2], NULL,"
      " R.[順位], NULL, R.[ナンバー], R.[競技者名], R.[学年], R.[所属], R.[都道府県], R.[記録],"
      " IIF(R.[記録] IS NULL, NULL, R.[風]), R.[失格棄権], R.[備考], R.[推定順位], " +
      std::string(OldSchema() ? "NULL" : "R.[集計部門]") + ", NULL" +
      Members("", "ナンバー", "NULL") + Members("", "競技者名", "NULL") +
      Members("", "学年", "NULL") + Members("", "走順", "0") +
      ", 0, 1, S.[タイム表示], NULL, F.[失棄表示順]"
      " FROM [マスタ_実施競技] AS S INNER JOIN [マスタ_フィールド] AS R ON S.[ID] = R.[種目ID]" +
      statusJoin + " WHERE S.[種目種類] = 2 AND (R.[記録] IS NOT NULL OR R.[失格棄権] IS NOT NULL)";
  std::string relay =
      "SELECT S.[表示順], S.[部門名], S.[種目名], R.[ラウンド], " + round +
      ", R.[組], R.[着順], R.[レーン], NULL, NULL, NULL, E.[集計所属名], E.[都道府県], R.[記録],"
      " NULL, R.[失格棄権], R.[備考], R.[総合順位], E.[集計部門], E.[チーム名]" +
      Members("E", "ナンバー", "") + Members("E", "競技者名", "") + Members("E", "学年", "") +
      Members("E", "走順", "") + ", 1, 0, S.[タイム表示], " + unit +
      ", F.[失棄表示順]"
      " FROM [マスタ_実施競技] AS S INNER JOIN [マスタ_トラック記録] AS R ON S.[ID] = R.[種目ID]"
      " LEFT JOIN [マスタ_Rエントリー] AS E" +
      slotJoin + statusJoin + " WHERE S.[種目種類] = 1 AND R.[レーン] IS NOT NULL";
  return track + " UNION ALL " + field + " UNION ALL " + relay;
}

bool Writer::OutResult(int noDNS) {
  return ListBody("Frm9470.OutResult", [&] {
    const std::string filter = TeamFilter("[所属]", " WHERE [所属] IS NOT NULL");
    {
      const int64_t total = CountRows("SELECT COUNT(*) FROM (" + GetResultSQL() + ")" + filter);
      StartProgress(total);
      Reserve(total, 1400);
    }
    std::string sql = "SELECT * FROM (" + GetResultSQL() + ")" + filter;
    if (noDNS == 1) sql += " AND ([失棄表示順] IS NULL OR [失棄表示順] < 4)";
    sql +=
        " ORDER BY [所属] COLLATE JET, [表示順], " + Mod0200::GroupKey() +
        ", [ラウンド],"
        " [失棄表示順], [総合順位], [着順], [リレーチーム] COLLATE JET, [組], [レーン], [ナンバー]";
    Statement rows = db_.Prepare(sql);
    BindTeams(rows, 1);
    const int cDivision = rows.ColumnIndex("部門名"), cEvent = rows.ColumnIndex("種目名"),
              cRoundName = rows.ColumnIndex("ラウンド呼称"), cDate = rows.ColumnIndex("日付"),
              cHeat = rows.ColumnIndex("組"), cPlace = rows.ColumnIndex("着順"),
              cName = rows.ColumnIndex("競技者名"), cGrade = rows.ColumnIndex("学年"),
              cTeam = rows.ColumnIndex("所属"), cMark = rows.ColumnIndex("記録"),
              cWind = rows.ColumnIndex("風速"), cStatus = rows.ColumnIndex("失格棄権"),
              cRemark = rows.ColumnIndex("備考"), cRank = rows.ColumnIndex("総合順位"),
              cGroup = rows.ColumnIndex("集計部門"), cRelayTeam = rows.ColumnIndex("リレーチーム"),
              cName1 = rows.ColumnIndex("競技者名1"), cGrade1 = rows.ColumnIndex("学年1"),
              cOrder1 = rows.ColumnIndex("走順1"), cRelay = rows.ColumnIndex("リレー"),
              cField = rows.ColumnIndex("フィールド"),
              cTimeDisplay = rows.ColumnIndex("タイム表示"), cUnit = rows.ColumnIndex("計測単位");

    KaiFrame frame(*out_, kResultWidths, heads_);
    // No row has an affiliation it cannot show, so the first row always starts a page.
    std::string lastHeading, row;
    int64_t done = 0;
    while (rows.Step()) {
      if (frame.Affiliation(TeamText(rows.Text(cTeam)))) lastHeading.clear();
      const bool relay = rows.Int64(cRelay) != 0;
      const bool field = rows.Int64(cField) != 0;
      const std::string group = rows.Text(cGroup);
      std::string heading = rows.Text(cDivision) + " " + rows.Text(cEvent);
      if (!group.empty()) heading += "(" + group + ")";
      heading = Trim(heading + " " + rows.Text(cRoundName) + " " + rows.Text(cDate));
      if (heading != lastHeading) {
        frame.MakeRoom(relay ? 50 : 28);
        frame.height += 14;
        row = "<w:tr>";
        AppendCell(row, Para("P02", heading, 11, 5000), 10);
        row += "</w:tr>";
        Line(row);
        lastHeading = heading;
      }
      const double need = relay ? 36 : 14;
      frame.MakeRoom(need);
      frame.height += need;

      const int timeDisplay = rows.Int(cTimeDisplay);
      const std::optional<int64_t> markValue = rows.OptInt64(cMark);
      std::string markText = field ? Mod0000::FormatFieldMark(markValue, timeDisplay)
                                   : Mod0000::FormatTimeJp(markValue, timeDisplay, rows.Int(cUnit));
      if (const std::optional<int64_t> w = rows.OptInt64(cWind)) {
        markText += ryvale::VbFormat(*w, " +0\\.0m; -0\\.0m;  0\\.0m");
      }
      markText += Mod0000::StatusDisplayText(rows.Text(cStatus));
      markText += Trim(rows.Text(cRemark));
      row = "<w:tr>";
      row += kEmptyCell;
      if (!relay) {
        AppendCell(row, Para("P05", Mod6001::NormalizeWidth(rows.Text(cName), 0), 11, 1230), 2);
        AppendCell(row, Para("P05", rows.Text(cGrade), 11, 240), 1);
      } else {
        AppendCell(row, Para("P05", rows.Text(cRelayTeam), 11, 1470), 3);
      }
      if (timeDisplay == ryvale::time_display::kRoad) {
        AppendCell(row, "<w:p/>", 2);
      } else {
        AppendCell(row, Para("P03", rows.IsNull(cHeat) ? "" : rows.Text(cHeat) + "組-", 11, 720),
                   2);
      }
      // A row with a status has no place, whatever its place columns hold.
      const std::string status = rows.Text(cStatus);
      AppendCell(row, Para("P03", ryvale::ShownPlace(rows.Text(cPlace), status), 11, 240), 1);
      AppendCell(row,
                 Para("P05", "(" + ryvale::ShownPlace(rows.Text(cRank), status) + ")", 11, 480), 2);
      AppendCell(row, Para("P0A", markText, 11, 1890), 1);
      row += "</w:tr>";
      Line(row);
      if (relay) {
        const std::array<int, 5> member = LegMembers(rows, cOrder1);
        std::string legName[5], legGrade[5];
        for (int leg = 1; leg <= 4; ++leg) {
          const int m = member[leg];
          if (m == 0) continue;
          legName[leg] = Mod6001::NormalizeWidth(rows.Text(cName1 + m - 1), 0);
          legGrade[leg] = rows.Text(cGrade1 + m - 1);
        }
        for (int first : {1, 3}) {
          row = "<w:tr>";
          AppendCell(row, Para("P0B", "", 9, 240), 2);
          AppendCell(row, Para("P0B", legName[first], 9, 1010), 1);
          AppendCell(row, Para("P0B", legGrade[first], 9, 240), 1);
          AppendCell(row, Para("P0B", "-", 9, 190), 1);
          AppendCell(row, Para("P0B", legName[first + 1], 9, 1010), 3);
          AppendCell(row, Para("P0B", legGrade[first + 1], 9, 240), 1);
          AppendCell(row, Para("P0B", "", 9, 480), 1);
          row += "</w:tr>";
          Line(row);
        }
      }
      RowDone(++done);
    }
    frame.End();
    return true;
  });
}

// ---- entries by affiliation ----------------------------------------------------------------

std::string Writer::GetEntrySQL() {
  const bool old = OldSchema();
  auto times = [&](std::string_view round) {
    if (old) return std::string("NULL AS [開始時刻], NULL AS [招集時刻]");
    return ByRound(round, "開始時刻") + " AS [開始時刻], " + ByRound(round, "招集時刻") +
           " AS [招集時刻]";
  };
  std::string individual =
      "SELECT S.[表示順] AS [表示順], S.[部門名] AS [部門名], S.[種目名] AS [種目名],"
      " E.[ラウンド] AS [ラウンド], " +
      ByRound("E.[ラウンド]", "ラウンド呼称") + " AS [ラウンド呼称], " +
      ByRound("E.[ラウンド]", "日付") + " AS [日付], " + times("E.[ラウンド]") +
      ", E.[組] AS [組], E.[レーン] AS [レーン], E.[ナンバー] AS [ナンバー],"
      " E.[競技者名] AS [競技者名], E.[学年] AS [学年], E.[所属] AS [所属],"
      " E.[都道府県] AS [都道府県], E.[集計部門] AS [集計部門], NULL AS [リレーチーム]" +
      Members("", "ナンバー", "NULL") + Members("", "競技者名", "NULL") +
      Members("", "学年", "NULL") +
      ", 0 AS [リレー], 0 AS [フィールド]"
      " FROM [マスタ_実施競技] AS S INNER JOIN [マスタ_エントリー] AS E ON S.[ID] = E.[種目ID]"
      " WHERE S.[種目種類] = 0 AND E.[ラウンド] <= 2 AND E.[競技者名] IS NOT NULL";
  std::string field =
      "SELECT S.[表示順], S.[部門名], S.[種目名], 2, S.[ラウンド呼称2], S.[日付2], " +
      std::string(old ? "NULL, NULL" : "S.[開始時刻2], S.[招集時刻2]") +
      ", NULL, R.[試技順], R.[ナンバー], R.[競技者名], R.[学年], R.[所属], R.[都道府県], " +
      (old ? "NULL" : "R.[集計部門]") + ", NULL" + Members("", "ナンバー", "NULL") +
      Members("", "競技者名", "NULL") + Members("", "学年", "NULL") +
      ", 0, 1"
      " FROM [マスタ_実施競技] AS S INNER JOIN [マスタ_フィールド] AS R ON S.[ID] = R.[種目ID]"
      " WHERE S.[種目種類] = 2 AND R.[競技者名] IS NOT NULL";
  std::string relay =
      "SELECT S.[表示順], S.[部門名], S.[種目名], E.[ラウンド], " +
      ByRound("E.[ラウンド]", "ラウンド呼称") + ", " + ByRound("E.[ラウンド]", "日付") + ", " +
      times("E.[ラウンド]") +
      ", E.[組], E.[レーン], NULL, NULL, NULL, E.[集計所属名], E.[都道府県], E.[集計部門],"
      " E.[チーム名]" +
      Members("E", "ナンバー", "") + Members("E", "競技者名", "") + Members("E", "学年", "") +
      ", 1, 0"
      " FROM [マスタ_実施競技] AS S INNER JOIN [マスタ_Rエントリー] AS E ON S.[ID] = E.[種目ID]"
      " WHERE S.[種目種類] = 1 AND E.[ラウンド] <= 2 AND E.[チーム名] IS NOT NULL";
  return individual + " UNION ALL " + field + " UNION ALL " + relay;
}

bool Writer::OutEntry() {
  return ListBody("Frm9470.OutEntry", [&] {
    {
      int64_t total = 0;
      const bool some = !p_.pmstrSelTeam.empty();
      for (const std::string& c :
           {"SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ラウンド] <= 2 AND [競技者名] IS NOT "
            "NULL" +
                (some ? " AND " + TeamIn("[所属]") : ""),
            "SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [競技者名] IS NOT NULL" +
                (some ? " AND " + TeamIn("[所属]") : ""),
            "SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [ラウンド] <= 2"
            " AND [チーム名] IS NOT NULL" +
                (some ? " AND " + TeamIn("[集計所属名]") : "")}) {
        total += CountRows(c);
      }
      StartProgress(total);
      Reserve(total, 1300);
    }
    Statement rows =
        db_.Prepare("SELECT * FROM (" + GetEntrySQL() + ")" + TeamFilter("[所属]", "") +
                    " ORDER BY [所属] COLLATE JET, [表示順], [ラウンド], [組],"
                    " [レーン], [ナンバー]");
    BindTeams(rows, 1);
    const int cDivision = rows.ColumnIndex("部門名"), cEvent = rows.ColumnIndex("種目名"),
              cRoundName = rows.ColumnIndex("ラウンド呼称"), cDate = rows.ColumnIndex("日付"),
              cStart = rows.ColumnIndex("開始時刻"), cCall = rows.ColumnIndex("招集時刻"),
              cHeat = rows.ColumnIndex("組"), cLane = rows.ColumnIndex("レーン"),
              cBib = rows.ColumnIndex("ナンバー"), cName = rows.ColumnIndex("競技者名"),
              cGrade = rows.ColumnIndex("学年"), cTeam = rows.ColumnIndex("所属"),
              cRelayTeam = rows.ColumnIndex("リレーチーム"), cBib1 = rows.ColumnIndex("ナンバー1"),
              cName1 = rows.ColumnIndex("競技者名1"), cGrade1 = rows.ColumnIndex("学年1"),
              cRelay = rows.ColumnIndex("リレー"), cField = rows.ColumnIndex("フィールド");
    const std::string writeIn =
        Cell(Para("P09", "(   )         ", 11, 1560, "<w:wordWrap w:val=\"0\"/>"), 0);

    KaiFrame frame(*out_, kEntryWidths, heads_);
    std::string lastHeading, row;
    int64_t done = 0;
    while (rows.Step()) {
      if (frame.Affiliation(TeamText(rows.Text(cTeam)))) lastHeading.clear();
      const std::string heading = Trim(rows.Text(cDivision) + " " + rows.Text(cEvent) + " " +
                                       rows.Text(cRoundName) + " " + rows.Text(cDate));
      const bool relay = rows.Int64(cRelay) != 0;
      int runners = 0;
      if (relay) {
        for (int n = 0; n < 8; ++n) runners += rows.Text(cName1 + n).empty() ? 0 : 1;
      }
      const double block = relay ? 14.0 * runners + 14 : 14;
      if (heading != lastHeading) {
        frame.MakeRoom(block + 28);
        frame.height += 28;
        Line("<w:tr>" + Cell(Para("P02", heading, 11, 4870), 9) + "</w:tr>");
        const std::string times = "招集完了:" + LastChars("     " + rows.Text(cCall), 5) + "、" +
                                  "競技開始:" + LastChars("     " + rows.Text(cStart), 5);
        Line("<w:tr><w:tc><w:p/></w:tc>" + Cell(Para("P02", times, 11, 4630), 8) + "</w:tr>");
        lastHeading = heading;
      }
      std::string heatLane = rows.IsNull(cHeat) ? "" : Right2(rows.Text(cHeat)) + "組-";
      if (!rows.IsNull(cLane)) {
        heatLane += rows.Int64(cField) != 0 ? "試技順" + Right2(rows.Text(cLane))
                                            : Right2(rows.Text(cLane)) + "ﾚｰﾝ";
      }
      frame.MakeRoom(block);
      frame.height += block;
      row = "<w:tr>";
      row += kEmptyCell;
      if (!relay) {
        AppendCell(row, Para("P04", rows.Text(cBib), 11, 480), 2);
        AppendCell(row, Para("P05", Mod6001::NormalizeWidth(rows.Text(cName), 0), 11, 1230), 2);
        AppendCell(row, Para("P05", rows.Text(cGrade), 11, 240), 0);
      } else {
        AppendCell(row, Para("P05", Mod6001::NormalizeWidth(rows.Text(cRelayTeam), 0), 11, 1710),
                   4);
        AppendCell(row, Para("P05", "", 11, 240), 0);
      }
      AppendCell(row, Para("P03", heatLane, 11, 1120), 2);
      row += writeIn;
      row += "</w:tr>";
      Line(row);
      for (int n = 0; relay && n < 8; ++n) {
        if (rows.Text(cName1 + n).empty()) continue;
        row = "<w:tr>";
        row += kEmptyCell;
        row += kEmptyCell;
        AppendCell(row, Para("P04", rows.Text(cBib1 + n), 11, 480), 2);
        AppendCell(row, Para("P05", Mod6001::NormalizeWidth(rows.Text(cName1 + n), 0), 11, 1230),
                   2);
        AppendCell(row, Para("P05", rows.Text(cGrade1 + n), 11, 240), 0);
        row += kEmptyCell;
        row += kEmptyCell;
        row += "</w:tr>";
        Line(row);
      }
      RowDone(++done);
    }
    frame.End();
    return true;
  });
}

// ---- entry confirmation list ---------------------------------------------------------------

std::string Writer::GetCheckEntrySQL() {
  std::string sql =
      "SELECT [種目ID], [所属], [ナンバー], [競技者名], [競技者名カナ], [学年]"
      " FROM [マスタ_エントリー] WHERE [ラウンド] <= 2 AND [競技者名] IS NOT NULL"
      " UNION ALL SELECT [種目ID], [所属], [ナンバー], [競技者名], [競技者名カナ], [学年]"
      " FROM [マスタ_フィールド] WHERE [競技者名] IS NOT NULL";
  for (int i = 1; i <= 8; ++i) {
    const std::string n = std::to_string(i);
    sql += " UNION ALL SELECT [種目ID], [集計所属名], [ナンバー" + n + "], [競技者名" + n +
           "], [競技者名カナ" + n + "], [学年" + n +
           "] FROM [マスタ_Rエントリー] WHERE [ラウンド] <= 2 AND [競技者名" + n + "] IS NOT NULL";
  }
  return sql;
}

std::string Writer::GetCheckSQL(CheckRows rows) {
  // The entry rows, the counts per affiliation and the competitor masters are each made once
  // (a join into the union would make them again for each of its ten parts). Here an entry
  // without an affiliation belongs to the group "" (as in the entries list), so it is neither
  // dropped by the join with the counts nor counted apart from the ones stored as "".
  const bool every = rows == CheckRows::kEveryEntry;
  return "WITH E AS MATERIALIZED (" + GetCheckEntrySQL() + "), Q AS MATERIALIZED (SELECT " +
         (every ? "IFNULL([所属], '')" : "[所属]") +
         " COLLATE JET AS [所属], COUNT(*) AS [件数] FROM E" +
         (every ? "" : " WHERE [所属] IS NOT NULL") +
         " GROUP BY 1),"
         " C AS MATERIALIZED (SELECT [ナンバー], [競技者名], MIN([マスタID]) AS [部門ID]"
         " FROM [マスタ_競技者詳細] GROUP BY [ナンバー], [競技者名])"
         " SELECT Q.[件数] AS [件数], IFNULL(E.[所属], '') AS [所属], E.[ナンバー] AS [ナンバー],"
         " E.[競技者名] AS [競技者名], E.[競技者名カナ] AS [競技者名カナ], E.[学年] AS [学年],"
         " C.[部門ID] AS [部門ID], S.[部門名] AS [部門名], S.[種目名] AS [種目名],"
         " S.[表示順] AS [表示順]"
         " FROM E INNER JOIN [マスタ_実施競技] AS S ON E.[種目ID] = S.[ID] " +
         (every ? "LEFT" : "INNER") +
         " JOIN C ON E.[競技者名] = C.[競技者名] AND E.[ナンバー] = C.[ナンバー]"
         " INNER JOIN Q ON " +
         (every ? "IFNULL(E.[所属], '')" : "E.[所属]") + " = Q.[所属]";
}

void Writer::ReadEntryCounts() {
  entry_counts_.clear();
  auto add = [&](const char* sql, bool relay) {
    Statement st = db_.Prepare(sql);
    while (st.Step()) {
      EntryCounts& c = entry_counts_[st.Text(0)];
      (relay ? c.relay : c.individual) += st.Int64(1);
    }
  };
  add("SELECT IFNULL([所属], '') COLLATE JET, COUNT(*) FROM [マスタ_エントリー]"
      " WHERE [ラウンド] <= 2 AND [競技者名] IS NOT NULL GROUP BY 1",
      false);
  add("SELECT IFNULL([所属], '') COLLATE JET, COUNT(*) FROM [マスタ_フィールド]"
      " WHERE [競技者名] IS NOT NULL GROUP BY 1",
      false);
  add("SELECT IFNULL([集計所属名], '') COLLATE JET, COUNT(*) FROM [マスタ_Rエントリー]"
      " WHERE [ラウンド] <= 2 AND [チーム名] IS NOT NULL GROUP BY 1",
      true);
  entry_counts_read_ = true;
}

std::string Writer::ShumokuCount(const std::string& affiliation) {
  return ryvale::Traced("Frm9470.ShumokuCount", std::string(), [&] {
    // The counts of every affiliation are read in one go: a head per affiliation and page would
    // otherwise read the entry tables three times each.
    if (!entry_counts_read_) ReadEntryCounts();
    const auto it = entry_counts_.find(affiliation);
    const EntryCounts c = it == entry_counts_.end() ? EntryCounts{} : it->second;
    return "個人種目:" + std::to_string(c.individual) + " リレー種目:" + std::to_string(c.relay);
  });
}

bool Writer::OutCheck() {
  return ListBody("Frm9470.OutCheck", [&] {
    entry_counts_read_ = false;  // read again inside this read transaction
    {
      const int64_t total = CountRows("SELECT COUNT(*) FROM (" + GetCheckEntrySQL() + ")" +
                                      TeamFilter("IFNULL([所属], '')", ""));
      StartProgress(total);
      Reserve(total, 800);
    }
    Statement rows =
        db_.Prepare("SELECT * FROM (" + GetCheckSQL() + ")" + TeamFilter("[所属]", "") +
                    " ORDER BY [件数], [所属] COLLATE JET, [部門ID], [ナンバー],"
                    " [学年] COLLATE JET, [競技者名] COLLATE JET, [表示順]");
    BindTeams(rows, 1);
    const int cCount = rows.ColumnIndex("件数"), cTeam = rows.ColumnIndex("所属"),
              cBib = rows.ColumnIndex("ナンバー"), cName = rows.ColumnIndex("競技者名"),
              cKana = rows.ColumnIndex("競技者名カナ"), cGrade = rows.ColumnIndex("学年"),
              cDivision = rows.ColumnIndex("部門名"), cEvent = rows.ColumnIndex("種目名");

    const std::string header = heads_.competition + "[" + heads_.dates + " " + heads_.venue + "]";
    int32_t column = 0;
    double height = 0;
    bool pageOpen = false, frameOpen = false;
    int onPage = 1;
    bool columnUsed = false;  // the current inner table holds a block
    // The affiliation of the pending block: as shown, and as stored (for its counts).
    std::optional<std::string> team;
    std::string storedTeam;
    std::optional<std::tuple<std::string, std::string, std::string>> key;
    std::string pending;
    int lines = 0;

    auto closeColumn = [&] {
      Line("</w:tbl>");
      Line("<w:p/>");
      Line("</w:tc>");
    };
    // The end of a page's row of columns. The columns left unused get empty cells (each ending
    // with a paragraph), so the ones in use keep their widths in the converted page.
    auto closeRow = [&] {
      closeColumn();
      for (int32_t c = (column - 1) % 4 + 1; c < 4; ++c) {
        Line(kGapCell);
        Line(kFillerCell);
      }
      Line("</w:tr>");
      Line("</w:tbl>");
      frameOpen = false;
    };
    // KaiPage_Check: the next column of the page, or a head (on a new page with the header
    // line, or stacked under the affiliation before it).
    auto kaiPage = [&](const std::string& shown, const std::string& stored, int32_t col,
                       bool pageBreak) {
      if (col % 4 != 0) {
        closeColumn();
        Line(kGapCell);
        Line(kCellStart);
        Line(Mod6001::MakeTableStart("T03", kCheckWidths));
        columnUsed = false;
        return;
      }
      std::string pb;
      if (pageOpen && frameOpen) closeRow();
      if (pageOpen && pageBreak) pb = kPageBreakRun;
      if (!pageOpen || pageBreak) {
        Line(Mod6001::MakeParagraph("P02", pb + Mod6001::MakeRun(header, 11, kBodyWidth, 0), ""));
      }
      Line(Para("P01", shown, 18, kBodyWidth));
      Line(Para("P0A", ShumokuCount(stored), 18, kBodyWidth));
      Line(Mod6001::MakeTableStart("T01", kCheckOuterWidths));
      Line("<w:tr>");
      Line(kCellStart);
      Line(Mod6001::MakeTableStart("T03", kCheckWidths));
      frameOpen = true;
      columnUsed = false;
    };
    // The pending block into the current column, or the next one when it does not fit there.
    auto flush = [&] {
      if (lines == 0) return;
      if (columnUsed && height + 14.0 * lines > kColumnHeight) {
        kaiPage(*team, storedTeam, column, true);
        height = 51;
        ++column;
      }
      Line(pending);
      columnUsed = true;
      height += 14.0 * lines;
      pending.clear();
      lines = 0;
    };

    int64_t done = 0;
    while (rows.Step()) {
      const std::string rowStored = rows.Text(cTeam);
      const std::string rowTeam = TeamText(rowStored);
      const std::string name = ryvale::widthkana::ToWide(rows.Text(cName));
      auto rowKey = std::make_tuple(rowTeam, rows.Text(cBib), name);
      if (!key || rowKey != *key) {
        key = rowKey;
        flush();
        if (!team || rowTeam != *team) {
          // The page's row ends with the last column in use; a stacked head opens a new one.
          if (frameOpen) closeRow();
          const int64_t entries = rows.Int64(cCount);
          if ((entries <= 2 && onPage < 8) || (entries <= 4 && onPage < 4) ||
              (entries <= 8 && onPage < 2)) {
            ++onPage;
            kaiPage(rowTeam, rowStored, 0, false);
            height += 37;
          } else {
            onPage = 1;
            kaiPage(rowTeam, rowStored, 0, true);
            height = 51;
          }
          column = 1;
          team = rowTeam;
          storedTeam = rowStored;
          pageOpen = true;
        }
        pending = "<w:tr>" + Cell(Para("P04", rows.Text(cBib), 11, 460), 0) +
                  Cell(Para("P05R", Mod0000::KanaNameNormalize(rows.Text(cKana)), 5, 1120) +
                           Para("P05_10G", Mod6001::NormalizeWidth(name, 0), 10, 1120),
                       0) +
                  Cell(Para("P05", rows.Text(cGrade), 11, 240), 0) + kEmptyCell + "</w:tr>";
        lines = 1;
      }
      const std::string event = rows.Text(cDivision) + " " + rows.Text(cEvent);
      const bool men = event.find("男") != std::string::npos;
      const bool women = event.find("女") != std::string::npos;
      const char* style = men && !women ? "P05_BLU" : women && !men ? "P05_RED" : "P05_GRE";
      pending +=
          "<w:tr>" + std::string(kEmptyCell) + Cell(Para(style, event, 11, 1820), 3) + "</w:tr>";
      ++lines;
      RowDone(++done);
    }
    if (column != 0) {
      flush();
      closeRow();
    }
    return true;
  });
}

}  // namespace Frm9470
