#include "output/meet_record_breakers.h"

#include "core/error_handling.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "office/office_service.h"
#include "output/text_listing_values.h"

namespace Frm9360 {

namespace {

constexpr int kRelay = 1;
constexpr int kField = 2;

std::string Mark(int kind, int64_t mark, int timeDisplay, int unit) {
  if (kind == kField) return Mod0000::FormatFieldMark(mark, timeDisplay);
  return Mod0000::FormatTimeJp(mark, timeDisplay, unit);
}

}  // namespace

std::vector<MasterItem> Refresh_lstCheck(ryvale::Database& db) {
  std::vector<MasterItem> items;
  ryvale::TracedVoid("Frm9360.Refresh_lstCheck", [&] {
    items.clear();
    ryvale::Statement st = db.Prepare(
        "SELECT [マスタ名称], [ID] FROM [マスタ_大会記録ヘッダ] ORDER BY [表示順], [ID]");
    while (st.Step()) {
      items.push_back({Mod0000::TrimSpaces(st.Text(0)), static_cast<int32_t>(st.Int64(1))});
    }
  });
  return items;
}

void ListFile::Hit(const ryvale::output::MeetRecordHit& h) {
  const bool relay = h.kind == kRelay;
  const ryvale::output::MeetRecordHit::Runner* legs[5] = {};
  for (const auto& r : h.runners) {
    if (r.leg >= 1 && r.leg <= 4) legs[r.leg] = &r;
  }
  std::string name = h.name, kana = h.name_kana, grade = h.grade;
  if (relay) {
    name = legs[1] ? legs[1]->name : "";
    kana = legs[1] ? legs[1]->kana : "";
    grade = legs[1] ? legs[1]->grade : "";
  }
  out_.Line({h.date, h.division, h.event_name, h.kikaku, h.round,
             Mark(h.kind, h.mark, h.time_display, h.mark_unit),
             relay ? std::string() : ryvale::output::WindText(h.wind, true), name, kana, grade,
             h.team, h.team_kana, h.ken, Mark(h.kind, h.record, h.time_display, h.record_unit),
             h.remark});
  if (!relay) return;
  for (int leg = 2; leg <= 4; ++leg) {
    const auto* r = legs[leg];
    out_.Line({"", "", "", "", "", "", "", r ? r->name : "", r ? r->kana : "", r ? r->grade : ""});
  }
}

bool OutputWorkFile(ryvale::Database& db, ryvale::ProgressPanel* progress,
                    const std::filesystem::path& file, const std::vector<int32_t>& masters) {
  if (progress) {
    progress->SetFileName("");
    progress->SetMsg(kRunning);
    progress->Refresh();
  }
  ryvale::text_export::TextFile out(ryvale::text_export::Layout::kTab);
  ListFile list(out);
  if (!ryvale::output::SearchMeetRecords(db, masters, list, "Frm9360.OutputWorkFile")) {
    return false;
  }
  return ryvale::text_export::WriteAndTell(out, file);
}

Frm9480::Params WordParams(const std::string& file, const std::vector<int32_t>& masters,
                           ryvale::ProgressPanel* owner, const std::string& printer) {
  Frm9480::Params p;
  p.pmstrFileName = file;
  p.pmintAfterAction = file.empty() ? ryvale::office::kPrint : ryvale::office::kSaveOnly;
  p.pmintBusu = 1;
  p.pmstrFilter = masters;
  p.pmOwnerProgress = owner;
  p.printer = printer;
  return p;
}

}  // namespace Frm9360
