#include "output/meet_record_list.h"

#include "core/error_handling.h"
#include "core/result_values.h"
#include "core/vb_format.h"
#include "office/docx_text.h"
#include "output/programme_docx.h"

namespace Frm9480 {

namespace {

constexpr double kPageCapacity = 775;
constexpr int kBorder = 20;  // twips: the 1-point outer border of the table style T04
constexpr const char* kCaptions[] = {"日付",     "部門", "種目", "ラウンド", "記録",       "風速",
                                     "競技者名", "学年", "所属", "都道府県", "従来の記録", "備考"};
constexpr const char* kWidths = "570,1340,1340,570,790,460,1230,240,1230,570,790,900";
constexpr int kWidth[] = {570, 1340, 1340, 570, 790, 460, 1230, 240, 1230, 570, 790, 900};

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// A text fitted to its column less the line of the table's borders: the conversion to PDF takes
// the borders out of the cell, and a text that fills the column to its last character ("05/03")
// would wrap onto a second line and push the rows of the page onto the next one.
std::string Para(std::string_view style, std::string_view text, int width) {
  return Mod6001::MakeParagraph(style, Mod6001::MakeRun(text, 11, width - kBorder, 0), "");
}

std::string MarkText(int kind, int64_t mark, int timeDisplay, int unit) {
  if (kind == 2) return Trim(Mod0000::FormatFieldMark(mark, timeDisplay));
  return Mod0000::FormatTimeJp(mark, timeDisplay, unit);
}

}  // namespace

void ListWriter::Line(std::string_view text) {
  out_.append(text);
  out_.append("\r\n");
}

void ListWriter::TableStart() {
  Line(Mod6001::MakeTableStart("T04", kWidths));
  std::string row = "<w:tr>";
  for (int c = 0; c < 12; ++c) row += Mod6001::MakeCell(Para("P06", kCaptions[c], kWidth[c]), 0);
  row += "</w:tr>";
  Line(row);
}

void ListWriter::Open() {
  // Opened again when the operator retries the search: the list starts over.
  out_.resize(start_);
  if (deflater_) deflater_->Rewind(start_);
  Line(Mod6001::MakeParagraph("P01", Mod6001::MakeRun("大会で樹立された記録", 18, 10093, 0), ""));
  TableStart();
  msngPageFill = 35.5;
}

void ListWriter::Hit(const ryvale::output::MeetRecordHit& h) {
  const bool relay = h.kind == 1;
  msngPageFill += relay ? 58 : 14.5;
  if (msngPageFill > kPageCapacity) {
    Line("</w:tbl>");
    Line(
        "<w:p><w:pPr><w:spacing w:line=\"20\" w:lineRule=\"exact\"/></w:pPr>"
        "<w:r><w:br w:type=\"page\"/></w:r></w:p>");
    TableStart();
    msngPageFill = relay ? 73.5 : 30;
  }
  std::string names, grades;
  if (relay) {
    for (const auto& r : h.runners) {
      names += Para("P05", Mod6001::NormalizeWidth(r.name, 0), kWidth[6]);
      grades += Para("P06", r.grade, kWidth[7]);
    }
    if (h.runners.empty()) names = grades = "<w:p/>";
  } else {
    names = Para("P05", Mod6001::NormalizeWidth(h.name, 0), kWidth[6]);
    grades = Para("P06", h.grade, kWidth[7]);
  }
  const std::string wind = h.wind ? ryvale::VbFormat(*h.wind, "+0\\.0;-0\\.0; 0\\.0") : "";
  std::string row = "<w:tr>";
  row += Mod6001::MakeCell(Para("P06", h.date, kWidth[0]), 0);
  row += Mod6001::MakeCell(Para("P06", h.division, kWidth[1]), 0);
  row += Mod6001::MakeCell(Para("P06", h.event, kWidth[2]), 0);
  row += Mod6001::MakeCell(Para("P06", h.round, kWidth[3]), 0);
  row += Mod6001::MakeCell(
      Para("P0A_C", MarkText(h.kind, h.mark, h.time_display, h.mark_unit), kWidth[4]), 0);
  row += Mod6001::MakeCell(Para("P0A_C", wind, kWidth[5]), 0);
  row += Mod6001::MakeCell(names, 0);
  row += Mod6001::MakeCell(grades, 0);
  row += Mod6001::MakeCell(Para("P05", Mod6001::NormalizeWidth(h.team, 0), kWidth[8]), 0);
  row += Mod6001::MakeCell(Para("P05", h.ken, kWidth[9]), 0);
  row += Mod6001::MakeCell(
      Para("P06", MarkText(h.kind, h.record, h.time_display, h.record_unit), kWidth[10]), 0);
  row += Mod6001::MakeCell(Para("P06", h.remark, kWidth[11]), 0);
  row += "</w:tr>";
  Line(row);
  if (deflater_) deflater_->Offer(out_);
}

void ListWriter::Close() { Line("</w:tbl>"); }

Writer::Writer(ryvale::Database& db, Params params) : db_(db), p_(std::move(params)) {}

bool Writer::MakeXML_document(std::string& out) {
  own_progress_.SetFileName("");
  own_progress_.SetMsg("大会記録更新者抽出中...");
  own_progress_.Refresh();
  ryvale::SyncOwnerProgress(own_progress_, p_.pmOwnerProgress);
  out.append(Frm9460::DocumentProlog());
  ListWriter list(out, deflater_);
  // A search left through the error handler leaves its table open: the document is not made.
  if (!ryvale::output::SearchMeetRecords(db_, p_.pmstrFilter, list, "Frm9480.OutputWorkFile",
                                         refresh_)) {
    return false;
  }
  out.append(Frm9460::DocumentEpilog(false, -1));
  return true;
}

RunOutcome Writer::Timer1_Timer() {
  return ryvale::output::RunDocxJob(ryvale::output::JobOf("Frm9480.Timer1_Timer", p_),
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

}  // namespace Frm9480
