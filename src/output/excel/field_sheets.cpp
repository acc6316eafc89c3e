#include "output/excel/field_sheets.h"

#include <chrono>
#include <ctime>

#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/text_utils.h"
#include "output/excel/excel_templates.h"
#include "output/output_dialog_frame.h"

namespace Frm3060 {

namespace fs = std::filesystem;
namespace xlsx = ryvale::xlsx;
using ryvale::Database;
using ryvale::Statement;

namespace {

constexpr int kFirstSlotRow = 9;
constexpr int kSlotsPerPage = 25;
constexpr int kFirstWindRow = 8;

std::string Trim(std::string_view s) { return Mod0000::TrimSpaces(s); }

bool Contains(const std::string& text, const char* piece) {
  return text.find(piece) != std::string::npos;
}

int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

// The date of a sheet: [日付2] with a year in front, or the meet day; "" when there is none.
std::string SheetDate(const std::string& date2, const std::string& meet_day, int current_year) {
  const std::string d = Trim(date2);
  if (d.empty()) return Trim(meet_day);
  const std::string year = meet_day.size() > 5
                               ? meet_day.substr(0, 5)
                               : std::to_string(current_year ? current_year : ThisYear()) + "/";
  return year + d;
}

struct Event {
  int32_t id = 0;
  int32_t master_id = 0;
  bool wind = false;
  std::string division, name, kikaku, round2, date2, start2;
};

struct Slot {
  int order = 0;
  std::string bib, name, reading, grade, team, ken;
};

std::vector<Slot> Slots(Database& db, int32_t event) {
  Statement st = db.Prepare(
      "SELECT [試技順], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [都道府県]"
      "  FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [試技順]");
  st.BindAll(event);
  std::vector<Slot> out;
  while (st.Step()) {
    if (st.IsNull(0)) continue;
    out.push_back(
        {st.Int(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4), st.Text(5), st.Text(6)});
  }
  return out;
}

int Largest(const std::vector<Slot>& slots) {
  int m = 0;
  for (const Slot& s : slots) m = std::max(m, s.order);
  return m;
}

void MakeRecordSheet(xlsx::Workbook& wb, Database& db, const Event& ev, int kind, const Options& o,
                     const std::string& meet_day, std::vector<std::string>& made) {
  const int index =
      wb.CopySheet(wb.SheetIndex("記録用紙" + std::to_string(kind)), wb.SheetIndex("記録用紙1"));
  const std::string title = EventTitle(ev.division, ev.name, ev.kikaku);
  wb.RenameSheet(index, wb.UniqueSheetName(title));
  made.push_back(wb.sheet(index).Name());
  xlsx::Sheet& s = wb.sheet(index);
  if (o.name_kana) {
    if (kind == 1) {
      s.SetPhoneticVisible({9, 4, 33, 5}, true);
    } else if (kind <= 3) {
      s.SetPhoneticVisible({9, 3, 33, 4}, true);
    } else {
      s.SetPhoneticVisible({9, 3, 33, 3}, true);
      s.SetPhoneticVisible({9, 18, 33, 18}, true);
    }
  }
  ryvale::excel::SetNamed(s, "種目名", title + " " + Trim(ev.round2) + " 記録表");
  ryvale::excel::FillHeaderNames(s, db);
  if (o.date_time) {
    ryvale::excel::SetNamed(s, "日付時刻",
                            DateTimeText(ev.date2, ev.start2, meet_day, o.current_year));
  }
  const std::vector<Slot> slots = Slots(db, ev.id);
  const int pages = RecordPages(kind, Largest(slots));
  if (pages > 1) {
    s.InsertRowCopies(kFirstSlotRow, kFirstSlotRow + kSlotsPerPage - 1,
                      kFirstSlotRow + kSlotsPerPage, kSlotsPerPage * (pages - 1));
  }
  if (pages > 1) {
    for (int i = 1; i <= pages; ++i) s.AddRowBreak(kFirstSlotRow + kSlotsPerPage * i);
  }
  for (const Slot& slot : slots) {
    const SlotPlace p = RecordSlot(kind, slot.order);
    if (p.row < 1) continue;
    s.SetNumber(p.row, p.order, slot.order);
    s.SetText(p.row, p.bib, slot.bib);
    s.SetTextWithReading(p.row, p.name, Mod0000::AlignName(slot.name, 10), slot.reading);
    s.SetText(p.row, p.grade, slot.grade);
    s.SetText(p.row, p.team, slot.ken.empty() ? slot.team : slot.team + "\n" + slot.ken);
  }
}

void MakeWindSheet(xlsx::Workbook& wb, Database& db, const Event& ev, int kind, const Options& o,
                   const std::string& meet_day, std::vector<std::string>& made,
                   std::vector<std::string>& notes) {
  const int index = wb.CopySheet(wb.SheetIndex("風力用紙"), wb.SheetIndex("記録用紙1"));
  const std::string title = EventTitle(ev.division, ev.name, ev.kikaku);
  wb.RenameSheet(index, wb.UniqueSheetName(title + " 風力"));
  made.push_back(wb.sheet(index).Name());
  xlsx::Sheet& s = wb.sheet(index);
  ryvale::excel::SetNamed(s, "種目名", title + " " + Trim(ev.round2) + " 風向風速記録表");
  ryvale::excel::SetNamed(s, "競技会名", Mod0140::Get_Property(db, "競技会名"));
  if (o.date_time)
    ryvale::excel::SetNamed(s, "日付", WindDateText(ev.date2, meet_day, o.current_year));
  const std::vector<Slot> slots = Slots(db, ev.id);
  std::vector<int> lost;
  for (const Slot& slot : slots) {
    const SlotPlace p = WindSlot(slot.order);
    if (p.row == 0) {
      lost.push_back(slot.order);
      continue;
    }
    s.SetNumber(p.row, p.order, slot.order);
    s.SetText(p.row, p.bib, slot.bib);
  }
  if (!lost.empty()) {
    notes.push_back(title + " 試技順" + std::to_string(lost.front()) + "～" +
                    std::to_string(lost.back()) + "(" + std::to_string(lost.size()) + "名)");
  }
  const std::string columns = WindColumnsToDelete(kind, Largest(slots));
  if (!columns.empty()) {
    const std::optional<xlsx::Range> r = xlsx::ParseRange(columns);
    s.DeleteColumns(r->col1, r->col2);
  }
}

}  // namespace

int SheetKind(const std::string& event_name, bool wind_measured, int sheet_choice, bool three) {
  switch (sheet_choice) {
    case 1:
      return 1;
    case 2:
    case 3:
      return sheet_choice + (three ? 2 : 0);
    default:
      break;
  }
  if (Contains(event_name, "高")) return 1;
  if ((Contains(event_name, "幅") || Contains(event_name, "段")) && wind_measured)
    return three ? 4 : 2;
  return three ? 5 : 3;
}

std::string EventTitle(const std::string& division, const std::string& name,
                       const std::string& kikaku) {
  std::string title = Trim(division + " " + name);
  const std::string shown = Trim(kikaku);
  if (!shown.empty()) title += "(" + shown + ")";
  return title;
}

SlotPlace RecordSlot(int kind, int order) {
  SlotPlace p;
  if (order < 1) return p;
  if (kind <= 3) {
    p.row = order + 8;
    if (kind == 1) {
      p.order = 2, p.bib = 3, p.name = 4, p.grade = 6, p.team = 7;
    } else {
      p.order = 1, p.bib = 2, p.name = 3, p.grade = 5, p.team = 6;
    }
    return p;
  }
  p.row = kFirstSlotRow + kSlotsPerPage * ((order - 1) / 50) + (order - 1) % kSlotsPerPage;
  const int first = (order - 1) % 50 < kSlotsPerPage ? 1 : 16;  // A or P
  p.order = first, p.bib = first + 1, p.name = first + 2, p.grade = first + 3, p.team = first + 4;
  return p;
}

int RecordPages(int kind, int largest) {
  const int per_page = kind <= 3 ? kSlotsPerPage : 2 * kSlotsPerPage;
  return (largest - 1) / per_page + 1;  // division toward zero: no slot still gives one page
}

SlotPlace WindSlot(int order) {
  static constexpr int kBlockColumns[] = {1, 7, 14, 20, 25, 31};  // A, G, N, T, Y, AE
  SlotPlace p;
  if (order < 1 || order > 150) return p;
  p.row = (order - 1) % kSlotsPerPage + kFirstWindRow;
  p.order = kBlockColumns[(order - 1) / kSlotsPerPage];
  p.bib = p.order + 1;
  return p;
}

std::string WindColumnsToDelete(int kind, int largest) {
  if (kind == 4) return largest <= 50 ? "Y:AP" : "AK:AP";
  if (largest <= 50) return "N:AK";
  if (largest <= 100) return "Y:AJ";
  return "";
}

std::string DateTimeText(const std::string& date2, const std::string& start2,
                         const std::string& meet_day, int current_year) {
  std::string text;
  const std::string date = SheetDate(date2, meet_day, current_year);
  text = date.empty() ? "   月   日(   曜)" : Mod0000::FormatDateText(date, "m月d日(aaa曜)", 0);
  const std::string start = Trim(start2);
  if (start.empty()) return text + "  開始時刻        終了時刻";
  return text + "  開始時刻 " + Mod0000::FormatDateText(start, "hh:mm", 0) + "  終了時刻";
}

std::string WindDateText(const std::string& date2, const std::string& meet_day, int current_year) {
  const std::string date = SheetDate(date2, meet_day, current_year);
  if (date.empty()) return "　　　　　年   　　月   　　日";
  return Mod0000::FormatDateText(date, "    yyyy  年   mm  月   dd  日", 0);
}

bool OutputField(Database& db, ryvale::ProgressPanel& progress, const fs::path& file,
                 int32_t event_id, const Options& o) {
  return ryvale::Traced("Frm3060.OutputField", false, [&]() -> bool {
    bool saved = false;
    const ryvale::excel::FullProgressAtEnd done(progress);
    const std::string meet_day = Mod0140::Get_Property(db, "期日1");
    Statement st = ryvale::excel::EventsInOrder(
        db,
        "SELECT [ID], [使用マスタID], [風計測], [部門名], [種目名], [規格], [ラウンド呼称2], "
        "[日付2],"
        " [開始時刻2] FROM [マスタ_実施競技] WHERE [種目種類] = 2 AND [タイム表示] <> 2",
        event_id);
    std::vector<Event> events;
    while (st.Step()) {
      events.push_back({st.Int(0), static_cast<int32_t>(st.OptInt64(1).value_or(0)),
                        st.OptInt64(2).value_or(0) != 0, st.Text(3), st.Text(4), st.Text(5),
                        st.Text(6), st.Text(7), st.Text(8)});
    }
    if (events.empty()) {
      ryvale::MsgBox(ryvale::output::kNoData, ryvale::MsgButtons::kOk,
                     ryvale::MsgIcon::kInformation);
      return false;
    }
    try {
      xlsx::Workbook wb = ryvale::excel::OpenTemplate(
          ryvale::excel::kTemplateBook, {"記録用紙1", "記録用紙2", "記録用紙3", "記録用紙4",
                                         "記録用紙5", "風力用紙", ryvale::excel::kDummySheet});
      std::vector<std::string> made, notes;
      int count = 0;
      for (const Event& ev : events) {
        Mod0190::EntryCmptUpdate(db, ev.id, 2, ev.master_id, 2);
        const int kind = SheetKind(ev.name, ev.wind, o.sheet_choice, o.three);
        MakeRecordSheet(wb, db, ev, kind, o, meet_day, made);
        if ((kind == 2 || kind == 4) && o.wind && ev.wind) {
          MakeWindSheet(wb, db, ev, kind, o, meet_day, made, notes);
        }
        ++count;
        progress.SetProgressValue(static_cast<int>(count * 100 / static_cast<int>(events.size())));
        progress.Refresh();
      }
      ryvale::excel::KeepAndSave(wb, made, file);
      saved = true;
      if (!notes.empty()) {
        std::string text = "風力用紙には試技順150までしか載りません。次の試技順は載っていません。";
        for (const std::string& n : notes) text += "\r\n" + n;
        ryvale::MsgBox(text, ryvale::MsgButtons::kOk, ryvale::MsgIcon::kExclamation);
      }
    } catch (const xlsx::XlsxError& e) {
      ryvale::MsgBox(e.what(), ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical);
    }
    return saved;
  });
}

}  // namespace Frm3060
