// The write-in tables of the .doc programme and start lists: blank tables per heat for later
// rounds (Frm6100.OutPrg3, OutPrg4) and the top-place tables (OutPrg5_Kojin, OutPrg5_Relay).

#include "core/error_handling.h"
#include "output/word_programme.h"

using ryvale::Statement;

namespace Frm6100 {

namespace {

using Columns = std::vector<std::pair<int, const char*>>;

const Columns kIndividualLater = {{10, "レーン"},   {15, "ナンバー"}, {20, "氏　　名"},
                                  {20, "所　　属"}, {10, "順位"},     {25, "記　　録"}};
const Columns kRelayLater = {
    {8, "レーン"}, {15, "チーム名"}, {54, "オ ー ダ ー"}, {8, "順位"}, {15, "記　　録"}};
const Columns kTopWind = {{10, "順位"},     {15, "ナンバー"}, {20, "氏　　名"},
                          {20, "所　　属"}, {20, "記　　録"}, {15, "風　速"}};
const Columns kTop = {
    {10, "順位"}, {15, "ナンバー"}, {20, "氏　　名"}, {20, "所　　属"}, {35, "記　　録"}};
const Columns kTopRelay = {{10, "順位"}, {20, "チーム名"}, {55, "オ ー ダ ー"}, {15, "記　　録"}};

}  // namespace

void Writer::WriteInTable(const Columns& columns, int rows) {
  Line("<table border=0 cellspacing=0 cellpadding=0");
  Line(p_.pmblnKenDisp
           ? " style='width:504.5pt;border-collapse:collapse; mso-padding-alt:0mm 0mm 0mm 0mm'>"
           : " style='width:487.5pt;border-collapse:collapse; mso-padding-alt:0mm 0mm 0mm 0mm'>");
  const size_t last = columns.size() - 1;
  // The closing of a cell's style and its paragraph, by column and by whether the row is the
  // table's last (a table without body rows closes its frame under the caption row).
  auto close = [&](std::string& out, size_t c, bool lastRow) {
    Add(out, "border-bottom:", lastRow ? "1.5pt" : "1.0pt",
        ";border-right:", c == last ? "1.5pt" : "1.0pt",
        ";border-color:windowtext;border-style:solid'>");
  };
  std::string& row = row_;
  row.clear();
  row += "<tr>";
  for (size_t c = 0; c < columns.size(); ++c) {
    Add(row, "<td width='", std::to_string(columns[c].first),
        "%' style='border-top:1.5pt;border-left:", c == 0 ? "1.5pt" : "1.0pt", ";");
    close(row, c, rows <= 0);
    Add(row, "<p class=clsTableFontNew>", columns[c].second, "</p></td>");
  }
  row += "</tr>";
  Line(row);
  for (int n = 1; n <= rows; ++n) {
    row.clear();
    row += "<tr>";
    for (size_t c = 0; c < columns.size(); ++c) {
      Add(row, "<td style='border-top:1.0pt;border-left:", c == 0 ? "1.5pt" : "1.0pt", ";");
      close(row, c, n == rows);
      Add(row, "<p class=clsTableFontNew>", c == 0 ? std::to_string(n) : std::string(kEmpty),
          "</p></td>");
    }
    row += "</tr>";
    Line(row);
  }
  Line("</table>");
}

// Heat h's blank table under its caption, on a new page when it does not fit; the first heat
// opens the section with the heading `title`.
void Writer::WriteInHeat(int h, const std::string& title, const std::string& caption,
                         const std::vector<std::pair<int, const char*>>& columns, int rows,
                         int64_t total) {
  const double height =
      rows * 15.0 + (h == 1 ? (caption.empty() ? 34 : 48) : (caption.empty() ? 14 : 28)) + 3;
  msngPageFill += height;
  if (msngPageFill > kPageCapacity) {
    Line(kPageBreak);
    msngPageFill = height;
  }
  if (h == 1) {
    Line(mstrDivHeader);
    Line("<p class=clsShmk>" + title + "</p>");
    Line("</div>");
    Line(kSectionBreak);
    Line(mstrDivTable);
  }
  if (!caption.empty()) Line("<p class=clsKumi>" + caption + "</p>");
  WriteInTable(columns, rows);
  RowProgress(static_cast<int64_t>(rows) * h, total);
}

void Writer::CloseWriteInHeats() {
  Line("<p class=clsMiniLine><o:p></o:p></p>");
  Line("</div>");
  Line(kSectionBreak);
  msngPageFill += 3;
}

void Writer::OutPrg3() {
  ryvale::TracedVoid("Frm6100.OutPrg3", [&] {
    const int r = mintRound;
    const bool field = mintEventKind == 2;
    int tables = mintHeatCount[r], rows = mintLaneCount[r];
    if (field) {
      Statement& c = Sql("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ?");
      c.BindAll(mlngEventID);
      rows = c.Step() ? static_cast<int>(c.Int64(0)) : 0;
      c.Reset();
      tables = 1;
    }
    const int64_t total = static_cast<int64_t>(rows) * (field ? 1 : tables);
    for (int h = 1; h <= tables; ++h) {
      std::string caption;
      if (mintHeatCount[r] > 1 && !field) caption = "【" + std::to_string(h) + "組】";
      if (!field && mblnWind) caption += "(＋・－　　　　ｍ)";
      std::string title = mstrHeading;
      if (h == 1 && tables == 1) {
        title = mstrHeading + "<span class=clsWind>" + caption + "</span>";
        caption.clear();
      }
      WriteInHeat(h, title, caption, kIndividualLater, rows, total);
    }
    if (tables > 0) CloseWriteInHeats();
  });
}

void Writer::OutPrg4() {
  ryvale::TracedVoid("Frm6100.OutPrg4", [&] {
    const int r = mintRound;
    const int tables = mintHeatCount[r], rows = mintLaneCount[r];
    const int64_t total = static_cast<int64_t>(rows) * tables;
    for (int h = 1; h <= tables; ++h) {
      const std::string caption = tables > 1 ? "【" + std::to_string(h) + "組】" : "";
      WriteInHeat(h, mstrHeading, caption, kRelayLater, rows, total);
    }
    if (tables > 0) CloseWriteInHeats();
  });
}

void Writer::OutPrg5_Kojin() {
  ryvale::TracedVoid("Frm6100.OutPrg5_Kojin", [&] {
    const int n = mintKenCount;
    msngPageFill += (n + 1) * 15 + 2;
    if (msngPageFill >= kPageCapacity) {
      Line(kPageBreak);
      msngPageFill = (n + 1) * 15 + 3;
      Line("<p class=clsOnePt><o:p></o:p></p>");
    }
    Line(mstrDivTable);
    WriteInTable(mblnWind ? kTopWind : kTop, n);
    RowProgress(1, n);
    Line("<p class=clsMiniLine><o:p></o:p></p>");
    Line("</div>");
    Line(kSectionBreak);
    msngPageFill += 3;
  });
}

void Writer::OutPrg5_Relay() {
  ryvale::TracedVoid("Frm6100.OutPrg5_Relay", [&] {
    const int n = mintKenCount;
    msngPageFill += (n + 1) * 15 + 2;
    if (msngPageFill >= kPageCapacity) {
      Line(kPageBreak);
      msngPageFill = (n + 1) * 15 + 3;
      Line("<p class=clsOnePt><o:p></o:p></p>");
    }
    Line(mstrDivTable);
    WriteInTable(kTopRelay, n);
    RowProgress(1, n);
    Line("<p class=clsMiniLine><o:p></o:p></p>");
    Line("</div>");
    Line(kSectionBreak);
    msngPageFill += 3;
  });
}

}  // namespace Frm6100
